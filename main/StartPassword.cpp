/*
 * Asks for the start password before the program runs. On each show the program asks for, it reads
 * the first line of the password file in the program folder, keeps those bytes in stored_, places
 * a CP1250-decoded copy in the hidden tmp field and focuses the entry. OK or Enter checks the
 * typed text against the stored bytes. A match wipes the stored copy and accepts; any other input
 * shows an error and stays. Anuluj, and any close from the window system, wipe the copy, reject
 * and end the program.
 */
#include "StartPassword.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "App.h"
#include "DialogHelpers.h"
#include "Dialogs.h"
#include "HelpCommands.h"
#include "Protect.h"
#include "Settings.h"
#include "TextFile.h"
#include "Version.h"

namespace {

const plat::MessageText kMessages[] = {
    {"wrongPassword", "Wprowadzono błędne hasło dostępu. Spróbuj ponownie...",
     "You write bad access password. Try again..."},
};

QString message(const char* name) { return plat::messageText(kMessages, name); }

}  // namespace

// This points at the live instance. The destructor clears it only when it still points at that
// instance.
TForm14* Form14 = nullptr;

TForm14::TForm14(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Form14"));
  setModal(true);
  Label1 = dlg::named(new QLabel(QStringLiteral("Orbeline " ORBELINE_VERSION), this), "Label1");
  dlg::setBold(Label1);
  dlg::setTextColour(Label1, dlg::kNavy);
  QFont big = Label1->font();
  // The title is shown four points larger than the label's font.
  big.setPointSize(big.pointSize() + 4);
  Label1->setFont(big);
  Label2 = dlg::named(new QLabel(this), "Label2");
  dlg::setBold(Label2);
  Label3 = dlg::named(new QLabel(this), "Label3");
  haslo = dlg::named(new QLineEdit(this), "haslo");
  haslo->setEchoMode(QLineEdit::Password);
  // The entry is filtered so Return and Enter run the password check instead of reaching the
  // dialog.
  haslo->installEventFilter(this);
  OK = dlg::named(new QPushButton(this), "OK");
  Anuluj = dlg::named(new QPushButton(this), "Anuluj");
  pomoc = dlg::named(new QPushButton(this), "pomoc");
  // With auto-default off, no button becomes the default when it takes focus, so Enter is left to
  // the filter.
  for (QPushButton* b : {OK, Anuluj, pomoc}) b->setAutoDefault(false);
  tmp = dlg::named(new QLineEdit(this), "tmp");
  tmp->setEchoMode(QLineEdit::Password);
  tmp->hide();

  auto* column = new QVBoxLayout(this);
  column->addWidget(Label1);
  column->addWidget(Label2);
  column->addWidget(Label3);
  column->addWidget(haslo);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(OK);
  buttons->addWidget(Anuluj);
  buttons->addStretch(1);
  buttons->addWidget(pomoc);
  column->addLayout(buttons);
  column->setSizeConstraint(QLayout::SetFixedSize);

  connect(OK, &QPushButton::clicked, this, &TForm14::OKClick);
  connect(Anuluj, &QPushButton::clicked, this, &TForm14::AnulujClick);
  connect(pomoc, &QPushButton::clicked, this, &TForm14::pomocClick);

  setWindowTitle(QStringLiteral("Logowanie..."));
  Label2->setText(QStringLiteral("Aktywowano zabezpieczenie programu hasłem"));
  Label3->setText(QStringLiteral("Wpisz hasło dostępu:"));
  OK->setText(QStringLiteral("OK"));
  Anuluj->setText(QStringLiteral("Anuluj"));
  pomoc->setText(QStringLiteral("Pomoc"));
  // The entry has no caption of its own, so the prompt serves as its accessible name. FormActivate
  // sets it again after the English texts are applied.
  haslo->setAccessibleName(Label3->text());
  Form14 = this;
}

TForm14::~TForm14() {
  // The stored copy is wiped on destruction as well as after each use.
  forgetStored();
  haslo->clear();
  if (Form14 == this) Form14 = nullptr;
}

void TForm14::forgetStored() {
  // The buffer is zero-filled before it is cleared, so the bytes that were read are overwritten,
  // not only released.
  stored_.fill('\0');
  stored_.clear();
  tmp->clear();
  // With readable_ false, OKClick refuses every input until the file is read again.
  readable_ = false;
}

void TForm14::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TForm14::FormActivate() {
  if (dlg::english()) {
    setWindowTitle(QStringLiteral("Login..."));
    Label2->setText(QStringLiteral("Enabled securite password of The program"));
    Label3->setText(QStringLiteral("Write access password:"));
    Anuluj->setText(QStringLiteral("Cancel"));
    pomoc->setText(QStringLiteral("Help"));
  }
  haslo->setAccessibleName(Label3->text());
  forgetStored();
  leaving_ = false;
  const QString path = plat::findFileNoCase(plat::programFolder(), QString::fromLatin1(orb::kPasswordFileName));
  QString error;
  // An empty file still counts as read, with an empty stored value. A failed read leaves readable_
  // false, so every attempt is refused. The error is shown only when it has text, so a failure
  // without text passes silently.
  const std::optional<QList<QByteArray>> lines = plat::readLines(path, &error);
  if (lines) {
    stored_ = lines->isEmpty() ? QByteArray() : lines->first();
    tmp->setText(plat::fromCp1250(stored_));
    readable_ = true;
  } else if (!error.isEmpty()) {
    plat::dialogs().showError(this, error);
    if (plat::terminated()) return;
  }
  haslo->setFocus();
}

void TForm14::OKClick() {
  // Both conditions must hold, so no typed text is accepted while the file could not be read.
  if (readable_ && plat::verifyStartPassword(stored_, haslo->text())) {
    forgetStored();
    leaving_ = true;
    accept();
    return;
  }
  plat::dialogs().messageDlg(this, message("wrongPassword"), plat::DlgType::Error, plat::mbOK);
  // If the program ended while the message was open, the focus is not moved.
  if (plat::terminated()) return;
  haslo->setFocus();
}

void TForm14::hasloKeyPress(QKeyEvent* e) {
  // The key is accepted so it goes no further once the check has run.
  e->accept();
  OKClick();
}

bool TForm14::eventFilter(QObject* watched, QEvent* e) {
  if (watched == haslo && e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      hasloKeyPress(key);
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TForm14::AnulujClick() {
  forgetStored();
  leaving_ = true;
  // done is called on the base class because the reject override does nothing.
  QDialog::done(QDialog::Rejected);
  plat::terminate();
}

// This is empty so Esc does not leave the dialog. Only OKClick and AnulujClick end it.
void TForm14::reject() {}

void TForm14::closeEvent(QCloseEvent* e) {
  // A close by the window manager counts as "Anuluj".
  if (leaving_) {
    e->accept();
    return;
  }
  // The close is ignored here, and AnulujClick then ends the dialog through done and ends the
  // program.
  e->ignore();
  AnulujClick();
}

// Unlike in the shortcut list, the dialog stays open whatever the help call returns.
void TForm14::pomocClick() { help::openHelpFile(this); }
