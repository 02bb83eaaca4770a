#pragma once
// The raw listing viewer: a fixed header and the raw LIST lines of the current remote directory
// in an editable rich-text window that can be saved (rich text), printed, given another font and
// cleared.
#include <QString>
#include <QStringList>

#include "TextViewer.h"

class TForm16 : public TextViewer {
  Q_OBJECT
 public:
  explicit TForm16(QWidget* owner = nullptr);
  ~TForm16() override;

  QTextEdit* memo1;

  // The content: the header for `host`, then `lines`, in one plain-text insertion.
  void fill(const QString& host, const QStringList& lines);
  // The four header lines for `host`.
  static QStringList header(const QString& host);

  void FormActivate();
  void zapiszClick() override;
  void drukujClick() override;
  void czyscClick() override;
  void zamknijClick() override;

 protected:
  void showEvent(QShowEvent* e) override;
};
extern TForm16* Form16;
