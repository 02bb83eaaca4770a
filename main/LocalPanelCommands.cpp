// Commands of the local panel: the file list, the folder list, their popup menus and the button
// bar above the file list.
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>

#include <sys/stat.h>
#include <unistd.h>

#include "App.h"
#include "AppDialogs.h"
#include "CaseDialog.h"
#include "Dialogs.h"
#include "FolderPicker.h"
#include "Form1.h"
#include "LocalPanel.h"
#include "LocalProperties.h"
#include "Messages.h"
#include "NativeNames.h"
#include "Shell.h"

namespace {

// Passed as the last argument of ExecuteFile when ranClick opens a file.
constexpr int kShowNormal = 5;  // show command of a plain show

// Each row holds a key, then the Polish text, then the English text; message() hands this table
// and a key to plat::messageText. The %1 and %2 placeholders are filled with QString::arg in
// zmien_katalogClick.
const plat::MessageText kMessages[] = {
    {"noFileToDelete", "Nie zaznaczono żadnego pliku do usunięcia", "Not select anymore file for delete"},
    {"filterTitle", "Filtruj pliki...", "Filter files..."},
    {"filterPrompt", "Wpisz maskę filtracji np.(*.doc)", "Write The filter mask np.(*.doc)"},
    {"noFileToOpen", "Nie zaznaczono żadnego pliku do otwarcia lub uruchomienia",
     "Not select anymore file for open or run"},
    {"noFile", "Nie zaznaczono żadnego pliku", "Not select anymore file"},
    {"findFileTitle", "Szukanie pliku...", "Find file..."},
    {"findFilePrompt", "Wpisz nazwę pliku, który chcesz znaleźć", "Write file name what do You want find"},
    {"deleteFolderQuestion", "Czy napewno chcesz usunąć zaznaczony katalog?", "Do you want delete selected directory?"},
    {"deleteTitle", "Orbeline - Usunięcie", "Orbeline - Removing"},
    {"renameTitle", "Nowa nazwa katalogu", "New directory name"},
    {"renamePrompt", "Nazwa katalogu...", "Directory name..."},
    {"renameOnlySubfolder", "BŁĄD: Możesz zmienić nazwę tylko podkatalogu pokazanego katalogu",
     "ERROR: You can rename only a subdirectory of the shown directory"},
    {"renameTargetExists", "BŁĄD: Katalog lub plik o nazwie %1 już istnieje",
     "ERROR: A directory or file named %1 exists already"},
    {"renameFailed", "BŁĄD: Nie udało się zmienić nazwy katalogu %1 na %2", "ERROR: Cannot rename directory %1 to %2"},
};

QString message(const char* name) { return plat::messageText(kMessages, name); }

// Object names of the six attribute-filter menu items. The position of each name is the index that
// the pl_* handlers pass to setAttributeFilter, so the order here must match those handlers.
const char* const kAttributeItems[] = {"Pl_normalne", "pl_archiwalne", "pl_system",
                                       "pl_ukryte",   "pl_read",       "pl_wszystkie"};

}  // namespace

