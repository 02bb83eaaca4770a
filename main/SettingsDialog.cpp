/*
 * Builds and runs the main form's modal options dialog: six tab pages of controls whose captions
 * switch between Polish and English, filled from the settings file each time the program shows the
 * dialog. Each such show runs FormActivate, which reads the file into values_ and the controls,
 * then colours and captions them after Form1's settings. Apply turns the controls back into a
 * settings file, pushes language, colours, layout and start category into Form1 at once,
 * optionally stores a start password and offers a restart. Cancel, Esc and the title bar's close
 * button all end in AnulujClick. The chosen start category lives only as the text of lbl_kat2, and
 * the colours as the hidden kolor_edit fields that Apply parses.
 */
#include "SettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QCloseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <sodium.h>

#include "AccessibleNames.h"
#include "App.h"
#include "AppDialogs.h"
#include "Choosers.h"
#include "FocusFrame.h"
#include "FolderPicker.h"
#include "Colors.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Messages.h"
#include "LocalPanel.h"
#include "Named.h"
#include "Protect.h"
#include "Restart.h"
#include "ServerDirectory.h"
#include "Settings.h"
#include "NativeNames.h"
#include "TextFile.h"
#include "Version.h"

// Set by the constructor; the destructor clears it only while it still points at that dialog, so a
// newer instance is not forgotten.
TUstawienia* Ustawienia = nullptr;

namespace {

const QString kBoxTitle = QStringLiteral("Orbeline " ORBELINE_VERSION);
// The download-resumption record that usun_errorClick deletes from the program folder.
constexpr char kResumeFileName[] = "error.dat";

// name is the objectName that setCaptions and the tab setup look the control up by.
struct Caption {
  const char* name;
  const char* polish;
  const char* english;
};

// Captions of the controls; the English ones are set when the language is 0.
const Caption kCaptions[] = {
    {"Label2", "Niektóre nowe ustawienia będą aktywne po ponownym uruchomieniu programu",
     "Some new configuration, after reboot program again"},
    {"Zastosuj", "Zastosuj", "Save"},
    {"Anuluj", "Anuluj", "Cancel"},
    {"Label1", "Zawsze uruchamiaj z tej lokalizacji", "Always run this location"},
    {"zmien_katalog", "Zmień domyślny katalog", "Change default directory"},
    {"r_max2", "Uruchamiaj w postani zmaksymilizowanej", "Running program maximized"},
    {"r_n2", "Uruchamiaj w postaci normalnej", "Running program normal"},
    {"pas2", "Przy połączeniu używaj trybu pasywnego", "Use passive mode"},
    {"trasa2", "Wyświetlaj dialog z serwerem FTP (trasa routingu)", "Show trace routing table"},
    {"r_okno3", "Pokazuj w oknie tylko listę serwerów FTP", "Show only FTP server list"},
    {"r_okno4", "Pokazuj w oknie zarówno serwery jak i katalogi FTP", "Show directory list And FTP servers"},
    {"ukryj_pass", "Przy połączeniu ukrywaj hasło użytkownika", "On the connect hide User password"},
    {"blad_pol", "Przy zerwanym połączeniu automatycznie łącz się z danym serwerem...",
     "If dowlanding error or break, automatic connect with This server..."},
    {"r_polski2", "Polski", "Polish"},
    {"r_angielski2", "Angielski", "English"},
    {"lbl_okno", "Kolor kontrolek:", "Color All controls"},
    {"zmiana_okno", "Zmień->", "Change->"},
    {"lbl_text2", "Kolor tekstu:", "Color text"},
    {"zmiana_text", "Zmień->", "Change->"},
    {"Button1", "Domyślne kolory", "Default colors"},
    {"CheckBox1", "Zabezpiecz program hasłem", "Securite password of program"},
    {"lbl_haslo", "Wpisz hasło:", "Write password:"},
    {"usun_haslo", "Usuń hasło", "Delete password"},
    {"domyslne", "Zastosuj ustawienia wbudowane", "Load builded options"},
    {"usun_error", "Usuń zapis automatycznego łączenia przy przerwanym ściąganiu...",
     "Delete saved automatic connect by dowland break or error"},
    {"Label3", "Uruchamiaj listę serwerów zawsze z kategorii", "Always run server list on this category"},
    {"lbl_kat", "Wybrana kategoria", "Checked category"},
    {"kreator", "Przed uruchomieniem, pytaj którą kategorię chcę wybrać", "Before run, ask whos opened category"},
};

// What a screen reader calls the controls whose caption alone does not say what they do.
const plat::AccessibleText kNames[] = {
    {"zmiana_okno", "Zmień kolor kontrolek", "Change color of controls"},
    {"zmiana_text", "Zmień kolor tekstu", "Change color of text"},
    {"lbl_edit", "Kolor kontrolek", "Color of controls"},
    {"lbl_text", "Kolor tekstu", "Color of text"},
    {"grupa_jezyk", "Język programu", "Program language"},
    {"PageControl1", "Strony ustawień", "Option pages"},
};

// Pages: objectName, Polish, English.
const Caption kPages[] = {
    {"Uruchomienie", "Uruchomienie", "Run program"}, {"FTP5", "FTP", "FTP"},
    {"Jazyk5", "Język", "Leanguage"},                {"wyglad", "Kolory", "Colors"},
    {"TabSheet1", "Inne", "Other"},                  {"TabSheet2", "Kategorie", "Category"},
};

using plat::named;

// A group that draws nothing: it only gives the controls in it a common name.
class NameGroup : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  // No frame or title is painted, so the radio buttons look ungrouped while kNames still gives the
  // group an accessible name.
  void paintEvent(QPaintEvent*) override {}
};

