/*
 * Runs a two-mode dialog that either opens a typed web address or file, or builds a mailto link
 * for an address-book recipient with a subject and body. Both are handed to the shell. The two
 * radio buttons switch the mode, resize the window between a web height and a taller mail height,
 * and swap the address edit for the recipient list. The single instance is published in Form8
 * while it lives. showUrlMailDialog raises that instance or runs it modally. Captions start in
 * Polish and are replaced from the message table each time the program shows the dialog. OK closes
 * it as accepted after opening the target, and Close, Esc and the title bar go back to web mode
 * and reject.
 */
#include "UrlMailDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QUrl>

#include "AddressBook.h"
#include "AddressEditor.h"
#include "AppDialogs.h"
#include "DialogHelpers.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Shell.h"

TForm8* Form8 = nullptr;

namespace {

// message() and caption() both look up this table by its first column. "openPage" also serves as
// the web-mode heading and the web radio button's text.
const plat::MessageText kMessages[] = {
    {"mailLabel", "Wyślij wiadomość e-mail (Wpisz adresata)", "Sent e-mail message (Write address)"},
    {"openPage", "Otwórz stronę internetową...", "Open internet page..."},
    {"close", "Zamknij", "Close"},
    {"mailOption", "Wyślij wiadomość e-mail (Wpisz adresata)", "Sent e-mail message (Write Address)"},
    {"subject", "Temat:", "Subject:"},
    {"body", "Treść listu", "Body:"},
    {"addressList", "Lista adresów", "Addresses list"},
    {"pageMissing", "Wpisz adres strony WWW na którą masz zamiar wejść", "Write address WWW where you want enter"},
};

QString message(const char* name) { return plat::messageText(kMessages, name); }
QString caption(const char* name) { return dlg::caption(kMessages, name); }

constexpr int kWidth = 460;
const QString kHttp = QStringLiteral("http://");

// Escapes only the characters that would end or split a mailto field. `address` also escapes '?',
// which would otherwise start the query. Each character is handled once, so an existing "%41"
// becomes "%2541" rather than staying as it is. For example, "a&b#c" becomes "a%26b%23c". Spaces
// and all other characters pass through unchanged.
QString percentEncoded(const QString& text, bool address) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('%')) out += QStringLiteral("%25");
    else if (c == QLatin1Char('&')) out += QStringLiteral("%26");
    else if (c == QLatin1Char('#')) out += QStringLiteral("%23");
    else if (address && c == QLatin1Char('?')) out += QStringLiteral("%3F");
    else out += c;
  }
  return out;
}

}  // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without the default window
// buttons.
TForm8::TForm8(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Form8"));
  setWindowTitle(QStringLiteral("URL / E-MAIL"));
  Label1 = dlg::named(new QLabel(this), "Label1");
  dlg::setBold(Label1);
  r_www = dlg::named(new QRadioButton(this), "r_www");
  r_mail = dlg::named(new QRadioButton(this), "r_mail");
  edit_www = dlg::named(new QLineEdit(kHttp, this), "edit_www");
  edit_www->installEventFilter(this);
  cmb_adres = dlg::named(new QComboBox(this), "cmb_adres");
  // Not editable, so a recipient can only be picked from the address book.
  cmb_adres->setEditable(false);
  Label2 = dlg::named(new QLabel(this), "Label2");
  subject = dlg::named(new QLineEdit(this), "subject");
  Label3 = dlg::named(new QLabel(this), "Label3");
  Memo1 = dlg::named(new QPlainTextEdit(this), "Memo1");
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab leaves the body; Ctrl+Tab types a tab character into it.
  Memo1->setTabChangesFocus(true);
  Memo1->installEventFilter(this);
  ok = dlg::named(new QPushButton(QStringLiteral("OK"), this), "ok");
  Zamknij = dlg::named(new QPushButton(this), "Zamknij");
  Lista = dlg::named(new QPushButton(this), "Lista");
  Lista->setToolTip(QStringLiteral("Lista zapisanych adresów"));
  // Without auto-default, Enter in the edits does not press a button. Enter in edit_www is handled
  // by eventFilter instead.
  for (QPushButton* b : {ok, Zamknij, Lista}) b->setAutoDefault(false);

  // The web part fits in the web height; the mail part lies below it.
  Label1->setGeometry(8, 6, 330, 18);
  r_www->setGeometry(8, 26, 330, 20);
  r_mail->setGeometry(8, 46, 330, 20);
  // edit_www and cmb_adres share this rectangle. The mode handlers keep exactly one of them shown.
  edit_www->setGeometry(8, 72, 330, 24);
  cmb_adres->setGeometry(8, 72, 330, 24);
  ok->setGeometry(348, 8, 104, 26);
  Zamknij->setGeometry(348, 40, 104, 26);
  Lista->setGeometry(348, 72, 104, 26);
  Label2->setGeometry(8, 116, 330, 18);
  subject->setGeometry(8, 134, 444, 24);
  Label3->setGeometry(8, 164, 330, 18);
  Memo1->setGeometry(8, 182, 444, 112);

  r_www->setChecked(true);
  cmb_adres->hide();
  showMailPart(false);
  setFixedSize(kWidth, kWebHeight);
  // toggled fires for the button being turned off as well as the one turned on. Reacting only to
  // `on` makes each mode switch run one handler once.
  connect(r_www, &QRadioButton::toggled, this, [this](bool on) {
    if (on) r_wwwClick();
  });
  connect(r_mail, &QRadioButton::toggled, this, [this](bool on) {
    if (on) r_mailClick();
  });
  connect(ok, &QPushButton::clicked, this, &TForm8::okClick);
  connect(Zamknij, &QPushButton::clicked, this, &TForm8::ZamknijClick);
  connect(Lista, &QPushButton::clicked, this, &TForm8::ListaClick);

  // These Polish texts cover the time before the first show. FormActivate replaces them from the
  // message table.
  Label1->setText(QStringLiteral("Otwórz stronę internetową..."));
  r_www->setText(QStringLiteral("Otwórz stronę internetową..."));
  r_mail->setText(QStringLiteral("Wyślij wiadomość e-mail (Wpisz adresata)"));
  Label2->setText(QStringLiteral("Temat:"));
  Label3->setText(QStringLiteral("Treść listu"));
  Zamknij->setText(QStringLiteral("Zamknij"));
  Lista->setText(QStringLiteral("Lista adresów"));
  setNames();
  // Published only once every member exists, so showUrlMailDialog never sees a half-built dialog.
  Form8 = this;
  readRecipients();
}

