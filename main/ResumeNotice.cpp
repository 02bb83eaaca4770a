/*
 * Builds the frameless, non-modal notice whose raised panel shows the host, the unfinished file, a
 * status line and a stop button, and registers it in the global Form20 pointer. Its texts start in
 * Polish; each show made by the program calls FormActivate, which switches them to English when
 * the main form's language setting is 0. ShowNotice sizes and centres the dialog before showing
 * it. The stop button asks the main form to drop the resume connection.
 */
#include "ResumeNotice.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "App.h"
#include "Colors.h"
#include "Controls.h"
#include "Dialogs.h"
#include "FocusFrame.h"
#include "Form1.h"
#include "Messages.h"

// Set by the latest constructed notice; callers test it for null before use.
TForm20* Form20 = nullptr;

namespace {

const plat::MessageText kMessages[] = {
    {"stopped", "Zatrzymano połączenie do servera przez użytkownika", "Break connecting for server by User"},
};

QLabel* label(QWidget* parent, const char* name, const QString& text, bool bold = false, bool green = false) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  // Host and file names set later come from the resumption record, so plain text keeps them from
  // being read as markup.
  l->setTextFormat(Qt::PlainText);
  if (bold) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  if (green) l->setStyleSheet(QStringLiteral("color: green;"));
  return l;
}

}  // namespace

TForm20::TForm20(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("Form20"));
  setModal(false);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Panel1 = new TPanel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setFrameShadow(QFrame::Raised);
  // The design's light 3-D colour with black text, whatever the desktop's palette.
  fixTextAndBackground(Panel1, kDesignText, kDesignLight3D);
  Panel1->setAutoFillBackground(true);
  outer->addWidget(Panel1);

  Label1 = label(Panel1, "Label1", QStringLiteral("UWAGA:"));
  Label2 = label(Panel1, "Label2", QStringLiteral("Ostatnie ściąganie plików z serwera FTP zostało przerwane!"), true);
  Label3 = label(Panel1, "Label3",
                 QStringLiteral("W programie ustawiono automatyczne łączenie  się z serwerem w przypadku zerwania połączenia"));
  Label5 = label(Panel1, "Label5", QStringLiteral("Orbeline próbuje połączyć się z serwerem:"));
  Label4 = label(Panel1, "Label4", QStringLiteral("Ftp"), true, true);
  Label8 = label(Panel1, "Label8", QStringLiteral("Plik nie ściągnięty do końca:"));
  Label9 = label(Panel1, "Label9", QStringLiteral("Ftp"), true, true);
  Label10 = label(Panel1, "Label10", QStringLiteral("Próba połączenia. Proszę czekać..."), true);
  zatrzymaj = new TToolButton(Panel1);
  zatrzymaj->setObjectName(QStringLiteral("zatrzymaj"));
  zatrzymaj->setText(QStringLiteral("Zatrzymaj"));
  Image1 = label(Panel1, "Image1", QString());
  Image1->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(32, 32));

  auto* grid = new QGridLayout(Panel1);
  grid->setContentsMargins(12, 10, 12, 10);
  grid->addWidget(Label1, 0, 0, 1, 2);
  grid->addWidget(Label2, 1, 0, 1, 2);
  grid->addWidget(Label3, 2, 0, 1, 2);
  grid->addWidget(Label5, 3, 0);
  grid->addWidget(Label4, 3, 1);
  grid->addWidget(Label8, 4, 0);
  grid->addWidget(Label9, 4, 1);
  grid->addWidget(Label10, 5, 0, 1, 2);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(zatrzymaj);
  bottom->addStretch(1);
  bottom->addWidget(Image1);
  grid->addLayout(bottom, 6, 0, 1, 2);
  grid->setColumnStretch(1, 1);

  plat::showFocusFrame(zatrzymaj);
  // The frameless notice is read under its headline.
  setAccessibleName(Label2->text());
  Image1->setAccessibleName(QStringLiteral("Ponowne łączenie"));

  connect(zatrzymaj, &QToolButton::clicked, this, &TForm20::zatrzymajClick);
  // The destructor clears this only while it still points here, so destroying an older notice
  // never nulls a newer one.
  Form20 = this;
}

TForm20::~TForm20() {
  if (Form20 == this) Form20 = nullptr;
}

void TForm20::FormActivate() {
  // Only language 0 switches to English; any other value, or no Form1, leaves the texts as they
  // are, and nothing switches them back to Polish.
  if (!Form1 || Form1->settings[orb::language] != 0) return;
  Label1->setText(QStringLiteral("ATENTION:"));
  Label2->setText(QStringLiteral("The last dowlanding file from FTP server break!"));
  Label3->setText(QStringLiteral("User selected automatic connect, when connecting break"));
  Label5->setText(QStringLiteral("The Orbeline try connect with server:"));
  Label8->setText(QStringLiteral("Not dowland file end:"));
  Label10->setText(QStringLiteral("Try connect. Please Wait..."));
  zatrzymaj->setText(QStringLiteral(" Stop connect"));
  setAccessibleName(Label2->text());
  Image1->setAccessibleName(QStringLiteral("Reconnecting"));
}

void TForm20::zatrzymajClick() {
  if (!Form1 || !Form1->FTP) return;
  try {
    Form1->stopResumeConnection();
    QCoreApplication::processEvents();
  } catch (...) {
    if (plat::terminated()) return;
    plat::dialogs().messageDlg(this, plat::messageText(kMessages, "stopped"), plat::DlgType::Information, plat::mbOK);
  }
}

void TForm20::ShowNotice() {
  // The size must be final before centring. Example: screen centre (959,539), a 400x200 notice has
  // rect centre (199,99), so its top-left lands at (760,440).
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  show();
  update();
  repaint();
}

void TForm20::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Shows from the window system are spontaneous; only shows made by the program re-run the text
  // switch.
  if (!e->spontaneous()) FormActivate();
}

// Esc and other requests routed through reject leave the notice open; it goes only when hidden
// explicitly.
void TForm20::reject() {}
