// Connecting and disconnecting from the main window, with the protocol trace, against the
// scripted server and a real one.
#include <QCheckBox>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

#include "IdIdle.h"
#include "LogList.h"
#include "Powiekszenie.h"
#include <QTextEdit>
#include "RealFtpServer.h"
#include "ScriptedFtpServer.h"
#include "ShellFixture.h"
#include "StartDialogs.h"

using After = ScriptedFtpServer::After;

namespace {

// Fixture for the connect tests. Each test builds a window from settings written just before it.
// The form's protocol trace is copied into the debug string, and the tests arm the scripted server
// before they connect.
class Connect : public ShellTest {
 protected:
  // konf.dat: Polish, servers-only layout, trace on, passwords hidden in the list; then the window.
  std::unique_ptr<TForm1> window(int language = 1, int hidePassword = 1, int trace = 1, int layout = 1) {
    // The four arguments overwrite four slots of the Polish default settings. writeSettings must
    // run before makeForm, which reads them.
    auto s = polishSettings(0);
    s[2] = layout;
    s[3] = trace;
    s[4] = language;
    s[7] = hidePassword;
    writeSettings(s);
    auto f = makeForm();
    // debug is cleared so that output from an earlier window in the same test does not count
    // toward the password searches.
    debug.clear();
    // Every line the debug log emits is appended. The tests can then search the whole session text
    // for the password.
    f->IdLogDebug1->DebugOutput = [this](const std::string& l) { debug += l; };
    return f;
  }
  // Writes the connection fields straight into the edits. The port goes in as text, so a test can
  // later replace it with text that is not a number.
  void fill(TForm1& f, const QString& host, int port, const QString& user, const QString& pass) {
    f.FTpServer->setText(host);
    f.edit_port->setText(QString::number(port));
    f.UserID->setText(user);
    f.Password2->setText(pass);
  }
  // Arms a login with explicit replies for user and type, both data modes, and one empty transfer
  // for the listing that follows the login.
  void script() {
    ScriptedFtpServer::Login login;
    login.user = "331 Password required for jan\r\n";
    login.type = "200 Type set to I\r\n";
    server.scriptLogin(login);
    server.passive();
    server.active();
    server.onTransfer("list", {});
  }
  // Runs events until the deferred reset has fired.
  static void waitForTimer(TForm1& f) {
    // Ten-second cap, polled in 20 ms slices. A timer that never stops fails the expectation
    // instead of hanging the run.
    QDeadlineTimer deadline(10000);
    while (f.Timer1->isActive() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(f.Timer1->isActive());
  }
  bool enabled(TForm1& f, const char* item) { return f.menuItem(QLatin1String(item))->isEnabled(); }

  // Its port goes into the port edit, and its recorded lines show what the client sent and in what
  // order.
  ScriptedFtpServer server;
  std::string debug;
};

// Runs once per language. With an empty password the check fires before any connection: the log
// list is emptied, the password label turns red and connect stays enabled.
TEST_F(Connect, MissingPasswordIsRefusedBeforeAnyTraffic) {
  for (int lang : {1, 0}) {
    auto f = window(lang);
    fill(*f, QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("jan"), QString());
    f->memo1->addLine(QStringLiteral("old line"));
    // The box is answered in advance, and boxes records what was shown.
    boxes.answer(plat::IDOK);
    f->pol2Click();
    const auto& box = boxes.last();
    EXPECT_EQ(box.title, QStringLiteral("Orbeline - FTP"));
    EXPECT_EQ(box.icon, testsupport::BoxIcon::Exclamation);
    EXPECT_EQ(box.text, lang == 1 ? QStringLiteral("BŁĄD: Aby wejść na serwer FTP:\r\nMusisz wybrać serwer z listy\r\n"
                                                   "Wpisać hasło użytkownika (jeżeli w bazie hasło nie zostało zapisane)")
                                  : QStringLiteral("ERROR: If you want enter to FTP server\r\nYou have to select server on "
                                                   "the list\r\nWrite User password (if password not writed)"));
    // The line added just before is gone, so the refusal cleared the log list.
    EXPECT_EQ(f->memo1->count(), 0);
    EXPECT_TRUE(f->lbl_haslo->styleSheet().contains(QLatin1String("red")));
    EXPECT_TRUE(f->pol2->isEnabled());
  }
  // Checked after both rounds: neither language opened a connection.
  EXPECT_EQ(server.connections(), 0);
}

// An empty user with a password yields a MessageDlg of the information type rather than the
// exclamation box of the empty-password case. Both buttons stay usable.
TEST_F(Connect, MissingUserIsRefusedBeforeAnyTraffic) {
  auto f = window(0);
  fill(*f, QStringLiteral("127.0.0.1"), server.port(), QString(), QStringLiteral("x"));
  boxes.answer(plat::mrOk);
  f->pol2Click();
  EXPECT_EQ(boxes.last().kind, testsupport::BoxKind::MessageDlg);
  EXPECT_EQ(boxes.last().type, plat::DlgType::Information);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Select a FTP server on The list"));
  EXPECT_TRUE(f->SpeedButton1->isEnabled());
  EXPECT_TRUE(f->pol2->isEnabled());
  EXPECT_EQ(server.connections(), 0);
}

// Full session with a hidden password. The test covers what is sent, what the trace shows and what
// it hides, the connected layout, and the return to idle after Quit.
TEST_F(Connect, LoginShowsTheTraceWithThePasswordHiddenThenQuit) {
  script();
  auto f = window();
  fill(*f, QStringLiteral("localhost"), server.port(), QStringLiteral("jan"), QStringLiteral("tajne123"));
  f->pol2Click();
  ASSERT_TRUE(f->FTP->Connected());
  // Login, then the start directory is entered and listed.
  const auto sent = server.lines();
  // Nine lines are needed: seven login and start-directory commands, the PORT of the active data
  // connection, and the listing.
  ASSERT_GE(sent.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 7),
            (std::vector<std::string>{"user jan", "pass tajne123", "type I", "syst", "CWD /", "type A", "PWD"}));
  // rfind at position 0 tests only the prefix, because the PORT arguments depend on the client's
  // data port.
  EXPECT_EQ(sent[7].rfind("PORT ", 0), 0u);
  EXPECT_EQ(sent[8], "list");
  // The first nine trace lines. The pass line reads HIDDEN with an <EOF> ending and no colon, and
  // Connected appears twice.
  const QStringList expected{QStringLiteral("Resolving hostname localhost."),
                             QStringLiteral("Connecting to 127.0.0.1."),
                             QStringLiteral("Connected."),
                             QStringLiteral("Connected."),
                             QStringLiteral("Recv: 220 Scripted server ready<EOL>"),
                             QStringLiteral("Sent: user jan<EOL>"),
                             QStringLiteral("Recv: 331 Password required for jan<EOL>"),
                             QStringLiteral("Sent pass HIDDEN<EOF>"),
                             QStringLiteral("Recv: 230 Logged in<EOL>")};
  EXPECT_EQ(f->memo1->lines().mid(0, expected.size()), expected);
  // Item 2 is the first Connected line and item 7 the hidden pass line. Each is expected in its
  // own fixed RGB colour.
  EXPECT_EQ(logLineColour(f->memo1->item(2)), QColor(0, 128, 0));
  EXPECT_EQ(logLineColour(f->memo1->item(7)), QColor(128, 0, 0));
  // The password appears nowhere in the log list, the debug output or the window title.
  // kopia_haslo still holds it.
  for (const QString& l : f->memo1->lines()) EXPECT_FALSE(l.contains(QLatin1String("tajne123"))) << l.toStdString();
  EXPECT_EQ(debug.find("tajne123"), std::string::npos);
  EXPECT_NE(debug.find("Sent pass HIDDEN<EOF>\r\n"), std::string::npos);
  EXPECT_FALSE(f->windowTitle().contains(QLatin1String("tajne123")));
  EXPECT_EQ(f->kopia_haslo->text(), QStringLiteral("tajne123"));
  // Connected state and the servers-only layout.
  EXPECT_FALSE(f->pol2->isEnabled());
  EXPECT_TRUE(f->roz2->isEnabled());
  EXPECT_TRUE(f->stop->isEnabled());
  EXPECT_FALSE(f->dynamik->isEnabled());
  EXPECT_FALSE(enabled(*f, "Polacz1"));
  EXPECT_FALSE(enabled(*f, "nowy2"));
  EXPECT_TRUE(f->ftp_lista->isHidden());
  EXPECT_FALSE(f->l3->isHidden());
  EXPECT_EQ(f->Panel5->caption(), QStringLiteral(" FTP: [localhost]"));

