// Closing the local file properties through the real modal loop leaves the main window's header
// (server, user, password, current directory) as it stood when the dialog opened; the
// activation after any other dialog still empties the connection edits.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "AppDialogs.h"
#include "CaseDialog.h"
#include "LocalPanel.h"
#include "LocalProperties.h"
#include "StartedWindowFixture.h"
#include "TestFiles.h"

namespace {

struct Header {
  QString server, user, password, dir;
  bool operator==(const Header&) const = default;
};

void PrintTo(const Header& h, std::ostream* os) {
  *os << "{" << h.server.toStdString() << ", " << h.user.toStdString() << ", " << h.password.toStdString() << ", "
      << h.dir.toStdString() << "}";
}

class PropertiesHeader : public StartedWindowTest {
 protected:
  void SetUp() override {
    StartedWindowTest::SetUp();
    start(1);
    form->show();
    testsupport::writeFile(file(QStringLiteral("plik.txt")), "abc");
    ASSERT_TRUE(form->katalog->setDirectory(folder()));
    for (int i = 0; i < form->pliki->count(); ++i)
      if (form->pliki->fileName(i) == QLatin1String("plik.txt")) form->pliki->setCurrentRow(i);
    ASSERT_EQ(form->pliki->selectedCount(), 1);
  }
  Header header() const {
    return {form->FTpServer->text(), form->UserID->text(), form->Password2->text(), form->CurrentDirEdit->text()};
  }
  // A chosen server: the header edits and their copies alike.
  void choose(const Header& h) {
    form->FTpServer->setText(h.server);
    form->UserID->setText(h.user);
    form->Password2->setText(h.password);
    form->CurrentDirEdit->setText(h.dir);
    form->kopia_ftp->setText(h.server);
    form->kopia_ures->setText(h.user);
    form->kopia_haslo->setText(h.password);
  }
  // Opens the properties of the focused file in the real modal loop and closes them by `close`.
  void openAndClose(const std::function<void()>& close) {
    setModalHook({});
    bool shown = false;
    QTimer::singleShot(0, form.get(), [&] {
      shown = Form12->isVisible();
      close();
    });
    form->wlasciwosci2Click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Form12->isVisible());
  }
  const std::function<void()> ok = [] { Form12->Button1->click(); };
  const std::function<void()> esc = [] { QTest::keyClick(Form12, Qt::Key_Escape); };
};

TEST_F(PropertiesHeader, OkAndEscLeaveTheHeaderAsItWas) {
  // At start no server is chosen: the directory reads "/" and stays so.
  const Header atStart = header();
  EXPECT_EQ(atStart.dir, QStringLiteral("/"));
  openAndClose(ok);
  EXPECT_EQ(header(), atStart);

  const Header chosen{QStringLiteral("ftp.example.org"), QStringLiteral("jan"), QStringLiteral("tajne"),
                      QStringLiteral("/pub")};
  for (const auto& close : {ok, esc}) {
    choose(chosen);
    openAndClose(close);
    EXPECT_EQ(header(), chosen);
  }
  // A password typed for an entry that holds none is kept too.
  choose({chosen.server, chosen.user, QString(), chosen.dir});
  form->Password2->setText(QStringLiteral("wpisane"));
  openAndClose(ok);
  EXPECT_EQ(header(), (Header{chosen.server, chosen.user, QStringLiteral("wpisane"), chosen.dir}));
}

TEST_F(PropertiesHeader, AnyOtherDialogStillEmptiesTheConnectionEdits) {
  const Header chosen{QStringLiteral("ftp.example.org"), QStringLiteral("jan"), QStringLiteral("tajne"),
                      QStringLiteral("/pub")};
  choose(chosen);
  openAndClose(ok);
  EXPECT_EQ(header(), chosen);
  // The letter-case dialog of the local panel, cancelled.
  setModalHook({});
  QTimer::singleShot(0, form.get(), [] { Form15->AnulujClick(); });
  form->litery_lokalClick();
  EXPECT_EQ(header(), (Header{QString(), QString(), QString(), chosen.dir}));
  // Emptied by that activation, they come back from the copies when the properties close.
  openAndClose(esc);
  EXPECT_EQ(header(), chosen);
}

}  // namespace
