#pragma once
// The two dialogs that write server entries: TForm6 appends a new entry to the file of the
// category chosen in it, TForm4 edits the entry selected in the server list, in its own file or
// moved into another one. After a change each reloads the server list with the loader of the
// category it wrote.
#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <cstdint>

#include "ServerDirectory.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QShowEvent;
class QSpinBox;

namespace orb {

inline constexpr int kMinPort = 1;
inline constexpr int kMaxPort = 65535;
inline constexpr int kStandardPort = 21;

// The port a stored value opens with: a number outside 1..65535 gives the nearer bound, a text
// that is no number 21.
int storedPortValue(const QString& text);

// What an entry line is made of, as the dialogs hold it.
struct EntryInput {
  QString name;
  bool anonymous = false;
  QString user;
  QString host;
  bool savePassword = true;
  QString password;
  int port = kStandardPort;
  int category = 7;
};
// The seven fields, each followed by "*"; the password protected, or "^" when it is not saved.
// False with *error when the password cannot be protected.
bool buildEntryLine(const EntryInput& input, QByteArray* line, QString* error);
// The entry a new "INNE" file starts with: a public server open to anonymous logins.
bool sampleEntryLine(QByteArray* line, QString* error);

// Text the name, user and host fields cannot hold: "*", CR, LF, NUL or a character outside
// Windows-1250. The password cannot hold CR, LF or NUL.
bool fitsEntryField(const QString& text);
bool fitsPasswordField(const QString& text);

}  // namespace orb

// The main window's loader of category 0..7 (the all-servers load for 8); nothing otherwise.
void loadCategoryList(int category);

// What both dialogs share: the fields of an entry, their checks, the anonymous toggle, colours
// and captions.
class TServerEntryDialog : public QDialog {
  Q_OBJECT

 public:
  QLabel* Label2;
  QLineEdit* nazwa;
  QLabel* Label3;
  QLineEdit* adres;
  QLabel* Label4;
  QLineEdit* uzytkownik;
  QLabel* Label5;
  QLineEdit* haslo;
  QGroupBox* GroupBox1;
  QCheckBox* anonimowy;
  QLabel* lbl_kat;
  QComboBox* cmb_kat;
  QPushButton* Zapisz;
  QPushButton* Anuluj;
  QSpinBox* port;

  // Runs on every change of anonimowy, by the user or by code.
  void anonimowyClick();
  // Esc runs AnulujClick and goes no further; other keys pass.
  void FormKeyDown(QKeyEvent* e);
  virtual void AnulujClick() = 0;
  virtual void cmb_katChange() = 0;

 protected:
  TServerEntryDialog(QWidget* owner, bool editDialog);
  // The save-password box and the port label, named by each dialog.
  QCheckBox* savePassword_ = nullptr;
  QLabel* portLabel_ = nullptr;

  bool english() const;
  // The checks in their order: the first that fails shows its box and takes the focus there.
  bool validate();
  // What the fields hold, for the line of `category` with `portValue`.
  orb::EntryInput input(int category, int portValue) const;
  // The dialog's captions; the Polish ones leave Label5 to the anonymous toggle.
  void setCaptions(bool englishTexts);
  void applyColours();
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  bool info(QWidget* focus, const QString& text);
  bool edit_;
};

class TForm6 : public TServerEntryDialog {
  Q_OBJECT

 public:
  explicit TForm6(QWidget* owner = nullptr);
  ~TForm6() override;

  QCheckBox* zapisz_h;
  QCheckBox* check_ftp;
  QLabel* lbl_port;

  std::uint8_t chosen_category = 7;

  void FormActivate();
  // Every close: the four texts emptied, anonimowy cleared.
  void FormClose();
  void ZapiszClick();
  void AnulujClick() override;
  void cmb_katChange() override;
  void check_ftpClick();
  // The new-entry writer: appends CR + `line` to the file of `category`, creating it (mode 0600)
  // when missing; a missing "INNE" file starts with the sample entry.
  bool zapis(int category, const QByteArray& line, QString* error);

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* e) override;
};
extern TForm6* Form6;

class TForm4 : public TServerEntryDialog {
  Q_OBJECT

 public:
  explicit TForm4(QWidget* owner = nullptr);
  ~TForm4() override;

  QCheckBox* Zapisz_h;
  QLabel* Lbl_port;
  QListWidget* ListBox2;  // the source file's lines as read (raw bytes in Qt::UserRole)
  QListWidget* lista2;    // the lines written back to the source file
  QLineEdit* wybrany;     // row of ftp_lista being edited

  int chosen_category = 0;
  int source_category = 0;  // the file the entry was read from

  // Fills the fields from the selected row's own line.
  void FormActivate();
  void ZapiszClick();
  // The move part of saving: target appended first, then the source rewritten without the line.
  bool Zapisz_nowa_kat(const QByteArray& line, QString* error);
  void AnulujClick() override;
  void cmb_katChange() override;
  void nazwaChange();
  void adresChange();
  void uzytkownikChange();

  // Reader: the file of `category` into ListBox2 (empty when missing); false on a read error.
  bool odczyt(int category, bool* exists, QString* error);
  // Replacer: the file of `category` (when it exists) holds `lines` afterwards, atomically.
  bool zapis(int category, const QList<QByteArray>& lines, QString* error);
  // Appender: `line` at the end of the file of `category`, created (mode 0600) when missing.
  bool zapis2(int category, const QByteArray& line, QString* error);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QList<QByteArray> lines(const QListWidget* list) const;
  void setLines(QListWidget* list, const QList<QByteArray>& lines);
  orb::ServerEntry entry_;  // the row as it was when the dialog opened
};
extern TForm4* Form4;
