// Connecting and disconnecting the main window's FTP session, and the protocol trace.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

#include "App.h"
#include "AppDialogs.h"
#include "Boxes.h"
#include "Dialogs.h"
#include "Form1.h"
#include "LogList.h"
#include "Messages.h"
#include "Powiekszenie.h"
#include "RemoteListView.h"
#include "ReplyTexts.h"
#include "TextFile.h"
#include "WaitCursor.h"

namespace {

const plat::MessageText kMessages[] = {
    {"disconnected", "Rozłączono...", "Disconneced..."},
    {"serverListPanel", " Lista serwerów FTP", " FTP server list"},
    {"localPanel", " Lokalny komputer", " Local host"},
    {"passwordNeeded",
     "BŁĄD: Aby wejść na serwer FTP:\r\nMusisz wybrać serwer z listy\r\nWpisać hasło użytkownika (jeżeli w bazie hasło "
     "nie zostało zapisane)",
     "ERROR: If you want enter to FTP server\r\nYou have to select server on the list\r\nWrite User password (if "
     "password not writed)"},
    {"connecting", "Łączenie...", "Connectiong..."},
    {"chooseServer", "Wybierz na liście serwerów FTP komputer z którym chcesz się połączyć",
     "Select a FTP server on The list"},
    // The server's name goes between the two.
    {"connectFailedHead", "Błąd połączenia na serwer: ", "Error connect to server: "},
    {"connectFailedTail",
     " Możliwe przyczyny:\r\n- Błędne hasło lub nazwa użytkownika\r\n- Serwer nie nasłuchuje na tym porcie\r\n- "
     "Upłynął max czas oczekiwania na odpowiedź\r\n- Nie istnieje taki serwer FTP\r\n- Połączenie przerwane przez "
     "użytkownika \r\n- Aktualnie, za duża liczba użytkowników na serwerze\r\nJeżeli chcesz  wiedzieć więcej, "
     "najlepiej przejrzyj listę logów!",
     " Errors list:\r\n- Bad User name or password\r\n- Server not listen on this port\r\n- Max lost time is too "
     "long\r\n- Unknow this FTP server\r\n- Connect break by User \r\n- Actual, to many Users on this server\r\nIf "
     "you want more info, browse logs list!"},
};

QString message(const char* name) { return plat::messageText(kMessages, name); }

void processMessages() { QCoreApplication::processEvents(); }

void enable(std::initializer_list<QWidget*> ws, bool on) {
  for (QWidget* w : ws)
    if (w) w->setEnabled(on);
}

void enable(std::initializer_list<QAction*> as, bool on) {
  for (QAction* a : as)
    if (a) a->setEnabled(on);
}

// Status panel 0 once no connection stands: Polish for any language but 0.
QString disconnectedStatus(int language) { return plat::messageText(kMessages, "disconnected", language != 0); }

}  // namespace

// A status line of the FTP component: into the log list and status panel 0.
void TForm1::FTPStatus(TIdComponent*, TIdStatus, const std::string& text) {
  const QString line = QString::fromUtf8(text.c_str(), int(text.size()));
  memo1->addLine(line);
  StatusBar1->setPanelText(0, line);
}

// A protocol line of the trace. A password line is replaced before anything else sees it.
void TForm1::IdLogDebug1LogItem(TIdLogDebug*, std::string& text) {
  if (text.compare(0, 10, "Sent: pass") == 0) text = "Sent pass HIDDEN<EOF>";
  // Server text arrives as bytes: shown as UTF-8 when valid, else Windows-1250.
  const QByteArray bytes(text.data(), int(text.size()));
  QString line = QString::fromUtf8(bytes);
  if (line.contains(QChar::ReplacementCharacter) && !bytes.contains("\xEF\xBF\xBD")) line = plat::fromCp1250(bytes);
  if (memo1->count() > TLogList::LineLimit) memo1->clear();
  if (settings[orb::hide_password] == 1) memo1->addLineSelected(line);
  last_log_line = line;
}

