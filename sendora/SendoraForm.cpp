/*
 * Drives one FTP session window: a posted FormActivate claims a handoff file from the program
 * folder, Odczyt_danych reads its parameters into members and hidden widgets, Button1Click
 * connects and logs in, and Button2Click runs the download (SessionMode 0) or upload (SessionMode
 * 1) batch through TransferEngine before ending the program. Progress events from FTP2 pass
 * through meter_, which calls back showSpeed, pump and showCount to update the labels and gauge.
 * The flags connecting_, batchRunning_ and closing_ decide whether a close is allowed and how it
 * is carried out. Processing events while the network blocks can let a close end the program
 * mid-step, so most steps check plat::terminated() afterwards.
 */
#include "SendoraForm.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "AccessibleSecrets.h"
#include "App.h"
#include "Clock.h"
#include "Dialogs.h"
#include "Gauge.h"
#include "Handoff.h"
#include "NativeNames.h"
#include "Named.h"
#include "ServerNames.h"
#include "TextFile.h"
#include "TransferEngine.h"
#include "TransferTexts.h"

namespace {

const QString kErrorTitle = QStringLiteral("Orbeline - Nowa sesja");

// Keeps the window repainting and responsive between blocking network calls; events handled here
// may close the window, which is why callers check plat::terminated() right after.
void processMessages() { QCoreApplication::processEvents(); }

// Copies the raw bytes, embedded NULs included, so server names reach the client undecoded.
std::string bytes(const QByteArray& a) { return std::string(a.constData(), size_t(a.size())); }

QString shown(const QByteArray& a) { return plat::showServerBytes(std::string_view(a.constData(), size_t(a.size()))); }

void errorBox(QWidget* owner, const QString& text) {
  plat::dialogs().messageBox(owner, text, kErrorTitle, plat::MB_OK | plat::MB_ICONSTOP);
}

void plainMessage(QWidget* owner, const QString& text) {
  plat::dialogs().messageDlg(owner, text, plat::DlgType::Custom, plat::mbOK);
}

using plat::named;

// The window is read as a frame under its title, not as an anonymous filler.
QAccessibleInterface* windowAccessible(const QString&, QObject* object) {
  // Any other object gets nullptr, which leaves it to the other factories and Qt's default
  // interfaces.
  if (auto* form = qobject_cast<TForm1*>(object)) return new QAccessibleWidget(form, QAccessible::Window);
  return nullptr;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Orbeline-FTP [Nowa sesja:]"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  // Plain text, so a file name from the server is never read as rich-text markup.
  komunikat = named(new QLabel(QStringLiteral("Plik: Nawiązywanie połączenia..."), this), "komunikat");
  komunikat->setTextFormat(Qt::PlainText);
  pasek = named(new TGauge(this), "pasek");
  QPalette gauge = pasek->palette();
  gauge.setColor(QPalette::Highlight, QColor(0, 0, 128));
  pasek->setPalette(gauge);
  pasek->setAccessibleName(QStringLiteral("Postęp bieżącego pliku"));
  licznik = named(new QLabel(QStringLiteral("Wysłano plików: 0 z 0"), this), "licznik");
  komunikat2 = named(new QLabel(QStringLiteral("Transfer: 0,00 KB"), this), "komunikat2");
  lbl_ilosc = named(new QLabel(QStringLiteral("Dotychczas skopiowano: 0,00 KB"), this), "lbl_ilosc");
  for (QLabel* l : {licznik, komunikat2, lbl_ilosc}) l->setTextFormat(Qt::PlainText);
  Button2 = named(new QPushButton(QStringLiteral("Wyślij"), this), "Button2");
  QFont bold = Button2->font();
  bold.setBold(true);
  Button2->setFont(bold);
  Button2->setEnabled(false);
  Button3 = named(new QPushButton(QStringLiteral("Anuluj"), this), "Button3");
  Button1 = named(new QPushButton(QStringLiteral("Polącz"), this), "Button1");
  // Never shown; FormActivate calls Button1Click directly to connect.
  Button1->hide();
  // Enter presses the button that has the focus, as Space does.
  for (QPushButton* b : {Button2, Button3}) b->setAutoDefault(true);
  server = named(new QLineEdit(this), "server");
  haslo = named(new plat::SecretLineEdit(this), "haslo");
  haslo->setEchoMode(QLineEdit::Password);
  konto = named(new QLineEdit(this), "konto");
  port2 = named(new QLineEdit(this), "port2");
  katalog = named(new QLineEdit(this), "katalog");
  katalog_ftp = named(new QLineEdit(this), "katalog_ftp");
  katalog->setReadOnly(true);
  katalog_ftp->setReadOnly(true);
  pasywny = named(new QCheckBox(QStringLiteral("pasywny"), this), "pasywny");
  ListBox1 = named(new QListWidget(this), "ListBox1");
  // These widgets only carry session data: Button1Click reads the port, the passive flag and the
  // password from them.
  for (QWidget* w : std::initializer_list<QWidget*>{server, haslo, konto, port2, katalog, katalog_ftp, pasywny, ListBox1})
    w->hide();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);
  column->addWidget(komunikat);
  column->addWidget(pasek);
  column->addWidget(licznik);
  column->addWidget(komunikat2);
  column->addWidget(lbl_ilosc);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  column->addLayout(buttons);
  // The static makes the factory install once per process however many forms are built; the comma
  // expression only yields a value to initialise it with.
  static const bool readAsWindow = (QAccessible::installFactory(windowAccessible), true);
  (void)readAsWindow;
  komunikat->setMinimumWidth(360);
  // Width stays 400, height is whatever the layout asks for.
  setFixedSize(400, sizeHint().height());
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

