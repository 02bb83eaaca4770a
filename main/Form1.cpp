/*
 * Builds and runs the main window of an FTP client: a top band with the connection buttons and a
 * read-only header of server, user, password and remote folder; a local panel with drive box,
 * folder list, file list and category buttons; a right panel holding the saved-server list and the
 * remote listing; and a log panel at the bottom. The constructor builds the widgets first, then
 * the FTP client with its debug intercept, then wires signals, and calls FormCreate last to load
 * saved data, ask the start password and open the start category. State is shared through the
 * global Form1 pointer, the settings array and session_serial, which counts connection starts and
 * ends. Teardown runs through releaseComponents, and both close paths end the program through
 * plat::terminate.
 */
#include <QLoggingCategory>
#include "Form1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QScreen>
#include <QGuiApplication>
#include <QShowEvent>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AccessibleSecrets.h"
#include "AdHocConnect.h"
#include "App.h"
#include "Dialogs.h"
#include "Colors.h"
#include "AppDialogs.h"
#include "ExportImport.h"
#include "LocalPanel.h"
#include "Language.h"
#include "LogList.h"
#include "Messages.h"
#include "RemoteListView.h"
#include "Named.h"
#include "ServerDirectory.h"
#include "SettingsDialog.h"
#include "StartChooser.h"
#include "StartPassword.h"
#include "Texts.h"
#include "TextFile.h"
#include "Tray.h"
#include "UrlMailDialog.h"

// Set by the constructor. releaseComponents clears it only while it still points at the window
// being torn down.
TForm1* Form1 = nullptr;

// Warnings and above by default, so the qCDebug trace lines are dropped unless the category is
// enabled.
Q_LOGGING_CATEGORY(lcProtocol, "orbeline.protocol", QtWarningMsg)

namespace {

using plat::named;

// Each entry holds a name, the Polish text and the English text; message() looks an entry up by
// its name.
const plat::MessageText kMessages[] = {
    {"filesCount", "Plików: ", "Files: "},
    {"foldersCount", "Katalogów: ", "Directories: "},
    {"serversCount", "Zapisanych serwerów: ", "Saved servers: "},
    {"remoteCount", "Plików/katalogów na FTP: ", "Files/directories on the FTP: "},
    {"hideShowHint", "Schowaj - pokaż pliki/katalogi", "Hide - Show files/directories"},
    {"closeWhileConnected",
     "Jesteś aktualnie połączony z serwerem FTP. Czy napewno chcesz się rozłączyć i zamknąć program?",
     "You are connect now with FTP server. Do you want disconnect and close application?"},
    {"cannotCloseConnected",
     "Nie możesz teraz zamknąć programu, ponieważ jesteś połączony z serwerem FTP\r\n"
     "Rozłącz się, wtedy możesz zamknąć program ",
     "Error: You cannot close application, becose You connecting with FTP server\r\n"
     "Close connect then You can exit"},
};

// The language is chosen by the callback the constructor registers with plat::setMessageLanguage.
QString message(const char* name) { return plat::messageText(kMessages, name); }

// The object name lets findChild-based lookups and the text tables reach the button; an empty hint
// leaves any tooltip unset.
TToolButton* speedButton(QWidget* parent, const char* name, const QString& text,
                         const QString& hint = {}) {
  auto* b = named(new TToolButton(parent), name);
  b->setText(text);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

// Invisible edits that hold values for other code, such as edit_port with its "21".
QLineEdit* hiddenEdit(QWidget* parent, const char* name, const QString& text = {}) {
  auto* e = named(new QLineEdit(parent), name);
  e->setText(text);
  e->hide();
  return e;
}

QListWidget* hiddenList(QWidget* parent, const char* name) {
  auto* l = named(new QListWidget(parent), name);
  l->hide();
  return l;
}

TStatusBar* makeStatusBar(QWidget* parent, const char* name) {
  return named(new TStatusBar(parent), name);
}

// For a scroll area the requested position is in its viewport's coordinates, so it is mapped from
// the viewport; any other widget maps from itself.
void popupOn(QWidget* w, QMenu* menu) {
  w->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(w, &QWidget::customContextMenuRequested, menu, [w, menu](const QPoint& pos) {
    QWidget* area = qobject_cast<QAbstractScrollArea*>(w) ? static_cast<QAbstractScrollArea*>(w)->viewport() : w;
    menu->popup(area->mapToGlobal(pos));
  });
}

// Pixel height of the server list while the remote list shares the panel under it
// (listy_serwerow2).
constexpr int kServerListTopHeight = 150;
// Fixed pixel height of the log panel while it is aligned to the bottom.
constexpr int kLogPanelHeight = 140;

}  // namespace

// Order matters: menus come before the panels because popupOn needs menu_pliki, menu_katalog and
// the rest. Widgets come before the FTP client, and every member the bind steps and FormCreate use
// exists before they run.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  Form1 = this;
  // Asks whichever main window stands, so no window gone is asked.
  plat::setMessageLanguage([] { return Form1 && Form1->polish(); });
  setObjectName(QStringLiteral("Form1"));
  // Starts maximized; placeOnScreen leaves a maximized window alone.
  setWindowState(Qt::WindowMaximized);
  // Bold font set on the window, inherited by every child that does not set its own.
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  // Navy text on the design's face, whatever the desktop's palette.
  fixTextAndBackground(this, QColor(0, 0, 128));