QPushButton* flatButton(QWidget* parent, const char* name) {
  auto* b = named(new QPushButton(parent), name);
  b->setFlat(true);
  plat::showFocusFrame(b);
  return b;
}

const plat::MessageText kMessages[] = {
    {"title", "Ustawienia programu", "Options..."},
    {"passwordEmpty", "Pole: Hasło nie może być puste", "The control: Password cannot be empty"},
    {"cannotDelete", "Nie można usunąć pliku ", "Cannot delete the file "},
    {"passwordDeleted", "Hasło zostało usunięte", "The Password deleted"},
    {"noResumeFile", "Nie znalazłem na dysku pliku z błędami ściągania plików",
     "Not find The dowland error file on Your disk"},
    {"resumeFileDeleted", "Plik z danymi o błędach ściągania, został usunięty z powodzeniem",
     "The dowland data file about error deleted"},
    {"folderNotStorable", "Katalogu nie można zapisać w ustawieniach (znaki spoza strony kodowej Windows-1250): ",
     "The directory cannot be stored in the settings (characters outside the Windows-1250 code page): "},
    {"restartQuestion",
     "UWAGA: Nowe ustawienia wejdą w życie po ponownym uruchomieniu programu.\r\n"
     "Czy chcesz ponownie uruchomić Orbeline?",
     "ATENTION: Some new configuration have been after reboot program again.\r\n"
     "Do you want reboot Orbeline now?"},
    {"restartFailed", "Nie udało się ponownie uruchomić programu: ", "Cannot restart the program: "},
};

QString message(const char* name) { return plat::messageText(kMessages, name); }

QString programFolderPath() { return plat::programFolder(); }

QString passwordFilePath() {
  return plat::findFileNoCase(plat::programFolder(), QString::fromLatin1(orb::kPasswordFileName));
}

void messageBox(QWidget* owner, const char* name) {
  plat::dialogs().messageBox(owner, message(name), kBoxTitle, plat::MB_OK);
}

}  // namespace

