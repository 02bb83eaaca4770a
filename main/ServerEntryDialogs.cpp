/*
 * Defines the two modal dialogs that write server entries as text lines, each ending in "*", into
 * per-category files, plus the helpers that build, check and bound those lines. TServerEntryDialog
 * builds the shared fields, captions and checks, and each subclass names the shared save-password
 * box and port label so the caption tables can find them by object name. TForm6 checks the fields,
 * builds one line and appends it. TForm4 fills the fields from the selected list row, re-reads
 * that row's source file on save, and rewrites it or moves the line to another category file.
 * After a successful write, either dialog reloads the main list through loadCategoryList.
 */
#include "ServerEntryDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "AccessibleSecrets.h"
#include "App.h"
#include "AppDialogs.h"
#include "Boxes.h"
#include "Colors.h"
#include "DialogHelpers.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Messages.h"
#include "Protect.h"
#include "Texts.h"
#include "TextFile.h"
#include "WaitCursor.h"

TForm6* Form6 = nullptr;
TForm4* Form4 = nullptr;

namespace orb {

// Returns the stored port bounded to kMinPort..kMaxPort. For example, "70000" gives 65535, "0"
// gives 1 and "abc" gives 21. An empty text or a lone sign also gives the standard port.
int storedPortValue(const QString& text) {
  const QString t = text.trimmed();
  bool ok = false;
  const qlonglong n = t.toLongLong(&ok);
  if (ok) return int(std::clamp<qlonglong>(n, kMinPort, kMaxPort));
  // Digits too many for any integer still stand for a number beyond the upper bound.
  qsizetype i = (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) ? 1 : 0;
  // Reached with an empty text or a lone "+" or "-", which hold no digits at all.
  if (i >= t.size()) return kStandardPort;
  for (qsizetype j = i; j < t.size(); ++j)
    if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9')) return kStandardPort;
  return t.startsWith(QLatin1Char('-')) ? kMinPort : kMaxPort;
}

bool buildEntryLine(const EntryInput& in, QByteArray* line, QString* error) {
  // "^" marks a password that is not saved; it is kept unless the box is ticked.
  QByteArray stored = "^";
  if (in.savePassword) {
    stored = plat::protectPassword(in.password, error);
    // An empty result means protection failed, and *error is left for the caller to show.
    if (stored.isEmpty()) return false;
  }
  QByteArray out;
  // The field order is name, anonymous flag, user, host, password, port, category. For example, an
  // unsaved anonymous entry gives "A*1*anonymous*h*^*21*7*".
  for (const QByteArray& field :
       {plat::toCp1250(in.name), QByteArray(in.anonymous ? "1" : "0"), plat::toCp1250(in.user),
        plat::toCp1250(in.host), stored, QByteArray::number(in.port), QByteArray::number(in.category)}) {
    out += field;
    out += '*';
  }
  *line = out;
  return true;
}

bool sampleEntryLine(QByteArray* line, QString* error) {
  EntryInput sample;
  sample.name = QStringLiteral("GNU FTP");
  sample.anonymous = true;
  sample.user = QStringLiteral("anonymous");
  sample.host = QStringLiteral("ftp.gnu.org");
  // The sample is written with the same builder, so its password goes through protection just like
  // a user's.
  sample.password = QString::fromLatin1(kAnonymousPassword);
  sample.port = kStandardPort;
  sample.category = 7;
  return buildEntryLine(sample, line, error);
}

bool fitsPasswordField(const QString& text) {
  return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QChar(0));
}

bool fitsEntryField(const QString& text) {
  // A round trip through Windows-1250 changes any character the code page cannot hold, so an
  // inequality here rejects the text before it could be stored altered.
  return fitsPasswordField(text) && !text.contains(QLatin1Char('*')) &&
         plat::fromCp1250(plat::toCp1250(text)) == text;
}

}  // namespace orb

void loadCategoryList(int category) {
  TForm1* f = Form1;
  if (!f) return;
  // The shown category is remembered so a change caused by the loader can be detected afterwards.
  const int before = f->server_list.shownCategory();
  using Loader = void (TForm1::*)();
  // The loaders are member-function pointers indexed by category number, so their order must match
  // the numbering of the categories.
  static constexpr Loader loaders[] = {&TForm1::zaladuj_P,  &TForm1::zaladuj_M,  &TForm1::zaladuj_S,
                                       &TForm1::zaladuj_Pr, &TForm1::zaladuj_Mu, &TForm1::zaladuj_U,
                                       &TForm1::zaladuj_Priw, &TForm1::zaladuj};
  if (category >= 0 && category < orb::kCategoryCount)
    (f->*loaders[category])();
  else if (category == orb::kAllServers)
    Form18 ? Form18->Button1Click() : f->loadAllServers();
  // A saved entry may bring another category into the list: the texts follow it.
  if (f->server_list.shownCategory() != before) f->showOpenedCategory();
}