  // One column: the top band, then middle_ taking all spare height, then the log panel.
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("client"));
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  setCentralWidget(central);

  buildMenus();
  createTray();
  buildTopBand(central);
  // middle_ holds one row: local panel, Splitter1, then panel_ftp with all spare width.
  middle_ = new QWidget(central);
  auto* row = new QHBoxLayout(middle_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  buildLocalPanel(middle_);
  // Splitter1 resizes Panel2, and its limit is computed anew by leftPanelLimit whenever it is
  // asked, so it follows the window's current size.
  Splitter1 = named(new TSplitter(Qt::Vertical, middle_), "Splitter1");
  Splitter1->setControl(Panel2);
  Splitter1->setMaximum([this] { return leftPanelLimit(); });
  buildRightPanel(middle_);
  row->addWidget(Panel2);
  row->addWidget(Splitter1);
  row->addWidget(panel_ftp, 1);
  buildLogPanel(central);
  column->addWidget(Panel1);
  column->addWidget(middle_, 1);
  column->addWidget(Panel3);
  // Bottom alignment gives Panel3 the fixed kLogPanelHeight and no stretch.
  setPanel3Align(TAlign::alBottom);

  // Fires once, 500 ms after each start, into Timer1Timer.
  Timer1 = named(new QTimer(this), "Timer1");
  Timer1->setInterval(500);
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

  // The intercept is created here but only set Active at the end of FormCreate's loading.
  IdLogDebug1 = std::make_unique<TIdLogDebug>();
  IdLogDebug1->LogTime = false;
  // The debugger output of the trace: the "orbeline.protocol" logging category, off unless enabled.
  IdLogDebug1->DebugOutput = [](const std::string& line) {
    qCDebug(lcProtocol).noquote() << QString::fromUtf8(line.c_str(), int(line.size())).trimmed();
  };
  IdLogDebug1->OnLogItem = [this](TIdLogDebug* sender, std::string& text) {
    IdLogDebug1LogItem(sender, text);
  };
  // The client holds a raw pointer to the intercept, so the intercept must outlive it;
  // releaseComponents resets them in that order.
  FTP = std::make_unique<TIdFTP>();
  FTP->Intercept = IdLogDebug1.get();
  FTP->InterceptEnabled = true;
  FTP->RecvBufferSize = 8192;
  FTP->SendBufferSize = 1024;
  // Counting both connection and disconnection, plus OnDisconnected, means any copy of
  // session_serial taken earlier differs once a session starts or ends.
  FTP->OnStatus = [this](TIdComponent* sender, TIdStatus status, const std::string& text) {
    if (status == hsConnected || status == hsDisconnected) ++session_serial;
    FTPStatus(sender, status, text);
  };
  FTP->OnDisconnected = [this](TIdTCPConnection* sender) {
    ++session_serial;
    FTPDisconnected(sender);
  };
  FTP->OnWorkBegin = [this](TIdComponent* s, TWorkMode m, std::int64_t max) { FTPWorkBegin(s, m, max); };
  FTP->OnWork = [this](TIdComponent* s, TWorkMode m, std::int64_t n) { FTPWork(s, m, n); };
  FTP->OnWorkEnd = [this](TIdComponent* s, TWorkMode m) { FTPWorkEnd(s, m); };

  connect(pol2, &QToolButton::clicked, this, &TForm1::pol2Click);
  connect(roz2, &QToolButton::clicked, this, &TForm1::roz2Click);
  connect(zamknij, &QToolButton::clicked, this, &TForm1::zamknijClick);
  connect(pomoc, &QToolButton::clicked, this, &TForm1::pomocClick);
  connect(opcje, &QToolButton::clicked, this, &TForm1::opcjeClick);
  // The FTP button has no handler of its own; it drops menu_ftp_2 just below itself.
  connect(SpeedButton4, &QToolButton::clicked, this,
          [this] { menu_ftp_2->popup(SpeedButton4->mapToGlobal(QPoint(0, SpeedButton4->height()))); });
  connect(Ustawienia2, &QToolButton::clicked, this, &TForm1::Ustawienia2Click);
  connect(statystyka, &QToolButton::clicked, this, &TForm1::statystykaClick);
  connect(dynamik, &QToolButton::clicked, this, &TForm1::dynamikClick);
  connect(kont, &QToolButton::clicked, this, &TForm1::kontClick);
  connect(Splitter1, &TSplitter::moved, this, &TForm1::Splitter1Moved);
  connect(Panel3, &TPanel::clicked, this, &TForm1::Panel3Click);
  connect(Panel3, &TPanel::doubleClicked, this, &TForm1::Panel3DblClick);
  connect(szukaj_cale, &QCheckBox::clicked, this, &TForm1::szukaj_caleClick);
  // These handlers run also when code changes the state.
  connect(pasywny, &QCheckBox::toggled, this, &TForm1::pasywnyClick);
  connect(trasa, &QCheckBox::toggled, this, &TForm1::trasaClick);
  connect(Password2, &QLineEdit::textChanged, this, &TForm1::Password2Change);
  // Menu actions are found by object name; an entry missing from the menu tables is skipped
  // instead of connected.
  if (QAction* a = menuItem(QStringLiteral("logi"))) connect(a, &QAction::triggered, this, &TForm1::logiClick);
  if (QAction* a = menuItem(QStringLiteral("powiekszenie1")))
    connect(a, &QAction::triggered, this, &TForm1::powiekszenie1Click);
  if (QAction* a = menuItem(QStringLiteral("exp"))) connect(a, &QAction::triggered, this, &TForm1::expClick);
  // The Polacz1 menu entry runs the same handler as the connect button.
  if (QAction* a = menuItem(QStringLiteral("Polacz1"))) connect(a, &QAction::triggered, this, &TForm1::pol2Click);
  connect(katalog, &TDirectoryListBox::directoryChanged, this, [this] { katalogChange(); });

  bindServerDirectory();
  bindRemoteList();
  bindServerSearch();
  bindKeyboard();
  bindDownloadQueue();
  bindHelpAndAddressBook();
  bindHandoff();
  // Built only after every widget exists, since the chain names widgets from all four panels.
  arrangeTabOrder();
  // Design texts first; jezyk_pol and jezyk_ang apply a language set later.
  applyTexts(this, TextSet::Design);
  // If FormCreate throws, the destructor will not run for a half-built object, so the client, the
  // intercept and the Form1 pointer are released here before rethrowing.
  try {
    FormCreate();
  } catch (...) {
    releaseComponents();
    throw;
  }
}

TForm1::~TForm1() {
  // The message-language callback is dropped first, so no message lookup reaches a window being
  // destroyed.
  plat::setMessageLanguage({});
  releaseComponents();
}

void TForm1::releaseComponents() {
  // The key filter hears the whole application: it goes before the window it looks into.
  delete findChild<QObject*>(QStringLiteral("keyPreview"), Qt::FindDirectChildrenOnly);
  // The remote list's rows go before its widget does: nothing may hear the widget empty itself.
  if (l3) l3->model()->disconnect(this);
  // The client may report its disconnection while it goes; nothing of this window hears it then.
  if (FTP) {
    FTP->OnStatus = nullptr;
    FTP->OnDisconnected = nullptr;
    FTP->OnWorkBegin = nullptr;
    FTP->OnWork = nullptr;
    FTP->OnWorkEnd = nullptr;
  }
  if (IdLogDebug1) IdLogDebug1->OnLogItem = nullptr;
  // The client goes before the intercept, because its Intercept field points at IdLogDebug1.
  FTP.reset();
  IdLogDebug1.reset();
  // Another main window created since keeps its pointer.
  if (Form1 == this) Form1 = nullptr;
}

