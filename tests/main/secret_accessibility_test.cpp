// No password, clear or protected, can be read over the accessibility interfaces of the main
// window, hidden controls included.
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include "AccessibleWalk.h"
#include "DirectoryFixture.h"
#include "Protect.h"

namespace {

class SecretAccessibility : public DirectoryTest {};

TEST_F(SecretAccessibility, ASelectedEntrysPasswordIsReadableNowhere) {
  const QString password = QStringLiteral("zaq12wsx-tajne");
  const QByteArray stored = plat::protectPassword(password);
  ASSERT_FALSE(stored.isEmpty());
  writeRaw(QStringLiteral("p.dat"), "Bezpieczny*0*ola*127.0.0.1*" + stored + "*21*0*\r\n" +
                                        "Otwarty*0*jan*127.0.0.2*jawne-haslo*21*0*\r\n");
  auto f = open(0);
  const QStringList secrets{password, QString::fromLatin1(stored), QString::fromLatin1(stored.mid(6, 16)),
                            QStringLiteral("jawne-haslo"), QString::fromLatin1(plat::kProtectedMarker)};
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    click(*f, row);
    // The controls do hold them: what is checked is that nobody reads them from outside.
    ASSERT_EQ(f->kopia_haslo->text(), row == 0 ? password : QStringLiteral("jawne-haslo"));
    ASSERT_TRUE(f->ListBox2->item(0)->text().contains(QString::fromLatin1(stored)));
    const QStringList texts = testsupport::accessibleTexts(f.get());
    EXPECT_GT(texts.size(), 20);  // the walk reached the window's controls
    EXPECT_FALSE(texts.filter(QStringLiteral(": Bezpieczny")).isEmpty());
    EXPECT_FALSE(texts.filter(QStringLiteral("kopia_ftp: 127.0.0.")).isEmpty());  // hidden nodes are read too
    EXPECT_EQ(testsupport::textsHolding(texts, secrets).join(QLatin1Char('\n')), QString());
  }
}

}  // namespace