namespace {

using orb::kBoxTitle;

struct Caption {
  const char* name;
  const char* polish;
  const char* english;
};

// Captions of both dialogs; `edit` and `create` hold the ones that differ.
const Caption kCommon[] = {
    {"Label2", "Sesja FTP (nazwa wyświetlana na liście)", "Session FTP (This name showed on The servers list)"},
    {"Label3", "Adres serwera FTP", "Host name"},
    {"anonimowy", "Anonimowy użytkownik", "Anonymous User"},
    {"Zapisz_h", "Zapisz hasło...", "Save password..."},
    {"zapisz_h", "Zapisz hasło...", "Save password..."},
    {"check_ftp", "Standardowy port FTP", "Standard FTP port"},
    {"Lbl_port", "Port serwera FTP:", "FTP server port"},
    {"lbl_port", "Port serwera FTP:", "FTP server port"},
    {"lbl_kat", "Kategoria", "Category"},
    {"Zapisz", "Zapisz", "Save"},
    {"Anuluj", "Anuluj", "Cancel"},
};
// Only Label4 and Label5 differ between the edit and create dialogs.
const Caption kEdit[] = {{"Label4", "Użytkownik", "User"}, {"Label5", "Hasło", "Password"}};
const Caption kCreate[] = {{"Label4", "Użytkownik/Konto", "User"}, {"Label5", "Twoje hasło użytkownika", "Password"}};

// Each entry pairs a key with its Polish and English text; message() and setCaptions look up
// entries by key.
const plat::MessageText kMessages[] = {
    {"editTitle", "Edycja danych serwera FTP", "Edit FTP server"},
    {"newTitle", "Nowy serwer FTP", "New FTP server"},
    {"options", " Opcje ", " Options "},
    {"anonymousPassword", "Jako hasło będzie adres e-mail", "Password you will be e-mail address"},
    {"userPassword", "Twoje hasło użytkownika", "Password"},
    {"nameEmptyEdit", "Pole: Sesja FTP nie może być puste", "The Control: Sesion FTP cannot be empty"},
    {"nameEmptyNew", "Pole: Sesja FTP nie może być puste", "The Sesion FTP cannot be empty"},
    {"hostEmpty", "Pole: Adres serwera FTP nie może być puste", "The Control: Host name cannot be empty"},
    {"userEmpty", "Pole: Użytkownik nie może być puste", "The Control: User cannot be empty"},
    {"anonymousPasswordEmpty", "Pole: Hasło nie może być puste. W trybie anonimowym wpisz Swój adres e-amil",
     "The Control: Password cannot be empty. In anonymous mode You must write Your e-mail"},
    {"passwordEmpty", "Pole: Hasło nie może być puste. Wpisz Swoje hasło użytkownika",
     "The Control: Password cannot be empty. Write Your User password"},
    {"fieldSession", "Sesja FTP", "Sesion FTP"},
    {"fieldHost", "Adres serwera FTP", "Host name"},
    {"fieldUser", "Użytkownik", "User"},
    {"fieldUnfit",
     "Pole: %1 nie może zawierać znaku *, końca wiersza, znaku NUL ani znaków spoza strony kodowej Windows-1250",
     "The Control: %1 cannot hold *, a line break, a NUL character or characters outside the Windows-1250 code "
     "page"},
    {"passwordUnfit", "Pole: Hasło nie może zawierać końca wiersza ani znaku NUL",
     "The Control: Password cannot hold a line break or a NUL character"},
    {"entryGone",
     "Wpisu serwera nie ma już w pliku kategorii: ", "The server entry is no longer in its category file: "},
    {"nothingWritten", "\nNic nie zapisano; lista serwerów została odczytana ponownie.",
     "\nNothing was written; the server list has been read again."},
};

// Messages of these dialogs are Polish also while no main window stands.
QString message(const char* name) { return plat::messageText(kMessages, name, !Form1 || plat::polishMessages()); }

}  // namespace

