#pragma once
// The raw listing viewer: a fixed header and the raw LIST lines of the current remote directory
// in an editable rich-text window that can be saved (rich text), printed, given another font and
// cleared.
#include <QDialog>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QTextEdit;
class QToolButton;

class TForm16 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm16(QWidget* owner = nullptr);
  ~TForm16() override;

  QTextEdit* memo1;
  QToolButton *zapisz, *drukuj, *czcionka, *czysc, *zamknij;
  QMenu* menu;
  QAction *Kopiuj1, *Wklej1, *Wytnij1, *Zaznaczwszystko1;

  // The content: the header for `host`, then `lines`, in one plain-text insertion.
  void fill(const QString& host, const QStringList& lines);
  // The four header lines for `host`.
  static QStringList header(const QString& host);

  void FormActivate();
  void zapiszClick();
  void drukujClick();
  void czcionkaClick();
  void czyscClick();
  void zamknijClick();
  void Kopiuj1Click();
  void Wklej1Click();
  void Wytnij1Click();
  void Zaznaczwszystko1Click();

 protected:
  void showEvent(QShowEvent* e) override;
};
extern TForm16* Form16;