void TForm1::trasaClick() { IdLogDebug1->Active = trasa->isChecked(); }

void TForm1::logiClick() { memo1->clear(); }

LogViewerContext TForm1::logViewerContext() const {
  LogViewerContext c;
  c.language = settings[orb::language];
  QTreeWidgetItem* sel = ftp_lista->currentItem();
  c.session = sel && sel->isSelected() ? sel->text(0) : QString();
  c.user = UserID->text();
  c.host = FTpServer->text();
  c.passwordLength = int(Password2->text().size());
  return c;
}

void TForm1::powiekszenie1Click() {
  if (Powiekszenie) execModal(Powiekszenie);
}

void TForm1::pasywnyClick() { FTP->Passive = pasywny->isChecked(); }

void TForm1::Password2Change() {
  if (!Password2->text().isEmpty()) lbl_haslo->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
}

void TForm1::deferredReset() {
  {
    plat::WaitCursor wait;
    Timer1->start();
  }
  processMessages();
}

void TForm1::Timer1Timer() {
  Timer1->stop();
  Button1Click();
}

void TForm1::Button1Click() {
  zmiana_rozlacz2();
  if (FTP->Connected()) FTP->Disconnect();
  SpeedButton1->setEnabled(true);
  processMessages();
}

void TForm1::zmiana_polacz2() {
  if (settings[orb::servers_only_layout] != 1) return;
  // The keyboard stays where the list was: the remote list takes its place and its focus.
  const bool listFocused = ftp_lista->hasFocus();
  ftp_lista->hide();
  Splitter3->hide();
  l3->show();
  if (listFocused) l3->setFocus();
  Panel5->setCaption(QStringLiteral(" FTP: [") + FTpServer->text() + QStringLiteral("]"));
}

void TForm1::zmiana_rozlacz2() {
  ftp_lista->show();
  if (settings[orb::servers_only_layout] == 1) {
    const bool remoteFocused = l3->hasFocus();
    Splitter3->hide();
    l3->hide();
    if (remoteFocused) ftp_lista->setFocus();
  } else {
    Splitter3->show();
    l3->show();
  }
  Panel5->setCaption(message("serverListPanel"));
  Panel8->setCaption(message("localPanel"));
  Statusy();
  dynamik->setEnabled(true);
  processMessages();
}

void TForm1::enableSessionCommands(bool disconnected) {
  pol2->setEnabled(disconnected);
  enable({menuItem(QStringLiteral("Polacz1")), menuItem(QStringLiteral("nowy2")), menuItem(QStringLiteral("Usun1")),
              menuItem(QStringLiteral("Edycjadanychserwera1"))},
             disconnected);
  roz2->setEnabled(!disconnected);
}