// ---- Shared part

TServerEntryDialog::TServerEntryDialog(QWidget* owner, bool editDialog)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), edit_(editDialog) {
  // Modal, so the main list cannot change under an open dialog through its own window.
  setModal(true);
  auto* column = new QVBoxLayout(this);
  Label2 = dlg::named(new QLabel(this), "Label2");
  nazwa = dlg::named(new QLineEdit(this), "nazwa");
  Label3 = dlg::named(new QLabel(this), "Label3");
  adres = dlg::named(new QLineEdit(this), "adres");
  Label4 = dlg::named(new QLabel(this), "Label4");
  uzytkownik = dlg::named(new QLineEdit(this), "uzytkownik");
  Label5 = dlg::named(new QLabel(this), "Label5");
  haslo = dlg::named(new QLineEdit(this), "haslo");
  // The password is masked on screen.
  haslo->setEchoMode(QLineEdit::Password);
  for (QWidget* w : std::initializer_list<QWidget*>{Label2, nazwa, Label3, adres, Label4, uzytkownik, Label5, haslo})
    column->addWidget(w);
  for (QLineEdit* e : {nazwa, adres, uzytkownik, haslo}) e->setMinimumWidth(320);

  GroupBox1 = dlg::named(new QGroupBox(this), "GroupBox1");
  auto* options = new QGridLayout(GroupBox1);
  anonimowy = dlg::named(new QCheckBox(GroupBox1), "anonimowy");
  // Left unnamed here: each subclass gives this box its own object name, which the caption tables
  // then look up.
  savePassword_ = new QCheckBox(GroupBox1);
  // Saving the password is on by default.
  savePassword_->setChecked(true);
  portLabel_ = new QLabel(GroupBox1);
  port = dlg::named(new QSpinBox(GroupBox1), "port");
  // The spin box enforces the same bounds that storedPortValue clamps to.
  port->setRange(orb::kMinPort, orb::kMaxPort);
  port->setValue(orb::kStandardPort);
  options->addWidget(anonimowy, 0, 0);
  options->addWidget(savePassword_, 1, 0);
  options->addWidget(portLabel_, 0, 1);
  options->addWidget(port, 1, 1);
  column->addWidget(GroupBox1);

  auto* category = new QHBoxLayout;
  lbl_kat = dlg::named(new QLabel(this), "lbl_kat");
  cmb_kat = dlg::named(new QComboBox(this), "cmb_kat");
  cmb_kat->setEditable(false);
  QFont bold = cmb_kat->font();
  bold.setBold(true);
  cmb_kat->setFont(bold);
  // The combo's row index is used directly as the category number by both dialogs.
  for (int i = 0; i < orb::kCategoryCount; ++i) cmb_kat->addItem(orb::categoryName(i));
  category->addWidget(lbl_kat);
  category->addWidget(cmb_kat, 1);
  column->addLayout(category);

  auto* buttons = new QHBoxLayout;
  Zapisz = dlg::named(new QPushButton(this), "Zapisz");
  Anuluj = dlg::named(new QPushButton(this), "Anuluj");
  // With no button set as auto-default, Enter in a field does not press Save or Cancel.
  for (QPushButton* b : {Zapisz, Anuluj}) b->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(Zapisz);
  buttons->addWidget(Anuluj);
  column->addLayout(buttons);
  // The dialog takes the size of its layout and cannot be resized.
  column->setSizeConstraint(QLayout::SetFixedSize);
  // Each field is read under the label above or beside it.
  Label2->setBuddy(nazwa);
  Label3->setBuddy(adres);
  Label4->setBuddy(uzytkownik);
  Label5->setBuddy(haslo);
  portLabel_->setBuddy(port);
  lbl_kat->setBuddy(cmb_kat);

  // Bound to toggled: the handler runs also when code changes the box.
  connect(anonimowy, &QCheckBox::toggled, this, [this] { anonimowyClick(); });
  // The pure virtual cmb_katChange is reached through this lambda, so each subclass records the
  // chosen category its own way.
  connect(cmb_kat, &QComboBox::currentIndexChanged, this, [this] { cmb_katChange(); });
  connect(Anuluj, &QPushButton::clicked, this, [this] { AnulujClick(); });
}

// A language setting of 0 selects English, and with no main window the captions stay Polish.
bool TServerEntryDialog::english() const { return Form1 && Form1->settings[orb::language] == 0; }

