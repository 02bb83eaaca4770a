/*
 * Runs the dialog for connecting to a server by hand: host, user, password, port, passive mode and
 * trace switches. The constructor builds the widgets, fills them with the Polish texts through
 * FormActivate and registers itself in the global Form10. Each programmatic show resizes the
 * dialog, centres it and runs FormActivate again, which sets the language, the colours and the
 * focus. PolaczClick checks the fields, copies them into the main window's connection fields and
 * checkboxes, and calls its pol2Click. On success it records the connected host and user. If
 * pol2Click throws, a warning names the selected directory row. The dialog then closes either way.
 */
#include "AdHocConnect.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "App.h"
#include "Colors.h"
#include "Dialogs.h"
#include "DialogHelpers.h"
#include "Form1.h"
#include "Texts.h"

// Global pointer to the live instance; it is null before construction and after destruction.
TForm10* Form10 = nullptr;

TForm10::TForm10(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("Form10"));
  setWindowTitle(QStringLiteral("Dynamiczne łączenie z serwerem FTP"));
  auto* column = new QVBoxLayout(this);
  Label1 = dlg::named(new QLabel(this), "Label1");
  Label2 = dlg::named(new QLabel(this), "Label2");
  Label3 = dlg::named(new QLabel(this), "Label3");
  Label4 = dlg::named(new QLabel(this), "Label4");
  for (QLabel* l : {Label1, Label2, Label3, Label4}) column->addWidget(l);
  column->addSpacing(6);

  auto* grid = new QGridLayout;
  Label5 = dlg::named(new QLabel(this), "Label5");
  adres = dlg::named(new QLineEdit(this), "adres");
  Label6 = dlg::named(new QLabel(this), "Label6");
  uzytkownik = dlg::named(new QLineEdit(this), "uzytkownik");
  Label7 = dlg::named(new QLabel(this), "Label7");
  haslo = dlg::named(new QLineEdit(this), "haslo");
  haslo->setEchoMode(QLineEdit::Password);
  anonimowy = dlg::named(new QCheckBox(this), "anonimowy");
  lbl_port = dlg::named(new QLabel(this), "lbl_port");
  port = dlg::named(new QSpinBox(this), "port");
  // Ports run from 1 to 65535, and 21 is the usual FTP control port.
  port->setRange(1, 65535);
  port->setValue(21);
  pas = dlg::named(new QCheckBox(this), "pas");
  trasa = dlg::named(new QCheckBox(this), "trasa");
  // The protocol trace starts switched on and passive mode starts off.
  trasa->setChecked(true);
  // Each field is read under the label beside it.
  Label5->setBuddy(adres);
  Label6->setBuddy(uzytkownik);
  Label7->setBuddy(haslo);
  lbl_port->setBuddy(port);
  grid->addWidget(Label5, 0, 0);
  grid->addWidget(adres, 0, 1);
  grid->addWidget(Label6, 1, 0);
  grid->addWidget(uzytkownik, 1, 1);
  grid->addWidget(Label7, 2, 0);
  grid->addWidget(haslo, 2, 1);
  grid->addWidget(anonimowy, 3, 1);
  grid->addWidget(lbl_port, 4, 0);
  grid->addWidget(port, 4, 1, Qt::AlignLeft);
  grid->addWidget(pas, 5, 1);
  grid->addWidget(trasa, 6, 1);
  column->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  Polacz = dlg::named(new QPushButton(this), "Polacz");
  Anuluj = dlg::named(new QPushButton(this), "Anuluj");
  Polacz->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(Polacz);
  buttons->addWidget(Anuluj);
  column->addLayout(buttons);

  // All labels show plain text, so no string is read as rich text.
  for (QLabel* l : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, lbl_port}) l->setTextFormat(Qt::PlainText);
  connect(anonimowy, &QCheckBox::toggled, this, &TForm10::anonimowyClick);
  connect(Polacz, &QPushButton::clicked, this, &TForm10::PolaczClick);
  connect(Anuluj, &QPushButton::clicked, this, &TForm10::AnulujClick);
  // Called here so the widgets have texts before the first show; showEvent calls it again on each
  // show.
  FormActivate();  // the Polish texts of the form
  // Registered only at the end of construction, so Form10 never points to a half-built dialog.
  Form10 = this;
}

