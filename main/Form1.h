#pragma once
// The main window. Its controls and fields are the shared state of the server directory and of
// the FTP session; secondary windows reach them through the global Form1.
#include <QDateTime>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controls.h"
#include "LocalPanel.h"
#include "IdFTP.h"
#include "IdLogDebug.h"
#include "ServerDirectory.h"
#include "Power.h"
#include "Settings.h"
#include "WorkMeter.h"

class QAbstractItemView;
class QAction;
class QHBoxLayout;
class QMimeData;
class QPushButton;
class QCheckBox;
class QIcon;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTextEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
namespace orb {
struct UploadEntry;
}
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TLogList;
class TRawLines;
class TRemoteList;
class TTrayIcon;
class TCaptionButton;
struct LogViewerContext;
namespace orb {
struct ListingRow;
}
namespace plat {
struct SessionHandoff;
}

class TForm1 : public QMainWindow, private orb::WorkDisplay {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // ---- Top band
  TPanel* Panel1 = nullptr;
  QFrame* ToolBar1 = nullptr;
  TToolButton* pol2 = nullptr;
  TToolButton* roz2 = nullptr;
  TToolButton* stop = nullptr;
  TToolButton* Ustawienia2 = nullptr;
  TToolButton* opcje = nullptr;
  TToolButton* SpeedButton4 = nullptr;
  TToolButton* pomoc = nullptr;
  TToolButton* zamknij = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* lbl_haslo = nullptr;
  QLineEdit* FTpServer = nullptr;
  QLineEdit* UserID = nullptr;
  QLineEdit* Password2 = nullptr;
  QLineEdit* CurrentDirEdit = nullptr;
  TToolButton* dynamik = nullptr;
  TToolButton* statystyka = nullptr;
  // Hidden edits and check boxes that serve as shared variables.
  QLineEdit* edit_port = nullptr;
  QLineEdit* kopia_ftp = nullptr;
  QLineEdit* kopia_ures = nullptr;
  QLineEdit* kopia_haslo = nullptr;
  QLineEdit* kopia_dir = nullptr;
  QLineEdit* spr2 = nullptr;
  QCheckBox* pasywny = nullptr;
  QCheckBox* trasa = nullptr;

  // ---- Left panel: the local computer
  TPanel* Panel2 = nullptr;
  TPanel* Panel6 = nullptr;
  TPanel* Panel8 = nullptr;
  TToolButton* siec = nullptr;
  TDriveComboBox* dysk = nullptr;
  TDirectoryListBox* katalog = nullptr;
  TStatusBar* Status_kat = nullptr;
  TSplitter* Splitter2 = nullptr;
  TPanel* Panel4 = nullptr;
  TPanel* Panel7 = nullptr;
  TFileListBox* pliki = nullptr;
  TStatusBar* status_lokal = nullptr;
  QFrame* ToolBar2 = nullptr;
  TToolButton* f2 = nullptr;
  TToolButton* M2 = nullptr;
  TToolButton* s2 = nullptr;
  TToolButton* p2 = nullptr;
  TToolButton* mu2 = nullptr;
  TToolButton* U2 = nullptr;
  TToolButton* Pr2 = nullptr;
  TToolButton* In2 = nullptr;
  TToolButton* W2 = nullptr;
  TToolButton* kont = nullptr;

  TSplitter* Splitter1 = nullptr;

  // ---- Right panel
  TPanel* panel_ftp = nullptr;
  TPanel* Panel5 = nullptr;
  TToolButton* SpeedButton1 = nullptr;
  QLineEdit* szukaj = nullptr;
  QCheckBox* szukaj_cale = nullptr;
  QTreeWidget* ftp_lista = nullptr;
  TSplitter* Splitter3 = nullptr;
  TRemoteList* l3 = nullptr;
  TStatusBar* status_ftp = nullptr;
  QListWidget* ListBox2 = nullptr;
  TRawLines* ListBox1 = nullptr;
  QListWidget* lista_bufor = nullptr;
  QListWidget* lista_bufor2 = nullptr;
  QListWidget* lista_bufor3 = nullptr;
  QTextEdit* edit_drukuj = nullptr;