void TServerEntryDialog::setCaptions(bool englishTexts) {
  setWindowTitle(plat::messageText(kMessages, edit_ ? "editTitle" : "newTitle", !englishTexts));
  GroupBox1->setTitle(plat::messageText(kMessages, "options", !englishTexts));
  auto apply = [&](const Caption& c) {
    // In Polish, a Label5 that already holds text keeps it, so the wording chosen by the anonymous
    // toggle or the constructor survives.
    if (!englishTexts && qstrcmp(c.name, "Label5") == 0 && !Label5->text().isEmpty()) return;
    const QString text = QString::fromUtf8(englishTexts ? c.english : c.polish);
    // A name that exists in only one dialog resolves to null here and is skipped, because
    // qobject_cast of null gives null.
    QWidget* w = findChild<QWidget*>(QString::fromLatin1(c.name));
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
      l->setText(text);
  };
  for (const Caption& c : kCommon) apply(c);
  for (const Caption& c : edit_ ? kEdit : kCreate) apply(c);
}

void TServerEntryDialog::applyColours() {
  // The colours come from the program settings and apply to the editable controls only.
  dlg::applySettingsColours({nazwa, adres, uzytkownik, haslo, port, cmb_kat});
}

void TServerEntryDialog::anonimowyClick() {
  // In anonymous mode the user and password are fixed to placeholders and the save box is forced
  // on and locked, so the stored line always carries that password.
  if (anonimowy->isChecked()) {
    Label5->setText(message("anonymousPassword"));
    haslo->setText(QString::fromLatin1(kAnonymousPassword));
    haslo->setEnabled(false);
    uzytkownik->setText(QStringLiteral("anonymous"));
    uzytkownik->setEnabled(false);
    savePassword_->setChecked(true);
    savePassword_->setEnabled(false);
  } else {
    Label5->setText(message("userPassword"));
    // Leaving anonymous mode clears both fields, so the placeholders are never kept as real
    // credentials.
    uzytkownik->clear();
    haslo->clear();
    uzytkownik->setEnabled(true);
    haslo->setEnabled(true);
    savePassword_->setEnabled(true);
  }
}

bool TServerEntryDialog::info(QWidget* focus, const QString& text) {
  plat::dialogs().messageBox(this, text, kBoxTitle, plat::MB_OK | plat::MB_ICONINFORMATION);
  // Focus is not moved when the program is terminating.
  if (!plat::terminated()) focus->setFocus();
  // Always false, so validate can return this call as its failure result.
  return false;
}

bool TServerEntryDialog::validate() {
  if (nazwa->text().isEmpty()) return info(nazwa, message(edit_ ? "nameEmptyEdit" : "nameEmptyNew"));
  if (adres->text().isEmpty()) return info(adres, message("hostEmpty"));
  if (uzytkownik->text().isEmpty()) return info(uzytkownik, message("userEmpty"));
  // An empty password passes when it is not to be saved. For example, an empty password with the
  // box unticked is stored as "^".
  const bool needPassword = haslo->text().isEmpty() && savePassword_->isChecked();
  if (needPassword && anonimowy->isChecked()) return info(haslo, message("anonymousPasswordEmpty"));
  if (needPassword) return info(haslo, message("passwordEmpty"));
  // A line has no escape: "*" or a line break would shift or split its fields.
  const std::pair<QLineEdit*, const char*> fields[] = {
      {nazwa, "fieldSession"}, {adres, "fieldHost"}, {uzytkownik, "fieldUser"}};
  // The fields are checked in order, and the first unfit one is reported with its own name put
  // into the %1 placeholder.
  for (const auto& [edit, name] : fields) {
    if (orb::fitsEntryField(edit->text())) continue;
    return info(edit, message("fieldUnfit").arg(message(name)));
  }
  // An unsaved password never reaches the line, so it is checked only when the box is ticked.
  if (savePassword_->isChecked() && !orb::fitsPasswordField(haslo->text()))
    return info(haslo, message("passwordUnfit"));
  return true;
}

// The category and port come from the caller because each dialog gets them differently.
orb::EntryInput TServerEntryDialog::input(int category, int portValue) const {
  orb::EntryInput in;
  in.name = nazwa->text();
  in.anonymous = anonimowy->isChecked();
  in.user = uzytkownik->text();
  in.host = adres->text();
  in.savePassword = savePassword_->isChecked();
  in.password = haslo->text();
  in.port = portValue;
  in.category = category;
  return in;
}

