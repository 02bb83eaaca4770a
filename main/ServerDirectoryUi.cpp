// The server directory in the main window: loading categories and the all-servers view into
// ftp_lista / ListBox2, the category commands, selecting an entry, sorting and the deletes.
//
// server_list is the one record of what the list shows; both widgets are drawn from it, row i
// of ftp_lista and item i of ListBox2 being row i of server_list. Each row knows the file it
// came from, so deletes never write one category's entries into another category's file.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>

#include "App.h"
#include "AppDialogs.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Messages.h"
#include "ServerDirectory.h"
#include "ServerEntryDialogs.h"
#include "TextFile.h"
#include "Version.h"
#include "WaitCursor.h"

namespace {

const QString kAppTitle = QStringLiteral("Orbeline " ORBELINE_VERSION);
const plat::MessageText kMessages[] = {
    {"removeTitle", "Orbeline - Usunięcie", "Orbeline - Removing"},
    {"chooseServerToRemove", "Wybierz na liście serwerów FTP komputer który masz zamiar usunąć",
     "Select a deleting server name from The list"},
    {"removeServerQuestion", "Czy napewno chcesz usunąć serwer: ", "Do You want delete server: "},
    {"removeCategoryQuestion", "Czy napewno chcesz usunąć wszystkie serwery z tej kategorii?",
     "Do You want delete All servers on this category?"},
    {"removeAllQuestion", "Czy napewno chcesz usunąć wszystkie serwery?", "Do You want delete All servers?"},
    {"chooseServerToEdit", "Wybierz na liście serwerów FTP komputer który chcesz edytować",
     "Select a FTP server from The list"},
};

QString message(const char* name) { return plat::messageText(kMessages, name); }

const char* const kCategoryItems[] = {"Panstwa", "Miasta",   "szkoly",      "Programy",       "Muzyka",
                                      "Ulubione", "Prywatne", "wszystkie_s", "pokaz_wszystkie"};

// Mouse of the server list's viewport: a left click runs the click handler (keyboard moves do
// not), a right press the mouse-down handler before the popup opens.
class ServerListMouse : public QObject {
 public:
  ServerListMouse(TForm1* form, QObject* parent) : QObject(parent), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton) leftPressed_ = true;
        if (m->button() == Qt::RightButton) form_->ftp_listaMouseDown(Qt::RightButton);
        break;
      }
      case QEvent::MouseButtonDblClick:
        // The first click of a double click was the click; its second release is not one.
        leftPressed_ = false;
        break;
      case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton && leftPressed_) {
          leftPressed_ = false;
          // The list selects on the press, so the selection is final here.
          form_->ftp_listaClick();
        }
        break;
      }
      default:
        break;
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  TForm1* form_;
  bool leftPressed_ = false;
};

// The keyboard on the server list: a row made current by a key is taken as a click takes it, and
// Enter on a row connects as a double click does.
class ServerListKeys : public QObject {
 public:
  ServerListKeys(TForm1* form, QObject* parent) : QObject(parent), form_(form) {
    connect(form->ftp_lista, &QTreeWidget::itemSelectionChanged, this, [this] {
      if (keyMoving_ && !form_->ftp_lista->selectedItems().isEmpty()) form_->ftp_listaClick();
    });
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && form_->ftp_lista->currentItem() &&
        form_->ftp_lista->currentItem()->isSelected()) {
      form_->pol2Click();
      return true;
    }
    // The move happens while the list handles the key; the mark lasts until then.
    keyMoving_ = true;
    QMetaObject::invokeMethod(this, [this] { keyMoving_ = false; }, Qt::QueuedConnection);
    return false;
  }

 private:
  TForm1* form_;
  bool keyMoving_ = false;
};

void enableItem(TForm1* form, const char* name, bool on) {
  if (QAction* a = form->menuItem(QString::fromLatin1(name))) a->setEnabled(on);
}

}  // namespace

// ---- Wiring