  IdLogDebug1 = std::make_unique<TIdLogDebug>();
  FTP2 = std::make_unique<TIdFTP>();
  FTP2->RecvBufferSize = 8192;
  FTP2->SendBufferSize = 1024;
  FTP2->Intercept = IdLogDebug1.get();
  // Progress events are forwarded to the form's handlers; the destructor clears these before
  // disconnecting.
  FTP2->OnWorkBegin = [this](TIdComponent* s, TWorkMode m, std::int64_t max) { FTP2WorkBegin(s, m, max); };
  FTP2->OnWork = [this](TIdComponent* s, TWorkMode m, std::int64_t n) { FTP2Work(s, m, n); };
  FTP2->OnWorkEnd = [this](TIdComponent* s, TWorkMode m) { FTP2WorkEnd(s, m); };

  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  FormCreate();
}

// The callbacks are cleared first so progress raised by the disconnect cannot reach a form that is
// being destroyed.
TForm1::~TForm1() {
  if (FTP2) {
    FTP2->OnWorkBegin = nullptr;
    FTP2->OnWork = nullptr;
    FTP2->OnWorkEnd = nullptr;
    if (FTP2->Connected()) FTP2->Disconnect();
  }
}

void TForm1::FormCreate() { setWindowTitle(QStringLiteral("Nawiązywanie połączenia...")); }

void TForm1::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Posted, not run here: the start blocks on the network, and a desktop without a window
  // manager may never activate the window.
  if (e->spontaneous() || started_) return;
  // started_ makes the start run for the first non-spontaneous show only; later shows, such as a
  // restore after minimising, start nothing.
  started_ = true;
  QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TForm1::closeEvent(QCloseEvent* e) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) {
    e->ignore();
    return;
  }
  FormClose();
  e->accept();
}

// ---- Start

void TForm1::FormActivate() {
  // The destructor sets activated_ on every way out of FormActivate, early returns included.
  struct Ran {
    bool& f;
    ~Ran() { f = true; }
  } ran{activated_};
  claimed_ = plat::claimHandoffFile(plat::programFolder());
  bool read = false;
  if (!claimed_.isEmpty()) {
    setWindowTitle(QStringLiteral("Nawiązywanie połączenia..."));
    // Odczyt_danych has already shown its error, and the claimed file is left in place.
    if (!Odczyt_danych(claimed_)) return;  // the window stays; closing it ends the program
    removeClaimedFile();
    read = true;
  }
  // A file that names no entry hands over nothing: as good as none. A download goes only into
  // an absolute folder, never into wherever Sendora was started.
  if (!read || entries_.isEmpty() || (SessionMode == 0 && !localFolderAbsolute_)) {
    const QString text = QStringLiteral("BŁĄD: Brak parametrów...");
    setWindowTitle(text);
    komunikat->setText(text);
    errorBox(this, QStringLiteral("BŁĄD podczas tworzenia nowej sesji FTP\r\nBrak wystarczających parametrów "
                                  "połączenia\r\nOkno zostanie zamknięte"));
    endProgram();
    return;
  }
  komunikat->setText(QStringLiteral("Plik: ") + shown(entries_.first()));
  Button2->setText(SessionMode == 0 ? QStringLiteral("Ściągnij") : QStringLiteral("Wyślij"));
  // Lets the new texts paint; a close handled here may already have ended the program.
  processMessages();
  if (plat::terminated()) return;
  licznik->setText(QStringLiteral("Plików: ") + QString::number(entries_.size()));
  Button1Click();
}

