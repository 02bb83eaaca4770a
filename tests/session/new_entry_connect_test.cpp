// End to end: an entry typed into the new-server dialog for a real local server, picked in the
// server list with the mouse and connected.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "LogList.h"
#include "RealFtpServer.h"
#include "ServerEntryDialogs.h"
#include "ShellFixture.h"

namespace {

class NewEntryConnect : public ShellTest {};

// Skipped when pyftpdlib is missing. The server runs on a local port above 1024, serving a
// temporary folder.
TEST_F(NewEntryConnect, EntryMadeInTheDialogConnects) {
  if (!RealFtpServer::available()) GTEST_SKIP() << "pyftpdlib is not installed";
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  RealFtpServer server(root.path().toStdString());
  ASSERT_GT(server.port(), 1024);
  writeSettings(polishSettings(2));
  auto f = makeForm();
  f->resize(1000, 700);
  f->show();
  // Owned by the form. The hook fills it while its modal loop runs inside nowy_sClick, and
  // ZapiszClick saves the entry that the server list then shows.
  auto* d = new TForm6(f.get());
  onModal[QStringLiteral("Form6")] = [&] {
    d->FormActivate();
    d->cmb_kat->setCurrentIndex(2);
    d->nazwa->setText(QStringLiteral("Lokalny serwer"));
    d->adres->setText(QStringLiteral("127.0.0.1"));
    d->uzytkownik->setText(QString::fromStdString(server.user()));
    d->haslo->setText(QString::fromStdString(server.password()));
    d->check_ftp->setChecked(false);
    d->port->setValue(server.port());
    d->ZapiszClick();
  };
  f->nowy_sClick();
  ASSERT_EQ(f->ftp_lista->topLevelItemCount(), 1);
  EXPECT_EQ(f->ftp_lista->topLevelItem(0)->text(2), QStringLiteral("TAK"));

  // The press and release go to the viewport at the row's centre, taking the same path as a real
  // click. The click puts the entry's port and password into the header.
  const QPoint at = f->ftp_lista->visualItemRect(f->ftp_lista->topLevelItem(0)).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(at), QPointF(f->ftp_lista->viewport()->mapToGlobal(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f->ftp_lista->viewport(), &e);
  }
  EXPECT_EQ(f->edit_port->text(), QString::number(server.port()));
  EXPECT_EQ(f->Password2->text(), QString::fromStdString(server.password()));
  // On failure the log lines are printed. roz2Click disconnects before the form and server go
  // away.
  f->pol2Click();
  EXPECT_TRUE(f->FTP->Connected()) << f->memo1->lines().join(QLatin1Char('\n')).toStdString();
  f->roz2Click();
}

}  // namespace