// Tab runs as the window reads: the top band, the local panel, the remote panel's title bar with
// its buttons, the server and remote lists, then the log.
void TForm1::arrangeTabOrder() {
  // Entries still null are skipped by the loop, so the chain links each present widget to the next
  // present one.
  const std::initializer_list<QWidget*> chain = {
      pol2, roz2, stop, Ustawienia2, opcje, SpeedButton4, pomoc, zamknij, FTpServer, UserID, Password2,
      dynamik, CurrentDirEdit, statystyka, siec, dysk, katalog, filtr, ran2, SpeedButton3, SpeedButton2,
      wyslij_pliki, litery_lokal, pliki, f2, M2, s2, p2, mu2, U2, Pr2, In2, W2, kont, Cofnij, filtr2,
      sciagnij_ftp, run_ftp, n_dir, usun_ftp, n_serwer, komenda, zamien, szukaj, szukaj_cale, SpeedButton1,
      ftp_lista, l3, memo1};
  QWidget* before = nullptr;
  for (QWidget* w : chain) {
    if (!w) continue;
    if (before) setTabOrder(before, w);
    before = w;
  }
}

// Menu entries are walked in table order and attached to the menu named as their parent. A parent
// that is not yet in the map when its child is reached drops the child, so a submenu's entry must
// come before its items in the table.
void TForm1::buildMenus() {
  QMap<QString, QMenu*> menus;
  for (const char* name : mainWindowMenus()) {
    auto* m = named(new QMenu(this), name);
    menus.insert(QString::fromLatin1(name), m);
  }
  const auto& texts = mainWindowTexts();
  auto isParent = [&texts](const char* name) {
    for (const TextEntry& e : texts)
      if (e.target == TextEntry::MenuItem && e.parent && qstrcmp(e.parent, name) == 0) return true;
    return false;
  };
  for (const TextEntry& e : texts) {
    if (e.target != TextEntry::MenuItem) continue;
    QMenu* holder = menus.value(QString::fromLatin1(e.parent));
    if (!holder) continue;
    if (e.separatorBefore) holder->addSeparator();
    const QString name = QString::fromLatin1(e.name);
    // An entry named as the parent of any other entry becomes a submenu. Its menuAction gets the
    // same object name so menuItem() finds it as a QAction.
    if (isParent(e.name)) {
      QMenu* sub = holder->addMenu(e.text(TextSet::Design));
      sub->setObjectName(name);
      sub->menuAction()->setObjectName(name);
      menus.insert(name, sub);
    } else {
      holder->addAction(e.text(TextSet::Design))->setObjectName(name);
    }
  }
  menu_servery = menus.value(QStringLiteral("menu_servery"));
  menu_help = menus.value(QStringLiteral("menu_help"));
  menu_ftp = menus.value(QStringLiteral("menu_ftp"));
  menu_ftp_2 = menus.value(QStringLiteral("menu_ftp_2"));
  menu_pliki = menus.value(QStringLiteral("menu_pliki"));
  menu_katalog = menus.value(QStringLiteral("menu_katalog"));
  menu_logi = menus.value(QStringLiteral("menu_logi"));
  Menu_tray = menus.value(QStringLiteral("Menu_tray"));

  // The category items and the file-attribute filters are radio-like check items; Pl_normalne
  // starts ticked and the zoom item starts disabled.
  for (const char* n : {"Panstwa", "Miasta", "szkoly", "Programy", "Muzyka", "Ulubione", "Prywatne",
                        "wszystkie_s", "pokaz_wszystkie", "Pl_normalne", "pl_archiwalne", "pl_system",
                        "pl_ukryte", "pl_read", "pl_wszystkie"})
    if (QAction* a = menuItem(QString::fromLatin1(n))) a->setCheckable(true);
  if (QAction* a = menuItem(QStringLiteral("Pl_normalne"))) a->setChecked(true);
  if (QAction* a = menuItem(QStringLiteral("powiekszenie1"))) a->setEnabled(false);
}

// Searches all descendants by object name and returns the first match, or nullptr when none
// exists.
QAction* TForm1::menuItem(const QString& name) const { return findChild<QAction*>(name); }