void TServerEntryDialog::FormKeyDown(QKeyEvent* e) { dlg::escapeCloses(e, [this] { AnulujClick(); }); }

void TServerEntryDialog::keyPressEvent(QKeyEvent* e) {
  FormKeyDown(e);
  // Keys that FormKeyDown did not accept, meaning all but Esc, get the dialog's default handling.
  if (!e->isAccepted()) QDialog::keyPressEvent(e);
}

void TServerEntryDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only shows started by code are centred; window-system re-exposures leave the position alone.
  if (e->spontaneous()) return;
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// ---- New entry

TForm6::TForm6(QWidget* owner) : TServerEntryDialog(owner, false) {
  setObjectName(QStringLiteral("Form6"));
  // Naming the shared controls here lets the kCommon entries "zapisz_h" and "lbl_port" find them.
  zapisz_h = dlg::named(savePassword_, "zapisz_h");
  lbl_port = dlg::named(portLabel_, "lbl_port");
  check_ftp = dlg::named(new QCheckBox(GroupBox1), "check_ftp");
  check_ftp->setChecked(true);
  // The third row of the options grid, under the save-password box.
  static_cast<QGridLayout*>(GroupBox1->layout())->addWidget(check_ftp, 2, 0);
  // The box stands with the other options, before the category and the buttons.
  setTabOrder(zapisz_h, check_ftp);
  setTabOrder(check_ftp, port);
  // The standard-port box starts ticked, so the port field and its label start hidden.
  lbl_port->hide();
  port->hide();
  // Label5 is filled before setCaptions so that the Polish pass keeps it.
  Label5->setText(QString::fromUtf8(kCreate[1].polish));
  setCaptions(false);
  connect(check_ftp, &QCheckBox::toggled, this, &TForm6::check_ftpClick);
  connect(Zapisz, &QPushButton::clicked, this, &TForm6::ZapiszClick);
  // Index 7 is the default category, matching chosen_category's initial value.
  cmb_kat->setCurrentIndex(7);
  Form6 = this;
}

TForm6::~TForm6() {
  // The global is cleared only if it still points to this dialog, so a newer instance is not
  // unset.
  if (Form6 == this) Form6 = nullptr;
}

void TForm6::FormActivate() {
  // Every show starts over with category 7 and the current language and colours.
  chosen_category = 7;
  cmb_kat->setCurrentIndex(7);
  setCaptions(english());
  applyColours();
  nazwa->setFocus();
}

