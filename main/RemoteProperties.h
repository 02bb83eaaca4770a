#pragma once
// The properties of a remote file: host, directory, name, size, a file type chosen by the
// name's extension, and the nine permission boxes of its listing line. Frameless and on top;
// dragged by any point that is not a button, a check box or a group box.
#include <QDialog>
#include <QString>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace orb {

// File-type description of a name: its last four characters, ASCII letters in lower case,
// looked up in the type table; "Brak danych" / "No data" when none matches.
QString fileTypeText(const QString& name, bool polish);

}  // namespace orb

class TForm11 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm11(QWidget* owner = nullptr);
  ~TForm11() override;

  QLabel* panel2;
  QLabel *Label1, *w_serwer, *Label4, *w_katalog, *Label2, *w_nazwa, *Label3, *w_rozmiar, *Label5, *w_typ;
  QGroupBox* Atrybuty;
  QGroupBox *wlasciciel, *grupa, *inni;
  QCheckBox *w_r, *w_w, *W_e, *g_r, *g_w, *g_e, *o_r, *o_w, *o_e;
  QPushButton* Button1;

  // Fills the dialog for the first selected row of the main window's remote list.
  void FormActivate();
  // The nine boxes from characters 2 to 10 of a raw listing line.
  void Atrybuty_plikow(const std::string& rawLine);
  void Button1Click();

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;  // Esc

 private:
  void setTexts(bool english);
};
extern TForm11* Form11;