void TForm1::buildTopBand(QWidget* parent) {
  Panel1 = named(new TPanel(parent), "Panel1");
  auto* box = new QVBoxLayout(Panel1);
  box->setContentsMargins(2, 2, 2, 2);
  ToolBar1 = named(new QFrame(Panel1), "ToolBar1");
  auto* tools = new QHBoxLayout(ToolBar1);
  tools->setContentsMargins(0, 0, 0, 0);
  pol2 = speedButton(ToolBar1, "pol2", QStringLiteral("Połącz"), QStringLiteral("Połącz do serwera FTP  [F5]"));
  roz2 = speedButton(ToolBar1, "roz2", QStringLiteral("Rozłącz"));
  stop = speedButton(ToolBar1, "stop", QStringLiteral("STOP"), QStringLiteral("Zatrzymaj daną operację na serwerze"));
  Ustawienia2 = speedButton(ToolBar1, "Ustawienia2", QStringLiteral("Ustawienia"));
  opcje = speedButton(ToolBar1, "opcje", QStringLiteral("Serwery FTP"));
  SpeedButton4 = speedButton(ToolBar1, "SpeedButton4", QStringLiteral("FTP"), QStringLiteral("Operacje na katalogach FTP"));
  pomoc = speedButton(ToolBar1, "pomoc", QStringLiteral("Pomoc"));
  zamknij = speedButton(ToolBar1, "zamknij", QStringLiteral("Zamknij"));
  for (TToolButton* b : {pol2, roz2, stop, Ustawienia2, opcje, SpeedButton4, pomoc, zamknij}) tools->addWidget(b);
  tools->addStretch(1);
  // Enabled only while connected.
  roz2->setEnabled(false);
  stop->setEnabled(false);
  box->addWidget(ToolBar1);

  auto* header = new QWidget(Panel1);
  auto* grid = new QGridLayout(header);
  grid->setContentsMargins(0, 0, 0, 0);
  Label3 = named(new QLabel(QStringLiteral("Nazwa serwera FTP:"), header), "Label3");
  Label2 = named(new QLabel(QStringLiteral("Użytkownik/Konto:"), header), "Label2");
  Label1 = named(new QLabel(QStringLiteral("Jesteś w katalogu:"), header), "Label1");
  lbl_haslo = named(new QLabel(QStringLiteral("Hasło:"), header), "lbl_haslo");
  FTpServer = named(new QLineEdit(header), "FTpServer");
  UserID = named(new QLineEdit(header), "UserID");
  Password2 = named(new QLineEdit(header), "Password2");
  CurrentDirEdit = named(new QLineEdit(QStringLiteral("/"), header), "CurrentDirEdit");
  // Read-only: the header is filled by code, and FormActivate clears it.
  for (QLineEdit* e : {FTpServer, UserID, Password2, CurrentDirEdit}) e->setReadOnly(true);
  Password2->setEchoMode(QLineEdit::Password);
  // Lets eventFilter turn Enter in the password edit into a connect.
  Password2->installEventFilter(this);
  dynamik = speedButton(header, "dynamik", QStringLiteral("D"), QStringLiteral("Dynamiczne łączenie z serwerem FTP"));
  statystyka = speedButton(header, "statystyka", QStringLiteral("@"), QStringLiteral("Otwórz stronę WWW / Wyślij e-mail"));
  // The edits are read under the labels beside them.
  Label3->setBuddy(FTpServer);
  Label2->setBuddy(UserID);
  lbl_haslo->setBuddy(Password2);
  Label1->setBuddy(CurrentDirEdit);
  grid->addWidget(Label3, 0, 0);
  grid->addWidget(FTpServer, 0, 1);
  grid->addWidget(Label2, 0, 2);
  grid->addWidget(UserID, 0, 3);
  grid->addWidget(lbl_haslo, 0, 4);
  grid->addWidget(Password2, 0, 5);
  grid->addWidget(dynamik, 0, 6);
  grid->addWidget(Label1, 1, 0);
  grid->addWidget(CurrentDirEdit, 1, 1, 1, 5);
  grid->addWidget(statystyka, 1, 6);
  box->addWidget(header);

  // Hidden storage fields; the port defaults to "21" and spr2 to "0".
  edit_port = hiddenEdit(Panel1, "edit_port", QStringLiteral("21"));
  kopia_ftp = hiddenEdit(Panel1, "kopia_ftp");
  kopia_ures = hiddenEdit(Panel1, "kopia_ures");
  kopia_haslo = named(new plat::SecretLineEdit(Panel1), "kopia_haslo");
  kopia_haslo->hide();
  kopia_dir = hiddenEdit(Panel1, "kopia_dir");
  spr2 = hiddenEdit(Panel1, "spr2", QStringLiteral("0"));
  // Hidden check boxes used as flags; their toggled signals run pasywnyClick and trasaClick
  // whenever code changes them.
  pasywny = named(new QCheckBox(Panel1), "pasywny");
  trasa = named(new QCheckBox(Panel1), "trasa");
  pasywny->hide();
  trasa->hide();
}

void TForm1::buildLocalPanel(QWidget* parent) {
  Panel2 = named(new TPanel(parent), "Panel2");
  auto* row = new QHBoxLayout(Panel2);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  Panel6 = named(new TPanel(Panel2), "Panel6");
  auto* folders = new QVBoxLayout(Panel6);
  folders->setContentsMargins(0, 0, 0, 0);
  folders->setSpacing(0);
  Panel8 = named(new TPanel(Panel6), "Panel8");
  Panel8->setCaption(QStringLiteral(" Lokalny komputer"));
  auto* title = new QHBoxLayout(Panel8);
  title->setContentsMargins(0, 0, 0, 0);
  title->addStretch(1);
  siec = speedButton(Panel8, "siec", QStringLiteral("..."), QStringLiteral("Pokaż katalogi sieciowe"));
  title->addWidget(siec);
  dysk = named(new TDriveComboBox(Panel6), "dysk");
  katalog = named(new TDirectoryListBox(Panel6), "katalog");
  Status_kat = makeStatusBar(Panel6, "Status_kat");
  Status_kat->addPanel(QStringLiteral("Katalogów:"), 60);
  folders->addWidget(Panel8);
  folders->addWidget(dysk);
  folders->addWidget(katalog, 1);
  folders->addWidget(Status_kat);

  Splitter2 = named(new TSplitter(Qt::Vertical, Panel2), "Splitter2");
  Splitter2->setControl(Panel6);

  Panel4 = named(new TPanel(Panel2), "Panel4");
  auto* filesRow = new QHBoxLayout(Panel4);
  filesRow->setContentsMargins(0, 0, 0, 0);
  filesRow->setSpacing(0);
  auto* filesColumn = new QVBoxLayout;
  Panel7 = named(new TPanel(Panel4), "Panel7");
  Panel7->setMinimumHeight(22);
  auto* bar = new TStripLayout(Panel7);
  // Their hints stay Polish in both languages.
  filtr = speedButton(Panel7, "filtr", QStringLiteral("*.*"), QStringLiteral("Filtruj pliki wg maski"));
  ran2 = speedButton(Panel7, "ran2", QStringLiteral("F4"), QStringLiteral("Otwórz plik /Uruchom program [F4]"));
  SpeedButton3 = speedButton(Panel7, "SpeedButton3", QStringLiteral("F8"), QStringLiteral("Nowy lokalny katalog [F8]"));
  SpeedButton2 = speedButton(Panel7, "SpeedButton2", QStringLiteral("Del"), QStringLiteral("Usuń pliki lokanle [Del]"));
  wyslij_pliki = speedButton(Panel7, "wyslij_pliki", QStringLiteral("F6"), QStringLiteral("Wyślij pliki na serwer FTP [F6]"));
  litery_lokal = speedButton(Panel7, "litery_lokal", QStringLiteral("Aa"), QStringLiteral("Zmień wielkość liter w plikach"));
  for (TToolButton* b : {filtr, ran2, SpeedButton3, SpeedButton2, wyslij_pliki, litery_lokal}) {
    b->setCompact(true);
    bar->addWidget(b);
  }
  pliki = named(new TFileListBox(Panel4), "pliki");
  // Collapsed, the file pane gives all of its narrow strip to the category buttons.
  pliki->setMinimumWidth(1);
  status_lokal = makeStatusBar(Panel4, "status_lokal");
  status_lokal->addPanel(QStringLiteral("Plików:"), 50);
  filesColumn->addWidget(Panel7);
  filesColumn->addWidget(pliki, 1);
  filesColumn->addWidget(status_lokal);
  filesRow->addLayout(filesColumn, 1);

  ToolBar2 = named(new QFrame(Panel4), "ToolBar2");
  auto* cats = new QVBoxLayout(ToolBar2);
  cats->setContentsMargins(0, 0, 0, 0);
  cats->setSpacing(1);
  // Parallel arrays: index i gives the object name, caption and member of category button i, in
  // the same order categoryButton uses.
  const char* names[] = {"f2", "M2", "s2", "p2", "mu2", "U2", "Pr2", "In2", "W2"};
  const char* captions[] = {"F", "Mi", "S", "P", "M", "U", "Pr", "In", "W"};
  TToolButton** buttons[] = {&f2, &M2, &s2, &p2, &mu2, &U2, &Pr2, &In2, &W2};
  for (int i = 0; i < 9; ++i) {
    *buttons[i] = speedButton(ToolBar2, names[i], QString::fromLatin1(captions[i]),
                              QStringLiteral("Kategoria: ") + orb::categoryName(i));
    (*buttons[i])->setCompact(true);
    cats->addWidget(*buttons[i]);
  }
  // kont's caption records the collapsed state that kontClick toggles.
  kont = speedButton(ToolBar2, "kont", QStringLiteral("<<<"));
  kont->setCompact(true);
  // Mouse tracking lets move events without a pressed button reach eventFilter, which sets the
  // tooltip text in the current language.
  kont->setMouseTracking(true);
  kont->installEventFilter(this);
  cats->addWidget(kont);
  cats->addStretch(1);
  filesRow->addWidget(ToolBar2);

  row->addWidget(Panel6);
  row->addWidget(Splitter2);
  row->addWidget(Panel4, 1);

  // The drive box drives the folder list, which drives the file list. The links are made before
  // the start folder, the process's current directory, is applied.
  katalog->setFileList(pliki);
  dysk->setDirList(katalog);
  katalog->setDirectory(QDir::currentPath());
  // The window is still hidden here, so leftPanelLimit imposes no bound and the full design width
  // is taken.
  setLeftPanelWidth(orb::kDesignPanelWidth);

  popupOn(pliki, menu_pliki);
  popupOn(katalog, menu_katalog);
  connectLocalPanel();
}