  // ---- Bottom: the log panel
  TPanel* Panel3 = nullptr;
  TLogList* memo1 = nullptr;
  TStatusBar* StatusBar1 = nullptr;

  // ---- Components
  QTimer* Timer1 = nullptr;
  std::unique_ptr<TIdLogDebug> IdLogDebug1;
  std::unique_ptr<TIdFTP> FTP;

  // ---- Popup menus (their items are found by name)
  QMenu* menu_servery = nullptr;
  QMenu* menu_help = nullptr;
  QMenu* menu_ftp = nullptr;
  QMenu* menu_ftp_2 = nullptr;
  QMenu* menu_pliki = nullptr;
  QMenu* menu_katalog = nullptr;
  QMenu* menu_logi = nullptr;
  QMenu* Menu_tray = nullptr;
  // A menu item of the window by name; nullptr when there is none.
  QAction* menuItem(const QString& name) const;

  // ---- Fields
  int current_item = -1;  // a row of l3
  bool all_servers_view = false;
  bool hidden_in_tray = false;
  std::int32_t batch_count = 0;
  std::int32_t filter_match_count = 0;
  std::int32_t search_length = 0;
  std::int32_t search_position = 0;
  std::int32_t saved_panel_width = 0;
  std::int64_t transfer_start = 0;  // monotonic milliseconds (plat::clock)
  bool drag_allowed = false;
  bool buffer_mode = false;
  std::int64_t expected_size = 0;
  std::int64_t transferred_kb = 0;
  std::unique_ptr<QStringList> filter_matches;
  QString last_log_line;
  QString search_text;
  QString selected_remote_file;
  orb::SettingsArray settings{};
  // The colours in `settings` come from a settings file or from Apply; until then (no file at
  // start) they are the zeros of a missing file, and the controls keep their design colours.
  bool colours_given = false;
  std::uint8_t platform_id = 0;

  // Characters 7 to 9 of last_log_line.
  QString LastReplyCode() const { return last_log_line.mid(6, 3); }
  bool polish() const { return settings[orb::language] == 1; }

  // How the log panel takes its place: along the bottom, or filling the free space.
  TAlign Panel3Align() const { return panel3Align_; }
  void setPanel3Align(TAlign align);
  Qt::Orientation Panel3DockOrientation() const { return panel3Dock_; }
  void setPanel3DockOrientation(Qt::Orientation o) { panel3Dock_ = o; }

  // ---- Shell
  void FormCreate();
  // `keepHeader`: the dialog just closed has put the header edits back; they are not emptied.
  void FormActivate(bool keepHeader = false);
  void FormShow();
  // The close query: CanClose false refuses the close.
  void FormCloseQuery(bool& CanClose);
  void Statusy();
  void Colory();
  // The settings' control and text colours on `w`, when the settings give colours.
  void applySettingsColours(QWidget* w) const;
  void listy_serwerow();
  void listy_serwerow2();
  void jezyk_pol();
  void jezyk_ang();
  void Odczyt_danych();
  void rozmiary_odczyt();
  // False (after the error box) when the file could not be written.
  bool rozmiary_zapis();
  // In the normal state: the window at its real size, no larger than the screen, centred on it.
  void placeOnScreen();
  // Marks the toolbar button of category 0 to 8 and unmarks the other eight.
  void markCategoryButton(int index);
  TToolButton* categoryButton(int index) const;

  // ---- Category loaders and the all-servers view
  void zaladuj_P();
  void zaladuj_M();
  void zaladuj_S();
  void zaladuj_Pr();
  void zaladuj_Mu();
  void zaladuj_U();
  void zaladuj_Priw();
  void zaladuj();
  void pokaz_wszystkieClick();
  // Status panel 2 and the category menu name the category the list shows (0..7).
  void showOpenedCategory();

