#pragma once
// The settings dialog: shows the settings file in its controls, writes and applies it, restores
// the built-in values, sets or deletes the start password, deletes the resumption record and
// offers to restart the program.
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

class TUstawienia : public QDialog {
  Q_OBJECT

 public:
  explicit TUstawienia(QWidget* owner = nullptr);
  ~TUstawienia() override;

  QLabel* Label2;
  QPushButton* Zastosuj;
  QPushButton* Anuluj;
  QTabWidget* PageControl1;
  // Page 0: start
  QWidget* Uruchomienie;
  QLabel* Label1;
  QLineEdit* lokalizacja;
  QPushButton* zmien_katalog;
  QRadioButton* r_max2;
  QRadioButton* r_n2;
  // Page 1: FTP
  QWidget* FTP5;
  QCheckBox* pas2;
  QCheckBox* trasa2;
  QRadioButton* r_okno3;
  QRadioButton* r_okno4;
  QCheckBox* ukryj_pass;
  QCheckBox* blad_pol;
  // Page 2: language
  QWidget* Jazyk5;
  QRadioButton* r_polski2;
  QRadioButton* r_angielski2;
  // Page 3: colours
  QWidget* wyglad;
  QLabel* lbl_okno;
  QLabel* lbl_edit;
  QPushButton* zmiana_okno;
  QLabel* lbl_text2;
  QLabel* lbl_text;
  QPushButton* zmiana_text;
  QLineEdit* kolor_edit;
  QLineEdit* kolor_edit2;
  QPushButton* Button1;
  // Page 4: other
  QWidget* TabSheet1;
  QCheckBox* CheckBox1;
  QLabel* lbl_haslo;
  QLineEdit* haslo;
  QPushButton* usun_haslo;
  QPushButton* domyslne;
  QPushButton* usun_error;
  // Page 5: categories
  QWidget* TabSheet2;
  QLabel* Label3;
  QLabel* lbl_kat;
  QLabel* lbl_kat2;
  QListWidget* lista;
  QCheckBox* kreator;

  // CategoryIndex that Apply writes to line 9.
  std::uint8_t StartCategory = 0;

  void FormActivate();
  // Esc runs Cancel and goes no further; other keys are left ignored.
  void FormKeyDown(QKeyEvent* e);
  void ZastosujClick();
  void AnulujClick();
  void domyslneClick();
  void zmiana_oknoClick();
  void zmiana_textClick();
  void Button1Click();
  void CheckBox1Click();
  void hasloChange();
  void usun_hasloClick();
  void zmien_katalogClick();
  void listaClick(int row);
  void kreatorClick();
  void usun_errorClick();
  // Reads the settings file into the controls (only when it exists).
  void Odczyt_danych();
  // Writes the start-password file from haslo (an empty one is refused with a message). False
  // only when writing failed (its error shown): the command then stops.
  bool zapisz_haslo();

  // The colour value a swatch is painted in.
  static std::int32_t swatchColour(const QLabel* swatch);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void setCaptions(bool english);
  void paintSwatch(QLabel* swatch, std::int32_t value);
  void chooseColour(QLabel* swatch, QLineEdit* number);
  // Empties haslo, overwriting what was typed first.
  void wipePassword();
  // Reloads the server list for the start category of Apply and makes it the live one.
  void reloadStartCategory(int category);
  void offerRestart(bool polish);

  std::array<int, 11> values_{};  // lines 1 to 10 as last read; index 0 unused
};
extern TUstawienia* Ustawienia;
