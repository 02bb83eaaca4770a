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

#include "App.h"
#include "AppDialogs.h"
#include "Boxes.h"
#include "Colors.h"
#include "DialogHelpers.h"
#include "Dialogs.h"
#include "FolderPicker.h"
#include "Form1.h"
#include "ServerDirectory.h"
#include "ServerEntryDialogs.h"
#include "TextFile.h"
#include "Volumes.h"

TForm17* Form17 = nullptr;

namespace {

// The common causes in the interface's language; other causes keep the system's text.
struct Cause {
  std::initializer_list<int> codes;
  const char* polish;
  const char* english;
};
const Cause kCauses[] = {
    {{ENOENT, ENOTDIR}, "nie ma takiego pliku", "no such file"},
    {{EACCES, EPERM, EROFS}, "brak uprawnień", "permission denied"},
    {{ENOSPC, EDQUOT}, "brak miejsca na dysku", "disk full"},
    {{plat::kNotRegularFile, EISDIR}, "to nie jest zwykły plik", "not a regular file"},
};

QString causeText(int code, bool pl) {
  for (const Cause& c : kCauses)
    for (int k : c.codes)
      if (k == code) return QString::fromUtf8(pl ? c.polish : c.english);
  return QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

namespace orb {

QString copyFaultText(const plat::FileFault& fault, const QString& source, bool pl) {
  const bool reading = fault.path == source;
  const char* what = reading ? (pl ? "Nie można odczytać %1: %2" : "Cannot read %1: %2")
                             : (pl ? "Nie można zapisać %1: %2" : "Cannot write %1: %2");
  return QString::fromUtf8(what).arg(fault.path, causeText(fault.code, pl));
}

bool copyCategoryFile(const QString& from, const QString& to, int index, QString* error) {
  const QString source = categoryFilePath(from, index);
  plat::FileFault fault;
  if (plat::copyFileAtomic(source, categoryFilePath(to, index), true, nullptr, &fault)) return true;
  // The language of the dialog's boxes.
  if (error) *error = copyFaultText(fault, source, !Form1 || Form1->polish());
  return false;
}

bool isVolumeRoot(const QString& folder) {
  if (folder.isEmpty()) return false;
  const QString clean = QDir::cleanPath(folder);
  return clean == QLatin1String("/") || plat::volumeRoot(clean) == clean;
}

}  // namespace orb

namespace {

using orb::kBoxTitle;

}  // namespace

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
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  column->addLayout(buttons);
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

TForm17::~TForm17() {
  if (Form17 == this) Form17 = nullptr;
}

bool TForm17::polish() const { return !Form1 || Form1->polish(); }

void TForm17::message(const char* polishText, const char* englishText) {
  plat::dialogs().messageBox(this, QString::fromUtf8(polish() ? polishText : englishText), kBoxTitle,
                             plat::MB_OK | plat::MB_ICONINFORMATION);
}

void TForm17::fillAll() {
  lista->clear();
  for (int i = 0; i < orb::kCategoryCount; ++i) lista->addItem(orb::categoryName(i));
}

void TForm17::clearOptions() {
  // Radio buttons of one group cannot be cleared one by one while they exclude each other.
  for (QRadioButton* r : {exp1, import}) {
    r->setAutoExclusive(false);
    r->setChecked(false);
    r->setAutoExclusive(true);
  }
}

void TForm17::FormActivate() {
  fillAll();
  dlg::applySettingsColours({lista, import_edit});
  const bool pl = polish();
  GroupBox1->setTitle(pl ? QStringLiteral("Opcje") : QStringLiteral("Options"));
  exp1->setText(pl ? QStringLiteral("Eksportuj dane do...") : QStringLiteral("Export data to..."));
  import->setText(pl ? QStringLiteral("Importuj dane z...") : QStringLiteral("Import data from..."));
  zaznacz->setText(pl ? QStringLiteral("Zaznacz wszystko") : QStringLiteral("Select All"));
  katalogi->setText(pl ? QStringLiteral("Pokaż katalogi") : QStringLiteral("Show directories"));
  go->setText(pl ? QStringLiteral("Wykonaj") : QStringLiteral("Do it"));
  Anuluj->setText(pl ? QStringLiteral("Anuluj") : QStringLiteral("Cancel"));
}

void TForm17::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  FormActivate();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TForm17::keyPressEvent(QKeyEvent* e) {
  FormKeyDown(e);
  if (!e->isAccepted()) QDialog::keyPressEvent(e);
}

void TForm17::FormKeyDown(QKeyEvent* e) { dlg::escapeCloses(e, [this] { AnulujClick(); }); }

void TForm17::katalogiClick() {
  lista->clear();
  if (!Formy) new TFormy(Form1 ? static_cast<QWidget*>(Form1) : this);
  Formy->edit_forma->setText(exp1->isChecked() ? QStringLiteral("E") : QStringLiteral("I"));
  execModal(Formy);
  if (plat::terminated()) return;
  if (!import_edit->text().isEmpty())
    for (QWidget* w : std::initializer_list<QWidget*>{exp1, import, zaznacz}) w->setEnabled(true);
  if (import->isChecked()) wykryte_dane();
}

void TForm17::exp1Click() { fillAll(); }

void TForm17::importClick() {
  lista->clear();
  wykryte_dane();
}

void TForm17::wykryte_dane() {
  for (int i = 0; i < orb::kCategoryCount; ++i)
    if (QFileInfo::exists(orb::categoryFilePath(import_edit->text(), i))) lista->addItem(orb::categoryName(i));
}

void TForm17::zaznaczClick() {
  for (int i = 0; i < lista->count(); ++i) lista->item(i)->setSelected(zaznacz->isChecked());
}

void TForm17::goClick() {
  const bool chosen = exp1->isChecked() || import->isChecked();
  if (!chosen || lista->selectedItems().isEmpty() || orb::isVolumeRoot(import_edit->text())) {
    message("Nie zaznaczono na liście żadnej kategorii lub wybrano główny dysk jako miejsce docelowe",
            "No selected anymore category on the list or select header disk as destination palace");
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
  plat::dialogs().messageDlg(this,
                             (polish() ? QStringLiteral("Nie skopiowano plików:\n") : QStringLiteral("Files not copied:\n")) +
                                 failures.join(QLatin1Char('\n')),
                             plat::DlgType::Error, plat::mbOK);
  return false;
}

void TForm17::WYSYLANIE() {
  if (import_edit->text().isEmpty()) {
    message("Wybierz katalog gdzie mam wysłać pliki", "Select a directory to sent files");
    return;
  }
  QStringList failures;
  for (int i = 0; i < orb::kCategoryCount && i < lista->count(); ++i) {
    if (!lista->item(i)->isSelected()) continue;
    QString error;
    if (!orb::copyCategoryFile(plat::programFolder(), import_edit->text(), i, &error)) failures << error;
  }
  if (reportFailures(failures))
    message("Zaznaczone pliki z danymi zostały skopiowane z powodzeniem", "The selected data files down sukcessfull");
  if (plat::terminated()) return;
  accept();
}

void TForm17::przywracanie() {
  if (import_edit->text().isEmpty()) {
    message("Wybierz katalog skąd mam pobrać pliki", "Select a directory from dowland files");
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

void TForm17::AnulujClick() {
  lista->clear();
  zaznacz->setChecked(false);
  zaznacz->setEnabled(false);
  clearOptions();
  exp1->setEnabled(false);
  import->setEnabled(false);
  reject();
}
