/*
 * Provides a modal folder picker with a drive box, a directory list and a context menu, plus three
 * folder commands (new, find, delete) that take any owner and list. Before showing the picker, its
 * caller writes a mode letter into the hidden edit_forma. OKClick uses that letter to send the
 * shown directory to the export/import dialog ("E" or "I") or to the settings dialog ("U"). The
 * delete item is enabled by a mouse release over the list that leaves a row highlighted, and it
 * asks for confirmation before the delete command runs. The global Formy points at the live
 * picker.
 */
#include "NativeNames.h"
#include "FolderPicker.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <sys/stat.h>

#include "AccessibleNames.h"
#include "App.h"
#include "AppDialogs.h"
#include "Colors.h"
#include "DialogHelpers.h"
#include "Dialogs.h"
#include "ExportImport.h"
#include "Form1.h"
#include "LocalPanel.h"
#include "Messages.h"
#include "SettingsDialog.h"
#include "WaitCursor.h"

// Set by the constructor; the destructor clears it only while it still points at that picker.
TFormy* Formy = nullptr;

namespace {

// Each entry pairs a lookup key with its Polish and its English text.
const plat::MessageText kMessages[] = {
    {"newTitle", "Nowy katalog lokalny", "New local directory"},
    {"newPrompt", "Nazwa katalogu...", "Directory name..."},
    {"findTitle", "Szukanie katalogu...", "Find directory..."},
    {"findPrompt", "Wpisz nazwę katalogu, który chcesz znaleźć", "Write directory name what do You want find"},
    {"cannotDeleteDisk", "BŁĄD: Nie możesz usunąć całego dysku", "ERROR: You cannot remove all disk"},
    {"deleteOnlySubfolder", "BŁĄD: Możesz usunąć tylko podkatalog pokazanego katalogu",
     "ERROR: You can remove only a subdirectory of the shown directory"},
    {"deleteFailed", "BŁĄD: Nie udało się usunąć katalogu: ", "ERROR: Cannot remove directory: "},
    {"notRemoved", "\nNie usunięto: ", "\nNot removed: "},
    {"deleteQuestion", "Czy napewno chcesz usunąć zaznaczony katalog? ", "Do you want delete selected directory?"},
    {"title", "Wybierz katalog...", "Select directory..."},
    {"cancel", "Anuluj", "Cancel"},
    {"newFolder", "Nowy katalog", "New directory"},
    {"deleteFolder", "Usuń zaznaczony katalog", "Remove selected directory"},
    {"refresh", "Odśwież", "Refresh"},
    {"findFolder", "Szukaj katalogu...", "Find directory..."},
};

// What a screen reader calls the controls that show no caption of their own.
const plat::AccessibleText kNames[] = {
    {"dysk", "Dysk", "Drive"},
    {"katalog", "Katalogi", "Directories"},
};

QString message(const char* name) { return plat::messageText(kMessages, name); }

}  // namespace

// ---- Folder commands

void folderNewCommand(QWidget* owner, TDirectoryListBox* list) {
  // An empty name or program termination stops before the disk is touched.
  const QString name = plat::dialogs().inputBox(owner, message("newTitle"), message("newPrompt"), QString());
  if (plat::terminated() || name.isEmpty()) return;
  // An existing name or any other failure leaves the disk as it is, without a message.
  ::mkdir(plat::toNativePath(local::joinPath(list->directory(), name)).constData(), 0777);
  // Rereading makes a newly created folder appear in the list.
  list->reread();
}

// Selects the first row whose caption starts with the text by local::startsWithName; with no match
// the selection stays and no message appears.
void folderFindCommand(QWidget* owner, TDirectoryListBox* list) {
  const QString text = plat::dialogs().inputBox(owner, message("findTitle"), message("findPrompt"), QString());
  if (plat::terminated() || text.isEmpty()) return;
  for (int i = 0; i < list->count(); ++i) {
    if (!local::startsWithName(plat::nameCaption(list->entryName(i)), text)) continue;
    list->setCurrentRow(i);
    return;
  }
}

void folderDeleteCommand(QWidget* owner, TDirectoryListBox* list) {
  const int row = list->highlightedRow();
  // Row 0 is the disk entry and is refused outright.
  if (row == 0) {
    plat::dialogs().messageDlg(owner, message("cannotDeleteDisk"), plat::DlgType::Warning, plat::mbOK);
    return;
  }
  // Only a subfolder of the shown folder: never the shown folder itself or one above it.
  if (!list->isSubfolderEntry(row)) {
    plat::dialogs().messageDlg(owner, message("deleteOnlySubfolder"), plat::DlgType::Warning, plat::mbOK);
    return;
  }
  const QString path = local::joinPath(list->directory(), list->entryName(row));
  local::TreeDeleteResult result;
  {
    plat::WaitCursor wait;
    // The reread sits inside the wait-cursor block and runs even after a failure, so the list
    // shows whatever part of the tree is gone.
    result = local::deleteTree(path);
    list->reread();
  }
  // Nothing is reported while the program terminates.
  if (result.ok || plat::terminated()) return;
  QString text = message("deleteFailed") + path;
  // A second path is named only when deletion stopped below the chosen folder; for example,
  // deleting /a/b and failing at /a/b/c adds "Not removed: /a/b/c".
  if (!result.failedPath.isEmpty() && result.failedPath != path) text += message("notRemoved") + result.failedPath;
  plat::dialogs().messageDlg(owner, text, plat::DlgType::Error, plat::mbOK);
}

// ---- The picker