TForm8::~TForm8() {
  // Cleared only if the global still points here, so destroying an older instance cannot clear a
  // newer one.
  if (Form8 == this) Form8 = nullptr;
}

void TForm8::readRecipients() {
  QString error;
  const std::optional<QList<QByteArray>> rows = book::read(&error);
  // The list is emptied before reading. A failed read leaves it empty and shows the error, and a
  // successful one selects the first address when there is any.
  cmb_adres->clear();
  if (!rows) {
    plat::dialogs().showError(this, error);
    return;
  }
  book::fill(cmb_adres, *rows);
  if (cmb_adres->count() > 0) cmb_adres->setCurrentIndex(0);
}

void TForm8::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only shows caused by the program refresh the texts. Spontaneous ones, such as the window
  // system restoring the window, keep them unchanged.
  if (!e->spontaneous()) FormActivate();
}

void TForm8::setHeading() {
  if (r_mail->isChecked())
    Label1->setText(caption("mailLabel"));
  else
    Label1->setText(caption("openPage"));
}

void TForm8::FormActivate() {
  // Pending events run first. If they ended the program, nothing more is touched.
  QCoreApplication::processEvents();
  if (plat::terminated()) return;
  Zamknij->setText(caption("close"));
  // The heading of the mode the dialog is in.
  setHeading();
  r_www->setText(caption("openPage"));
  r_mail->setText(caption("mailOption"));
  Label2->setText(caption("subject"));
  Label3->setText(caption("body"));
  Lista->setText(caption("addressList"));
  setNames();
  dlg::applySettingsColours({edit_www, cmb_adres, subject, Memo1});
}

// Each edit is read under the caption of the choice it belongs to, the subject and the body under
// their labels.
void TForm8::setNames() {
  edit_www->setAccessibleName(r_www->text());
  cmb_adres->setAccessibleName(r_mail->text());
  subject->setAccessibleName(Label2->text());
  Memo1->setAccessibleName(Label3->text());
}

// The mail part lies below the web height: out of view it is hidden too, so that it takes no focus.
void TForm8::showMailPart(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{Label2, subject, Label3, Memo1}) w->setVisible(on);
}

void TForm8::r_wwwClick() {
  setHeading();
  setFixedSize(kWidth, kWebHeight);
  showMailPart(false);
  cmb_adres->hide();
  edit_www->show();
  edit_www->setText(kHttp);
  edit_www->setFocus();
}

void TForm8::r_mailClick() {
  setHeading();
  edit_www->clear();
  setFixedSize(kWidth, kMailHeight);
  cmb_adres->show();
  showMailPart(true);
  edit_www->hide();
}

void TForm8::mailMode() {
  // Checking the mail button fires toggled and so runs r_mailClick. If mail mode is already on,
  // nothing changes.
  if (!r_mail->isChecked()) r_mail->setChecked(true);
}