// Returns false after showing an error when the file cannot be read or decoded. An upload keeps
// the remote directory as given; a download gets its local folder and remote directory from the
// combined spec that Filtruj splits.
bool TForm1::Odczyt_danych(const QString& path) {
  QString error;
  const std::optional<QList<QByteArray>> lines = plat::readLines(path, &error);
  std::optional<plat::DecodedHandoff> d;
  if (lines) d = plat::decodeHandoff(*lines, &error);
  if (!d) {
    // readLines leaves the error empty for a missing file, so this text covers that case.
    if (error.isEmpty()) error = QStringLiteral("Cannot read %1").arg(path);
    plat::dialogs().showError(this, error);
    return false;
  }
  const plat::SessionHandoff& h = d->handoff;
  SessionMode = h.mode;
  host_ = h.host;
  server->setText(shown(h.host));
  haslo->setText(h.password);
  passwordOpened_ = d->passwordOpened;
  localFolderAbsolute_ = d->localFolderAbsolute;
  user_ = h.user;
  konto->setText(shown(h.user));
  if (SessionMode != 0) {
    katalog_ = h.remoteDirectory;
    katalog->setText(shown(katalog_));
  } else {
    Filtruj(plat::downloadDirectorySpec(h.localFolder, h.remoteDirectory));
  }
  // The port comes as Windows-1250 bytes; Button1Click parses the decoded text.
  port2->setText(plat::fromCp1250(h.port));
  pasywny->setChecked(h.passive);
  entries_ = h.entries;
  for (const QByteArray& e : entries_) ListBox1->addItem(shown(e));
  return true;
}

// Splits the spec into the local folder katalog_ and RemoteDirectory; katalogFtp_ always ends in
// '/', so "pub" becomes "pub/" and "pub/" stays as it is.
void TForm1::Filtruj(const QByteArray& spec) {
  plat::splitDirectorySpec(spec, &katalog_, &RemoteDirectory);
  katalogFtp_ = RemoteDirectory.endsWith('/') ? RemoteDirectory : RemoteDirectory + '/';
  katalog->setText(QFile::decodeName(katalog_));
  katalog_ftp->setText(shown(katalogFtp_));
}

// ---- Connecting

void TForm1::Button1Click() {
  // Every exception thrown below, from the checks or from the client, ends in connectionFailed
  // unless the program is already ending.
  try {
    // A protected password that does not open here is never sent.
    if (!passwordOpened_) throw std::runtime_error("password");
    FTP2->Passive = pasywny->isChecked();
    FTP2->User = bytes(user_);
    FTP2->Password = haslo->text().toStdString();
    FTP2->Host = bytes(host_);
    bool ok = false;
    const int port = port2->text().toInt(&ok);
    // An empty or non-numeric port fails toInt and is treated as a failed connection.
    if (!ok) throw std::runtime_error("port");
    FTP2->Port = port;
    connecting_ = true;
    // Done clears connecting_ when ConnectAndLogin throws; the assignment after the call clears it
    // on success. While it is set, FormCloseQuery lets the window close and FormClose drops the
    // connect.
    struct Done {
      bool& f;
      ~Done() { f = false; }
    } done{connecting_};
    FTP2->ConnectAndLogin(true);
    connecting_ = false;
    if (plat::terminated()) return;
    // Only an upload changes directory here; a download changes to katalogFtp_ before each file
    // through report.enter.
    if (SessionMode == 1) ChageDir(katalog_);
    if (plat::terminated()) return;
    Button2->setEnabled(true);
    // Enter starts the batch, not "Anuluj", which had the focus while this button was off.
    Button2->setFocus(Qt::OtherFocusReason);
    processMessages();
    if (plat::terminated()) return;
    // Uppercases only ASCII bytes, so multibyte characters in the host are untouched: "host"
    // becomes "HOST".
    QByteArray upper = host_;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    setWindowTitle(QStringLiteral("Orbeline-FTP [Nowa sesja: ") + shown(upper) + QStringLiteral("]"));
  } catch (...) {
    if (plat::terminated()) return;
    connectionFailed();
  }
}