TForm10::~TForm10() {
  // Cleared only while it still points here, so a newer instance keeps its registration.
  if (Form10 == this) Form10 = nullptr;
}

bool TForm10::english() const { return dlg::english(); }

void TForm10::FormActivate() {
  const bool en = english();
  // A generic lambda, so it works for labels, checkboxes and buttons alike. The narrow literals
  // hold UTF-8 Polish text, hence fromUtf8.
  auto set = [en](auto* w, const char* polish, const char* english) {
    w->setText(QString::fromUtf8(en ? english : polish));
  };
  setWindowTitle(en ? QStringLiteral("Dynamic connecting with FTP server") : QStringLiteral("Dynamiczne łączenie z serwerem FTP"));
  set(Label1, "Okno służące do łączenia się z serwerami FTP w przypadku gdy nie mamy",
      "Dynamic connecting window from FTP server");
  set(Label2, "danego serwera zapisanego w bazie można w ten sposób sprawdzać",
      "in situactions where not have writen server on The data base");
  set(Label3, "czy posiadamy poprawne dane o serwerze lub nie chcemy mieć go na stałe ale",
      "and cannot veryfy right data server or We do not save this server");
  set(Label4, "chcemy teraz do niego wejść.", "but We want enter this FTP server now.");
  set(Label5, "Adres serwera FTP", "Host name");
  set(Label6, "Użytkownik", "User name");
  set(Label7, "Hasło", "Password");
  set(anonimowy, "Anonimowy użytkownik", "Anonymous User");
  set(lbl_port, "Port serwera FTP", "FTP server port");
  set(pas, "Użyj trybu pasywnego", "Use passive mode");
  set(trasa, "Pokazuj trasę routingu", "Show routing trace");
  set(Polacz, "Połącz", "Connect");
  set(Anuluj, "Anuluj", "Cancel");
  // The settings colours apply to the input fields only.
  dlg::applySettingsColours({adres, uzytkownik, haslo, port});
  // Focus goes to the host field on each activation.
  adres->setFocus();
}

// Runs on every toggle. Checking fills in "anonymous" and the anonymous password. Unchecking
// clears both fields, so anything typed into them is lost.
void TForm10::anonimowyClick() {
  const bool en = english();
  if (anonimowy->isChecked()) {
    Label7->setText(en ? QStringLiteral("Password you must write e-mail address") : QStringLiteral("Jako hasło wpisz adres e-mail"));
    haslo->setText(QString::fromLatin1(kAnonymousPassword));
    uzytkownik->setText(QStringLiteral("anonymous"));
  } else {
    Label7->setText(en ? QStringLiteral("Password") : QStringLiteral("Twoje hasło użytkownika"));
    uzytkownik->clear();
    haslo->clear();
  }
}