// Items carry the address bytes as their data. A miss rereads the address book once, so an address
// added after the dialog was built can still be found. If it is still missing, the current
// selection stays.
void TForm8::selectRecipient(const QByteArray& address) {
  int index = cmb_adres->findData(address);
  if (index < 0) {
    readRecipients();
    index = cmb_adres->findData(address);
  }
  if (index >= 0) cmb_adres->setCurrentIndex(index);
}

void TForm8::okClick() {
  if (r_www->isChecked())
    WWW();
  else
    poczta();
}

QString TForm8::webTarget(const QString& typed) {
  // An existing local path is returned unchanged, so the shell opens the file instead of a web
  // page.
  if (QFileInfo::exists(typed)) return typed;
  const qsizetype colon = typed.indexOf(QLatin1Char(':'));
  // Requiring the colon past index 1 keeps a drive path such as "C:\x" out of the scheme check,
  // and it also makes `scheme` non-empty for front().
  if (colon > 1) {
    // "scheme:rest", unless what follows the colon is a port ("www.example.org:8080").
    const QString scheme = typed.left(colon);
    const bool schemeChars = scheme.front().isLetter() &&
                             std::all_of(scheme.begin(), scheme.end(), [](QChar c) {
                               return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('+') ||
                                      c == QLatin1Char('-') || c == QLatin1Char('.');
                             });
    const bool port = colon + 1 < typed.size() && typed.at(colon + 1).isDigit();
    if (schemeChars && !port) return typed;
  }
  const QUrl url = QUrl::fromUserInput(typed);
  return url.isValid() ? url.toString() : typed;
}

void TForm8::WWW() {
  const QString typed = edit_www->text();
  if (typed.isEmpty() || typed.compare(kHttp, Qt::CaseInsensitive) == 0) {
    plat::dialogs().messageBox(this, message("pageMissing"), dlg::kBoxTitle, plat::MB_OK | plat::MB_ICONINFORMATION);
    // The message box is modal, so the program may have ended while it was open.
    if (plat::terminated()) return;
    edit_www->setFocus();
    return;
  }
  plat::shell().openDocument(webTarget(typed), QString());
  QDialog::done(QDialog::Accepted);
}

QStringList TForm8::bodyLines() const {
  const QString text = Memo1->toPlainText();
  if (text.isEmpty()) return {};
  // A trailing newline would leave one empty last item, so it is dropped. "a\nb\n" gives ["a",
  // "b"], and an empty body gives no lines rather than [""].
  QStringList lines = text.split(QLatin1Char('\n'));
  if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();
  return lines;
}

QString TForm8::mailLink(const QString& address, const QString& subject, const QStringList& body) {
  QString link = QStringLiteral("mailto:") + percentEncoded(address, true) + QStringLiteral("?Subject=") +
                 percentEncoded(subject, false) + QStringLiteral("&Body=");
  // Each line is prefixed with an encoded CR LF, so the body starts with a line break. For
  // example, address "x@y", subject "Hi" and lines ["a", "b"] give
  // "mailto:x@y?Subject=Hi&Body=%0D%0Aa%0D%0Ab".
  for (const QString& line : body) link += QStringLiteral("%0D%0A") + percentEncoded(line, false);
  return link;
}

void TForm8::poczta() {
  plat::shell().openDocument(mailLink(cmb_adres->currentText(), subject->text(), bodyLines()), QString());
  QDialog::done(QDialog::Accepted);
}

void TForm8::ZamknijClick() {
  if (r_www->isChecked())
    r_wwwClick();
  else
    r_www->setChecked(true);
  QDialog::done(QDialog::Rejected);
}

// Esc and the title bar's close go through the same reset as the Close button.
void TForm8::reject() { ZamknijClick(); }

void TForm8::ListaClick() {
  // After the address editor closes, only the captions and colours are refreshed. The recipient
  // list is not reread here.
  dlg::runDialogOnce<TAdresy_edycja>(this);
  if (plat::terminated()) return;
  if (isVisible()) FormActivate();
}

bool TForm8::eventFilter(QObject* watched, QEvent* e) {
  if (watched == edit_www && e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    // Enter in the address edit acts like OK and is consumed, so it cannot reach a default button.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      okClick();
      return true;
    }
  }
  if (watched == Memo1 && e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    // Only Ctrl with no other modifier inserts a tab. A plain Tab moves the focus on, because the
    // body has setTabChangesFocus.
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
      Memo1->insertPlainText(QStringLiteral("\t"));
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void showUrlMailDialog() {
  // Does nothing before the dialog is built. A visible dialog is only brought to the front, so it
  // never runs modally twice.
  if (!Form8) return;
  if (Form8->isVisible()) {
    Form8->raise();
    Form8->activateWindow();
    return;
  }
  execModal(Form8);
}

// The tray menu's "mail_www" item opens the shared dialog.
void TForm1::mail_wwwClick() { showUrlMailDialog(); }