// Creates every control inside its page before the pages become tabs. Zastosuj and Anuluj must
// exist before the auto-default loop below so that it reaches them. The frame shows only a title
// and a close button.
TUstawienia::TUstawienia(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Ustawienia"));
  setModal(true);

  auto* column = new QVBoxLayout(this);
  Label2 = named(new QLabel(this), "Label2");
  Label2->setWordWrap(true);
  column->addWidget(Label2);
  PageControl1 = named(new QTabWidget(this), "PageControl1");
  column->addWidget(PageControl1, 1);

  // Page 0: start
  Uruchomienie = named(new QWidget(PageControl1), "Uruchomienie");
  {
    auto* box = new QVBoxLayout(Uruchomienie);
    Label1 = named(new QLabel(Uruchomienie), "Label1");
    lokalizacja = named(new QLineEdit(Uruchomienie), "lokalizacja");
    // Read-only: the folder changes only through the picker opened by zmien_katalogClick or
    // through Odczyt_danych.
    lokalizacja->setReadOnly(true);
    zmien_katalog = flatButton(Uruchomienie, "zmien_katalog");
    r_max2 = named(new QRadioButton(Uruchomienie), "r_max2");
    r_n2 = named(new QRadioButton(Uruchomienie), "r_n2");
    r_n2->setChecked(true);
    Label1->setBuddy(lokalizacja);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, lokalizacja, zmien_katalog, r_max2, r_n2})
      box->addWidget(w);
    box->addStretch(1);
  }
  // Page 1: FTP
  FTP5 = named(new QWidget(PageControl1), "FTP5");
  {
    auto* box = new QVBoxLayout(FTP5);
    pas2 = named(new QCheckBox(FTP5), "pas2");
    trasa2 = named(new QCheckBox(FTP5), "trasa2");
    r_okno3 = named(new QRadioButton(FTP5), "r_okno3");
    r_okno4 = named(new QRadioButton(FTP5), "r_okno4");
    ukryj_pass = named(new QCheckBox(FTP5), "ukryj_pass");
    ukryj_pass->setChecked(true);
    blad_pol = named(new QCheckBox(FTP5), "blad_pol");
    for (QWidget* w : std::initializer_list<QWidget*>{pas2, trasa2, r_okno3, r_okno4, ukryj_pass, blad_pol})
      box->addWidget(w);
    box->addStretch(1);
  }
  // Page 2: language
  Jazyk5 = named(new QWidget(PageControl1), "Jazyk5");
  {
    auto* page = new QVBoxLayout(Jazyk5);
    auto* group = named(new NameGroup(Jazyk5), "grupa_jezyk");
    auto* box = new QVBoxLayout(group);
    box->setContentsMargins(0, 0, 0, 0);
    r_polski2 = named(new QRadioButton(group), "r_polski2");
    r_angielski2 = named(new QRadioButton(group), "r_angielski2");
    r_polski2->setChecked(true);
    box->addWidget(r_polski2);
    box->addWidget(r_angielski2);
    page->addWidget(group);
    page->addStretch(1);
  }
  // Page 3: colours
  wyglad = named(new QWidget(PageControl1), "wyglad");
  {
    auto* grid = new QGridLayout(wyglad);
    lbl_okno = named(new QLabel(wyglad), "lbl_okno");
    lbl_edit = named(new QLabel(wyglad), "lbl_edit");
    zmiana_okno = flatButton(wyglad, "zmiana_okno");
    lbl_text2 = named(new QLabel(wyglad), "lbl_text2");
    lbl_text = named(new QLabel(wyglad), "lbl_text");
    zmiana_text = flatButton(wyglad, "zmiana_text");
    kolor_edit = named(new QLineEdit(wyglad), "kolor_edit");
    kolor_edit2 = named(new QLineEdit(wyglad), "kolor_edit2");
    // Hidden holders of the colour numbers that Apply writes; an empty or non-numeric text makes
    // Apply fall back to the default colour.
    kolor_edit->hide();
    kolor_edit2->hide();
    Button1 = named(new QPushButton(wyglad), "Button1");
    for (QLabel* swatch : {lbl_edit, lbl_text}) {
      swatch->setMinimumSize(60, 20);
      swatch->setFrameShape(QFrame::Box);
    }
    grid->addWidget(lbl_okno, 0, 0);
    grid->addWidget(lbl_edit, 0, 1);
    grid->addWidget(zmiana_okno, 0, 2);
    grid->addWidget(lbl_text2, 1, 0);
    grid->addWidget(lbl_text, 1, 1);
    grid->addWidget(zmiana_text, 1, 2);
    grid->addWidget(Button1, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
  }
  // Page 4: other
  TabSheet1 = named(new QWidget(PageControl1), "TabSheet1");
  {
    auto* box = new QVBoxLayout(TabSheet1);
    CheckBox1 = named(new QCheckBox(TabSheet1), "CheckBox1");
    lbl_haslo = named(new QLabel(TabSheet1), "lbl_haslo");
    haslo = named(new QLineEdit(TabSheet1), "haslo");
    haslo->setEchoMode(QLineEdit::Password);
    haslo->setEnabled(false);
    lbl_haslo->setBuddy(haslo);
    usun_haslo = named(new QPushButton(TabSheet1), "usun_haslo");
    // Stays disabled until Odczyt_danych finds the password file.
    usun_haslo->setEnabled(false);
    domyslne = flatButton(TabSheet1, "domyslne");
    QFont bold = domyslne->font();
    bold.setBold(true);
    domyslne->setFont(bold);
    usun_error = flatButton(TabSheet1, "usun_error");
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBox1, lbl_haslo, haslo, usun_haslo, domyslne, usun_error})
      box->addWidget(w);
    box->addStretch(1);
  }
  // Page 5: categories
  TabSheet2 = named(new QWidget(PageControl1), "TabSheet2");
  {
    auto* box = new QVBoxLayout(TabSheet2);
    Label3 = named(new QLabel(TabSheet2), "Label3");
    lbl_kat = named(new QLabel(TabSheet2), "lbl_kat");
    // The label's text is the chosen start category: ZastosujClick finds the number by comparing
    // it with each categoryName, so it must match one of those strings exactly. Plain text keeps a
    // name from being read as markup.
    lbl_kat2 = named(new QLabel(QStringLiteral("WSZYSTKIE SERWERY"), TabSheet2), "lbl_kat2");
    lbl_kat2->setTextFormat(Qt::PlainText);
    QFont bold = lbl_kat2->font();
    bold.setBold(true);
    lbl_kat2->setFont(bold);
    fixLabelColour(lbl_kat2, QColor(0, 0, 128));
    lista = named(new QListWidget(TabSheet2), "lista");
    // Row i is category i, from 0 up to kAllServers, which listaClick relies on.
    for (int i = 0; i <= orb::kAllServers; ++i) lista->addItem(orb::categoryName(i));
    kreator = named(new QCheckBox(TabSheet2), "kreator");
    for (QWidget* w : std::initializer_list<QWidget*>{Label3, lbl_kat, lbl_kat2, lista, kreator}) box->addWidget(w);
  }
  // Tabs follow kPages order, which setCaptions relies on when it indexes kPages by tab number.
  for (const Caption& p : kPages) PageControl1->addTab(findChild<QWidget*>(QString::fromLatin1(p.name)), QString());
  PageControl1->setCurrentIndex(0);

  auto* buttons = new QHBoxLayout;
  Zastosuj = named(new QPushButton(this), "Zastosuj");
  Anuluj = named(new QPushButton(this), "Anuluj");
  // Enter goes to Apply alone, never to the button that has the focus (the folder chooser, say).
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  Zastosuj->setDefault(true);
  plat::showFocusFrame(Zastosuj);  // drawn as the default, it looks the same with the focus and without
  buttons->addStretch(1);
  buttons->addWidget(Zastosuj);
  buttons->addWidget(Anuluj);
  column->addLayout(buttons);
  // The dialog takes its layout's size and cannot be resized.
  column->setSizeConstraint(QLayout::SetFixedSize);

  // Polish first; FormActivate switches to English when Form1's language setting is 0.
  setCaptions(false);
  paintSwatch(lbl_edit, kInfoBackgroundColour);
  paintSwatch(lbl_text, kBlackColour);

  connect(Zastosuj, &QPushButton::clicked, this, &TUstawienia::ZastosujClick);
  connect(Anuluj, &QPushButton::clicked, this, &TUstawienia::AnulujClick);
  connect(domyslne, &QPushButton::clicked, this, &TUstawienia::domyslneClick);
  connect(zmiana_okno, &QPushButton::clicked, this, &TUstawienia::zmiana_oknoClick);
  connect(zmiana_text, &QPushButton::clicked, this, &TUstawienia::zmiana_textClick);
  connect(Button1, &QPushButton::clicked, this, &TUstawienia::Button1Click);
  // Cancel clears the box from code and needs the handler's effects.
  connect(CheckBox1, &QCheckBox::toggled, this, &TUstawienia::CheckBox1Click);
  connect(haslo, &QLineEdit::textChanged, this, &TUstawienia::hasloChange);
  connect(usun_haslo, &QPushButton::clicked, this, &TUstawienia::usun_hasloClick);
  connect(zmien_katalog, &QPushButton::clicked, this, &TUstawienia::zmien_katalogClick);
  connect(lista, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { listaClick(lista->row(item)); });
  // The keyboard moves the choice as a click does.
  connect(lista, &QListWidget::currentRowChanged, this, [this](int row) {
    // -1 comes when the list has no current item, which names no category.
    if (row >= 0) listaClick(row);
  });
  // Only the user's click: the activation sets the box together with its label itself.
  connect(kreator, &QCheckBox::clicked, this, &TUstawienia::kreatorClick);
  connect(usun_error, &QPushButton::clicked, this, &TUstawienia::usun_errorClick);

  Ustawienia = this;
}