void TForm1::buildRightPanel(QWidget* parent) {
  panel_ftp = named(new TPanel(parent), "panel_ftp");
  auto* box = new QVBoxLayout(panel_ftp);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);

  Panel5 = named(new TPanel(panel_ftp), "Panel5");
  Panel5->setCaption(QStringLiteral(" Lista serwerów FTP"));
  auto* title = new QHBoxLayout(Panel5);
  title->setContentsMargins(0, 0, 2, 0);
  // On a narrow screen the title bar gives way rather than making the window wider than the screen;
  // the caption's room goes first.
  Panel5->setMinimumWidth(1);
  // A 160-pixel spacer keeps room for the panel caption left of the controls.
  title->addSpacerItem(new QSpacerItem(160, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
  // The search edit has the row under the title of its own (the open bar's lower part), so it
  // never covers the check box beside it.
  szukaj = named(new QLineEdit(Panel5), "szukaj");
  szukaj->hide();
  szukaj_cale = named(new QCheckBox(QStringLiteral("Szukaj wg całych nazw"), Panel5), "szukaj_cale");
  szukaj_cale->setChecked(true);
  szukaj_cale->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  SpeedButton1 = speedButton(Panel5, "SpeedButton1", QStringLiteral("Szukaj"));
  SpeedButton1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  title->addStretch(1);
  title->addWidget(szukaj_cale);
  title->addWidget(SpeedButton1);

  ftp_lista = named(new QTreeWidget(panel_ftp), "ftp_lista");
  ftp_lista->setColumnCount(3);
  ftp_lista->setHeaderLabels({QStringLiteral("Nazwa serwera"), QStringLiteral("Typ logowania"),
                              QStringLiteral("Hasło zapisane")});
  ftp_lista->setColumnWidth(0, 265);
  ftp_lista->setColumnWidth(1, 95);
  ftp_lista->setColumnWidth(2, 90);
  keepHeaderTextsWhole(ftp_lista);
  ftp_lista->setRootIsDecorated(false);
  ftp_lista->setSelectionMode(QAbstractItemView::SingleSelection);
  ftp_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
  ftp_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ftp_lista->setUniformRowHeights(true);

  // Shown only together with l3 by listy_serwerow2; hidden in the server-only layout.
  Splitter3 = named(new TSplitter(Qt::Horizontal, panel_ftp), "Splitter3");
  Splitter3->setControl(ftp_lista);
  Splitter3->hide();

  // The remote listing starts hidden, and unlike the single-selection server list it allows
  // extended selection.
  l3 = named(new TRemoteList(panel_ftp), "l3");
  l3->setHeaderLabels({QStringLiteral("Zasoby serwera FTP"), QStringLiteral("Atrybuty")});
  l3->setColumnWidth(0, 350);
  l3->setColumnWidth(1, 90);
  keepHeaderTextsWhole(l3);
  l3->setRootIsDecorated(false);
  l3->setSelectionMode(QAbstractItemView::ExtendedSelection);
  l3->setSelectionBehavior(QAbstractItemView::SelectRows);
  l3->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l3->setUniformRowHeights(true);
  l3->hide();

  status_ftp = makeStatusBar(panel_ftp, "status_ftp");
  status_ftp->addPanel(QStringLiteral("Zapisanych serwerów:"), 200);
  status_ftp->addPanel(QStringLiteral("Plików/katalogów na FTP:"), 50);

  ListBox2 = named(new plat::SecretListWidget(panel_ftp), "ListBox2");  // raw entry lines, passwords in them
  ListBox2->hide();
  ListBox1 = named(new TRawLines(panel_ftp), "ListBox1");
  ListBox1->hide();
  lista_bufor = hiddenList(panel_ftp, "lista_bufor");
  lista_bufor2 = hiddenList(panel_ftp, "lista_bufor2");
  lista_bufor3 = hiddenList(panel_ftp, "lista_bufor3");
  edit_drukuj = named(new QTextEdit(panel_ftp), "edit_drukuj");
  edit_drukuj->setReadOnly(true);
  edit_drukuj->hide();

  // Panel order top to bottom: title, server list, splitter, remote list, status bar.
  box->addWidget(Panel5);
  box->addWidget(ftp_lista, 1);
  box->addWidget(Splitter3);
  box->addWidget(l3, 1);
  box->addWidget(status_ftp);

  popupOn(ftp_lista, menu_servery);
  popupOn(l3, menu_ftp);
  // The raw-lines list shares the remote list's menu.
  popupOn(ListBox1, menu_ftp);
}

void TForm1::buildLogPanel(QWidget* parent) {
  Panel3 = named(new TPanel(parent), "Panel3");
  // No frame of its own: the log list has one, and the status bar closes the window's bottom edge.
  Panel3->setFrameShape(QFrame::NoFrame);
  auto* box = new QVBoxLayout(Panel3);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  memo1 = named(new TLogList(Panel3), "memo1");
  // White base and black text for the log, apart from the navy face set on the window.
  QPalette white = memo1->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Text, Qt::black);
  memo1->setPalette(white);
  StatusBar1 = makeStatusBar(Panel3, "StatusBar1");
  StatusBar1->addPanel(QStringLiteral("Status..."), 150);
  StatusBar1->addPanel(QStringLiteral("Data:"), 110, Qt::AlignHCenter);
  StatusBar1->addPanel(QStringLiteral("Kategoria:"), 230, Qt::AlignHCenter);
  StatusBar1->addPanel(QStringLiteral("Wybrany serwer z Kategorii: BRAK"), 250, Qt::AlignHCenter);
  StatusBar1->addPanel(QStringLiteral("N-BUF"), 50, Qt::AlignHCenter);
  box->addWidget(memo1, 1);
  // At the bottom also while the log list is hidden (queue mode).
  box->addWidget(StatusBar1, 0, Qt::AlignBottom);
  popupOn(memo1, menu_logi);
}