void TForm1::bindServerDirectory() {
  using Command = void (TForm1::*)();
  static constexpr Command commands[] = {&TForm1::PanstwaClick,  &TForm1::MiastaClick,   &TForm1::szkolyClick,
                                         &TForm1::ProgramyClick, &TForm1::MuzykaClick,   &TForm1::UlubioneClick,
                                         &TForm1::PrywatneClick, &TForm1::wszystkie_sClick,
                                         &TForm1::pokaz_wszystkieClick};
  for (int i = 0; i < 9; ++i) {
    const Command command = commands[i];
    if (QAction* a = menuItem(QString::fromLatin1(kCategoryItems[i]))) {
      connect(a, &QAction::triggered, this, [this, a, command](bool nowChecked) {
        // The item toggled itself; while connected the command does nothing, the tick included.
        if (FTP->Connected()) {
          a->setChecked(!nowChecked);
          return;
        }
        (this->*command)();
      });
    }
    connect(categoryButton(i), &QToolButton::clicked, this, [this, command] { (this->*command)(); });
  }
  if (QAction* a = menuItem(QStringLiteral("nowy2"))) connect(a, &QAction::triggered, this, &TForm1::nowy_sClick);
  if (QAction* a = menuItem(QStringLiteral("Edycjadanychserwera1")))
    connect(a, &QAction::triggered, this, &TForm1::Edycjadanychserwera1Click);
  if (QAction* a = menuItem(QStringLiteral("Usun1"))) connect(a, &QAction::triggered, this, &TForm1::Usun1Click);
  if (QAction* a = menuItem(QStringLiteral("usun_all"))) connect(a, &QAction::triggered, this, &TForm1::usun_allClick);
  if (QAction* a = menuItem(QStringLiteral("usun_all2")))
    connect(a, &QAction::triggered, this, &TForm1::usun_all2Click);

  ftp_lista->setSortingEnabled(false);
  ftp_lista->header()->setSectionsClickable(true);
  connect(ftp_lista->header(), &QHeaderView::sectionClicked, this, &TForm1::ftp_listaColumnClick);
  ftp_lista->viewport()->installEventFilter(new ServerListMouse(this, ftp_lista));
  connect(ftp_lista, &QTreeWidget::itemDoubleClicked, this, [this] { pol2Click(); });
  ftp_lista->installEventFilter(new ServerListKeys(this, ftp_lista));
}

// ---- Drawing the list

void TForm1::showServerRows() {
  const QSignalBlocker blockList(ftp_lista);
  const QSignalBlocker blockRaw(ListBox2);
  ftp_lista->clear();
  ListBox2->clear();
  const QIcon icon = style()->standardIcon(QStyle::SP_DriveNetIcon);
  QList<QTreeWidgetItem*> items;
  items.reserve(server_list.count());
  for (const orb::ServerEntry& row : server_list.rows()) {
    // Item texts are plain text: nothing from the file is read as markup.
    auto* item = new QTreeWidgetItem({row.name, orb::loginTypeText(row, server_list_language_),
                                      orb::passwordSavedText(row, server_list_language_)});
    item->setIcon(0, icon);
    items.append(item);
    // The raw bytes go with the item; the text is for the eye only.
    auto* raw = new QListWidgetItem(plat::fromCp1250(row.raw));
    raw->setData(Qt::UserRole, row.raw);
    ListBox2->addItem(raw);
  }
  ftp_lista->addTopLevelItems(items);
}

void TForm1::finishServerLoad(bool ok, const QString& error) {
  showServerRows();
  const int shown = server_list.shownCategory();
  // A failed read check ends the all-servers load before its button is marked.
  const bool checkFailed =
      shown == orb::kAllServers && !ok && error == orb::allServersReadErrorText(settings[orb::language]);
  if (!checkFailed && shown >= 0) markCategoryButton(shown);
}

// ---- Loaders

// A load reads the current program folder and fills its column texts in the current language.
void TForm1::prepareServerLoad() {
  server_list.setFolder(plat::programFolder());
  server_list.setLanguage(settings[orb::language]);
  server_list_language_ = settings[orb::language];
}

void TForm1::loadCategory(int index) {
  // The all-servers view is refreshed as a whole: a single category added to it would double
  // its rows.
  if (all_servers_view) {
    if (Form18)
      Form18->Button1Click();
    else
      loadAllServers();
    return;
  }
  prepareServerLoad();
  QString error;
  const bool ok = server_list.openCategory(index, &error);
  finishServerLoad(ok, error);
  if (!ok) plat::dialogs().messageDlg(this, error, plat::DlgType::Error, plat::mbOK);
}