// Overwrites any typed password before the edit is destroyed.
TUstawienia::~TUstawienia() {
  wipePassword();
  if (Ustawienia == this) Ustawienia = nullptr;
}

// Named controls that are neither buttons nor labels, or that are not found, are skipped. The
// title follows the same language, since messageText takes the Polish flag as !english.
void TUstawienia::setCaptions(bool english) {
  setWindowTitle(plat::messageText(kMessages, "title", !english));
  for (const Caption& c : kCaptions) {
    const QString text = QString::fromUtf8(english ? c.english : c.polish);
    QWidget* w = findChild<QWidget*>(QString::fromLatin1(c.name));
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
      l->setText(text);
  }
  for (int i = 0; i < PageControl1->count(); ++i)
    PageControl1->setTabText(i, QString::fromUtf8(english ? kPages[i].english : kPages[i].polish));
  plat::setAccessibleNames(this, kNames, english);
  // The category list is read under the line above it.
  lista->setAccessibleName(Label3->text());
}

// ---- Colours

std::int32_t TUstawienia::swatchColour(const QLabel* swatch) { return swatch->property("colourValue").toInt(); }

// Keeps the number in the "colourValue" property so swatchColour can hand it back to the chooser.
// The text swatch converts it with the Text role and the control swatch with Base. The result
// fills the Window role in all three colour groups, so it looks the same when the dialog is
// inactive, and autoFillBackground makes the label paint that role.
void TUstawienia::paintSwatch(QLabel* swatch, std::int32_t value) {
  swatch->setProperty("colourValue", value);
  QPalette pal = swatch->palette();
  const QColor c = colourFromValue(value, swatch == lbl_text ? QPalette::Text : QPalette::Base);
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(g, QPalette::Window, c);
  swatch->setPalette(pal);
  swatch->setAutoFillBackground(true);
}

