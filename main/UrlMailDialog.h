#pragma once
// The URL / e-mail dialog: opens a web address, or starts a new message to an address of the
// address book, through the desktop. Made at start and kept; shown modally from the main window
// and the tray menu, and without modality when the address editor hands it an address.
#include <QByteArray>
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TForm8 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm8(QWidget* owner = nullptr);
  ~TForm8() override;

  static constexpr int kWebHeight = 114;
  static constexpr int kMailHeight = 302;

  QLabel* Label1;
  QRadioButton* r_www;
  QRadioButton* r_mail;
  QLineEdit* edit_www;
  QComboBox* cmb_adres;
  QLabel* Label2;
  QLineEdit* subject;
  QLabel* Label3;
  QPlainTextEdit* Memo1;
  QPushButton* ok;
  QPushButton* Zamknij;
  QPushButton* Lista;

  void FormActivate();
  void r_wwwClick();
  void r_mailClick();
  void okClick();
  void WWW();
  void poczta();
  void ZamknijClick();
  void ListaClick();

  // Mail mode when not in it yet (the address editor's hand-off).
  void mailMode();
  // Makes the row `address` the selected recipient, reading the address book again when the
  // list lacks it.
  void selectRecipient(const QByteArray& address);
  // Fills the recipient list from the address book; its error shown, the list left empty.
  void readRecipients();

  // The mail link: "mailto:" address "?Subject=" subject "&Body=" and "%0D%0A" before each body
  // line. "%", "&" and "#" are percent-encoded in every part, "?" in the address too.
  static QString mailLink(const QString& address, const QString& subject, const QStringList& body);
  // What the desktop gets for a typed web address: as typed when it names a scheme or an
  // existing file, else the address the text stands for ("www.example.org" is a web address).
  static QString webTarget(const QString& typed);
  // The memo's lines as a list of lines (a final line break adds no line).
  QStringList bodyLines() const;

  // Esc and the window manager's close: ZamknijClick.
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void setHeading();
  void setNames();
  void showMailPart(bool on);
};
extern TForm8* Form8;

// The URL / e-mail dialog for the main window's and the tray's commands: shown modally, or only
// raised when it is already open without modality.
void showUrlMailDialog();