void TForm10::PolaczClick() {
  // While a connect from this dialog is running, a second press returns at once. Without the main
  // window there is nothing to connect through.
  if (connecting_ || !Form1) return;
  const bool en = english();
  // refuse shows an information box and then returns focus to the faulty field, unless the
  // application was terminated while the box was open.
  auto refuse = [this](const QString& text, QWidget* field) {
    plat::dialogs().messageBox(this, text, dlg::kBoxTitle, plat::MB_OK | plat::MB_ICONINFORMATION);
    if (!plat::terminated()) field->setFocus();
  };
  // Fields are checked in order (host, then user, then password), and only the first empty one is
  // reported.
  if (adres->text().isEmpty())
    return refuse(en ? QStringLiteral("The Control: Host name cannot be empty")
                     : QStringLiteral("Pole: Adres serwera FTP nie może być puste"),
                  adres);
  if (uzytkownik->text().isEmpty())
    return refuse(en ? QStringLiteral("The Control: User cannot be empty") : QStringLiteral("Pole: Użytkownik nie może być puste"),
                  uzytkownik);
  // The password message depends on anonymous mode: in that mode it asks for an e-mail address.
  if (haslo->text().isEmpty()) {
    if (anonimowy->isChecked())
      return refuse(en ? QStringLiteral("The Control: Password cannot be empty. In anonymous mode You must write Your e-mail")
                       : QStringLiteral("Pole: Hasło nie może być puste. W trybie anonimowym wpisz Swój adres e-amil"),
                    haslo);
    return refuse(en ? QStringLiteral("The Control: Password cannot be empty. Write Your User password")
                     : QStringLiteral("Pole: Hasło nie może być puste. Wpisz Swoje hasło użytkownika"),
                  haslo);
  }
  connecting_ = true;
  setWindowTitle(en ? QStringLiteral("Connecting...") : QStringLiteral("Łączenie..."));
  TForm1* f = Form1;
  f->UserID->setText(uzytkownik->text());
  f->FTpServer->setText(adres->text());
  f->edit_port->setText(QString::number(port->value()));
  f->Password2->setText(haslo->text());
  // The copied fields are repainted at once, so they show the new values before the connect step
  // starts.
  for (QWidget* w : std::initializer_list<QWidget*>{f->UserID, f->FTpServer, f->edit_port, f->Password2}) w->repaint();
  // Their handlers switch passive mode and the protocol trace; both stay so after closing.
  f->pasywny->setChecked(pas->isChecked());
  f->trasa->setChecked(trasa->isChecked());
  try {
    // The main window's connect step. Any exception it throws goes to the warning below.
    f->pol2Click();
    // After termination the method returns without resetting connecting_ or closing.
    if (plat::terminated()) return;
    // Restoring the header and the viewers name the server connected, not the one picked last.
    if (Form1 && Form1->FTP->Connected()) {
      Form1->kopia_ftp->setText(adres->text());
      Form1->kopia_ures->setText(uzytkownik->text());
    }
  } catch (...) {
    if (plat::terminated()) return;
    QString s;
    if (Form1) {
      // The server name for the message comes from the selected directory row. It stays empty when
      // no row is selected.
      const int row = Form1->selectedServerRow();
      if (QTreeWidgetItem* item = row >= 0 ? Form1->ftp_lista->topLevelItem(row) : nullptr) s = item->text(0);
    }
    plat::dialogs().messageDlg(
        this,
        en ? QStringLiteral("Error connect to server: ") + s +
                 QStringLiteral(" Errors list:\r\n-Bad User name or passwort\r\n-Server not listen on this port\r\n-Max "
                                "lost time is too long")
           : QStringLiteral("Błąd połączenia na serwer: ") + s +
                 QStringLiteral(" Możliwe przyczyny:\r\n-Błędne hasło lub nazwa użytkownika\r\n-Serwer nie nasłuchuje na "
                                "tym porcie\r\n-Upłynął max czas oczekiwania na odpowiedź"),
        plat::DlgType::Warning, plat::mbOK);
  }
  // The guard is released after success or a caught failure, and then the dialog closes.
  connecting_ = false;
  if (!plat::terminated()) close();
}

void TForm10::AnulujClick() { close(); }

void TForm10::FormKeyDown(QKeyEvent* e) {
  dlg::escapeCloses(e, [this] { AnulujClick(); });
}

void TForm10::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  adjustSize();
  // adjustSize runs first so rect() is final. Centring then uses the primary screen's available
  // area, which excludes taskbars.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  FormActivate();
}

void TForm10::keyPressEvent(QKeyEvent* e) {
  // Keys that FormKeyDown does not accept reach QDialog, so Enter presses the default Połącz
  // button.
  FormKeyDown(e);
  if (!e->isAccepted()) QDialog::keyPressEvent(e);
}