// Cancelling the chooser gives no colour and leaves swatch and number as they were. A chosen
// colour updates both, so the picture and the value Apply reads stay in step.
void TUstawienia::chooseColour(QLabel* swatch, QLineEdit* number) {
  const std::optional<QColor> chosen =
      plat::colourChooser().chooseColour(this, colourFromValue(swatchColour(swatch)));
  if (plat::terminated() || !chosen) return;
  const std::int32_t value = valueFromColour(*chosen);
  paintSwatch(swatch, value);
  number->setText(QString::number(value));
}

void TUstawienia::zmiana_oknoClick() { chooseColour(lbl_edit, kolor_edit); }

void TUstawienia::zmiana_textClick() { chooseColour(lbl_text, kolor_edit2); }

// Resets both swatches and hidden numbers to the defaults and disables the change buttons; only
// Cancel or Apply enables them again.
void TUstawienia::Button1Click() {
  kolor_edit->setText(QString::number(kInfoBackgroundColour));
  kolor_edit2->setText(QString::number(kBlackColour));
  paintSwatch(lbl_edit, kInfoBackgroundColour);
  paintSwatch(lbl_text, kBlackColour);
  zmiana_okno->setEnabled(false);
  zmiana_text->setEnabled(false);
}

// ---- Activation

void TUstawienia::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous shows come from the window system, such as restoring from minimised. Only a show
  // made by the program rereads the file, because Odczyt_danych overwrites the controls and the
  // user's edits would otherwise be lost.
  if (!e->spontaneous()) FormActivate();
}

void TUstawienia::closeEvent(QCloseEvent* e) {
  // The title bar's close button cancels, as Esc does.
  e->ignore();
  // AnulujClick ends in reject(), which hides the dialog, so closing goes through the same
  // password wipe and button resets as Cancel.
  AnulujClick();
}

void TUstawienia::keyPressEvent(QKeyEvent* e) {
  FormKeyDown(e);
  // Keys other than Esc go to QDialog, which turns Enter into a click on the default Apply button.
  if (!e->isAccepted()) QDialog::keyPressEvent(e);
}

void TUstawienia::FormKeyDown(QKeyEvent* e) {
  if (e->key() != Qt::Key_Escape) {
    e->ignore();
    return;
  }
  // Handled here rather than by QDialog so that Esc also runs AnulujClick and not only reject.
  e->accept();
  AnulujClick();
}

// Without a settings file the controls keep whatever they showed. The contents start from values_
// and the current folder, so lines the file lacks keep them; on a failed read nothing is taken.
void TUstawienia::Odczyt_danych() {
  const QString path = orb::settingsFilePath();
  if (!QFileInfo::exists(path)) return;
  orb::SettingsFileContents file;
  file.values = values_;
  file.startFolder = lokalizacja->text();
  QString error;
  if (orb::readSettingsFile(path, &file, &error) != orb::ReadResult::Ok) {
    plat::dialogs().showError(this, error);
    return;
  }
  values_ = file.values;
  lokalizacja->setText(file.startFolder);

  // A category outside 0 to kAskAtStart leaves lbl_kat2 at its previous text.
  const int category = values_[orb::current_category];
  if (category >= 0 && category <= orb::kAskAtStart) lbl_kat2->setText(orb::categoryName(category));
  // Lets the new label paint; any code may run meanwhile, even the end of the program, hence the
  // check.
  QCoreApplication::processEvents();
  if (plat::terminated()) return;

  (values_[orb::start_maximized] == 1 ? r_max2 : r_n2)->setChecked(true);
  // As with the radio choices, only 1 switches an option on; any other stored number counts as
  // off.
  pas2->setChecked(values_[orb::passive_mode] == 1);
  (values_[orb::servers_only_layout] == 1 ? r_okno3 : r_okno4)->setChecked(true);
  trasa2->setChecked(values_[orb::show_protocol_log] == 1);
  (values_[orb::language] == 1 ? r_polski2 : r_angielski2)->setChecked(true);

  // The ask-at-start category ticks kreator, shows its name and locks the list, as kreatorClick
  // does.
  kreator->setChecked(category == orb::kAskAtStart);
  if (kreator->isChecked()) lbl_kat2->setText(orb::categoryName(orb::kAskAtStart));
  lista->setEnabled(!kreator->isChecked());

  blad_pol->setChecked(values_[orb::resume_after_break] == 1);
  // The resumption flag reaches Form1 as soon as the dialog opens, normalised to 0 or 1, without
  // waiting for Apply.
  if (Form1) Form1->settings[orb::resume_after_break] = values_[orb::resume_after_break] == 1 ? 1 : 0;

  paintSwatch(lbl_edit, values_[orb::control_colour]);
  paintSwatch(lbl_text, values_[orb::text_colour]);
  // The hidden numbers take the file's colours, so Apply writes them back unchanged unless a
  // colour is chosen.
  kolor_edit->setText(QString::number(values_[orb::control_colour]));
  kolor_edit2->setText(QString::number(values_[orb::text_colour]));

  ukryj_pass->setChecked(values_[orb::hide_password] == 1);
  // Delete password is offered only while a password file exists.
  usun_haslo->setEnabled(QFileInfo::exists(passwordFilePath()));
}

