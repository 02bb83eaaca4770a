// From a category file to a logged-in session: the entry's saved password opens under the
// user's key, a click fills the connection edits and the connect command logs in to a real
// server; the trace shows the login with the password hidden.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QApplication>

#include "LogList.h"
#include "Protect.h"
#include "RealFtpServer.h"
#include "ScriptedFtpServer.h"
#include "ShellFixture.h"

namespace {

// Adds nothing to ShellTest: the tests use its form factory, file and settings writers and the
// recorded message boxes as they stand.
class ConnectFromCategory : public ShellTest {
 protected:
};

TEST_F(ConnectFromCategory, ClickedEntryLogsInWithItsSavedPassword) {
  if (!RealFtpServer::available()) GTEST_SKIP() << "pyftpdlib is not installed";
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // Declared after root, so it is destroyed first, while the directory it serves still exists.
  RealFtpServer server(root.path().toStdString());

  const QByteArray saved = plat::protectPassword(QString::fromStdString(server.password()));
  // Ensures the entry really carries a protected password, so the login below proves it is opened
  // under the user's key rather than read as plain text.
  ASSERT_TRUE(plat::isProtected(saved));
  // Fields are joined by '*'; the user, host, protected password and port sit where the checks
  // after the click read them back.
  const QByteArray line = "Lokalny*0*" + QByteArray::fromStdString(server.user()) + "*127.0.0.1*" + saved + "*" +
                          QByteArray::number(server.port()) + "*4*";
  write(QStringLiteral("mu.dat"), {line});
  writeSettings(polishSettings(4));  // MUZYKA at start; trace on, password hidden in the log

  auto f = makeForm();
  f->resize(1000, 700);
  f->show();
  ASSERT_EQ(f->ftp_lista->topLevelItemCount(), 1);
  // Clicks the centre of the only row: a press with the left button held, then a release with no
  // buttons held, both sent to the viewport as a real click would arrive.
  const QPoint at = f->ftp_lista->visualItemRect(f->ftp_lista->topLevelItem(0)).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(at), QPointF(f->ftp_lista->viewport()->mapToGlobal(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f->ftp_lista->viewport(), &e);
  }
  EXPECT_EQ(f->FTpServer->text(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(f->UserID->text(), QString::fromStdString(server.user()));
  EXPECT_EQ(f->edit_port->text(), QString::number(server.port()));
  EXPECT_TRUE(f->Password2->isReadOnly());
  EXPECT_EQ(f->settings[orb::current_category], 4);

  f->pol2Click();
  // On failure the whole trace is printed, so a refused login shows the server's reply.
  ASSERT_TRUE(f->FTP->Connected()) << f->memo1->lines().join(QLatin1Char('\n')).toStdString();
  const QStringList log = f->memo1->lines();
  EXPECT_TRUE(log.contains(QStringLiteral("Sent: user %1<EOL>").arg(QString::fromStdString(server.user()))));
  EXPECT_TRUE(log.contains(QStringLiteral("Sent pass HIDDEN<EOF>")));
  EXPECT_TRUE(log.contains(QStringLiteral("Recv: 230 Login successful.<EOL>")))
      << log.join(QLatin1Char('\n')).toStdString();
  // No trace line may hold the plain password or the protected form's marker, so neither form of
  // the secret leaks into the log.
  for (const QString& l : log) {
    EXPECT_FALSE(l.contains(QString::fromStdString(server.password()))) << l.toStdString();
    EXPECT_FALSE(l.contains(QLatin1String(plat::kProtectedMarker))) << l.toStdString();
  }

  // Disconnecting must send QUIT and leave the client no longer connected.
  f->roz2Click();
  EXPECT_FALSE(f->FTP->Connected());
  EXPECT_TRUE(f->memo1->lines().contains(QStringLiteral("Sent: Quit<EOL>")))
      << f->memo1->lines().join(QLatin1Char('\n')).toStdString();
}

// An entry's port outside 1..65535 would wrap into another one: the connect refuses it with the
// connect-failure box, and nothing reaches the server that the wrapped port names.
TEST_F(ConnectFromCategory, APortOutsideTheRangeIsRefusedAtTheConnect) {
  ScriptedFtpServer server;
  server.scriptLogin();
  // Ports just outside the range wrap onto the server's own port in 16 bits: for a server on 2121,
  // 2121 + 65536 = 67657 wraps back to 2121, so a connection counted at the end would mean the
  // wrap happened; 0 is out of range too.
  for (long long port : {server.port() + 65536LL, 0LL, server.port() - 65536LL}) {
    SCOPED_TRACE(port);
    write(QStringLiteral("mu.dat"), {"Wrapped*0*jan*127.0.0.1*tajne*" + QByteArray::number(port) + "*4*"});
    writeSettings(polishSettings(4));
    auto f = makeForm();
    f->resize(1000, 700);
    f->show();
    ASSERT_EQ(f->ftp_lista->topLevelItemCount(), 1);
    const QPoint at = f->ftp_lista->visualItemRect(f->ftp_lista->topLevelItem(0)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, QPointF(at), QPointF(f->ftp_lista->viewport()->mapToGlobal(at)), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(f->ftp_lista->viewport(), &e);
    }
    ASSERT_EQ(f->edit_port->text(), QString::number(port));
    // Queues the OK answer for the connect-failure box before the connect raises it.
    boxes.answer(plat::mrOk);
    f->pol2Click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().type, plat::DlgType::Warning);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Błąd połączenia na serwer: Wrapped Możliwe przyczyny:")))
        << boxes.last().text.toStdString();
    EXPECT_FALSE(f->FTP->Connected());
    EXPECT_TRUE(f->pol2->isEnabled());
    EXPECT_EQ(server.connections(), 0);
    // Clears the recorded boxes so that the next port's count starts from zero.
    boxes.clear();
  }
}

}  // namespace
