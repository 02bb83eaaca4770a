#pragma once
// The about-the-author panel: a borderless window shaped to its panels, dragged by its title bar
// or its content, with links that open a new mail or a web page, a close button and a close
// item in the content's popup menu.
#include <QPoint>
#include <QRegion>
#include <QWidget>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMouseEvent;
class QToolButton;

namespace aurelko {

inline constexpr char kAuthorMail[] = "autor@example.org";
inline constexpr char kSecondMail[] = "kontakt@example.org";
inline constexpr char kWebPage[] = "http://www.example.org/autor/";

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  QFrame* Panel2_S;
  QFrame* Panel1_S;
  QFrame* Panel4_S;
  QFrame* Panel1;
  QFrame* Panel4;
  QFrame* Panel2;
  QLabel* Panel3;  // the title bar
  QToolButton* Zamknij;
  QMenu* PopupMenu1;
  QAction* Zamknij1;
  QFrame* Bevel1;
  QGroupBox* GroupBox2;
  QGroupBox* GroupBox1;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label14;
  QLabel* Image1;

  // The union of the visible children's rectangles, in window coordinates.
  QRegion BuildWindowRegion() const;
  void FormActivate();
  // A press of `button` at `globalPos` on the title bar or the bare content panel.
  void Panel3MouseDown(Qt::MouseButton button, const QPoint& globalPos);
  void Panel1MouseDown(Qt::MouseButton button, const QPoint& globalPos);
  void Label6MouseMove();
  void Label7MouseMove();
  void Label14MouseMove();
  void Panel1MouseMove();
  void GroupBox1MouseMove();
  void Label6Click();
  void Label7Click();
  void ZamknijClick();
  void Zamknij1Click();

 protected:
  void showEvent(QShowEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void dragWindow(Qt::MouseButton button, const QPoint& globalPos);
  void highlight(QLabel* link);  // that link red, the others blue; nullptr: all blue
};

}  // namespace aurelko