// alClient lets the log panel take all spare height; any other alignment pins it at
// kLogPanelHeight. The choice is kept in panel3Align_.
void TForm1::setPanel3Align(TAlign align) {
  panel3Align_ = align;
  auto* column = static_cast<QVBoxLayout*>(centralWidget()->layout());
  if (align == TAlign::alClient) {
    Panel3->setMinimumHeight(0);
    Panel3->setMaximumHeight(QWIDGETSIZE_MAX);
    column->setStretchFactor(Panel3, 1);
  } else {
    setControlHeight(Panel3, kLogPanelHeight);
    column->setStretchFactor(Panel3, 0);
  }
}

// rest is the minimum width middle_ needs besides Panel2, and the limit is whatever middle_ has
// left. Example: middle_ 1200 wide, minimum hint 500, Panel2 minimum 100, so rest 400 and the
// limit is 800. A negative result is clamped to 0.
int TForm1::leftPanelLimit() const {
  // Hidden, the window has no size of its own yet and cannot stand out of the screen.
  if (!isVisible()) return QWIDGETSIZE_MAX;
  const int rest = middle_->minimumSizeHint().width() - Panel2->minimumWidth();
  return std::max(0, middle_->width() - rest);
}

// The layout is activated first so the size hints are current. The client size is bounded by the
// screen's free area minus the frame, then the framed window is centred with offsets never below
// the area's corner. Example: area 1920x1040 at (0,0) and framed size 1000x700 give a move to
// (460,170).
void TForm1::placeOnScreen() {
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!where) return;
  const QRect area = where->availableGeometry();
  if (QLayout* l = layout()) l->activate();
  const QSize frame = frameGeometry().size() - size();
  const QSize size = sizeHint().expandedTo(minimumSizeHint()).boundedTo(area.size() - frame);
  resize(size);
  const QSize outer = size + frame;
  move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
       area.y() + std::max(0, (area.height() - outer.height()) / 2));
}

// Panel6 takes half of Panel2 as it stands after the first call, less 15; for a 400-pixel Panel2
// that is 185.
void TForm1::setLeftPanelWidth(int width) {
  // The panel never grows the window: it takes at most the room the window has.
  width = std::min(width, leftPanelLimit());
  setControlWidth(Panel2, width);
  setControlWidth(Panel6, Panel2->width() / 2 - 15);
}

// Index 0..8 maps to f2..W2; any other index gives nullptr.
TToolButton* TForm1::categoryButton(int index) const {
  const std::array<TToolButton*, 9> buttons = {f2, M2, s2, p2, mu2, U2, Pr2, In2, W2};
  return index >= 0 && index < 9 ? buttons[index] : nullptr;
}

void TForm1::markCategoryButton(int index) {
  // Only indices 0..8 are passed to categoryButton here, so it is never null; every other button
  // is unmarked.
  for (int i = 0; i < 9; ++i) categoryButton(i)->setMarked(i == index);
}

// Ticks the item at index and unticks the other eight; an index outside 0..8 unticks all of them.
void TForm1::tickCategoryItem(int index) {
  const char* items[] = {"Panstwa", "Miasta", "szkoly", "Programy", "Muzyka",
                         "Ulubione", "Prywatne", "wszystkie_s", "pokaz_wszystkie"};
  for (int i = 0; i < 9; ++i)
    if (QAction* a = menuItem(QString::fromLatin1(items[i]))) a->setChecked(i == index);
}

// ---- Creation, activation, showing