void TForm1::connectionFailed() {
  errorBox(this, user_ == "anonymous"
                     ? QStringLiteral("BŁĄD połączenia:\r\nJesteś zalogowany jako (anonymous) anonimowy użytkownik\r\n"
                                      "Niektóre serwery FTP nie pozwalają tworzyć wielu sesji na koncie anonimowym")
                     : QStringLiteral("BŁĄD przy połączeniu z serwerem i tworzeniu nowej sesji FTP"));
  setWindowTitle(QStringLiteral("FTP Nowa sesja: BŁĄD POŁĄCZENIA"));
  endProgram();
}

// Errors are reported but not rethrown, so the caller carries on; when the change fails, the ASCII
// transfer type is not selected.
void TForm1::ChageDir(const QByteArray& dir) {
  try {
    FTP2->ChangeDirectory(bytes(dir));
    FTP2->SelectTransferType(ftASCII);
  } catch (...) {
    if (plat::terminated() || closing_) return;
    errorBox(this, QStringLiteral("BŁĄD: Próba otwarcia katalogu na serwerze FTP nie powiodła się"));
  }
}

// ---- The batch

void TForm1::Button2Click() {
  // Moves the window to the top-left corner of the screen for the length of the batch.
  move(1, 1);
  Button2->setEnabled(false);
  Button3->setEnabled(false);
  // While set, a close aborts the transfer instead of quitting the session.
  batchRunning_ = true;
  if (SessionMode == 0)
    downloadBatch();
  else if (SessionMode == 1)
    uploadBatch();
  // The program ends after the batch whether it succeeded or failed, unless a close has already
  // ended it.
  batchRunning_ = false;
  if (plat::terminated()) return;
  endProgram();
}

void TForm1::downloadBatch() {
  std::vector<orb::DownloadEntry> names;
  for (const QByteArray& name : entries_) names.push_back({bytes(name), true});
  orb::TransferCallbacks report;
  // Closed meanwhile: the batch stops, and what arrived stays as the partial file.
  report.alive = [this] { return !closing_; };
  report.begins = [this](std::size_t k, std::size_t n) {
    licznik->setText(QStringLiteral("Ściąganie: %1 z %2 plików").arg(k + 1).arg(n));
    komunikat->setText(QStringLiteral("Plik: ") + shown(entries_[qsizetype(k)]));
    komunikat->repaint();
  };
  // Each file from the remote directory; a refused change says so and the file is still asked for.
  report.enter = [this](std::size_t) {
    ChageDir(katalogFtp_);
    return true;
  };
  // FTP2WorkBegin uses this size as the gauge maximum, since a download announces none;
  // FTP2WorkEnd clears it.
  report.expected = [this](std::int64_t size) { ExpectedSize = size; };
  report.ended = [this](std::size_t, bool ok) {
    if (ok && !closing_) processMessages();
  };
  orb::DownloadPlan plan;
  plan.folder = plat::fromNativePath(katalog_);
  plan.appendToFolder = true;  // the local name is made as the main window makes it
  plan.sizeTwice = false;
  plan.enterAfterNameCheck = true;
  plan.stopAtFirstFailure = true;
  orb::TransferEngine engine(*FTP2, report);
  const orb::BatchOutcome out = engine.download(names, plan);
  // Nothing more is shown when the engine reports the batch ended or the window is closing.
  if (out.ended || closing_) return;
  if (!out.failed.empty()) plainMessage(this, QStringLiteral("Podczas ściągania plików, wystąpiły błędy"));
}