void TUstawienia::FormActivate() {
  Odczyt_danych();
  // Captions are English only when Form1's language setting is exactly 0, whatever the file just
  // read holds.
  if (plat::terminated() || !Form1) return;
  for (QWidget* w : std::initializer_list<QWidget*>{haslo, lokalizacja, lista}) Form1->applySettingsColours(w);
  setCaptions(Form1->settings[orb::language] == 0);
}

// ---- Start category

void TUstawienia::listaClick(int row) {
  // Only rows 0 to kAllServers name a category; the label is the state Apply reads.
  if (row >= 0 && row <= orb::kAllServers) lbl_kat2->setText(orb::categoryName(row));
}

// Unticking goes back to all servers, not to the category shown before ticking.
void TUstawienia::kreatorClick() {
  if (kreator->isChecked()) {
    lbl_kat2->setText(orb::categoryName(orb::kAskAtStart));
    lista->setEnabled(false);
  } else {
    lbl_kat2->setText(orb::categoryName(orb::kAllServers));
    lista->setEnabled(true);
  }
}

// Switches the main form to a start category and brings its menu and status bar into line.
// Categories below kCategoryCount load through the member-function table by index. kAllServers
// loads through Form18's button when that window exists. Any other number returns before anything
// changes.
void TUstawienia::reloadStartCategory(int category) {
  using Loader = void (TForm1::*)();
  static constexpr Loader loaders[] = {&TForm1::zaladuj_P,  &TForm1::zaladuj_M, &TForm1::zaladuj_S,
                                       &TForm1::zaladuj_Pr, &TForm1::zaladuj_Mu, &TForm1::zaladuj_U,
                                       &TForm1::zaladuj_Priw, &TForm1::zaladuj};
  TForm1* f = Form1;
  if (!f) return;
  // The live category changes only together with the list that shows it, so the rows on
  // screen always belong to current_category; 9 (ask at start) opens nothing here.
  if (category >= 0 && category < orb::kCategoryCount) {
    f->all_servers_view = false;
    f->settings[orb::current_category] = category;
    (f->*loaders[category])();
  } else if (category == orb::kAllServers) {
    f->all_servers_view = true;
    f->settings[orb::current_category] = category;
    if (Form18)
      Form18->Button1Click();
    else
      f->loadAllServers();
  } else {
    return;
  }
  // The loaders can run other code; if the program ended or Form1 was replaced, the old pointer
  // must not be used.
  if (plat::terminated() || f != Form1) return;
  const char* items[] = {"Panstwa", "Miasta", "szkoly", "Programy", "Muzyka",
                         "Ulubione", "Prywatne", "wszystkie_s", "pokaz_wszystkie"};
  // items[i] names the menu item of category i; of the items found, only the chosen category's
  // ends up checked.
  for (int i = 0; i <= orb::kAllServers; ++i)
    if (QAction* a = f->menuItem(QString::fromLatin1(items[i]))) a->setChecked(i == category);
  const bool single = category != orb::kAllServers;
  // Deleting one server needs a single category and no live FTP connection; deleting all needs a
  // single category.
  if (QAction* a = f->menuItem(QStringLiteral("Usun1"))) a->setEnabled(single && !(f->FTP && f->FTP->Connected()));
  if (QAction* a = f->menuItem(QStringLiteral("usun_all"))) a->setEnabled(single);
  f->StatusBar1->setPanelText(2, orb::openedCategoryText(category));
}

// ---- Start password

void TUstawienia::wipePassword() {
  // The edit gives up its text (history included) to this copy, which is then overwritten
  // in place before it is freed.
  QString typed = haslo->text();
  haslo->setText(QString());
  // Zeroes size() QChar units of two bytes each; an empty copy has nothing to clear.
  if (!typed.isEmpty()) sodium_memzero(typed.data(), size_t(typed.size()) * sizeof(QChar));
}