void TForm1::FormCreate() {
  platform_id = 2;  // the NT family
  // The log panel is marked as a dock site through a dynamic property read elsewhere.
  Panel3->setProperty("DockSite", true);
  setPanel3DockOrientation(Qt::Horizontal);
  // The tooltip palette is application-wide, so every hint in the program shows black on yellow.
  QPalette tips = QToolTip::palette();
  tips.setColor(QPalette::ToolTipBase, Qt::yellow);
  tips.setColor(QPalette::ToolTipText, Qt::black);
  QToolTip::setPalette(tips);
  ListBox2->clear();
  ftp_lista->clear();

  // A failure reading the stored data is shown, and creation goes on with whatever was loaded.
  try {
    Odczyt_danych();
  } catch (const std::exception& e) {
    plat::dialogs().showError(this, QString::fromLocal8Bit(e.what()));
  }
  // The helper window is parented to this window and its button handler runs once; a failure there
  // is also shown without stopping creation.
  try {
    new TForm18(this);
    Form18->Button1Click();
  } catch (const std::exception& e) {
    plat::dialogs().showError(this, QString::fromLocal8Bit(e.what()));
  }
  // That load reads every file once; the start category fills the list. Opening none leaves
  // it empty rather than holding every category under a single-category view.
  closeServerList();
  // The wizard is created now because the password branch and openStartCategory may show it.
  new TF_kreator(this);
  IdLogDebug1->Active = true;
  // Pending events may end the program, so termination is checked before anything else is shown.
  QCoreApplication::processEvents();
  if (plat::terminated()) return;

  // The password file is looked for in the program folder with its name matched regardless of
  // letter case; without it no prompt is shown.
  if (QFileInfo::exists(plat::findFileNoCase(plat::programFolder(), QString::fromLatin1(orb::kPasswordFileName)))) {
    {
      // The prompt lives only in this inner block and is destroyed before the start category is
      // chosen.
      auto prompt = std::make_unique<TForm14>(this);
      // Only a matching password goes on; any other way out of the prompt ends the program.
      if (execModal(prompt.get()) != QDialog::Accepted && !plat::terminated()) plat::terminate();
    }
    if (plat::terminated()) return;
    // With a password and the ask-at-start setting, the wizard is shown and FormCreate returns
    // without opening a category itself.
    if (settings[orb::current_category] == orb::kAskAtStart) {
      execModal(F_kreator);
      return;
    }
  }
  QCoreApplication::processEvents();
  if (plat::terminated()) return;
  openStartCategory();
}

void TForm1::openStartCategory() { openStartCategory(settings[orb::current_category]); }

void TForm1::openStartCategory(int c) {
  using Loader = void (TForm1::*)();
  // Indexed by category 0..6, in the same order as tickCategoryItem's items and the category
  // buttons.
  static constexpr Loader loaders[] = {&TForm1::zaladuj_P,  &TForm1::zaladuj_M,  &TForm1::zaladuj_S,
                                       &TForm1::zaladuj_Pr, &TForm1::zaladuj_Mu, &TForm1::zaladuj_U,
                                       &TForm1::zaladuj_Priw};
  // Example: c = 2 runs zaladuj_S, ticks "szkoly", names the category in panel 2 and marks s2.
  // Values outside 0..7, kAllServers and kAskAtStart do nothing.
  if (c >= 0 && c <= 6) {
    all_servers_view = false;
    (this->*loaders[c])();
    tickCategoryItem(c);
    StatusBar1->setPanelText(2, QStringLiteral("Otwarta kategoria: ") + orb::categoryName(c));
    categoryButton(c)->setMarked(true);
  } else if (c == 7) {
    all_servers_view = false;
    zaladuj();
    for (const char* n : {"Panstwa", "Miasta", "szkoly", "Programy", "Muzyka", "Ulubione", "Prywatne"})
      if (QAction* a = menuItem(QString::fromLatin1(n))) a->setChecked(false);
    if (QAction* a = menuItem(QStringLiteral("wszystkie_s"))) a->setChecked(true);
    StatusBar1->setPanelText(2, QStringLiteral("Kategoria: INNE"));
  } else if (c == orb::kAllServers) {
    all_servers_view = true;
    pokaz_wszystkieClick();
    tickCategoryItem(orb::kAllServers);
    StatusBar1->setPanelText(2, QStringLiteral("Otwarta kategoria: WSZYSTKIE SERWERY"));
    W2->setMarked(true);
  } else if (c == orb::kAskAtStart) {
    execModal(F_kreator);
  }
}

// Unless keepHeader is set, the server, user and password edits are emptied before the counters
// are refreshed and the stored sizes are read back.
void TForm1::FormActivate(bool keepHeader) {
  if (!keepHeader) {
    UserID->clear();
    Password2->clear();
    FTpServer->clear();
  }
  Statusy();
  QCoreApplication::processEvents();
  rozmiary_odczyt();
}

// Spontaneous shows, sent by the window system, are passed over; only a show the program requests
// runs FormShow and FormActivate, which also clears the header.
void TForm1::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (e->spontaneous()) return;
  FormShow();
  FormActivate();
}

// ---- Counters, colours, layouts

void TForm1::Statusy() {
  // Counts are read from the lists at call time, so this must run again after any list changes.
  // The folder count leaves one entry of the folder list out.
  status_lokal->setPanelText(0, message("filesCount") + QString::number(pliki->count()));
  Status_kat->setPanelText(0, message("foldersCount") + QString::number(katalog->count() - 1));
  status_ftp->setPanelText(0, message("serversCount") + QString::number(ftp_lista->topLevelItemCount()));
  status_ftp->setPanelText(1, message("remoteCount") + QString::number(l3->topLevelItemCount()));
  // repaint paints the bars at once instead of waiting for the event loop.
  status_lokal->repaint();
  Status_kat->repaint();
  status_ftp->repaint();
}

// Has no effect on these widgets unless colours_given is set.
void TForm1::Colory() {
  for (QWidget* w : std::initializer_list<QWidget*>{CurrentDirEdit, UserID, FTpServer, Password2, pliki, katalog,
                                                    dysk, ftp_lista, l3, szukaj})
    applySettingsColours(w);
}

void TForm1::applySettingsColours(QWidget* w) const {
  if (colours_given) applyControlColours(w, settings[orb::control_colour], settings[orb::text_colour]);
}

// Server-only layout: the list loses any fixed height from listy_serwerow2 and fills the panel
// while the splitter and remote list are hidden.
void TForm1::listy_serwerow() {
  auto* box = static_cast<QVBoxLayout*>(panel_ftp->layout());
  ftp_lista->setMinimumHeight(0);
  ftp_lista->setMaximumHeight(QWIDGETSIZE_MAX);
  box->setStretchFactor(ftp_lista, 1);
  ftp_lista->show();
  Splitter3->hide();
  l3->hide();
  box->setStretchFactor(l3, 1);
}

