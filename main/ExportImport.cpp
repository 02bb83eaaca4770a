/*
 * Runs the modal dialog that copies chosen category files between the program folder and a folder
 * picked in the folder picker, in either direction, and holds the helpers that turn a failed copy
 * into an error line. katalogiClick opens the picker with the mode letter "E" or "I", and the
 * picker's OK writes the folder into import_edit, which turns on the option controls. Export lists
 * every category, while import lists only the categories whose file exists in that folder. goClick
 * checks the choice and then runs WYSYLANIE or przywracanie, which collect failures into one error
 * box. The global Form17 points at the live dialog so the picker can reach import_edit.
 */
#include "ExportImport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

#include "AccessibleNames.h"
#include "App.h"
#include "AppDialogs.h"
#include "Boxes.h"
#include "Colors.h"
#include "DialogHelpers.h"
#include "Dialogs.h"
#include "FolderPicker.h"
#include "Form1.h"
#include "Messages.h"
#include "ServerDirectory.h"
#include "ServerEntryDialogs.h"
#include "TextFile.h"
#include "Volumes.h"
#include "WaitCursor.h"

// Set by the constructor; the destructor clears it only while it still points at that dialog.
TForm17* Form17 = nullptr;

namespace {

// Each entry pairs a lookup key with its Polish and its English text.
const plat::MessageText kMessages[] = {
    {"noSuchFile", "nie ma takiego pliku", "no such file"},
    {"permissionDenied", "brak uprawnień", "permission denied"},
    {"diskFull", "brak miejsca na dysku", "disk full"},
    {"notRegularFile", "to nie jest zwykły plik", "not a regular file"},
    {"cannotRead", "Nie można odczytać %1: %2", "Cannot read %1: %2"},
    {"cannotWrite", "Nie można zapisać %1: %2", "Cannot write %1: %2"},
    {"options", "Opcje", "Options"},
    {"exportTo", "Eksportuj dane do...", "Export data to..."},
    {"importFrom", "Importuj dane z...", "Import data from..."},
    {"selectAll", "Zaznacz wszystko", "Select All"},
    {"showFolders", "Pokaż katalogi", "Show directories"},
    {"doIt", "Wykonaj", "Do it"},
    {"cancel", "Anuluj", "Cancel"},
    {"notCopied", "Nie skopiowano plików:\n", "Files not copied:\n"},
    {"exportFolderMissing", "Wybierz katalog gdzie mam wysłać pliki", "Select a directory to sent files"},
    {"exported", "Zaznaczone pliki z danymi zostały skopiowane z powodzeniem",
     "The selected data files down sukcessfull"},
    {"nothingChosen", "Nie zaznaczono na liście żadnej kategorii lub wybrano główny dysk jako miejsce docelowe",
     "No selected anymore category on the list or select header disk as destination palace"},
    {"importFolderMissing", "Wybierz katalog skąd mam pobrać pliki", "Select a directory from dowland files"},
};

// What a screen reader calls the controls that show no caption of their own.
const plat::AccessibleText kNames[] = {
    {"lista", "Kategorie serwerów", "Server categories"},
    {"import_edit", "Wybrany katalog", "Selected directory"},
};

QString message(const char* name) { return plat::messageText(kMessages, name); }

// The common causes in the interface's language; other causes keep the system's text.
struct Cause {
  // All errno values in one list share one message.
  std::initializer_list<int> codes;
  const char* name;
};
// Searched in order and the first row holding the code wins; for example, EROFS gives
// "permissionDenied". A code in no row falls back to the system text.
const Cause kCauses[] = {
    {{ENOENT, ENOTDIR}, "noSuchFile"},
    {{EACCES, EPERM, EROFS}, "permissionDenied"},
    {{ENOSPC, EDQUOT}, "diskFull"},
    {{plat::kNotRegularFile, EISDIR}, "notRegularFile"},
};

// Example: ENOSPC with pl false matches the third row and returns "disk full"; EIO matches no row
// and returns strerror's text, decoded from the local 8-bit encoding.
QString causeText(int code, bool pl) {
  for (const Cause& c : kCauses)
    for (int k : c.codes)
      if (k == code) return plat::messageText(kMessages, c.name, pl);
  return QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

namespace orb {

// Only a fault on the source path counts as a read failure; a fault on any other path, that is the
// target, counts as a write failure. Example: {path = source, code = EACCES} in English gives
// "Cannot read <source>: permission denied".
QString copyFaultText(const plat::FileFault& fault, const QString& source, bool pl) {
  const bool reading = fault.path == source;
  return plat::messageText(kMessages, reading ? "cannotRead" : "cannotWrite", pl)
      .arg(fault.path, causeText(fault.code, pl));
}

// Both paths come from categoryFilePath with the same index, so a copy never crosses categories.
// error may be null, and then only the return value reports the failure.
bool copyCategoryFile(const QString& from, const QString& to, int index, QString* error) {
  const QString source = categoryFilePath(from, index);
  plat::FileFault fault;
  if (plat::copyFileAtomic(source, categoryFilePath(to, index), true, nullptr, &fault)) return true;
  // The language follows plat::polishMessages at the moment of the failure.
  if (error) *error = copyFaultText(fault, source, plat::polishMessages());
  return false;
}

// cleanPath drops trailing slashes and "." segments, so "/mnt/usb/" is compared as "/mnt/usb".
// goClick uses this to refuse a volume root as the folder.
bool isVolumeRoot(const QString& folder) {
  if (folder.isEmpty()) return false;
  const QString clean = QDir::cleanPath(folder);
  return clean == QLatin1String("/") || plat::volumeRoot(clean) == clean;
}

}  // namespace orb

namespace {

using orb::kBoxTitle;

}  // namespace

// The option controls start disabled and stay so until katalogiClick sees a chosen folder.
TForm17::TForm17(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Form17"));
  setModal(true);
  setWindowTitle(QStringLiteral("Eksport - Import"));
  auto* column = new QVBoxLayout(this);
  GroupBox1 = dlg::named(new QGroupBox(this), "GroupBox1");
  auto* options = new QVBoxLayout(GroupBox1);
  exp1 = dlg::named(new QRadioButton(GroupBox1), "exp1");
  import = dlg::named(new QRadioButton(GroupBox1), "import");
  zaznacz = dlg::named(new QCheckBox(GroupBox1), "zaznacz");
  for (QWidget* w : std::initializer_list<QWidget*>{exp1, import, zaznacz}) {
    options->addWidget(w);
    w->setEnabled(false);
  }
  column->addWidget(GroupBox1);
  lista = dlg::named(new QListWidget(this), "lista");
  // In MultiSelection each click toggles one row without touching the others, so any set of
  // categories can be chosen.
  lista->setSelectionMode(QAbstractItemView::MultiSelection);
  lista->setMinimumSize(260, 170);
  column->addWidget(lista, 1);
  import_edit = dlg::named(new QLineEdit(this), "import_edit");
  column->addWidget(import_edit);
  auto* buttons = new QHBoxLayout;
  katalogi = dlg::named(new QPushButton(this), "katalogi");
  go = dlg::named(new QPushButton(this), "go");
  Anuluj = dlg::named(new QPushButton(this), "Anuluj");
  for (QPushButton* b : {katalogi, go, Anuluj}) {
    // With autoDefault off, no button becomes the default one just by getting focus.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  column->addLayout(buttons);
  // The dialog takes the layout's size hint and cannot be resized, which is why the captions must
  // be set first.
  column->setSizeConstraint(QLayout::SetFixedSize);

  connect(katalogi, &QPushButton::clicked, this, &TForm17::katalogiClick);
  connect(exp1, &QRadioButton::clicked, this, &TForm17::exp1Click);
  connect(import, &QRadioButton::clicked, this, &TForm17::importClick);
  connect(zaznacz, &QCheckBox::toggled, this, &TForm17::zaznaczClick);
  connect(go, &QPushButton::clicked, this, &TForm17::goClick);
  connect(Anuluj, &QPushButton::clicked, this, &TForm17::AnulujClick);
  FormActivate();  // the captions size the dialog before its first showing
  Form17 = this;
}

// The check keeps the global intact when a newer dialog has already replaced it.
TForm17::~TForm17() {
  if (Form17 == this) Form17 = nullptr;
}

void TForm17::informationBox(const char* name) {
  plat::dialogs().messageBox(this, message(name), kBoxTitle, plat::MB_OK | plat::MB_ICONINFORMATION);
}

// Row i holds category i; WYSYLANIE relies on this and copies by row index.
void TForm17::fillAll() {
  lista->clear();
  for (int i = 0; i < orb::kCategoryCount; ++i) lista->addItem(orb::categoryName(i));
}

// Leaves neither direction checked, so goClick refuses until one is picked again.
void TForm17::clearOptions() {
  // Radio buttons of one group cannot be cleared one by one while they exclude each other.
  for (QRadioButton* r : {exp1, import}) {
    r->setAutoExclusive(false);
    r->setChecked(false);
    r->setAutoExclusive(true);
  }
}

// Runs on every non-spontaneous show as well as from the constructor, so any import listing is
// replaced by the full list each time the dialog opens.
void TForm17::FormActivate() {
  fillAll();
  dlg::applySettingsColours({lista, import_edit});
  GroupBox1->setTitle(message("options"));
  exp1->setText(message("exportTo"));
  import->setText(message("importFrom"));
  zaznacz->setText(message("selectAll"));
  katalogi->setText(message("showFolders"));
  go->setText(message("doIt"));
  Anuluj->setText(message("cancel"));
  // The flag is true for English, hence the negation.
  plat::setAccessibleNames(this, kNames, !plat::polishMessages());
}

void TForm17::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous shows come from the window system, for example un-minimising; only a show from the
  // program refreshes the dialog and re-centres it on the primary screen's free area.
  if (e->spontaneous()) return;
  FormActivate();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TForm17::keyPressEvent(QKeyEvent* e) {
  FormKeyDown(e);
  // Only a key that FormKeyDown left unaccepted reaches QDialog.
  if (!e->isAccepted()) QDialog::keyPressEvent(e);
}

void TForm17::FormKeyDown(QKeyEvent* e) { dlg::escapeCloses(e, [this] { AnulujClick(); }); }

// The list is cleared first and refilled here only for import. Formy is created lazily, owned by
// the main window when one exists; its constructor sets the global, so Formy is non-null by the
// next line.
void TForm17::katalogiClick() {
  lista->clear();
  if (!Formy) new TFormy(Form1 ? static_cast<QWidget*>(Form1) : this);
  // "I" is sent whenever export is not checked, including when neither option is.
  Formy->edit_forma->setText(exp1->isChecked() ? QStringLiteral("E") : QStringLiteral("I"));
  execModal(Formy);
  if (plat::terminated()) return;
  // An empty folder leaves the options disabled.
  if (!import_edit->text().isEmpty())
    for (QWidget* w : std::initializer_list<QWidget*>{exp1, import, zaznacz}) w->setEnabled(true);
  if (import->isChecked()) wykryte_dane();
}

void TForm17::exp1Click() { fillAll(); }

void TForm17::importClick() {
  lista->clear();
  wykryte_dane();
}

// Appends without clearing, so callers clear first. Rows follow category order but skip missing
// files, so a row index need not equal its category index.
void TForm17::wykryte_dane() {
  for (int i = 0; i < orb::kCategoryCount; ++i)
    if (QFileInfo::exists(orb::categoryFilePath(import_edit->text(), i))) lista->addItem(orb::categoryName(i));
}

void TForm17::zaznaczClick() {
  for (int i = 0; i < lista->count(); ++i) lista->item(i)->setSelected(zaznacz->isChecked());
}

void TForm17::goClick() {
  const bool chosen = exp1->isChecked() || import->isChecked();
  // An empty folder is not a volume root; the direction methods check for it separately.
  if (!chosen || lista->selectedItems().isEmpty() || orb::isVolumeRoot(import_edit->text())) {
    informationBox("nothingChosen");
    return;
  }
  {
    plat::WaitCursor wait;
    if (exp1->isChecked())
      WYSYLANIE();
    else
      przywracanie();
  }
  if (!plat::terminated() && Form1) Form1->Statusy();
}

bool TForm17::reportFailures(const QStringList& failures) {
  if (failures.isEmpty()) return true;
  plat::dialogs().messageDlg(this, message("notCopied") + failures.join(QLatin1Char('\n')), plat::DlgType::Error,
                             plat::mbOK);
  return false;
}

// Copies each selected row from the program folder, where row i is category i as fillAll built it;
// the count bound guards a shorter list. The success box appears only when nothing failed, but the
// dialog is accepted either way unless the program is terminating.
void TForm17::WYSYLANIE() {
  if (import_edit->text().isEmpty()) {
    informationBox("exportFolderMissing");
    return;
  }
  QStringList failures;
  for (int i = 0; i < orb::kCategoryCount && i < lista->count(); ++i) {
    if (!lista->item(i)->isSelected()) continue;
    QString error;
    if (!orb::copyCategoryFile(plat::programFolder(), import_edit->text(), i, &error)) failures << error;
  }
  if (reportFailures(failures)) informationBox("exported");
  if (plat::terminated()) return;
  accept();
}

// Rows are matched to categories by name, because an import listing skips categories missing from
// the folder. Each copied category is reloaded with loadCategoryList. Events are processed after
// each name, and termination leaves without accepting.
void TForm17::przywracanie() {
  if (import_edit->text().isEmpty()) {
    informationBox("importFolderMissing");
    return;
  }
  QStringList failures;
  // The selection first: a reload below may not change it, but the rows are read once.
  QStringList names;
  for (int i = 0; i < lista->count(); ++i)
    if (lista->item(i)->isSelected()) names << lista->item(i)->text();
  for (const QString& name : names) {
    for (int c = 0; c < orb::kCategoryCount; ++c) {
      if (name != orb::categoryName(c)) continue;
      QString error;
      if (orb::copyCategoryFile(import_edit->text(), plat::programFolder(), c, &error))
        loadCategoryList(c);
      else
        failures << error;
    }
    QCoreApplication::processEvents();
    if (plat::terminated()) return;
  }
  reportFailures(failures);
  if (plat::terminated()) return;
  accept();
}

// Clears the list and options back to their disabled start but keeps import_edit's folder.
void TForm17::AnulujClick() {
  lista->clear();
  zaznacz->setChecked(false);
  zaznacz->setEnabled(false);
  clearOptions();
  exp1->setEnabled(false);
  import->setEnabled(false);
  reject();
}