void TForm1::uploadBatch() {
  std::vector<orb::UploadEntry> files;
  // The remote name is the text after the last '/': "/home/a/x.txt" gives "x.txt", and a path with
  // no '/' is used whole because lastIndexOf returns -1.
  for (const QByteArray& path : entries_) files.push_back({path, bytes(path.mid(path.lastIndexOf('/') + 1))});
  orb::TransferCallbacks report;
  report.alive = [this] { return !closing_; };
  report.begins = [this](std::size_t k, std::size_t n) {
    licznik->setText(QStringLiteral("Wysyłanie: %1 z %2 plików").arg(k + 1).arg(n));
    komunikat->setText(QStringLiteral("Plik: ") + QFile::decodeName(entries_[qsizetype(k)]));
    komunikat->repaint();
  };
  report.ended = [this](std::size_t, bool ok) {
    if (ok && !closing_) processMessages();
  };
  orb::UploadPlan plan;
  plan.checkName = false;  // the client refuses what cannot be sent, with its own text
  orb::TransferEngine engine(*FTP2, report);
  const orb::BatchOutcome out = engine.upload(files, plan);
  if (out.ended || closing_ || out.failed.empty()) return;
  // The engine's own failure text is preferred; otherwise the message names the first entry that
  // failed.
  plat::dialogs().showError(this, out.failure.isEmpty() ? QStringLiteral("Nie można wysłać pliku: ") +
                                                              QFile::decodeName(entries_[qsizetype(out.failed.front())])
                                                        : out.failure);
}

void TForm1::Button3Click() {
  // A logged-in session is quit; otherwise Disconnect drops a connect still in progress.
  if (FTP2->Connected())
    FTP2->QuitSession();
  else
    FTP2->Disconnect();  // ends a connect still under way
  removeClaimedFile();
  plat::terminate();
}

void TForm1::endProgram() {
  if (FTP2->Connected()) FTP2->QuitSession();
  removeClaimedFile();
  plat::terminate();
}

void TForm1::removeClaimedFile() {
  if (!claimed_.isEmpty()) QFile::remove(claimed_);
}

// ---- Closing

void TForm1::FormCloseQuery(bool& CanClose) {
  // While logged in and waiting only "Anuluj" or the batch ends the program; a connect may be
  // given up, and a running batch stopped.
  CanClose = connecting_ || batchRunning_ || !FTP2->Connected();
}

void TForm1::FormClose() {
  if (batchRunning_) {
    // The transfer under way stops (its replies are read within their limit, or the session is
    // dropped); the batch then ends the program as it ends after a failure.
    if (closing_) return;
    // A second close while aborting does nothing. Setting closing_ makes report.alive return
    // false, and Button2Click then ends the program once the batch returns.
    closing_ = true;
    try {
      FTP2->AbortTransfer();
    } catch (...) {
    }
    return;
  }
  // Outside a batch, a logged-in session is quit and a connect still under way is dropped before
  // the program ends.
  const bool wasConnecting = connecting_;
  if (FTP2->Connected())
    FTP2->QuitSession();
  else if (wasConnecting)
    FTP2->Disconnect();
  removeClaimedFile();
  plat::terminate();
}

// ---- Progress

void TForm1::FTP2WorkBegin(TIdComponent*, TWorkMode mode, std::int64_t workCountMax) {
  TransferStart = plat::clock().nowMs();
  meter_.begin(mode, TransferStart);
  // A download announces nothing: its maximum is the SIZE answer; without one the gauge is busy.
  const std::int64_t max = workCountMax > 0 ? workCountMax : ExpectedSize;
  pasek->setMax(max);
  pasek->setBusy(max < 0);
}

void TForm1::FTP2Work(TIdComponent*, TWorkMode mode, std::int64_t workCount) {
  // The running total carries across the files of the batch; countedKb receives the previous
  // total.
  CopiedSoFarKB = orb::countedKb(workCount, CopiedSoFarKB);
  // The meter decides when to call back showSpeed, pump and showCount on this form.
  meter_.work(mode, workCount, plat::clock().nowMs(), *this);
}

void TForm1::showSpeed(TWorkMode, double kbPerSecond) {
  komunikat2->setText(QStringLiteral("Transfer: ") + orb::speedText(kbPerSecond));
  komunikat2->repaint();
}

void TForm1::pump(std::int64_t, bool mayPump) {
  // Events are processed only when the meter allows it for this step.
  if (mayPump) processMessages();
}

void TForm1::showCount(TWorkMode, std::int64_t workCount) {
  lbl_ilosc->setText(QStringLiteral("Dotychczas skopiowano: ") + orb::kbText(CopiedSoFarKB));
  lbl_ilosc->repaint();
  pasek->setPosition(workCount);
}

void TForm1::FTP2WorkEnd(TIdComponent*, TWorkMode) {
  // The last figures of the transfer are shown.
  meter_.end(plat::clock().nowMs(), *this);
  // Cleared so the next transfer does not reuse this file's SIZE answer.
  ExpectedSize = 0;
}