TFormy::TFormy(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // The window flags ask for a title bar with no close, minimise or maximise buttons.
  setObjectName(QStringLiteral("Formy"));
  setModal(true);
  auto* column = new QVBoxLayout(this);
  dysk = new TDriveComboBox(this);
  dysk->setObjectName(QStringLiteral("dysk"));
  katalog = new TDirectoryListBox(this);
  katalog->setObjectName(QStringLiteral("katalog"));
  katalog->setMinimumSize(340, 300);
  for (QWidget* w : std::initializer_list<QWidget*>{dysk, katalog}) {
    QFont bold = w->font();
    bold.setBold(true);
    w->setFont(bold);
  }
  dysk->setDirList(katalog);
  edit_forma = new QLineEdit(this);
  edit_forma->setObjectName(QStringLiteral("edit_forma"));
  // Hidden; it only carries the caller's mode letter to OKClick.
  edit_forma->hide();
  column->addWidget(dysk);
  column->addWidget(katalog, 1);
  auto* buttons = new QHBoxLayout;
  OK = new QPushButton(this);
  OK->setObjectName(QStringLiteral("OK"));
  Anuluj = new QPushButton(this);
  Anuluj->setObjectName(QStringLiteral("Anuluj"));
  for (QPushButton* b : {OK, Anuluj}) b->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(OK);
  buttons->addWidget(Anuluj);
  column->addLayout(buttons);

  menu_formy = new QMenu(this);
  menu_formy->setObjectName(QStringLiteral("menu_formy"));
  // Creates an action with empty text, which setTexts fills later, and connects it to the given
  // member function through the member pointer.
  auto item = [this](const char* name, void (TFormy::*handler)()) {
    QAction* a = menu_formy->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
  };
  nowy = item("nowy", &TFormy::nowyClick);
  usun = item("usun", &TFormy::usunClick);
  odswiez = item("odswiez", &TFormy::odswiezClick);
  szukaj = item("szukaj", &TFormy::szukajClick);
  // Stays disabled until katalogClick finds a highlighted row.
  usun->setEnabled(false);
  katalog->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in viewport coordinates, so it is mapped from the viewport to place the
  // menu.
  connect(katalog, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_formy->popup(katalog->viewport()->mapToGlobal(at)); });
  // Watching releases on the viewport lets katalogClick update the delete item after each click.
  katalog->viewport()->installEventFilter(this);
  connect(OK, &QPushButton::clicked, this, &TFormy::OKClick);
  connect(Anuluj, &QPushButton::clicked, this, &TFormy::AnulujClick);

  // Captured once from the main window's local folder list and used only on the first activation.
  if (Form1) start_ = Form1->katalog->directory();
  setTexts();
  Formy = this;
}

TFormy::~TFormy() {
  if (Formy == this) Formy = nullptr;
}

// Only the first activation tries start_. If that is empty or cannot be set and the list has no
// directory, "/" is used; later showings keep the last folder shown.
void TFormy::FormActivate() {
  if (!used_) {
    used_ = true;
    if (start_.isEmpty() || !katalog->setDirectory(start_)) {
      if (katalog->directory().isEmpty()) katalog->setDirectory(QStringLiteral("/"));
    }
  }
  setTexts();
  dlg::applySettingsColours({dysk, katalog});
}

void TFormy::setTexts() {
  setWindowTitle(message("title"));
  OK->setText(QStringLiteral("OK"));
  Anuluj->setText(message("cancel"));
  nowy->setText(message("newFolder"));
  usun->setText(message("deleteFolder"));
  odswiez->setText(message("refresh"));
  szukaj->setText(message("findFolder"));
  // The flag is true for English, hence the negation.
  plat::setAccessibleNames(this, kNames, !plat::polishMessages());
}

void TFormy::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only a show from the program refreshes the texts and re-centres the picker on the primary
  // screen.
  if (e->spontaneous()) return;
  FormActivate();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TFormy::keyPressEvent(QKeyEvent* e) {
  // No key leaves the picker: Esc (which would reject a dialog) does nothing.
  if (e->key() == Qt::Key_Escape) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Closing the window acts as Cancel.
void TFormy::closeEvent(QCloseEvent* e) {
  AnulujClick();
  e->accept();
}

// The base result is returned so the list still receives the release.
bool TFormy::eventFilter(QObject* watched, QEvent* e) {
  if (watched == katalog->viewport() && e->type() == QEvent::MouseButtonRelease) katalogClick();
  return QDialog::eventFilter(watched, e);
}

// A highlighted row of -1 means none, which disables delete.
void TFormy::katalogClick() { usun->setEnabled(katalog->highlightedRow() >= 0); }

void TFormy::nowyClick() { folderNewCommand(this, katalog); }

void TFormy::usunClick() {
  const int answer =
      plat::dialogs().messageDlg(this, message("deleteQuestion"), plat::DlgType::Warning, plat::mbYes | plat::mbNo);
  // No answer but Yes deletes; the row checks happen afterwards inside folderDeleteCommand.
  if (plat::terminated() || answer != plat::mrYes) return;
  folderDeleteCommand(this, katalog);
}

void TFormy::odswiezClick() { katalog->reread(); }

void TFormy::szukajClick() { folderFindCommand(this, katalog); }

void TFormy::OKClick() {
  const QString mode = edit_forma->text();
  const QString folder = katalog->directory();
  // "E" and "I" both go to Form17. If the target dialog does not exist, or the letter is another
  // one, the folder goes nowhere, and the picker is accepted anyway.
  if ((mode == QLatin1String("E") || mode == QLatin1String("I")) && Form17)
    Form17->import_edit->setText(folder);
  else if (mode == QLatin1String("U") && Ustawienia)
    Ustawienia->lokalizacja->setText(folder);
  accept();
}

void TFormy::AnulujClick() { reject(); }
