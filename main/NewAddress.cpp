/*
 * A modal dialog with one edit that adds a typed e-mail address to the address book. Its title,
 * prompt and cancel texts are set each time the program shows it, from a table of Polish and
 * English texts. OK refuses an empty field and then passes the text to book::append. It closes
 * with accept only when that succeeds; otherwise the dialog stays open and the error is shown.
 */
#include "NewAddress.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "AddressBook.h"
#include "DialogHelpers.h"
#include "Dialogs.h"
#include "Form1.h"

namespace {

// Each entry is a key followed by its Polish and its English text.
const plat::MessageText kMessages[] = {
    {"title", "Nowy adres e-mail", "New e-mail address"},
    {"prompt", "Wprowadź nowy adres e-mail", "Write new e-mail address"},
    {"cancel", "Anuluj", "Cancel"},
    {"addressMissing", "Wpisz w polu nowy adres e-mail", "Write new e-mail address on The control"},
};

QString message(const char* name) { return plat::messageText(kMessages, name); }
QString caption(const char* name) { return dlg::caption(kMessages, name); }

}  // namespace

TAdresy_nowy::TAdresy_nowy(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Adresy_nowy"));
  setModal(true);
  Label1 = dlg::named(new QLabel(this), "Label1");
  adres = dlg::named(new QLineEdit(this), "adres");
  adres->setMinimumWidth(280);
  Button2 = dlg::named(new QPushButton(QStringLiteral("OK"), this), "Button2");
  Button1 = dlg::named(new QPushButton(this), "Button1");
  // OK is the default button, so Enter in the edit runs Button2Click; Cancel never takes over as
  // default when it gets the focus.
  Button2->setDefault(true);
  Button1->setAutoDefault(false);
  Label1->setBuddy(adres);  // the edit is read under the line above it
  auto* column = new QVBoxLayout(this);
  column->addWidget(Label1);
  column->addWidget(adres);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button1);
  column->addLayout(buttons);
  // The dialog takes its layout's size and cannot be resized.
  column->setSizeConstraint(QLayout::SetFixedSize);
  connect(Button2, &QPushButton::clicked, this, &TAdresy_nowy::Button2Click);
  connect(Button1, &QPushButton::clicked, this, &TAdresy_nowy::Button1Click);
}

void TAdresy_nowy::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TAdresy_nowy::FormActivate() {
  setWindowTitle(caption("title"));
  Label1->setText(caption("prompt"));
  Button1->setText(caption("cancel"));
  dlg::applySettingsColours({adres});
  adres->setFocus();
}

void TAdresy_nowy::Button2Click() {
  if (adres->text().isEmpty()) {
    plat::dialogs().messageBox(this, message("addressMissing"), dlg::kBoxTitle, plat::MB_OK | plat::MB_ICONINFORMATION);
    // If the program is terminating after the message box, the focus is left alone.
    if (plat::terminated()) return;
    adres->setFocus();
    return;
  }
  // Any non-empty text reaches the book as typed; a failed write keeps the dialog open for another
  // try.
  if (Adresy_zapisz()) accept();
}

bool TAdresy_nowy::Adresy_zapisz() {
  QString error;
  if (book::append(adres->text(), &error)) return true;
  plat::dialogs().showError(this, error);
  return false;
}

void TAdresy_nowy::Button1Click() { reject(); }

void TAdresy_nowy::keyPressEvent(QKeyEvent* e) {
  FormKeyDown(e);
  if (!e->isAccepted()) QDialog::keyPressEvent(e);
}

void TAdresy_nowy::FormKeyDown(QKeyEvent* e) {
  dlg::escapeCloses(e, [this] { Button1Click(); });
}

void TForm1::Adresy_nowy1Click() { dlg::runDialogOnce<TAdresy_nowy>(this); }