void TForm6::showEvent(QShowEvent* e) {
  TServerEntryDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TForm6::cmb_katChange() {
  // An index of -1, which an empty combo reports, leaves the previous choice in place.
  if (cmb_kat->currentIndex() >= 0) chosen_category = std::uint8_t(cmb_kat->currentIndex());
}

void TForm6::check_ftpClick() {
  lbl_port->setVisible(!check_ftp->isChecked());
  port->setVisible(!check_ftp->isChecked());
}

void TForm6::FormClose() {
  nazwa->clear();
  haslo->clear();
  uzytkownik->clear();
  adres->clear();
  // Unticking runs anonimowyClick through toggled, which also re-enables the user and password
  // fields.
  anonimowy->setChecked(false);
}

void TForm6::done(int result) {
  // Every way of closing, whether accept, reject or Esc, empties the form for the next show.
  FormClose();
  QDialog::done(result);
}

void TForm6::AnulujClick() {
  FormClose();
  reject();
}

bool TForm6::zapis(int category, const QByteArray& line, QString* error) {
  const QString path = orb::categoryFilePath(plat::programFolder(), category);
  const QFileInfo info(path);
  // A dangling symlink reports that it does not exist; the isSymLink test keeps the
  // sample-creating branch from writing through it.
  if (category == 7 && !info.exists() && !info.isSymLink()) {
    QByteArray sample;
    if (!orb::sampleEntryLine(&sample, error)) return false;
    // Each new line is prefixed with CR, so it lands on a line of its own after the sample or
    // after the existing last line.
    return plat::writeLines(path, {sample, "\r" + line}, true, error);
  }
  return plat::appendLine(path, "\r" + line, error, true);
}

void TForm6::ZapiszClick() {
  if (!validate()) return;
  // The category is read before writing so the reload below uses the file that was actually
  // written.
  const int category = chosen_category;
  // The standard port is what a ticked box means, whatever the hidden field holds.
  const int portValue = check_ftp->isChecked() ? orb::kStandardPort : port->value();
  QByteArray line;
  QString error;
  if (!orb::buildEntryLine(input(category, portValue), &line, &error) || !zapis(category, line, &error)) {
    plat::dialogs().showError(this, error);
    return;
  }
  // The list reloads the written category, so the new entry is visible.
  loadCategoryList(category);
  // If the program is terminating, the dialog is left open rather than accepted.
  if (plat::terminated()) return;
  accept();
}

// ---- Edited entry

TForm4::TForm4(QWidget* owner) : TServerEntryDialog(owner, true) {
  setObjectName(QStringLiteral("Form4"));
  Zapisz_h = dlg::named(savePassword_, "Zapisz_h");
  Lbl_port = dlg::named(portLabel_, "Lbl_port");
  // Raw entry lines, saved passwords in them.
  ListBox2 = dlg::named(new plat::SecretListWidget(this), "ListBox2");
  lista2 = dlg::named(new plat::SecretListWidget(this), "lista2");
  wybrany = dlg::named(new QLineEdit(this), "wybrany");
  for (QWidget* w : std::initializer_list<QWidget*>{ListBox2, lista2, wybrany}) w->hide();
  Label5->setText(QString::fromUtf8(kEdit[1].polish));
  setCaptions(false);
  // Save stays disabled until one of the connected text fields changes.
  Zapisz->setEnabled(false);
  connect(nazwa, &QLineEdit::textChanged, this, &TForm4::nazwaChange);
  // A change of password enables Save just as a change of name does.
  connect(haslo, &QLineEdit::textChanged, this, &TForm4::nazwaChange);
  connect(adres, &QLineEdit::textChanged, this, &TForm4::adresChange);
  connect(uzytkownik, &QLineEdit::textChanged, this, &TForm4::uzytkownikChange);
  connect(Zapisz, &QPushButton::clicked, this, &TForm4::ZapiszClick);
  Form4 = this;
}

TForm4::~TForm4() {
  if (Form4 == this) Form4 = nullptr;
}

void TForm4::showEvent(QShowEvent* e) {
  TServerEntryDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

QList<QByteArray> TForm4::lines(const QListWidget* list) const {
  QList<QByteArray> out;
  // The raw bytes are read, not the displayed text, so bytes that decoding would alter are written
  // back exactly.
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->data(Qt::UserRole).toByteArray();
  return out;
}

void TForm4::setLines(QListWidget* list, const QList<QByteArray>& lines) {
  list->clear();
  for (const QByteArray& l : lines) {
    auto* item = new QListWidgetItem(plat::fromCp1250(l), list);
    item->setData(Qt::UserRole, l);
  }
}

bool TForm4::odczyt(int category, bool* exists, QString* error) {
  // Cleared first, so a missing file or a failed read leaves no stale lines behind.
  ListBox2->clear();
  const QString path = orb::categoryFilePath(plat::programFolder(), category);
  const QFileInfo info(path);
  *exists = info.exists();
  // A missing file is not an error; *exists tells the caller apart.
  if (!*exists) return true;
  const std::optional<QList<QByteArray>> read = plat::readLines(path, error);
  if (!read) return false;
  setLines(ListBox2, *read);
  return true;
}

bool TForm4::zapis(int category, const QList<QByteArray>& lines, QString* error) {
  const QString path = orb::categoryFilePath(plat::programFolder(), category);
  // A source file that has gone missing is left missing and counts as success.
  if (!QFileInfo::exists(path)) return true;
  return plat::writeLines(path, lines, true, error);
}

bool TForm4::zapis2(int category, const QByteArray& line, QString* error) {
  return plat::appendLine(orb::categoryFilePath(plat::programFolder(), category), line, error, true);
}

void TForm4::FormActivate() {
  TForm1* f = Form1;
  const int row = f ? f->selectedServerRow() : -1;
  // With no selected row, the fields keep whatever they held before.
  if (row < 0) return;
  // Everything comes from the selected row's own line and the file it was read from.
  entry_ = f->server_list.rows()[row];
  source_category = entry_.sourceCategory;
  bool exists = false;
  QString error;
  // A failed read is reported, but the fields are still filled from the row itself.
  if (!odczyt(source_category, &exists, &error)) plat::dialogs().showError(this, error);
  if (plat::terminated()) return;
  // This emits currentIndexChanged, and chosen_category is then set directly as well.
  cmb_kat->setCurrentIndex(source_category);
  chosen_category = source_category;
  const orb::EntryFields fields = orb::decode(entry_);
  nazwa->setText(fields.name);
  adres->setText(fields.host);
  port->setValue(orb::storedPortValue(fields.port));
  // Ticked before the user and password are set: the toggle handler clears or overwrites those
  // fields, so the decoded values must come after it.
  anonimowy->setChecked(entry_.anonymous());
  uzytkownik->setText(fields.user);
  // An anonymous entry without a password it can show keeps the placeholder: its password box
  // is locked, so an empty one could never be saved.
  haslo->setText(entry_.anonymous() && fields.password.isEmpty() ? QString::fromLatin1(kAnonymousPassword)
                                                                  : fields.password);
  // For anonymous entries the toggle has already forced the save box on.
  if (!entry_.anonymous()) Zapisz_h->setChecked(entry_.passwordSaved());
  // Records the edited row number in the hidden field.
  wybrany->setText(QString::number(row));
  setCaptions(english());
  applyColours();
}

void TForm4::cmb_katChange() {
  if (cmb_kat->currentIndex() >= 0) chosen_category = cmb_kat->currentIndex();
}

void TForm4::nazwaChange() { Zapisz->setEnabled(true); }
void TForm4::adresChange() { Zapisz->setEnabled(true); }
void TForm4::uzytkownikChange() { Zapisz->setEnabled(true); }

void TForm4::AnulujClick() { reject(); }

bool TForm4::Zapisz_nowa_kat(const QByteArray& line, QString* error) {
  // The target first: a failure after it leaves the entry in both files, never in none.
  if (!zapis2(chosen_category, line, error)) return false;
  // Writes lista2, which ZapiszClick fills beforehand with the source lines minus the moved entry.
  return zapis(source_category, lines(lista2), error);
}

void TForm4::ZapiszClick() {
  // A combo with no selection falls back to the entry's own category.
  chosen_category = cmb_kat->currentIndex() >= 0 ? cmb_kat->currentIndex() : source_category;
  if (!validate()) return;
  QByteArray line;
  QString error;
  if (!orb::buildEntryLine(input(chosen_category, port->value()), &line, &error)) {
    plat::dialogs().showError(this, error);
    return;
  }
  bool ok = false;
  bool gone = false;
  {
    // The busy cursor lasts only for this block of file work, before any message box appears.
    plat::WaitCursor wait;
    // The file as it is now: what another program changed meanwhile is kept.
    bool exists = false;
    if (odczyt(source_category, &exists, &error)) {
      const QList<QByteArray> current = lines(ListBox2);
      // A missing file counts as a missing entry; otherwise the line is looked up by the entry
      // captured when the dialog opened.
      const qsizetype at = exists ? orb::findEntryLine(current, entry_) : -1;
      gone = at < 0;
      if (!gone) {
        QList<QByteArray> rest;
        for (qsizetype i = 0; i < current.size(); ++i)
          if (i != at && !current[i].isEmpty()) rest << current[i];
        if (chosen_category == source_category) {
          // The edited line goes to the end of its file, not back to its old position.
          setLines(lista2, rest + QList<QByteArray>{line});
          ok = zapis(source_category, lines(lista2), &error);
        } else {
          setLines(lista2, rest);
          ok = Zapisz_nowa_kat(line, &error);
        }
      }
    }
  }
  // Nothing was written in this case; the list is reread so it stops showing the missing entry.
  if (gone) {
    plat::dialogs().messageDlg(this,
                               message("entryGone") + orb::categoryFilePath(plat::programFolder(), source_category) +
                                   message("nothingWritten"),
                               plat::DlgType::Error, plat::mbOK);
    if (plat::terminated()) return;
    if (Form1) loadCategoryList(Form1->server_list.shownCategory());
    reject();
    return;
  }
  if (!ok) {
    // error holds the reason from the failed read, write or protection step.
    plat::dialogs().showError(this, error);
    // A move may have written its target already: the list shows what the files hold.
    if (!plat::terminated() && chosen_category != source_category && Form1)
      loadCategoryList(Form1->server_list.shownCategory());
    return;
  }
  // After a move, the target category is the one loaded and shown.
  loadCategoryList(chosen_category);
  if (plat::terminated()) return;
  accept();
}