void TForm1::pol2Click() {
  // The client runs a command already and would refuse the connect: nothing changes. Connected
  // and idle (Enter in the password edit, a double click in the server list), the connect would
  // fail on the open session and show the disconnected layout over it: nothing changes either.
  if (FTP->Busy() || FTP->Connected()) return;
  if (Password2->text().isEmpty()) {
    memo1->clear();
    processMessages();
    plat::dialogs().messageBox(this, message("passwordNeeded"), orb::kBoxTitle, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    lbl_haslo->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    Password2->setFocus();
    return;
  }
  StatusBar1->setPanelText(0, message("connecting"));
  processMessages();
  zamknij_szukanie();
  Panel5->update();
  processMessages();
  SpeedButton1->setEnabled(false);
  if (UserID->text().isEmpty()) {
    plat::dialogs().messageDlg(this, message("chooseServer"), plat::DlgType::Information, plat::mbOK);
    SpeedButton1->setEnabled(true);
    return;
  }
  enableSessionCommands(false);

  try {
    IdLogDebug1->Active = trasa->isChecked();
    FTP->Passive = pasywny->isChecked();
    FTP->User = UserID->text().toStdString();
    FTP->Password = Password2->text().toStdString();
    kopia_haslo->setText(Password2->text());
    FTP->Host = FTpServer->text().trimmed().toStdString();
    bool ok = false;
    const int port = edit_port->text().toInt(&ok);
    if (!ok) throw std::runtime_error(("'" + edit_port->text() + "' is not a valid integer value").toStdString());
    FTP->Port = port;
    stop->setEnabled(true);
    {
      plat::WaitCursor wait;
      FTP->ConnectAndLogin(true);
      ChageDir(CurrentDirEdit->text());
      zmiana_polacz2();
      dynamik->setEnabled(false);
      Statusy();
    }
    processMessages();
  } catch (const EIdFTPBusy&) {
    // Refused by the client: nothing of the session changed.
  } catch (...) {
    if (plat::terminated()) return;
    // An attempt that ended before a connection stood (refused, stopped, "Rozłącz") sends no
    // disconnect event: the panel would keep the attempt's last status.
    if (!FTP->Connected()) StatusBar1->setPanelText(0, disconnectedStatus(settings[orb::language]));
    const QString code = LastReplyCode();
    if (code == QLatin1String("225")) {
      if (FTP->Connected()) FTP->Disconnect();
      plat::dialogs().messageDlg(this, orb::replyText(orb::ReplyText::BrokenByUser), plat::DlgType::Warning,
                                 plat::mbOK);
      deferredReset();
    } else if (code == QLatin1String("421")) {
      if (FTP->Connected()) FTP->Disconnect();
      plat::dialogs().messageBox(this, orb::replyText(orb::ReplyText::TimedOut), orb::kBoxTitle,
                                 plat::MB_OK | plat::MB_ICONEXCLAMATION);
      deferredReset();
    } else {
      QTreeWidgetItem* sel = ftp_lista->currentItem();
      const QString s = sel && sel->isSelected() ? sel->text(0) : QString();
      const QString text = message("connectFailedHead") + s + message("connectFailedTail");
      plat::dialogs().messageDlg(this, text, plat::DlgType::Warning, plat::mbOK);
      zmiana_rozlacz2();
      enableSessionCommands(true);
      enable({dynamik, SpeedButton1}, true);
      processMessages();
    }
  }
}

void TForm1::roz2Click() {
  memo1->show();
  closeQueueEditor();
  if (!FTP->Connected()) {
    // An attempt still resolving or connecting ends now; its own failure path resets the window.
    if (FTP->Connecting()) FTP->Disconnect();
    return;
  }
  // The window goes back to the disconnected state whether or not the quit went through;
  // only a clean quit also empties the queue and stops the stop button.
  const auto resetWindow = [this] {
    SpeedButton1->setEnabled(true);
    ListBox1->clear();
    l3->clear();
    CurrentDirEdit->setText(QStringLiteral("/"));
    enableSessionCommands(true);
    enable({dynamik, Ustawienia2}, true);
    enable({menuItem(QStringLiteral("usun_all")), menuItem(QStringLiteral("usun_all2"))}, true);
  };
  try {
    FTP->QuitSession();
    clearDownloadQueue();
    StatusBar1->setPanelText(4, QStringLiteral("N-BUF"));
    buffer_mode = false;
    if (QAction* a = menuItem(QStringLiteral("wlacz_bufor"))) a->setChecked(false);
    queueModeOffControls();
    resetWindow();
    stop->setEnabled(false);
    closeQueueEditor();
  } catch (...) {
    resetWindow();
  }
  zmiana_rozlacz2();
  odznaczClick();
  Statusy();
}

void TForm1::FTPDisconnected(TIdTCPConnection*) {
  StatusBar1->setPanelText(0, disconnectedStatus(settings[orb::language]));
  ListBox1->clear();
  l3->clear();
  CurrentDirEdit->setText(QStringLiteral("/"));
  enableSessionCommands(true);
  zmiana_rozlacz2();
  odznaczClick();
}
