// A start folder that the settings file (Windows-1250) cannot hold is refused at Apply.
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "AppDialogs.h"
#include "NativeNames.h"
#include "SettingsDialog.h"
#include "ShellFixture.h"

namespace {

TEST_F(ShellTest, StartFolderOutsideTheCodePageIsRefusedAtApplyAndNothingIsWritten) {
  writeSettings(polishSettings(0), {folder()});
  auto form = makeForm();
  auto* dialog = new TUstawienia(form.get());
  // Reads konf.dat once before any attempt. That copy is what every refused Apply must leave byte
  // for byte. If the file cannot be opened, the copy is an empty array.
  const QByteArray before = [&] {
    QFile f(file(QStringLiteral("konf.dat")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  // Two names are tried on the same dialog. One uses characters outside the settings file's code
  // page. The other is raw bytes appended to the folder's encoded path and turned back through
  // plat::fromNativePath.
  for (const QString& bad : {file(QStringLiteral("日本")), plat::fromNativePath(QFile::encodeName(folder()) + "/\xff\xfe")}) {
    dialog->FormActivate();
    dialog->lokalizacja->setText(bad);
    // An OK answer is queued before Apply so that the error box does not block. Exactly one box
    // must appear for each name.
    boxes.answer(plat::mrOk);
    dialog->ZastosujClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Katalogu nie można zapisać w ustawieniach")));
    EXPECT_TRUE(boxes.last().text.endsWith(plat::nameCaption(bad)));
    // Clearing the recorded boxes keeps the count check at exactly one for the next name.
    boxes.clear();
    QFile f(file(QStringLiteral("konf.dat")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
  }
  // A folder with Polish letters fits and is written.
  const QString polishName = file(QStringLiteral("Zażółć"));
  // The folder must exist before Apply. IDNO is queued for a box that Apply may show, and the
  // folder must still end up in form->katalog.
  ASSERT_TRUE(QDir().mkpath(polishName));
  dialog->FormActivate();
  dialog->lokalizacja->setText(polishName);
  boxes.answer(plat::IDNO);
  dialog->ZastosujClick();
  EXPECT_EQ(form->katalog->directory(), polishName);
}

}  // namespace