// Split layout: the server list is pinned at kServerListTopHeight and the remote list takes the
// rest.
void TForm1::listy_serwerow2() {
  auto* box = static_cast<QVBoxLayout*>(panel_ftp->layout());
  setControlHeight(ftp_lista, kServerListTopHeight);
  box->setStretchFactor(ftp_lista, 0);
  ftp_lista->show();
  Splitter3->show();
  l3->show();
  box->setStretchFactor(l3, 1);
}

// ---- Texts

void TForm1::jezyk_pol() {
  // Besides the texts, the Polish switch resets the category panel and turns hints on; the English
  // switch leaves both as they were.
  plat::setUiLanguagePolish(true);
  applyTexts(this, TextSet::Polish);
  StatusBar1->setPanelText(1, datePanelText(TextSet::Polish));
  StatusBar1->setPanelText(2, QStringLiteral("Kategoria:"));
  setShowHints(true);
}

void TForm1::jezyk_ang() {
  plat::setUiLanguagePolish(false);
  applyTexts(this, TextSet::English);
  StatusBar1->setPanelText(1, datePanelText(TextSet::English));
}

// ---- Small handlers of the shell

void TForm1::pomocClick() { menu_help->popup(pomoc->mapToGlobal(QPoint(0, pomoc->height()))); }

// Drops the saved-server menu just below its button.
void TForm1::opcjeClick() { menu_servery->popup(opcje->mapToGlobal(QPoint(0, opcje->height()))); }

void TForm1::Ustawienia2Click() { execModal(Ustawienia); }

void TForm1::statystykaClick() { showUrlMailDialog(); }

void TForm1::dynamikClick() { execModal(Form10); }

void TForm1::expClick() { execModal(Form17); }

// Kept so kontClick can restore the width the user dragged to.
void TForm1::Splitter1Moved(int position) { saved_panel_width = position; }

// The button's caption is the state. Collapsing narrows the folder pane to 15 and Panel2 to that
// plus a strip of at least 35; with Splitter2 4 wide and Panel4's minimum hint 28 the strip is 32,
// so Panel2 becomes 50. The freed room goes to wider name columns.
void TForm1::kontClick() {
  if (kont->text() == QLatin1String("<<<")) {
    setControlWidth(Panel6, 15);
    kont->setText(QStringLiteral(">>>"));
    // Splitter2 sits right beside the narrowed folder pane; the strip left of 35 pixels widens
    // where the font needs more for the category buttons' captions.
    const int strip = Splitter2->width() + Panel4->minimumSizeHint().width();
    setControlWidth(Panel2, Panel6->width() + std::max(35, strip));
    ftp_lista->setColumnWidth(0, 495);
    ftp_lista->setColumnWidth(2, 120);
    l3->setColumnWidth(0, 620);
  } else {
    // Nothing stored yet (no width file, splitter never moved): the design width.
    setLeftPanelWidth(saved_panel_width > 0 ? saved_panel_width : orb::kDesignPanelWidth);
    kont->setText(QStringLiteral("<<<"));
    ftp_lista->setColumnWidth(0, 265);
    ftp_lista->setColumnWidth(2, 90);
    l3->setColumnWidth(0, 350);
  }
  // The attributes column is reset in both states, then the header sections are refitted.
  l3->setColumnWidth(1, 90);
  fitHeaderSections(ftp_lista);
  fitHeaderSections(l3);
}

void TForm1::kontMouseMove() { kont->setToolTip(message("hideShowHint")); }

// If memo1 has been taken out of the log panel, it is put back at the top with all of the panel's
// stretch.
void TForm1::Panel3Click() {
  auto* box = static_cast<QVBoxLayout*>(Panel3->layout());
  if (memo1->parentWidget() != Panel3 || box->indexOf(memo1) < 0) {
    memo1->setParent(Panel3);
    box->insertWidget(0, memo1, 1);
    memo1->show();
  }
}

void TForm1::Panel3DblClick() { memo1->setVisible(true); }

// Switching between whole-name and partial search empties the search text.
void TForm1::szukaj_caleClick() { szukaj->clear(); }

// Enter in the password edit is consumed and starts a connection; a move over kont only refreshes
// its hint and passes the event on.
bool TForm1::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Password2 && e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Password2KeyPress(key);
      return true;
    }
  } else if (watched == kont && e->type() == QEvent::MouseMove) {
    kontMouseMove();
  }
  return QMainWindow::eventFilter(watched, e);
}

// The key itself is not used; Enter means the same as the connect button.
void TForm1::Password2KeyPress(QKeyEvent*) { pol2Click(); }

// ---- Closing

void TForm1::zamknijClick() {
  // A width file that cannot be written stops the command there, as every failed write does.
  if (!FTP->Connected()) {
    if (FTP->Connecting()) FTP->Disconnect();  // an attempt in progress ends with the program
    // If the sizes cannot be saved, the program stays open.
    if (!rozmiary_zapis()) return;
    plat::terminate();
    return;
  }
  const int answer = plat::dialogs().messageDlg(this, message("closeWhileConnected"), plat::DlgType::Warning,
                                                plat::mbYes | plat::mbNo);
  // A termination during the modal question also stops here; only Yes disconnects, saves the sizes
  // and ends the program.
  if (plat::terminated() || answer != plat::mrYes) return;
  FTP->Disconnect();
  if (!rozmiary_zapis()) return;
  plat::terminate();
}

// After reply code 421, 500 or 550 the window may close even while connected. Otherwise an open
// connection refuses the close with a warning.
void TForm1::FormCloseQuery(bool& CanClose) {
  const QString code = LastReplyCode();
  if (code == QLatin1String("421") || code == QLatin1String("500") || code == QLatin1String("550")) {
    CanClose = true;
    return;
  }
  if (FTP->Connected()) {
    CanClose = false;
    plat::dialogs().messageDlg(this, message("cannotCloseConnected"), plat::DlgType::Warning, plat::mbOK);
    return;
  }
  CanClose = true;
}

// A refused query ignores the event and the window stays; an accepted one ends the whole program,
// not just the window.
void TForm1::closeEvent(QCloseEvent* e) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) {
    e->ignore();
    return;
  }
  e->accept();
  // Closing the main window ends the program, and an attempt to connect still in progress.
  if (FTP && FTP->Connecting()) FTP->Disconnect();
  plat::terminate();
}