// Ticking enables the password edit and disables Apply until hasloChange sees text. Unticking
// wipes the password and enables Apply again.
void TUstawienia::CheckBox1Click() {
  if (CheckBox1->isChecked()) {
    haslo->setEnabled(true);
    haslo->setFocus();
    Zastosuj->setEnabled(false);
  } else {
    wipePassword();
    haslo->setEnabled(false);
    Zastosuj->setEnabled(true);
  }
}

void TUstawienia::hasloChange() {
  if (CheckBox1->isChecked()) Zastosuj->setEnabled(!haslo->text().isEmpty());
}

// The result tells Apply whether to go on. An empty password only shows a message and returns true
// unless the program was terminated. A failed write shows the error and returns false, leaving the
// dialog open.
bool TUstawienia::zapisz_haslo() {
  if (haslo->text().isEmpty()) {
    messageBox(this, "passwordEmpty");
    return !plat::terminated();
  }
  QString error;
  if (!plat::writeStartPasswordFile(passwordFilePath(), haslo->text(), &error)) {
    plat::dialogs().showError(this, error);
    return false;
  }
  usun_haslo->setEnabled(true);
  // Stored: nothing of it stays in the dialog, and a later Apply writes no password.
  CheckBox1->setChecked(false);
  wipePassword();
  return true;
}

// A missing password file counts as deleted; only a failed removal stops, with the file left in
// place.
void TUstawienia::usun_hasloClick() {
  const QString path = passwordFilePath();
  if (QFileInfo::exists(path) && !QFile::remove(path)) {
    plat::dialogs().showError(this, message("cannotDelete") + path);
    return;
  }
  usun_haslo->setEnabled(false);
  // No old password may be written back by a later Apply.
  CheckBox1->setChecked(false);
  wipePassword();
  messageBox(this, "passwordDeleted");
}

// ---- Start folder, resumption record

void TUstawienia::zmien_katalogClick() {
  // The picker writes the folder into lokalizacja on OK.
  if (!Formy) new TFormy(Form1 ? static_cast<QWidget*>(Form1) : this);
  Formy->edit_forma->setText(QStringLiteral("U"));
  execModal(Formy);
  if (plat::terminated()) return;
  // An empty field after the picker falls back to the program folder.
  if (lokalizacja->text().isEmpty()) lokalizacja->setText(programFolderPath());
}

// Looks the record up in any letter case; its absence is reported, not treated as success.
void TUstawienia::usun_errorClick() {
  const QString path = plat::findFileNoCase(plat::programFolder(), QString::fromLatin1(kResumeFileName));
  if (!QFileInfo::exists(path)) {
    messageBox(this, "noResumeFile");
    return;
  }
  if (!QFile::remove(path)) {
    plat::dialogs().showError(this, message("cannotDelete") + path);
    return;
  }
  messageBox(this, "resumeFileDeleted");
}

// ---- Built-in values, Cancel

void TUstawienia::domyslneClick() {
  // Overwrites the settings file with the built-in values and the program folder, then closes with
  // reject(). Form1 is not updated, so the values take effect when the file is next read.
  QString path = orb::settingsFilePath();
  QString error;
  if (!orb::writeSettingsFile(path, orb::builtInSettings(programFolderPath()), &error)) {
    plat::dialogs().showError(this, error);
    return;
  }
  reject();
}

void TUstawienia::AnulujClick() {
  // Re-enables the colour buttons Button1Click may have disabled. Unticking CheckBox1 fires
  // CheckBox1Click through toggled, and the direct wipe covers a box that was already clear.
  zmiana_okno->setEnabled(true);
  zmiana_text->setEnabled(true);
  CheckBox1->setChecked(false);
  wipePassword();
  reject();
}

// ---- Apply

