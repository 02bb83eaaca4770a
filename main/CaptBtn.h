#pragma once
// The title-bar button of a window: a small button of our own painted at the top-right corner
// of the window's client area, RightMargin pixels from its right edge. It never takes the focus,
// stays above the window's other controls when the window is resized, is drawn pressed while the
// left button is held on it, and clicks only when the button is released over it.
#include <QAbstractButton>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <functional>

class TCaptionButtonFace;

class TCaptionButton : public QObject {
  Q_OBJECT
 public:
  explicit TCaptionButton(QWidget* owner);
  ~TCaptionButton() override;

  const QPixmap& Glyph() const { return glyph_; }
  void setGlyph(const QPixmap& glyph);
  int RightMargin() const { return rightMargin_; }
  void setRightMargin(int margin);
  bool Visible() const { return visible_; }
  void setVisible(bool on);
  std::function<void()> OnClick;

  // The painted button (tests press it).
  QAbstractButton* face() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void place();

  QPointer<QWidget> owner_;
  QPointer<TCaptionButtonFace> face_;
  QPixmap glyph_;
  int rightMargin_ = 0;
  bool visible_ = true;
};