  // ---- Server directory: category commands, selection, sorting, deletes
  // The rows of ftp_lista, in the same order, each bound to the file and line it came from.
  // ftp_lista and ListBox2 are drawn from it and never hold anything else.
  orb::ServerList server_list;
  void PanstwaClick();
  void MiastaClick();
  void szkolyClick();
  void ProgramyClick();
  void MuzykaClick();
  void UlubioneClick();
  void PrywatneClick();
  void wszystkie_sClick();
  void ftp_listaClick();
  // Parses one entry line into the connection edits and the category state; false (after the
  // conversion error) when its category character is no digit.
  bool wybor(const QByteArray& line);
  void ftp_listaMouseDown(Qt::MouseButton button);
  void ftp_listaColumnClick(int column);
  void Usun1Click();
  void usun_allClick();
  void usun_all2Click();
  void Edycjadanychserwera1Click();
  void nowy_sClick();
  // The all-servers load (TForm18.Button1Click runs it).
  void loadAllServers();
  // Empties the list and forgets the view: nothing is open.
  void closeServerList();
  void prepareServerLoad();
  // Index of the selected ftp_lista row, -1 when none.
  int selectedServerRow() const;

 private:
  void bindServerDirectory();
  void loadCategory(int index);
  void openCategoryCommand(int index);
  void showServerRows();
  void finishServerLoad(bool ok, const QString& error);
  void setEntryCommands(bool editEnabled, bool newEnabled);
  int server_list_language_ = 1;  // language of columns 2 and 3, as of the last load

 public:

  // ---- Remote listing
  // Every l3 row is bound to one entry of the last listing: its raw line and what parses from it.
  // The binding survives sorting and filtering; batches take a snapshot of the rows they act on.
  TToolButton* Cofnij = nullptr;
  TToolButton* filtr2 = nullptr;
  // The raw line and parsed entry of row `row` of l3 (as l3 shows it); nullptr when out of range.
  const orb::ListingRow* remoteRow(int row) const;
  // Copies of the selected rows' bindings, in the order l3 shows them.
  std::vector<orb::ListingRow> selectedRemoteRows() const;
  // The whole last listing, in the server's order.
  const std::vector<orb::ListingRow>& remoteRows() const;
  // The current remote directory as the last PWD sent it.
  const std::string& currentRemoteDir() const { return current_remote_dir_; }
  // Icon of row `row` of l3: 0 directory, 1 anything else; -1 when out of range.
  int ImageIndex(int row) const;
  // Caption of a raw line: its parsed name, shown decoded.
  QString filtruj(const std::string& line) const;
  void GetNameFromDirLine(const std::string& line, bool& isDirectory, std::string& name) const;
  // ChageDir with the directory as bytes (a name from the listing goes back as it came). True
  // when that directory itself was entered and listed.
  bool ChageDirBytes(const std::string& dir);
  // A listing past the client's ceiling: the error box, and the lists emptied (the session stays).
  void listingTooLargeBox();
  void l3DblClick();
  void CofnijClick();
  void Odwie1Click();
  void l3Change();
  void l3ColumnClick(int column);
  void filtr2Click();
  void uaktualnienie();

 private:
  void bindRemoteList();
  // One attempt of ChageDir: change, type, PWD, list and rebuild. Raises what the client raises;
  // `reached` receives the PWD answer once there is one.
  void listRemoteDirectory(const std::string& dir, std::optional<std::string>* reached);
  void showListing(std::vector<orb::ListingRow> rows);
  void focusFirstRemoteRow();
  std::shared_ptr<const std::vector<orb::ListingRow>> remote_listing_;  // shown by l3 and ListBox1
  std::vector<int> filter_rows_;  // rows of the matches, beside filter_matches
  std::string current_remote_dir_;
  bool remote_sorted_ = false;

 public:
  // ---- Local panel
  // The button bar Panel7 above pliki, from the left.
  TToolButton* filtr = nullptr;
  TToolButton* ran2 = nullptr;
  TToolButton* SpeedButton3 = nullptr;
  TToolButton* SpeedButton2 = nullptr;
  TToolButton* wyslij_pliki = nullptr;
  TToolButton* litery_lokal = nullptr;
  // batch_count := number of selected entries of pliki; true when there is at least one.
  bool zaznaczone_pliki();
  // The shown folder, and a snapshot of the selected files in list order (name, full path,
  // 64-bit size, attributes): what a batch of local files works on.
  QString localFolder() const;
  std::vector<TFileListBox::Entry> selectedLocalFiles() const;
  void dyskChange();
  void katalogChange();
  void Usuplik1Click();
  void zaznacz1Click();
  void odswiezClick();
  void Odswiez1Click();
  void filtrClick();
  void Pl_normalneClick();
  void pl_archiwalneClick();
  void pl_systemClick();
  void pl_ukryteClick();
  void pl_readClick();
  void pl_wszystkieClick();
  void SpeedButton3Click();
  void ranClick();
  void wlasciwosci2Click();
  void siecClick();
  void litery_lokalClick();
  void Szukaj_plikuClick();
  void kat_szukajClick();
  void kat_otworzClick();
  void kat_usunClick();
  void zmien_katalogClick();
  void w_plikClick();
  void kat_wyslijClick();
  void wyslij_n_sesjaClick();

