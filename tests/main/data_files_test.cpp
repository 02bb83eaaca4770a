// The main window's data files when they are no regular files: their read error, never a hang.
#include <QFile>

#include <sys/stat.h>

#include "ShellFixture.h"

namespace {

// A FIFO stands in for roz.dat with no writer at the other end, so a plain open for reading would
// block. Activation must instead show exactly one box that begins with "Cannot read ".
TEST_F(ShellTest, PanelWidthFileThatIsAFifoShowsTheReadErrorAtActivation) {
  auto form = makeForm();
  ASSERT_EQ(::mkfifo(QFile::encodeName(file(QStringLiteral("roz.dat"))).constData(), 0644), 0);
  boxes.acceptError();
  form->FormActivate();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Cannot read "))) << boxes.last().text.toStdString();
}

// konf.dat is made a FIFO before makeForm because the settings are read while the form is built.
// After the read error, settings 1 to 10 all stay zero.
TEST_F(ShellTest, SettingsFileThatIsAFifoShowsTheReadErrorAtStart) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(file(QStringLiteral("konf.dat"))).constData(), 0644), 0);
  boxes.acceptError();
  auto form = makeForm();
  ASSERT_GE(boxes.count(), 1);
  EXPECT_TRUE(boxes.boxes()[0].text.startsWith(QStringLiteral("Cannot read "))) << boxes.boxes()[0].text.toStdString();
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(form->settings[i], 0);
}

}  // namespace

namespace {

// roz.dat is made read-only (0444), so the close command cannot save the width. It shows one error
// box and the program is not terminated.
TEST_F(ShellTest, CloseCommandStopsWhenTheWidthFileCannotBeWritten) {
  auto form = makeForm();
  write(QStringLiteral("roz.dat"), {"300"});
  ASSERT_EQ(::chmod(QFile::encodeName(file(QStringLiteral("roz.dat"))).constData(), 0444), 0);
  boxes.acceptError();
  form->zamknijClick();
  EXPECT_EQ(boxes.count(), 1);
  EXPECT_FALSE(plat::terminated());
}

}  // namespace