void TForm1::zaladuj_P() { loadCategory(0); }
void TForm1::zaladuj_M() { loadCategory(1); }
void TForm1::zaladuj_S() { loadCategory(2); }
void TForm1::zaladuj_Pr() { loadCategory(3); }
void TForm1::zaladuj_Mu() { loadCategory(4); }
void TForm1::zaladuj_U() { loadCategory(5); }
void TForm1::zaladuj_Priw() { loadCategory(6); }
void TForm1::zaladuj() { loadCategory(7); }

void TForm1::loadAllServers() {
  QString error;
  bool ok = false;
  {
    plat::WaitCursor wait;
    prepareServerLoad();
    ok = server_list.openAllServers(&error);
    finishServerLoad(ok, error);
  }
  if (!ok) plat::dialogs().messageDlg(this, error, plat::DlgType::Error, plat::mbOK);
}

void TForm18::Button1Click() {
  if (Form1) Form1->loadAllServers();
}

void TForm1::closeServerList() {
  server_list.close();
  showServerRows();
}

// ---- Category commands

void TForm1::openCategoryCommand(int index) {
  if (FTP->Connected()) return;
  all_servers_view = false;
  settings[orb::current_category] = index;
  loadCategory(index);
  UserID->clear();
  Password2->clear();
  FTpServer->clear();
  StatusBar1->setPanelText(2, orb::openedCategoryText(index));
  tickCategoryItem(index);
  for (const char* n : {"nowy2", "Edycjadanychserwera1", "Usun1", "usun_all"}) enableItem(this, n, true);
  Statusy();
}

void TForm1::showOpenedCategory() {
  const int shown = server_list.shownCategory();
  if (shown < 0 || shown >= orb::kCategoryCount) return;
  StatusBar1->setPanelText(2, orb::openedCategoryText(shown));
  tickCategoryItem(shown);
}

void TForm1::PanstwaClick() { openCategoryCommand(0); }
void TForm1::MiastaClick() { openCategoryCommand(1); }
void TForm1::szkolyClick() { openCategoryCommand(2); }
void TForm1::ProgramyClick() { openCategoryCommand(3); }
void TForm1::MuzykaClick() { openCategoryCommand(4); }
void TForm1::UlubioneClick() { openCategoryCommand(5); }
void TForm1::PrywatneClick() { openCategoryCommand(6); }
void TForm1::wszystkie_sClick() { openCategoryCommand(7); }

void TForm1::pokaz_wszystkieClick() {
  if (FTP->Connected()) return;
  all_servers_view = true;
  settings[orb::current_category] = orb::kAllServers;
  StatusBar1->setPanelText(2, orb::openedCategoryText(orb::kAllServers));
  StatusBar1->setPanelText(3, QString::fromUtf8(orb::kNoSelectedInAllServersText));
  tickCategoryItem(orb::kAllServers);
  if (Form18)
    Form18->Button1Click();
  else
    loadAllServers();
  enableItem(this, "Usun1", false);
  enableItem(this, "usun_all", false);
  Statusy();
  UserID->clear();
  Password2->clear();
  FTpServer->clear();
}

// ---- Selection

int TForm1::selectedServerRow() const {
  const QList<QTreeWidgetItem*> selected = ftp_lista->selectedItems();
  if (selected.isEmpty()) return -1;
  const int row = ftp_lista->indexOfTopLevelItem(selected.first());
  return row >= 0 && row < server_list.count() ? row : -1;
}

void TForm1::setEntryCommands(bool editEnabled, bool newEnabled) {
  if (newEnabled) enableItem(this, "nowy2", true);
  if (editEnabled) enableItem(this, "Edycjadanychserwera1", true);
  enableItem(this, "Usun1", !all_servers_view);
  enableItem(this, "usun_all", !all_servers_view);
}

bool TForm1::wybor(const QByteArray& line) {
  // Every field comes from this line alone: one it lacks is empty ("^" for the password, "21"
  // for the port), never the previous entry's value.
  const orb::EntryFields f = orb::decode(orb::parseEntryLine(line));
  UserID->setText(f.user);
  FTpServer->setText(f.host);
  edit_port->setText(f.port);
  // A saved password that does not open here leaves the edit empty, for the user to type one.
  Password2->setText(f.password);
  Password2->setReadOnly(!f.passwordEditable);
  if (f.category < 0) {
    plat::dialogs().showError(this, f.categoryError);
    return false;
  }
  settings[orb::current_category] = f.category;
  if (f.category >= 0 && f.category < orb::kCategoryCount)
    StatusBar1->setPanelText(3, orb::selectedCategoryText(f.category));
  StatusBar1->update();
  return true;
}

