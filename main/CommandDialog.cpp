/*
 * Builds the FTP command-line dialog. The choice box sets CommandMode: 0 sends the typed SITE
 * command, 1 shows the server's system description in the edit. wykonajClick acts on the mode.
 * Enter in Edit1 reaches wykonajClick through the event filter, and only in mode 0. Each show by
 * the program reloads the texts for the current language and resets the mode to 0.
 */
#include "CommandDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>

#include "App.h"
#include "Dialogs.h"
#include "Listing.h"
#include "WidgetBuilders.h"
#include "Form1.h"

TForm9* Form9 = nullptr;

namespace {

bool english() { return orb::dialogsInEnglish(); }
// With no main window, boxes take the English text.
bool polishMessages() { return Form1 && Form1->polish(); }

}  // namespace

TForm9::TForm9(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Form9"));
  setWindowTitle(QStringLiteral("Linia komend FTP"));
  auto* grid = new QGridLayout(this);
  Label1 = orb::named(new QLabel(QStringLiteral("Okno wykonywania niestandardowych komend FTP"), this), "Label1");
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  Label3 = orb::named(new QLabel(QStringLiteral("Opcje:"), this), "Label3");
  cmb_komenda = orb::named(new QComboBox(this), "cmb_komenda");
  cmb_komenda->setEditable(true);
  // Typed text never becomes a new item; it only makes the choice invalid.
  cmb_komenda->setInsertPolicy(QComboBox::NoInsert);
  cmb_komenda->addItems({QStringLiteral("Komenda FTP"), QStringLiteral("Inforamcje o serwerze")});
  Label2 = orb::named(new QLabel(QStringLiteral("Tu wpisz komendę FTP..."), this), "Label2");
  Edit1 = orb::named(new QLineEdit(this), "Edit1");
  wykonaj = orb::named(new QPushButton(QStringLiteral("Wykonaj"), this), "wykonaj");
  Anuluj = orb::named(new QPushButton(QStringLiteral("Anuluj"), this), "Anuluj");
  for (QPushButton* b : {wykonaj, Anuluj}) {
    b->setFont(bold);
    b->setAutoDefault(false);  // Enter belongs to Edit1
  }
  grid->addWidget(Label1, 0, 0, 1, 2);
  grid->addWidget(Label3, 1, 0);
  grid->addWidget(cmb_komenda, 1, 1);
  grid->addWidget(Label2, 2, 0, 1, 2);
  grid->addWidget(Edit1, 3, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(wykonaj);
  buttons->addWidget(Anuluj);
  grid->addLayout(buttons, 4, 0, 1, 2);
  Edit1->setMinimumWidth(360);
  // Read under their labels; Tab runs choice, edit, then the buttons.
  Label3->setBuddy(cmb_komenda);
  Label2->setBuddy(Edit1);
  setTabOrder(cmb_komenda, Edit1);
  setTabOrder(Edit1, wykonaj);
  setTabOrder(wykonaj, Anuluj);
  // The filter catches Enter in Edit1 before the line edit handles it.
  Edit1->installEventFilter(this);

  connect(cmb_komenda, &QComboBox::currentIndexChanged, this, &TForm9::cmb_komendaChange);
  // Typing over the choice leaves no valid one.
  connect(cmb_komenda->lineEdit(), &QLineEdit::textEdited, this, &TForm9::cmb_komendaChange);
  connect(wykonaj, &QPushButton::clicked, this, &TForm9::wykonajClick);
  connect(Anuluj, &QPushButton::clicked, this, &TForm9::AnulujClick);
  adjustSize();
  // The dialog keeps the size its layout asks for and cannot be resized.
  setFixedSize(sizeHint());
  Form9 = this;
}

TForm9::~TForm9() {
  if (Form9 == this) Form9 = nullptr;
}

void TForm9::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TForm9::FormActivate() {
  const bool en = english();
  setWindowTitle(en ? QStringLiteral("FTP command line") : QStringLiteral("Linia komend FTP"));
  Label1->setText(en ? QStringLiteral("Window FTP commands...") : QStringLiteral("Okno wykonywania niestandardowych komend FTP"));
  Label3->setText(en ? QStringLiteral("Options:") : QStringLiteral("Opcje:"));
  Label2->setText(en ? QStringLiteral("Here write FTP command...") : QStringLiteral("Tu wpisz komendę FTP..."));
  wykonaj->setText(en ? QStringLiteral("Do it") : QStringLiteral("Wykonaj"));
  Anuluj->setText(en ? QStringLiteral("Cancel") : QStringLiteral("Anuluj"));
  // The choice's own edit is read under the choice's label.
  if (QLineEdit* typed = cmb_komenda->lineEdit()) typed->setAccessibleName(Label3->text());
  {
    // Blocked, so that refilling the items does not run cmb_komendaChange and clear Edit1. The
    // mode is set directly below.
    const QSignalBlocker block(cmb_komenda);
    cmb_komenda->clear();
    if (en) cmb_komenda->addItems({QStringLiteral("FTP command"), QStringLiteral("Info about server")});
    else cmb_komenda->addItems({QStringLiteral("Komenda FTP"), QStringLiteral("Inforamcje o serwerze")});
    cmb_komenda->setCurrentIndex(0);
  }
  CommandMode = 0;
  Edit1->setReadOnly(false);
  Edit1->setFocus();
}

void TForm9::cmb_komendaChange() {
  // When the edit text no longer matches the current item, the index is -1. std::uint8_t(-1) is
  // 255, which is neither 0 nor 1, so wykonajClick then does nothing.
  const int index = cmb_komenda->lineEdit() && cmb_komenda->lineEdit()->text() != cmb_komenda->itemText(cmb_komenda->currentIndex())
                        ? -1
                        : cmb_komenda->currentIndex();
  CommandMode = std::uint8_t(index);
  // In mode 1 the edit only shows the description.
  Edit1->setReadOnly(index == 1);
  // Runs on every change, each typed keystroke over the choice included.
  Edit1->clear();
}

void TForm9::wykonajClick() {
  // A busy client gets no command.
  if (!Form1 || Form1->FTP->Busy()) return;
  if (CommandMode == 0) {
    if (Edit1->text().isEmpty()) {
      plat::dialogs().messageDlg(this,
                                 polishMessages() ? QStringLiteral("Wpisz w polu komendę FTP którą mam wykonać")
                                                  : QStringLiteral("Write a FTP command on text controll, then I am do it"),
                                 plat::DlgType::Information, plat::mbOK);
      return;
    }
    // The text is taken before accept() closes the dialog.
    const QByteArray text = Edit1->text().toUtf8();
    // The dialog closes before sending, so it is already closed if the send fails.
    accept();
    try {
      Form1->FTP->SendSiteCommand(std::string(text.constData(), size_t(text.size())));
    } catch (const EIdFTPBusy&) {
    } catch (const std::exception& e) {
      // While the application terminates, no error box is shown.
      if (plat::terminated()) return;
      plat::dialogs().showError(Form1, QString::fromUtf8(e.what()));
    }
  } else if (CommandMode == 1) {
    // Mode 1 fills Edit1 and leaves the dialog open.
    nazwa_s();
  }
}

void TForm9::nazwa_s() {
  if (Form1) Edit1->setText(orb::showServerBytes(Form1->FTP->ServerSystemText));
}

bool TForm9::Edit1KeyPress(int key) {
  // Outside mode 0, or for other keys, the key goes on to the edit.
  if ((key != Qt::Key_Return && key != Qt::Key_Enter) || CommandMode != 0) return false;
  wykonajClick();
  return true;
}

bool TForm9::eventFilter(QObject* watched, QEvent* e) {
  // Returning true consumes the Enter key press.
  if (watched == Edit1 && e->type() == QEvent::KeyPress && Edit1KeyPress(static_cast<QKeyEvent*>(e)->key())) return true;
  return QDialog::eventFilter(watched, e);
}

// Calls the base reject directly, because reject() below calls this method and would otherwise
// loop.
void TForm9::AnulujClick() { QDialog::reject(); }

void TForm9::reject() { AnulujClick(); }