 private:
  void connectLocalPanel();
  void setAttributeFilter(int index, const local::AttributeSet& set);

 public:
  // ---- Progress and tray
  TTrayIcon* tr_Icona = nullptr;
  std::unique_ptr<TShutdown> Shutdown1;
  void pokaz_oknoClick();
  void tr_IconaClick(TTrayIcon* sender, Qt::MouseButton button);
  // Shuts the computer down by the route of platform_id.
  void Akcja();
  // What the batches call. The kind picks the after-transfer table: the upload and download
  // batches, or the queue and resume batches (which play the signal before disconnecting).
  enum class BatchKind { Transfer, QueueOrResume };
  // A batch starts: the progress window is shown (activated, the options unchecked) with the
  // option captions of the kind and `headline` in komunikat.
  void progressBatchBegin(BatchKind kind, const QString& headline);
  // A batch ends or stops at a failed file: the progress window closes through its close step.
  void progressBatchClose();
  // After progressBatchClose: the action of spr2, then spr2 := "0". Ends the program for "2"
  // (plat::terminated() is then true), shuts the computer down for "3".
  void afterTransferStep(BatchKind kind);
  bool progressBatchRunning() const { return progress_batch_; }
  // Widgets, labels and the tray hint follow the work events at most this often.
  static constexpr std::int64_t kProgressRefreshMs = orb::WorkMeter::kRefreshMs;

 private:
  void createTray();
  bool progress_batch_ = false;
  orb::WorkMeter work_meter_;
  // The figures of the running transfer (the work events' display).
  void showSpeed(TWorkMode mode, double kbPerSecond) override;
  void pump(std::int64_t now, bool mayPump) override;
  void showCount(TWorkMode mode, std::int64_t workCount) override;

  // ---- Event pumps of a running batch: one rhythm of kProgressRefreshMs across all its files,
  // so a batch of small files neither pumps nor repaints once per file.
 public:
  // "Let waiting messages run" inside a batch: pumps when kProgressRefreshMs have passed since
  // the last pump of the batch (the first call of a batch always pumps).
  void pumpBatchEvents();

 private:
  orb::PumpRhythm batch_pump_;

 public:

  // ---- Protocol client events
  void FTPStatus(TIdComponent* sender, TIdStatus status, const std::string& text);
  void FTPDisconnected(TIdTCPConnection* sender);
  void IdLogDebug1LogItem(TIdLogDebug* sender, std::string& text);
  // Work events of the client's data connections (progress window and status texts).
  void FTPWorkBegin(TIdComponent* sender, TWorkMode mode, std::int64_t workCountMax);
  void FTPWork(TIdComponent* sender, TWorkMode mode, std::int64_t workCount);
  void FTPWorkEnd(TIdComponent* sender, TWorkMode mode);

 public slots:
  void zamknijClick();
  void pomocClick();
  void opcjeClick();
  void Ustawienia2Click();
  void statystykaClick();
  void dynamikClick();
  void expClick();
  void Splitter1Moved(int position);
  void kontClick();
  void kontMouseMove();
  void Panel3Click();
  void Panel3DblClick();
  void szukaj_caleClick();
  // Connecting and disconnecting.
  void pol2Click();
  void roz2Click();
  void Timer1Timer();
  void pasywnyClick();
  void trasaClick();
  void logiClick();
  void powiekszenie1Click();
  void Password2Change();

