// The separate session: a batch of the open session handed to Sendora, which carries it out on a
// connection of its own. Orbeline writes ftp_n_s.dat beside itself, starts Sendora beside itself
// and waits for nothing.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QTreeWidget>

#include "Boxes.h"
#include "NativeNames.h"
#include "App.h"
#include "Clock.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Handoff.h"
#include "Listing.h"
#include "Messages.h"
#include "Shell.h"
#include "TextFile.h"
#include "WaitCursor.h"

namespace {

// The same name is used for the runnable check in both click handlers and for the start in
// handOver, so all of them look at the same file beside the program.
constexpr char kSendora[] = "Sendora";

// Copies the bytes with an explicit length, so embedded zero bytes and non-UTF-8 host, user or
// folder names reach the hand-off unchanged.
QByteArray bytesOf(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

// Each message has a name, a Polish text and an English text; plat::messageText picks the text for
// the lookup name.
const plat::MessageText kMessages[] = {
    {"cannotHandOver", "Nie można przekazać do osobnej sesji: ", "Cannot hand over to a separate session: "},
    {"noSession",
     "Nie można otworzyć nowej sesji FTP + \r\nSprawdź czy Pola: Server, Nazwa użytkownika i hasło nie są puste i "
     "spróbuj ponownie",
     "The Orbeline cannot creating new session on The FTP + \r\nWrite Server name, User or password and tray again"},
    {"nothingSelected", "Nie zaznaczono żadnych plików do wysłania", "No select any more files"},
    {"nothingSelectedTitle", "Orbeline - Brak danych", "Orbeline - Not data"},
    {"noProgram", "Nie mogę odszukać programu Nowej sesji na Twoim dysku",
     "Cannot find new session program on Your disk"},
    {"noProgramOnDisk", "Brak na dysku programu nowej sesji", "Cannot fint new session program on Your disk"},
};

QString message(const char* name) { return plat::messageText(kMessages, name); }

// One hand-off at a time: set while a command runs.
struct Running {
  // The flag is set on construction and cleared on destruction, so every return after the guard
  // clears handoff_running_. Both click handlers test the flag first, so a click that arrives
  // while a hand-off pumps events returns at once.
  explicit Running(bool& flag) : f(flag) { f = true; }
  ~Running() { f = false; }
  bool& f;
};

}  // namespace

// Both named items start the download hand-off.
void TForm1::bindHandoff() {
  for (const char* name : {"sciagnij_n_s", "MenuItem2"})
    if (QAction* a = menuItem(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, &TForm1::sciagnij_n_sClick);
}

// What the open session is: the host, user, password and port it logged in with, the directory
// its last listing reached.
plat::SessionHandoff TForm1::sessionHandoff(int mode) const {
  // Only the session fields are filled here. The callers add the entries and, for a download, the
  // local folder.
  plat::SessionHandoff h;
  h.mode = mode;
  h.host = bytesOf(FTP->Host);
  h.password = QString::fromStdString(FTP->Password);
  h.user = bytesOf(FTP->User);
  h.remoteDirectory = bytesOf(currentRemoteDir());
  h.port = QByteArray::number(FTP->Port);
  // Passive mode comes from the checkbox at the moment of the hand-off.
  h.passive = pasywny->isChecked();
  return h;
}

// Writes the file and starts Sendora. An earlier file that no Sendora has taken yet is waited for
// a while, then replaced.
bool TForm1::handOver(const plat::SessionHandoff& handoff) {
  QList<QByteArray> lines;
  QByteArray refused;
  QString error;
  // On failure, a non-null refused holds server bytes that cannot be encoded, and these are shown
  // through showServerBytes. Otherwise error holds the text to show.
  if (!plat::encodeHandoff(handoff, &lines, &refused, &error)) {
    if (!refused.isNull())
      plat::dialogs().messageDlg(
          this,
          plat::messageText(kMessages, "cannotHandOver") +
              plat::showServerBytes(std::string_view(refused.constData(), size_t(refused.size()))),
          plat::DlgType::Error, plat::mbOK);
    else
      plat::dialogs().showError(this, error);
    return false;
  }
  const QString path = plat::programFile(QString::fromLatin1(plat::kHandoffFileName));
  const std::int64_t start = plat::clock().nowMs();
  // Waits at most kHandoffWaitMs, pumping events in steps of 50 ms. A file still present after
  // that is overwritten, and a quit during the wait abandons the hand-off.
  while (QFile::exists(path) && plat::clock().nowMs() - start < kHandoffWaitMs) {
    plat::holdPumping(50);
    if (plat::terminated()) return false;
  }
  // The lines include the session password, hence the secret flag.
  if (!plat::writeLines(path, lines, /*secret=*/true, &error)) {
    plat::dialogs().showError(this, error);
    return false;
  }
  // If the program cannot be started, the file is removed so that a later hand-off does not wait
  // out the full delay for it.
  if (!plat::shell().startProgram(plat::programFile(QString::fromLatin1(kSendora)), {}, QString())) {
    // Nobody will take it.
    QFile::remove(path);
    return false;
  }
  return true;
}

bool TForm1::Zapisz_n_sesje() {
  // Each selected local file is joined to the local folder and passed as its native path bytes.
  plat::SessionHandoff h = sessionHandoff(plat::SessionHandoff::Upload);
  const QString folder = localFolder();
  for (const TFileListBox::Entry& e : selectedLocalFiles()) h.entries << plat::toNativePath(localPathOf(folder, e.name));
  return handOver(h);
}

bool TForm1::Zapisz_n_sesje_ftp() {
  plat::SessionHandoff h = sessionHandoff(plat::SessionHandoff::Download);
  QString folder = localFolder();
  // Ensures a trailing slash: for example, "/home/u" becomes "/home/u/".
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  h.localFolder = plat::toNativePath(folder);
  // Rows with an empty name are skipped, and remote names go over as the server's raw bytes.
  for (const orb::ListingRow& row : selectedRemoteRows())
    if (!row.name().empty()) h.entries << bytesOf(row.nameBytes());
  return handOver(h);
}

void TForm1::wyslij_n_sesjaClick() {
  // The checks run in order: connected and idle, credentials non-empty, remote folder known,
  // something selected, Sendora runnable. The guard is set only after all of them pass.
  if (!FTP->Connected() || handoff_running_) return;
  if (FTP->Host.empty() || FTP->Password.empty() || FTP->User.empty()) {
    plat::dialogs().messageBox(this, message("noSession"), QStringLiteral("Orbeline - BŁĄD"),
                               plat::MB_OK | plat::MB_ICONEXCLAMATION);
    return;
  }
  if (currentRemoteDir().empty()) return;
  if (!zaznaczone_pliki()) {
    plat::dialogs().messageBox(this, message("nothingSelected"), message("nothingSelectedTitle"),
                               plat::MB_OK | plat::MB_ICONINFORMATION);
    return;
  }
  if (!plat::isRunnableFile(plat::programFile(QString::fromLatin1(kSendora)))) {
    plat::dialogs().messageBox(this, message("noProgram"), orb::kBoxTitle, plat::MB_OK | plat::MB_ICONINFORMATION);
    return;
  }
  // The result is not used; handOver shows its own encoding and write errors.
  Running running(handoff_running_);
  Zapisz_n_sesje();
}

void TForm1::sciagnij_n_sClick() {
  if (!FTP->Connected() || handoff_running_) return;
  const int first = firstSelectedRemoteRow();
  // Does nothing when no remote row is selected or the first selected row has image index 0.
  if (first < 0 || ImageIndex(first) == 0) return;
  const auto plain = [this](const QString& text) {
    plat::dialogs().messageDlg(this, text, plat::DlgType::Custom, plat::mbOK);
  };
  if (FTP->Host.empty() || FTP->Password.empty() || FTP->User.empty()) {
    plain(message("noSession"));
    return;
  }
  if (currentRemoteDir().empty()) return;
  // Here the guard is set before zaznaczone_sciagnij, which may pump events, so a quit during it
  // returns.
  Running running(handoff_running_);
  const bool selected = zaznaczone_sciagnij();
  if (plat::terminated()) return;
  bool named = false;
  // At least one selected row must have a name; once named is true it stays true.
  for (const orb::ListingRow& row : selectedRemoteRows()) named = named || !row.name().empty();
  if (!selected || !named) {
    plain(message("nothingSelected"));
    return;
  }
  if (!plat::isRunnableFile(plat::programFile(QString::fromLatin1(kSendora)))) {
    plain(message("noProgramOnDisk"));
    return;
  }
  // The wait cursor lasts through writing the file and starting Sendora.
  plat::WaitCursor wait;
  Zapisz_n_sesje_ftp();
}