void TForm1::ftp_listaClick() {
  const int row = selectedServerRow();
  if (row >= 0) {
    enableItem(this, "powiekszenie1", true);
    const QByteArray line = server_list.rows()[row].raw;
    wybor(line);
    // The copies follow the edits, also after a conversion error.
    kopia_ftp->setText(FTpServer->text());
    kopia_haslo->setText(Password2->text());
    kopia_ures->setText(UserID->text());
    kopia_dir->setText(CurrentDirEdit->text());
    if (Password2->text().isEmpty()) lbl_haslo->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  }
  setEntryCommands(true, true);
}

void TForm1::ftp_listaMouseDown(Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  // nowy2 keeps its state in the all-servers view.
  setEntryCommands(true, !all_servers_view);
}

void TForm1::ftp_listaColumnClick(int) {
  if (!server_list.sorted()) {
    server_list.toggleSorted();
    showServerRows();
    return;
  }
  // Back to file order: what is open is read again.
  QString error;
  bool ok = false;
  {
    plat::WaitCursor wait;
    ftp_lista->clear();
    ListBox2->clear();
    prepareServerLoad();
    ok = server_list.toggleSorted(&error);
    finishServerLoad(ok, error);
  }
  if (!ok && !error.isEmpty()) plat::dialogs().messageDlg(this, error, plat::DlgType::Error, plat::mbOK);
}

// ---- Deletes

void TForm1::Usun1Click() {
  const int row = selectedServerRow();
  if (row < 0) {
    plat::dialogs().messageBox(this, message("chooseServerToRemove"), kAppTitle, plat::MB_OK);
    return;
  }
  const QString caption = ftp_lista->topLevelItem(row)->text(0);
  const QString question = message("removeServerQuestion") + caption + QStringLiteral("?");
  const int answer =
      plat::dialogs().messageBox(this, question, message("removeTitle"), plat::MB_YESNO | plat::MB_ICONEXCLAMATION);
  if (plat::terminated() || answer != plat::IDYES) return;
  // The box ran an event loop: the row may have gone meanwhile.
  if (row >= server_list.count() || server_list.rows()[row].name != caption) return;
  QString error;
  if (!server_list.removeRow(row, &error)) {
    plat::dialogs().showError(this, error);
    return;
  }
  delete ftp_lista->takeTopLevelItem(row);
  delete ListBox2->takeItem(row);
  Statusy();
}

void TForm1::usun_allClick() {
  const int answer = plat::dialogs().messageBox(this, message("removeCategoryQuestion"), message("removeTitle"),
                                                plat::MB_YESNO | plat::MB_ICONEXCLAMATION);
  if (plat::terminated() || answer != plat::IDYES) return;
  // Only the file of the category a single-category view shows is emptied; the all-servers
  // view has no file of its own.
  if (!server_list.allServersView() && server_list.shownCategory() >= 0) {
    QString error;
    if (!server_list.emptyShownCategory(&error)) {
      plat::dialogs().showError(this, error);
      return;
    }
  }
  server_list.clearRows();
  showServerRows();
  Statusy();
}

void TForm1::usun_all2Click() {
  const int answer = plat::dialogs().messageBox(this, message("removeAllQuestion"), message("removeTitle"),
                                                plat::MB_YESNO | plat::MB_ICONEXCLAMATION);
  if (plat::terminated() || answer != plat::IDYES) return;
  QString error;
  bool ok = false;
  {
    plat::WaitCursor wait;
    server_list.setFolder(plat::programFolder());
    ok = server_list.emptyAll(&error);
    showServerRows();
  }
  Statusy();
  if (!ok) plat::dialogs().showError(this, error);
}

// ---- New and edited entries

void TForm1::nowy_sClick() {
  execModal(Form6);
  if (plat::terminated()) return;
  Statusy();
}

void TForm1::Edycjadanychserwera1Click() {
  if (selectedServerRow() < 0) {
    plat::dialogs().messageBox(this, message("chooseServerToEdit"), kAppTitle, plat::MB_OK);
    return;
  }
  execModal(Form4);
}