 public:
  // ---- Session (connecting, disconnecting, the deferred reset)
  void Button1Click();
  void zmiana_polacz2();
  void zmiana_rozlacz2();
  // Hourglass, Timer1 started, normal cursor, pending messages: Button1Click runs 500 ms later.
  void deferredReset();
  // The connect and server-editing commands enabled for the disconnected state, roz2 the other way.
  void enableSessionCommands(bool disconnected);
  // Calls into the listing, local panel, search and queue code.
  void ChageDir(const QString& dir);
  void odznaczClick();
  void zamknij_szukanie();
  void closeQueueEditor();
  void clearDownloadQueue();
  // The queue's add step for row `row` of l3 (fromClick: a click in queue mode, else add-all).
  void queueAddStep(int row, bool fromClick);
  // CurrentDirEdit changed: kopia_dir follows it.
  void CurrentDirEditChange();
  // Help menu and tray menu commands.
  void pomoc1Click();
  void Oprogramie1Click();
  void mail_wwwClick();
  // ---- Start-up chooser, help menu and address book
  // Opens category `index` (0 to 9) as the start opens its start category.
  void openStartCategory(int index);
  void LicencjaClick();
  void klawiszeClick();
  void OdwiedstronWWW1Click();
  void Adresy_nowy1Click();
  void Adresy_edytuj1Click();
  // Binds the help menu, the tray's help and about items and the address-book items.
  void bindHelpAndAddressBook();
  // ---- Resumption record
  // Writes error.dat (mode 0600, password protected) naming `firstName`, the first entry of the
  // download batch; false with *error when it cannot be written (the batch does not start).
  bool Blad_sciagania(const QByteArray& firstName, QString* error = nullptr);
  // What the log viewer shows about the current server.
  LogViewerContext logViewerContext() const;

  // ---- Download queue and the re-download of a broken file
  // A queued file beside its texts in lista_bufor, lista_bufor2 and lista_bufor3: its directory
  // as PWD sent it and its name as the listing sent it, sent back as those bytes.
  struct QueueEntry {
    std::string dir;
    std::string name;
    std::int64_t kb = 0;
  };
  const std::vector<QueueEntry>& queueEntries() const { return queue_entries_; }
  void wlacz_buforClick();
  void edycja_buforClick();
  void bufor_zaznacz_allClick();
  void usun_buforClick();
  // Fetches the queue, each file from its own directory into the shown local folder.
  void S_bufor();
  // Entry i leaves the three queue lists (the editor removes its own rows).
  void removeQueueEntry(int i);
  // The commands of queue mode off: several selectable rows, the select and open commands on,
  // the queue's add-all and editor commands off.
  void queueModeOffControls();
  // The resumption record at a show: read, reconnect, fetch the file again.
  void Laczenie_blad();
  void S_bufor2();
  // The notice's stop: ends the connection being made or open, without "Quit".
  void stopResumeConnection();

 private:
  void bindDownloadQueue();
  // The add step for a row taken before any call-out; false when nothing was queued.
  bool queueAdd(const orb::ListingRow& row, const QString& caption, bool fromClick);
  // Changes into `dir` (sent as it is) and lists it: the directory a PWD of this change
  // answered, none when none did (the one before is kept then).
  std::optional<std::string> changeToEntryDirectory(const std::string& dir);
  // The progress window's line of a queue or resume file being fetched into `folder`.
  void fetchingFileText(const std::string& name, std::int64_t size, const QString& folder, bool resume);
  // The end of a queue or resume fetch: local list read again, final texts, gauge at 0;
  // false when the program is ending.
  bool showFetchEnd();
  // The entries not fetched: one line each in the log list, and one box unless `quiet` (the abort
  // box when "Przerwij" was pressed).
  void reportNotDownloaded(const QStringList& failed, bool quiet, bool aborted = false);
  void resumeAtShow();
  std::vector<QueueEntry> queue_entries_;
  bool resume_running_ = false;

 public:

  // ---- Transfer batches and drag and drop
  // Changes at every connect and disconnect of FTP: a batch stops when it is no longer the one
  // it started in.
  std::uint64_t session_serial = 0;
  // The remote command buttons beside Cofnij and filtr2, and the hidden folder-upload button.
  TToolButton* zamien = nullptr;
  TToolButton* komenda = nullptr;
  TToolButton* n_serwer = nullptr;
  TToolButton* n_dir = nullptr;
  TToolButton* usun_ftp = nullptr;
  TToolButton* run_ftp = nullptr;
  TToolButton* sciagnij_ftp = nullptr;
  QPushButton* Button2 = nullptr;
  // w_plikClick (declared with the local panel) uploads the selected local files into the
  // current remote directory.
  // Download of the selected remote rows into the shown local folder (the queue in queue mode).
  void s_plikClick();
  // Upload of the highlighted local folder with its files into a new remote directory.
  void Button2Click();
  // batch_count := number of selected remote rows, one SIZE request sent for each; true when
  // there is at least one.
  bool zaznaczone_sciagnij();
  // The same over a snapshot of rows.
  bool zaznaczone_sciagnij(const std::vector<orb::ListingRow>& rows);
  void ftp_nicClick();
  // Commands of the remote buttons that are built with the remote commands.
  void zamienClick();
  void komendaClick();
  void n_serwerClick();
  void n_katalogClick();
  void usun_katClick();
  void run_ftpClick();
  // Local path of a file: the folder, "/" and the name ("/" gives "/name").
  static QString localPathOf(const QString& folder, const QString& name);
  // Drag and drop between the panels. The drag carries the source list's objectName in this
  // format; the drag-over handlers say whether a drop of `source` is accepted.
  static constexpr const char* kPanelDragFormat = "application/x-orbeline-panel";
  void plikiMouseDown(Qt::MouseButton button);
  void katalogMouseDown(Qt::MouseButton button);
  void l3MouseDown(Qt::MouseButton button);
  void l3MouseMove();
  bool l3DragOver(QObject* source);
  void l3DragDrop(QObject* source);
  bool plikiDragOver(QObject* source);
  void plikiDragDrop(QObject* source);
  bool ftp_listaDragOver(QObject* source);
  // Makes a list a drag source and drop target of the panels (its viewport's mouse and drag
  // events go to the handlers above).
  void hookPanelDrag(QAbstractItemView* view);
  // The dragged list of a drop (from the drag's data), nullptr when it is none of ours.
  QObject* panelDragSource(const QMimeData* data) const;
  // Starts the drag of a list pressed with the left button (its mouse-down handler armed it).
  void startPanelDragFrom(QWidget* source);

 private:
  void createRemoteCommandButtons(QHBoxLayout* title);
  // The remote command controls (and, for a download, pokaz_okno) off for a batch; restore()
  // gives each its state from before.
  void disableRemoteCommands(bool trayItem);
  void restoreRemoteCommands();
  // The batch still runs in the session it started in, and the program is not ending.
  bool batchSessionAlive(std::uint64_t serial, const TIdFTP* ftp) const;
  // What an upload of these files of `folder` sends: each under its own name.
  static std::vector<orb::UploadEntry> uploadEntries(const QString& folder, const std::vector<TFileListBox::Entry>& files);
  void uploadFailedBox();
  void relistRemoteDirectory();
  // The folder upload's displays: the refused directory, the progress window as it begins.
  void folderRefusedBox();
  void folderUploadWindow();
  std::vector<std::pair<QPointer<QObject>, bool>> batch_disabled_;
  bool batch_active_ = false;
  QPointer<QWidget> drag_armed_;  // list pressed with the left button, until the drag starts
  QPoint drag_press_;