  // Disconnect sends Quit. Waiting for the server to see the socket close makes the state checks
  // that follow deterministic.
  f->roz2Click();
  ASSERT_TRUE(server.waitForClientClose());
  EXPECT_EQ(server.lines().back(), "Quit");
  EXPECT_FALSE(f->FTP->Connected());
  EXPECT_EQ(f->StatusBar1->panelText(0), QStringLiteral("Rozłączono..."));
  EXPECT_EQ(f->StatusBar1->panelText(4), QStringLiteral("N-BUF"));
  // The last three trace lines are the disconnect sequence.
  const QStringList tail = f->memo1->lines().mid(f->memo1->count() - 3);
  EXPECT_EQ(tail, (QStringList{QStringLiteral("Disconnecting from 127.0.0.1."), QStringLiteral("Not connected."),
                               QStringLiteral("Disconnected.")}));
  // Back to idle: reply code, buttons, start directory "/", and the server list with its caption.
  EXPECT_EQ(f->LastReplyCode(), QStringLiteral("nec"));
  EXPECT_TRUE(f->pol2->isEnabled());
  EXPECT_FALSE(f->roz2->isEnabled());
  EXPECT_FALSE(f->stop->isEnabled());
  EXPECT_TRUE(f->dynamik->isEnabled());
  EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/"));
  EXPECT_FALSE(f->ftp_lista->isHidden());
  EXPECT_EQ(f->Panel5->caption(), QStringLiteral(" Lista serwerów FTP"));
}

// NOOP is answered by two replies in one write, so the client must split the chunk into separate
// lines.
TEST_F(Connect, HiddenProtocolStillFollowsReplyCodes) {
  script();
  server.on("NOOP", "150 Opening\r\n226 Done\r\n");
  // With 0 in the fourth settings value, the log list keeps only the connect lines. The reply code
  // and last_log_line still follow every reply.
  auto f = window(0, /*hidePassword=*/0);
  fill(*f, QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("jan"), QStringLiteral("pw"));
  f->pol2Click();
  ASSERT_TRUE(f->FTP->Connected());
  EXPECT_EQ(f->memo1->lines(), (QStringList{QStringLiteral("Connecting to 127.0.0.1."), QStringLiteral("Connected.")}));
  // The listing after login ends on 226, so that is the last code seen before the NOOP.
  EXPECT_EQ(f->LastReplyCode(), QStringLiteral("226"));  // the start listing's final reply
  // Two replies arriving in one chunk are two protocol lines: the code is that of the last one.
  f->FTP->SendCmd("NOOP", {});
  server.waitForLine("NOOP");
  // last_log_line holds the second reply of the chunk, not the first and not both joined.
  EXPECT_EQ(f->last_log_line, QStringLiteral("Recv: 226 Done<EOL>"));
}

// The refused login is reported in a warning. It opens with the selected row's text, kept exactly
// as written, markup included.
TEST_F(Connect, RejectedPasswordGivesTheListOfCausesWithTheServerName) {
  server.scriptLogin(ScriptedFtpServer::Login::refused());
  auto f = window();
  // A QTreeWidgetItem built with the tree as parent is owned by the tree.
  auto* row = new QTreeWidgetItem(f->ftp_lista, QStringList{QStringLiteral("Mój <b>serwer</b>")});
  f->ftp_lista->setCurrentItem(row);
  fill(*f, QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("jan"), QStringLiteral("zle"));
  boxes.answer(plat::mrOk);
  f->pol2Click();
  EXPECT_EQ(boxes.last().type, plat::DlgType::Warning);
  EXPECT_TRUE(boxes.last().text.startsWith(
      QStringLiteral("Błąd połączenia na serwer: Mój <b>serwer</b> Możliwe przyczyny:\r\n- Błędne hasło lub nazwa "
                     "użytkownika\r\n")));
  EXPECT_TRUE(boxes.last().text.endsWith(QStringLiteral("Jeżeli chcesz  wiedzieć więcej, najlepiej przejrzyj listę logów!")));
  // After the refusal the window is disconnected with connect available again, and the 530 reply
  // is still in the trace.
  EXPECT_FALSE(f->FTP->Connected());
  EXPECT_TRUE(f->pol2->isEnabled());
  EXPECT_FALSE(f->roz2->isEnabled());
  EXPECT_TRUE(f->SpeedButton1->isEnabled());
  EXPECT_TRUE(f->memo1->lines().contains(QStringLiteral("Recv: 530 Login incorrect.<EOL>")));
}

// The login fails with 530, but with the trace off last_log_line is not overwritten. The message
// is chosen from the code in the planted line: 225 gives the user-break text in a MessageDlg, 421
// the timeout text in a MessageBox.
TEST_F(Connect, CodesLeftFromAnEarlierLineChooseTheirOwnMessages) {
  struct Case {
    const char* lastLine;
    testsupport::BoxKind kind;
    QString text;
  } cases[] = {
      {"Recv: 225 ABOR ok<EOL>", testsupport::BoxKind::MessageDlg,
       QStringLiteral("The connect from FTP server break by User")},
      {"Recv: 421 Timeout<EOL>", testsupport::BoxKind::MessageBox,
       QStringLiteral("The connect from FTP server break (TimeOut: 30 seconds)")},
  };
  for (const auto& c : cases) {
    server.on("user", "530 Not now\r\n");
    auto f = window(0, 1, /*trace=*/0);
    f->last_log_line = QString::fromLatin1(c.lastLine);  // the trace is off: the line stays
    fill(*f, QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("jan"), QStringLiteral("pw"));
    // Each box kind is answered with its own constant.
    boxes.answer(c.kind == testsupport::BoxKind::MessageBox ? int(plat::IDOK) : int(plat::mrOk));
    f->pol2Click();
    EXPECT_EQ(boxes.last().kind, c.kind);
    EXPECT_EQ(boxes.last().text, c.text);
    // The failure schedules a reset on Timer1 rather than doing it at once. The server list and
    // SpeedButton1 are checked only after the timer fired.
    EXPECT_TRUE(f->Timer1->isActive());
    waitForTimer(*f);
    EXPECT_FALSE(f->ftp_lista->isHidden());
    EXPECT_TRUE(f->SpeedButton1->isEnabled());
  }
}

// Port 1 is written first, then the port edit gets text that is not a number. The attempt ends in
// the generic error list and never reaches the scripted server.
TEST_F(Connect, RefusedHostAndBadPortEndInTheGenericMessage) {
  auto f = window(0);
  fill(*f, QStringLiteral("127.0.0.1"), 1, QStringLiteral("jan"), QStringLiteral("pw"));
  f->edit_port->setText(QStringLiteral("x21"));
  boxes.answer(plat::mrOk);
  f->pol2Click();
  EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Error connect to server:  Errors list:")));
  EXPECT_EQ(server.connections(), 0);
  EXPECT_TRUE(f->pol2->isEnabled());
}

// The server answers NOOP with 421 and closes. SendCmd may throw on that, and the test ignores it.
// The window must notice the loss through the event loop within ten seconds.
TEST_F(Connect, ServerDroppingWhileIdleIsNoticedByTheNextCall) {
  script();
  server.on("NOOP", "421 Service closing\r\n", After::Close);
  auto f = window(0);
  fill(*f, QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("jan"), QStringLiteral("pw"));
  f->pol2Click();
  ASSERT_TRUE(f->FTP->Connected());
  try {
    f->FTP->SendCmd("NOOP", {});
  } catch (...) {
  }
  QDeadlineTimer deadline(10000);
  while (f->FTP->Connected() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(f->StatusBar1->panelText(0), QStringLiteral("Disconneced..."));
  EXPECT_TRUE(f->pol2->isEnabled());
  EXPECT_FALSE(f->roz2->isEnabled());
}

// syst is delayed 200 ms. The 50 ms single-shot therefore fires while the first pol2Click is still
// waiting for the login.
TEST_F(Connect, SecondConnectWhileTheFirstWaitsIsIgnoredSilently) {
  script();
  // Returning false leaves every other line to the script. After::Keep holds the connection open
  // after the delayed reply.
  server.handler([](const std::string& line, ScriptedFtpServer::Reply& r) {
    if (line != "syst") return false;
    usleep(200 * 1000);  // keeps the login waiting across several idle slices
    r = {"215 UNIX\r\n", After::Keep};
    return true;
  });
  auto f = window(0);
  fill(*f, QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("jan"), QStringLiteral("pw"));
  bool nested = false;
  QTimer::singleShot(50, f.get(), [&] {
    nested = true;
    f->pol2Click();  // Enter in the password edit while the login runs
  });
  f->pol2Click();
  // The nested call ran, yet it showed no box and opened no second connection, and the first login
  // completed.
  EXPECT_TRUE(nested);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_TRUE(f->FTP->Connected());
  EXPECT_EQ(server.connections(), 1);
}

// Enter in the password edit or a double click in the server list while connected and idle: the
// session and its layout stay as they are, with no box and no second connection.
TEST_F(Connect, ConnectWhileConnectedChangesNothing) {
  script();
  auto f = window(0);
  fill(*f, QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("jan"), QStringLiteral("pw"));
  f->pol2Click();
  ASSERT_TRUE(f->FTP->Connected());
  ASSERT_FALSE(f->l3->isHidden());
  // The caption is kept to show that the second call leaves the session header untouched.
  const QString title = f->Panel5->caption();
  f->pol2Click();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_TRUE(f->FTP->Connected());
  EXPECT_FALSE(f->l3->isHidden());
  EXPECT_EQ(f->Panel5->caption(), title);
  EXPECT_FALSE(f->pol2->isEnabled());
  EXPECT_TRUE(f->roz2->isEnabled());
  EXPECT_EQ(server.connections(), 1);
  // Ends the session before the window is destroyed.
  f->roz2Click();
}

// Disconnect with no session only makes the hidden log list visible again.
TEST_F(Connect, RozlaczWhileDisconnectedOnlyShowsTheLog) {
  auto f = window();
  f->memo1->hide();
  f->roz2Click();
  EXPECT_FALSE(f->memo1->isHidden());
  EXPECT_EQ(boxes.count(), 0);
}

// Any edit of the password, typing or clearing, turns a red label blue. The passive and trace
// check boxes set FTP->Passive and IdLogDebug1->Active directly.
TEST_F(Connect, PasswordLabelAndPassiveSwitch) {
  auto f = window();
  f->lbl_haslo->setStyleSheet(QStringLiteral("color: red;"));
  f->Password2->setText(QStringLiteral("a"));
  EXPECT_TRUE(f->lbl_haslo->styleSheet().contains(QLatin1String("blue")));
  f->Password2->clear();
  EXPECT_TRUE(f->lbl_haslo->styleSheet().contains(QLatin1String("blue")));
  f->pasywny->setChecked(true);
  EXPECT_TRUE(f->FTP->Passive);
  f->pasywny->setChecked(false);
  EXPECT_FALSE(f->FTP->Passive);
  f->trasa->setChecked(false);
  EXPECT_FALSE(f->IdLogDebug1->Active);
  f->trasa->setChecked(true);
  EXPECT_TRUE(f->IdLogDebug1->Active);
}

// The logi menu item empties the log list.
TEST_F(Connect, LogMenuClearsTheList) {
  auto f = window();
  f->memo1->addLine(QStringLiteral("x"));
  f->menuItem(QStringLiteral("logi"))->trigger();
  EXPECT_EQ(f->memo1->count(), 0);
}

// The viewer's modal is intercepted through onModal. FormActivate fills the editor, and its text
// is captured there.
TEST_F(Connect, LogViewerShowsTheSessionWithoutThePassword) {
  script();
  auto f = window();
  createStartDialogs(f.get());
  auto* row = new QTreeWidgetItem(f->ftp_lista, QStringList{QStringLiteral("Serwer testowy")});
  f->ftp_lista->setCurrentItem(row);
  fill(*f, QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("jan"), QStringLiteral("tajne123"));
  f->pol2Click();
  ASSERT_TRUE(f->FTP->Connected());
  QString shownText;
  onModal[QStringLiteral("Powiekszenie")] = [&] {
    Powiekszenie->FormActivate();
    shownText = Powiekszenie->edytor->toPlainText();
  };
  // The menu item is enabled by hand before it is triggered.
  f->menuItem(QStringLiteral("powiekszenie1"))->setEnabled(true);
  f->menuItem(QStringLiteral("powiekszenie1"))->trigger();
  EXPECT_EQ(shown.count(QStringLiteral("Powiekszenie")), 1);
  // The header names the selected row and the host, masks the password with asterisks, and the
  // embedded trace keeps HIDDEN.
  EXPECT_TRUE(shownText.contains(QStringLiteral("Sesja:  Serwer testowy\n")));
  EXPECT_TRUE(shownText.contains(QStringLiteral("Nazwa serwera FTP:  127.0.0.1\n")));
  EXPECT_TRUE(shownText.contains(QStringLiteral("Hasło użytkownika:  ********\n")));
  EXPECT_TRUE(shownText.contains(QStringLiteral("Sent pass HIDDEN<EOF>")));
  EXPECT_FALSE(shownText.contains(QStringLiteral("tajne123")));
  f->roz2Click();
}

// Against a real server serving a temporary root. The login must end in "/" with the server's own
// 230 text traced. Disconnect must trace Quit and end with Disconnected.
TEST_F(Connect, RealServerLoginAndQuit) {
  // Fails rather than skips when the real server is not available.
  ASSERT_TRUE(RealFtpServer::available());
  QTemporaryDir root;
  RealFtpServer real(root.path().toStdString());
  auto f = window();
  fill(*f, QStringLiteral("127.0.0.1"), real.port(), QString::fromStdString(real.user()),
       QString::fromStdString(real.password()));
  f->pol2Click();
  ASSERT_TRUE(f->FTP->Connected());
  EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/"));
  EXPECT_TRUE(f->memo1->lines().contains(QStringLiteral("Recv: 230 Login successful.<EOL>")));
  EXPECT_TRUE(f->memo1->lines().contains(QStringLiteral("Sent pass HIDDEN<EOF>")));
  f->roz2Click();
  EXPECT_FALSE(f->FTP->Connected());
  EXPECT_TRUE(f->memo1->lines().contains(QStringLiteral("Sent: Quit<EOL>")));
  EXPECT_EQ(f->memo1->lines().back(), QStringLiteral("Disconnected."));
}

}  // namespace
