#pragma once
// The address editor: lists the address book, removes addresses (saved on "Zapisz"), deletes the
// whole book, adds through the new-address dialog and hands an address to the URL / e-mail
// dialog as the recipient of a new message.
#include <QDialog>

class QAction;
class QKeyEvent;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;

class TAdresy_edycja : public QDialog {
  Q_OBJECT

 public:
  explicit TAdresy_edycja(QWidget* owner = nullptr);

  QSplitter* Splitter1;
  QListWidget* ListBox1;
  QMenu* PopupMenu1;
  QAction* wyslij;
  QPushButton* Zmien;
  QPushButton* usun_1;
  QPushButton* usun_w;
  QPushButton* Zastosuj;
  QPushButton* Anuluj;
  QListWidget* lista_kopia;  // hidden: the working copy of a save

  // An address was taken out of the list and not yet saved.
  bool removal_pending = false;

  void FormActivate();
  // Fills ListBox1 from the file, in file order.
  void Adresy_odczyt();
  // Rewrites the file from lista_kopia; false (its error shown) when it could not be written.
  bool Adresy_zapisz();
  void ListBox1Click();
  void usun_1Click();
  void usun_wClick();
  void ZastosujClick();
  void ZmienClick();
  void ListBox1DblClick();
  void AnulujClick();
  // Esc closes the editor and goes no further.
  void FormKeyDown(QKeyEvent* e);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // The highlighted row, -1 when none.
  int highlighted() const;
  QString removingTitle() const;
};