 public:
  // ---- Tray menu, title-bar button and keyboard
  TCaptionButton* CButton = nullptr;
  // Hides the window into the notification area (nothing happens without one).
  void CButtonClick();
  void Tray_zamknijClick();
  // Runs every second: a window hidden into a notification area that has gone comes back.
  void trayWatchdog();
  QTimer* tray_watchdog = nullptr;
  // The key handler, seeing every key of the window before its focused control (key preview).
  // It sets `key` to 0 when it ran a command.
  void FormKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);
  using KeyCommand = void (TForm1::*)();
  // What decides a key: the key, its modifiers, the session, the focus tags, and whether an
  // editable line edit of the window has the focus.
  struct KeyState {
    int key = 0;
    Qt::KeyboardModifiers shift;
    bool connected = false;
    int l3Tag = 0;
    int plikiTag = 0;
    int szukajTag = 0;
    bool editFocused = false;
  };
  // The command of a key, nullptr when the key passes on to the focused control.
  static KeyCommand keyCommand(const KeyState& state);
  // The focus tags: the control's dynamic int property "Tag", 0 when unset.
  static int tagOf(const QObject* control);
  static void setTagOf(QObject* control, int value);
  void plikiClick();
  void szukajClick();
  void szukajExit();

 private:
  void bindKeyboard();

 public:
  // ---- Remote commands, command line, remote properties, letter case and the raw listing
  // batch_count := number of selected remote rows; true when there is at least one.
  bool zaznaczone_ftp();
  void l3Click();
  void ftp_wszystkieClick();
  void stopClick();
  void otworz_plik_ftpClick();
  // Index of the first entry of pliki named exactly `name`, -1 when none.
  int Znajdz(const QString& name) const;
  void SpeedButton4Click();
  void wlasciwosciClick();
  // The letter-case passes over the remote rows and over the local files (TForm15 drives them).
  void zmiana_liter();
  void zmiana_liter2();
  void Wicej1Click();
  // The first selected row of l3 in list order; -1 when none.
  int firstSelectedRemoteRow() const;
  // Nothing else runs: no batch or deletion, and the client is idle.
  bool remoteCommandsIdle() const;
  // The host of the open session; empty when there is none.
  QString sessionHost() const;
  // Shown names of the files the last download batch fetched; the open commands open only those.
  QStringList last_fetched_files;

 private:
  void bindRemoteCommands();
  void openFetchedFile(bool reportFailure);
  // True when `to` differs from `from` and an entry of the last listing is named `to`.
  bool remoteNameTaken(const std::string& from, const std::string& to) const;

 public:

  // ---- Separate session: the hand-off of a batch to Sendora
  // wyslij_n_sesjaClick (declared with the local panel) hands over the selected local files.
  // Hands over the selected remote rows for download into the shown local folder.
  void sciagnij_n_sClick();
  // Write ftp_n_s.dat in the upload and the download form and start Sendora; false when nothing
  // was handed over (a box said why, or nothing was to be said).
  bool Zapisz_n_sesje();
  bool Zapisz_n_sesje_ftp();
  // Longest wait for an earlier hand-off file that no Sendora has taken yet.
  static constexpr std::int64_t kHandoffWaitMs = 5000;

 private:
  void bindHandoff();
  bool handOver(const plat::SessionHandoff& handoff);
  plat::SessionHandoff sessionHandoff(int mode) const;
  bool handoff_running_ = false;

 public:

  // ---- Server search bar and print-out of the server list
  // Heights of Panel5 with the search bar closed and open.
  static constexpr int kSearchBarClosed = 20;
  static constexpr int kSearchBarOpen = 47;
  // szukaj keeps its focus tag (105 in use, 200 not) in its int property "Tag".
  static constexpr const char* kTagProperty = "Tag";
  void SpeedButton1Click();
  void szukajChange();
  // A key pressed in szukaj before the edit takes it; true when the key is swallowed.
  bool szukajKeyPress(QKeyEvent* e);
  void Szukaj_wyraz();
  // One step of the incremental search from search_position; false when nothing matched.
  bool szukaj_znakow(const QString& text);
  void ftp_drukujClick();
  // Appends the print lines of one entry line to edit_drukuj.
  void wybor_drukuj(const QByteArray& line);

 private:
  void bindServerSearch();
  void showSearchHit(int row);
  void appendPrintLine(const QString& text);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void buildTopBand(QWidget* parent);
  void buildLocalPanel(QWidget* parent);
  void buildRightPanel(QWidget* parent);
  void buildLogPanel(QWidget* parent);
  void buildMenus();
  void arrangeTabOrder();
  void openStartCategory();
  void tickCategoryItem(int index);  // index 0..8, or -1 for none
  void Password2KeyPress(QKeyEvent* e);
  void setLeftPanelWidth(int width);
  // Widest the left panel may be without making the window wider than it is.
  int leftPanelLimit() const;
  void releaseComponents();

  QWidget* middle_ = nullptr;
  TAlign panel3Align_ = TAlign::alBottom;
  Qt::Orientation panel3Dock_ = Qt::Horizontal;
};

extern TForm1* Form1;