// A menu item that menuItem cannot find is skipped without a message, so renaming an item in the
// form leaves its command unconnected.
void TForm1::connectLocalPanel() {
  // The member pointer is captured so that one lambda serves every handler; the checked argument
  // of triggered is dropped.
  auto item = [this](const char* name, void (TForm1::*handler)()) {
    if (QAction* a = menuItem(QString::fromLatin1(name)))
      connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  item("wyslij_pl", &TForm1::w_plikClick);
  item("wyslij_n_sesja", &TForm1::wyslij_n_sesjaClick);
  item("Usuplik1", &TForm1::Usuplik1Click);
  item("zaznacz1", &TForm1::zaznacz1Click);
  item("odznacz", &TForm1::odznaczClick);
  item("odswiez", &TForm1::odswiezClick);
  item("Szukaj_pliku", &TForm1::Szukaj_plikuClick);
  item("ran", &TForm1::ranClick);
  item("Pl_normalne", &TForm1::Pl_normalneClick);
  item("pl_archiwalne", &TForm1::pl_archiwalneClick);
  item("pl_system", &TForm1::pl_systemClick);
  item("pl_ukryte", &TForm1::pl_ukryteClick);
  item("pl_read", &TForm1::pl_readClick);
  item("pl_wszystkie", &TForm1::pl_wszystkieClick);
  item("wlasciwosci2", &TForm1::wlasciwosci2Click);
  item("kat_wyslij", &TForm1::kat_wyslijClick);
  item("kat_usun", &TForm1::kat_usunClick);
  item("kat_otworz", &TForm1::kat_otworzClick);
  // The new-folder menu item and the SpeedButton3 button share one handler.
  item("nowy_kat_lokal", &TForm1::SpeedButton3Click);
  item("zmien_katalog", &TForm1::zmien_katalogClick);
  item("Odswiez1", &TForm1::Odswiez1Click);
  item("kat_szukaj", &TForm1::kat_szukajClick);

  // Buttons are connected with no null check, so every button named below must already exist when
  // this runs.
  auto button = [this](TToolButton* b, void (TForm1::*handler)()) {
    connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  button(filtr, &TForm1::filtrClick);
  // ran2 and SpeedButton2 reuse the handlers of the menu items "ran" and "Usuplik1".
  button(ran2, &TForm1::ranClick);
  button(SpeedButton3, &TForm1::SpeedButton3Click);
  button(SpeedButton2, &TForm1::Usuplik1Click);
  button(wyslij_pliki, &TForm1::w_plikClick);
  button(litery_lokal, &TForm1::litery_lokalClick);
  connect(siec, &QToolButton::clicked, this, &TForm1::siecClick);
  // The root that driveChanged carries is dropped; dyskChange only refreshes the status.
  connect(dysk, &TDriveComboBox::driveChanged, this, [this] { dyskChange(); });
  hookPanelDrag(pliki);
  hookPanelDrag(katalog);
}

// ---- Selection shared with the batches

bool TForm1::zaznaczone_pliki() {
  // Stores the selected count in batch_count, clamped to INT32_MAX so that a 64-bit count fits the
  // 32-bit field. For example, 5 selected files give batch_count 5 and true; none give 0 and
  // false.
  const std::int64_t n = pliki->selectedCount();
  batch_count = std::int32_t(std::min<std::int64_t>(n, INT32_MAX));
  return n > 0;
}

// Batches read the shown folder and the selected entries through these two accessors.
QString TForm1::localFolder() const { return pliki->directory(); }

std::vector<TFileListBox::Entry> TForm1::selectedLocalFiles() const { return pliki->selectedEntries(); }

// ---- Status refresh

void TForm1::dyskChange() { Statusy(); }

void TForm1::katalogChange() { Statusy(); }

// ---- File list

void TForm1::Usuplik1Click() {
  // Confirmation comes before the selection check. The handler returns without acting when
  // plat::terminated() reports true after the box closes.
  const int answer = plat::dialogs().messageBox(
      this, QStringLiteral("Czy napewno chcesz usunąć plik(i) z Twojego komputera? "),
      QStringLiteral("Orbeline - Usunięcie"), plat::MB_YESNO | plat::MB_ICONEXCLAMATION);
  if (plat::terminated() || answer != plat::IDYES) return;
  if (!zaznaczone_pliki()) {
    plat::dialogs().messageDlg(this, message("noFileToDelete"), plat::DlgType::Information, plat::mbOK);
    return;
  }
  // The folder is read once, so every selected name is joined to the same folder.
  const QString folder = pliki->directory();
  for (const TFileListBox::Entry& e : pliki->selectedEntries()) {
    // A read-only file stays, as does anything that cannot go; no message either way.
    if (local::attributesOf(folder, e.name) & local::faReadOnly) continue;
    // lstat does not follow links, so a link is unlinked itself and a folder is skipped.
    // attributesOf does follow links, so a link to a read-only file is kept, while a dangling link
    // (faSystem only) is removed.
    const QByteArray path = plat::toNativePath(local::joinPath(folder, e.name));
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    ::unlink(path.constData());
  }
  // The list is reread so that removed names disappear, then the status counts are refreshed.
  pliki->reread();
  Statusy();
}

void TForm1::zaznacz1Click() { pliki->selectAll(); }

void TForm1::odznaczClick() { pliki->clearSelection(); }

void TForm1::odswiezClick() {
  pliki->reread();
  Statusy();
}

// An empty answer keeps the current mask. An answer that does not start with '*' is taken as an
// extension: "doc" becomes "*.doc", while "*.txt;*.doc" is used as typed. The status is refreshed
// in either case.
void TForm1::filtrClick() {
  const QString answer =
      plat::dialogs().inputBox(this, message("filterTitle"), message("filterPrompt"), QStringLiteral("*.*"));
  if (plat::terminated()) return;
  if (!answer.isEmpty())
    pliki->setMask(answer.startsWith(QLatin1Char('*')) ? answer : QStringLiteral("*.") + answer);
  Statusy();
}

// Checks only the menu item at `index` (0..5, in the order of kAttributeItems) and unchecks the
// other five before applying the set.
void TForm1::setAttributeFilter(int index, const local::AttributeSet& set) {
  for (int i = 0; i < 6; ++i)
    if (QAction* a = menuItem(QString::fromLatin1(kAttributeItems[i]))) a->setChecked(i == index);
  pliki->setAttributeSet(set);
  Statusy();
}

// normal is on and no bits are set, so every file that is neither hidden nor system is listed.
void TForm1::Pl_normalneClick() { setAttributeFilter(0, local::normalSet()); }
// The single-attribute filters turn `normal` off, so only files that carry that bit pass. Hidden
// and system still need their own bit: {false, faArchive} lists a visible regular file but not a
// dot file.
void TForm1::pl_archiwalneClick() { setAttributeFilter(1, {false, local::faArchive}); }
void TForm1::pl_systemClick() { setAttributeFilter(2, {false, local::faSystem}); }
void TForm1::pl_ukryteClick() { setAttributeFilter(3, {false, local::faHidden}); }
void TForm1::pl_readClick() { setAttributeFilter(4, {false, local::faReadOnly}); }
void TForm1::pl_wszystkieClick() { setAttributeFilter(5, local::allFilesSet()); }

void TForm1::SpeedButton3Click() {
  folderNewCommand(this, katalog);
  if (plat::terminated()) return;
  Statusy();
}

// Opens one file, even when several are selected.
void TForm1::ranClick() {
  if (!zaznaczone_pliki()) {
    plat::dialogs().messageDlg(this, message("noFileToOpen"), plat::DlgType::Information, plat::mbOK);
    return;
  }
  // The focused file only; with the focus on no entry, the first selected one.
  int row = pliki->focusedRow();
  // selectedRows() is not empty here, because zaznaczone_pliki() returned true above; the count
  // check must stay before this line.
  if (row < 0) row = pliki->selectedRows().front();
  ExecuteFile(pliki->filePath(row), QString(), QStringLiteral("/"), kShowNormal);
}

// Checks only that something is selected. Form12 may be null, and then nothing opens.
void TForm1::wlasciwosci2Click() {
  if (!zaznaczone_pliki()) {
    plat::dialogs().messageDlg(this, message("noFile"), plat::DlgType::Information, plat::mbOK);
    return;
  }
  // The local file properties dialog describes the focused entry of pliki (built with it).
  if (Form12) execModal(Form12);
}

void TForm1::litery_lokalClick() {
  if (!Form15) return;
  Form15->Edit1->setText(QStringLiteral("1"));  // local files
  execModal(Form15);
}

// Selects only the first row whose converted name begins with the typed text, then scrolls to it;
// the earlier selection is kept. Names pass through plat::nameCaption before the comparison, and
// "rep" matches "Report.txt" because ASCII letters ignore case.
void TForm1::Szukaj_plikuClick() {
  const QString text = plat::dialogs().inputBox(this, message("findFileTitle"), message("findFilePrompt"), QString());
  if (plat::terminated() || text.isEmpty()) return;
  for (int i = 0; i < pliki->count(); ++i) {
    if (!local::startsWithName(plat::nameCaption(pliki->fileName(i)), text)) continue;
    pliki->item(i)->setSelected(true);  // added to the earlier selection
    pliki->scrollToItem(pliki->item(i));
    return;
  }
}

void TForm1::kat_szukajClick() { folderFindCommand(this, katalog); }

// ---- Folder list

void TForm1::kat_otworzClick() { katalog->openHighlighted(); }

// Rereads only the folder list. Per TDirectoryListBox::reread, the file list follows only when the
// shown folder is gone.
void TForm1::Odswiez1Click() { katalog->reread(); }

// The confirmation comes first; folderDeleteCommand receives the folder list and works from its
// state.
void TForm1::kat_usunClick() {
  const int answer = plat::dialogs().messageBox(this, message("deleteFolderQuestion"), message("deleteTitle"),
                                                plat::MB_YESNO | plat::MB_ICONEXCLAMATION);
  if (plat::terminated() || answer != plat::IDYES) return;
  folderDeleteCommand(this, katalog);
}

// The name is asked for before the highlighted row is checked. Path rows and row -1 fail
// isSubfolderEntry, so only a subfolder of the shown folder can be renamed.
void TForm1::zmien_katalogClick() {
  const QString name = plat::dialogs().inputBox(this, message("renameTitle"), message("renamePrompt"), QString());
  if (plat::terminated() || name.isEmpty()) return;
  const int row = katalog->highlightedRow();
  if (!katalog->isSubfolderEntry(row)) {
    plat::dialogs().messageDlg(this, message("renameOnlySubfolder"), plat::DlgType::Warning, plat::mbOK);
    return;
  }
  const QString from = local::joinPath(katalog->directory(), katalog->entryName(row));
  // joinPath returns an absolute name unchanged, so typing "/tmp/x" moves the folder to /tmp/x
  // instead of renaming it inside the shown folder.
  const QString to = local::joinPath(katalog->directory(), name);
  const local::RenameResult result = local::renameNoReplace(from, to);
  // The list is reread whatever the result, before any error message is shown.
  katalog->reread();
  if (result == local::RenameResult::Ok || plat::terminated()) return;
  // TargetExists reports the target path as %1; every other failure reports both the source and
  // the target.
  const QString text = result == local::RenameResult::TargetExists ? message("renameTargetExists").arg(to)
                                                                   : message("renameFailed").arg(from, to);
  plat::dialogs().messageDlg(this, text, plat::DlgType::Error, plat::mbOK);
}