void TUstawienia::ZastosujClick() {
  // Kept locally so later steps can check, after code that may process events, that Form1 is still
  // this main form.
  TForm1* f = Form1;
  {
    // The settings file is Windows-1250: a folder it cannot hold is never written with "?".
    const QString written = !QFileInfo::exists(orb::settingsFilePath()) || lokalizacja->text().isEmpty()
                                ? programFolderPath()
                                : lokalizacja->text();
    // The round trip through Windows-1250 changes any character the code page lacks, so a mismatch
    // means the folder cannot be saved. The folder checked is the one actually written: the
    // program folder when no file exists yet or the field is empty. Nothing is written and the
    // dialog stays open.
    if (plat::fromCp1250(plat::toCp1250(written)) != written) {
      plat::dialogs().messageDlg(this, message("folderNotStorable") + plat::nameCaption(written), plat::DlgType::Error,
                                 plat::mbOK);
      return;
    }
  }
  // The category number is found by matching lbl_kat2's text; when nothing matches, StartCategory
  // keeps its previous value.
  for (int i = 0; i <= orb::kAskAtStart; ++i) {
    if (lbl_kat2->text() != orb::categoryName(i)) continue;
    StartCategory = std::uint8_t(i);
    QString label = orb::categoryName(i);
    // The status bar shows the name without its question marks.
    label.remove(QLatin1Char('?'));
    if (f) f->StatusBar1->setPanelText(3, QStringLiteral("Wybrany serwer z kategorii: ") + label);
    break;
  }

  const QString path = orb::settingsFilePath();
  const QString folder = lokalizacja->text().isEmpty() ? programFolderPath() : lokalizacja->text();
  bool polish = true;
  QString error;
  if (QFileInfo::exists(path)) {
    // An unparsable colour number is written as the default colour but leaves Form1's colour
    // unchanged.
    const std::optional<int> control = orb::toInteger(kolor_edit->text());
    const std::optional<int> text = orb::toInteger(kolor_edit2->text());
    orb::SettingsFileContents c;
    c.values[orb::start_maximized] = r_max2->isChecked() ? 1 : 0;
    c.values[orb::passive_mode] = pas2->isChecked() ? 1 : 0;
    c.values[orb::servers_only_layout] = r_okno3->isChecked() ? 1 : 0;
    c.values[orb::show_protocol_log] = trasa2->isChecked() ? 1 : 0;
    c.values[orb::language] = r_polski2->isChecked() ? 1 : 0;
    c.values[orb::control_colour] = control.value_or(kInfoBackgroundColour);
    c.values[orb::text_colour] = text.value_or(kBlackColour);
    c.values[orb::hide_password] = ukryj_pass->isChecked() ? 1 : 0;
    c.values[orb::current_category] = StartCategory;
    c.values[orb::resume_after_break] = blad_pol->isChecked() ? 1 : 0;
    c.startFolder = folder;
    // A failed write returns before Form1 or the password is touched, with the dialog still open.
    if (!orb::writeSettingsFile(path, c, &error)) {
      plat::dialogs().showError(this, error);
      return;
    }
    polish = r_polski2->isChecked();
    if (f) {
      f->settings[orb::language] = polish ? 1 : 0;
      if (control) f->settings[orb::control_colour] = *control;
      if (text) f->settings[orb::text_colour] = *text;
      // colours_given is set only when at least one colour number parsed.
      if (control || text) f->colours_given = true;
      f->settings[orb::servers_only_layout] = r_okno3->isChecked() ? 1 : 0;
      if (!polish) f->jezyk_ang();
      reloadStartCategory(StartCategory);
      // Events are processed after the reload, which may end the program or replace Form1; the
      // check guards every later use of f.
      QCoreApplication::processEvents();
      if (plat::terminated() || f != Form1) return;
      if (polish) f->jezyk_pol();
      f->Colory();
      f->Statusy();
      // The main form's panel moves to the start folder just written to the file.
      f->katalog->setDirectory(folder);
    }
  } else {
    // No file yet: the fixed first values, whatever the dialog shows.
    if (!orb::writeSettingsFile(plat::programFile(QString::fromLatin1(orb::kSettingsFileName)),
                                orb::firstApplySettings(programFolderPath()), &error)) {
      plat::dialogs().showError(this, error);
      return;
    }
  }

  // polish is still true when the file was just created, so the main form switches to Polish and
  // the restart question is asked in Polish, whatever the dialog shows.
  if (f) {
    f->settings[orb::language] = polish ? 1 : 0;
    if (polish)
      f->jezyk_pol();
    else
      f->jezyk_ang();
  }
  zmiana_okno->setEnabled(true);
  zmiana_text->setEnabled(true);
  // The password is stored last; a failed store returns before the restart offer, leaving the new
  // settings written and the dialog open.
  if (CheckBox1->isChecked()) {
    if (!zapisz_haslo()) return;
    if (f) f->katalog->setDirectory(folder);
  }
  // The restart question follows the language just saved; the dialog then closes with accept()
  // unless the program is ending.
  offerRestart(polish);
  if (plat::terminated()) return;
  accept();
}

void TUstawienia::offerRestart(bool polish) {
  const int answer = plat::dialogs().messageBox(this, plat::messageText(kMessages, "restartQuestion", polish),
                                                kBoxTitle, plat::MB_YESNO | plat::MB_ICONINFORMATION);
  // No restart unless the answer is Yes and the program is still running.
  if (plat::terminated() || answer != plat::IDYES) return;
  QString error;
  if (plat::restart().startNewInstance(&error)) {
    // Only a new instance that really runs ends this one.
    plat::terminate();
    return;
  }
  // A failed start only reports the error; ZastosujClick then closes the dialog as usual.
  plat::dialogs().showError(this, plat::messageText(kMessages, "restartFailed", polish) + error);
}
