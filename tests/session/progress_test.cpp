// The progress window, the work handlers with an injected clock, the close step, "W tle" and
// the tray icon, and the after-transfer actions through the power and sound seams.
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "Gauge.h"
#include "MouseDrag.h"
#include "ProgressDoubles.h"
#include "Progress.h"
#include "ShellFixture.h"
#include "Tray.h"

namespace {

constexpr std::int64_t kGiB = std::int64_t(1) << 30;

// The client's abort, recorded; it can also fail.
class AbortFtp : public FakeFtp {
 public:
  int aborts = 0;
  bool fail = false;
  void AbortTransfer() override {
    ++aborts;
    if (fail) throw EIdException("abort failed");
  }
};

class Progress : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
  }
  void TearDown() override {
    form.reset();
    QLocale::setDefault(QLocale::c());
    ShellTest::TearDown();
  }
  // The main window (language 1 Polish, 0 English) with its progress window and a fake client.
  void open(int language = 1) {
    auto s = polishSettings(0);
    s[4] = language;
    writeSettings(s);
    form = makeForm();
    auto fake = std::make_unique<AbortFtp>();
    ftp = fake.get();
    form->FTP = std::move(fake);
    win = new TForm13(form.get());
  }
  // Counts how often events were let run: a queued call runs only inside a pump.
  void armPumpProbe() {
    QMetaObject::invokeMethod(qApp, [this] { ++pumped; }, Qt::QueuedConnection);
  }
  void writeIcon(const char* name) {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(file(QString::fromLatin1(name)), "ICO"));
  }
  void touch(const char* name) {
    QFile f(file(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  static QString blanks(int n) { return QString(n, QLatin1Char(' ')); }
  QString status() const { return form->StatusBar1->panelText(0); }

  testsupport::ClockDouble clock;
  testsupport::PowerDouble power;
  testsupport::SoundDouble sound;
  testsupport::TrayAreaDouble tray{true};
  std::unique_ptr<TForm1> form;
  AbortFtp* ftp = nullptr;
  TForm13* win = nullptr;
  int pumped = 0;
};

// ---- The window: clock, activation, options

TEST_F(Progress, ElapsedClockCountsTicksInTwoDigitFields) {
  for (int language : {1, 0}) {
    open(language);
    const QString prefix = language ? QStringLiteral("Upłynęło: ") : QStringLiteral("Lost Time: ");
    form->progressBatchBegin(TForm1::BatchKind::Transfer, QStringLiteral("Wysyłanie"));
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(win->Timer1->isActive());
    EXPECT_EQ(win->czas2->text(), prefix + QStringLiteral("00:00:00"));
    EXPECT_EQ(win->anuluj->text(), language ? QStringLiteral("Przerwij!") : QStringLiteral("Break!"));
    EXPECT_EQ(win->komunikat->text(), QStringLiteral("Wysyłanie"));
    for (int i = 0; i < 3599; ++i) win->Timer1Timer();
    EXPECT_EQ(win->czas2->text(), prefix + QStringLiteral("00:59:59"));
    win->Timer1Timer();
    EXPECT_EQ(win->czas2->text(), prefix + QStringLiteral("01:00:00"));
    // The hours neither wrap at a day nor stop at two digits.
    const struct {
      int h, m, s;
      const char* next;
    } carries[] = {{9, 59, 59, "10:00:00"}, {23, 59, 59, "24:00:00"}, {99, 59, 59, "100:00:00"}, {100, 0, 9, "100:00:10"}};
    for (const auto& c : carries) {
      win->setElapsed(c.h, c.m, c.s);
      win->Timer1Timer();
      EXPECT_EQ(win->czas2->text(), prefix + QLatin1String(c.next)) << c.next;
    }
    // The close stops the clock and zeroes it.
    form->progressBatchClose();
    EXPECT_FALSE(win->isVisible());
    EXPECT_FALSE(win->Timer1->isActive());
    EXPECT_EQ(win->elapsedHours() + win->elapsedMinutes() + win->elapsedSeconds(), 0);
  }
}

TEST_F(Progress, OptionsExcludeEachOtherAndDriveTheActionCode) {
  open();
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QString());
  EXPECT_TRUE(win->syg->isEnabled());  // until an option handler disables it
  EXPECT_EQ(win->roz->text(), QStringLiteral("Po zakończeniu...   Rozłącz się"));
  EXPECT_EQ(win->syg->text(), QStringLiteral("Sygnalizuj dźwiękiem..."));

  win->roz->setChecked(true);
  EXPECT_EQ(form->spr2->text(), QStringLiteral("1"));
  EXPECT_TRUE(win->syg->isEnabled());
  win->syg->setChecked(true);
  win->wyl->setChecked(true);
  EXPECT_FALSE(win->roz->isChecked());
  EXPECT_EQ(form->spr2->text(), QStringLiteral("2"));
  EXPECT_TRUE(win->syg->isChecked());
  win->cl_win->setChecked(true);
  EXPECT_FALSE(win->roz->isChecked());
  EXPECT_FALSE(win->wyl->isChecked());
  EXPECT_EQ(form->spr2->text(), QStringLiteral("3"));
  EXPECT_FALSE(win->syg->isChecked());
  EXPECT_FALSE(win->syg->isEnabled());
  win->cl_win->setChecked(false);
  EXPECT_EQ(form->spr2->text(), QStringLiteral("0"));

  // Re-activation drops the chosen action and shows the running time at once.
  win->roz->setChecked(true);
  win->syg->setChecked(true);
  for (int i = 0; i < 65; ++i) win->Timer1Timer();
  win->FormActivate();
  EXPECT_EQ(win->czas2->text(), QStringLiteral("Upłynęło: 00:01:05"));
  EXPECT_FALSE(win->roz->isChecked());
  EXPECT_EQ(form->spr2->text(), QStringLiteral("0"));
  EXPECT_FALSE(win->syg->isChecked());
  EXPECT_FALSE(win->syg->isEnabled());
}

TEST_F(Progress, MovingFromTheMainWindowActivatesIt) {
  open();
  form->show();
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QString());
  QCoreApplication::processEvents();  // the focus that comes with the show
  win->wyl->setChecked(true);
  form->activateWindow();
  QCoreApplication::processEvents();
  if (QGuiApplication::focusWindow() != form->windowHandle()) GTEST_SKIP() << "no window focus on this platform";
  EXPECT_TRUE(win->wyl->isChecked());  // leaving the window changes nothing
  win->activateWindow();
  QCoreApplication::processEvents();
  EXPECT_FALSE(win->wyl->isChecked());
  EXPECT_EQ(form->spr2->text(), QStringLiteral("0"));
}

TEST_F(Progress, DraggedFromItsBackgroundAndLabelsNotFromItsButtons) {
  open();
  win->show();
  const QPoint start = win->pos();
  testsupport::dragBy(win, QPoint(3, 3), QPoint(30, 20));
  EXPECT_EQ(win->pos(), start + QPoint(30, 20));
  testsupport::dragBy(win->Label1, QPoint(2, 2), QPoint(-10, 5));
  EXPECT_EQ(win->pos(), start + QPoint(20, 25));
  testsupport::dragBy(win->Button1, QPoint(3, 3), QPoint(40, 40));
  EXPECT_EQ(win->pos(), start + QPoint(20, 25));
}

TEST_F(Progress, OptionCaptionsOfEachBatchKindAndLanguage) {
  open(0);
  form->progressBatchBegin(TForm1::BatchKind::QueueOrResume, QString());
  EXPECT_EQ(win->GroupBox1->title(), QStringLiteral("Option"));
  EXPECT_EQ(win->cl_win->text(), QStringLiteral("After end...   ShutDown computer"));
  EXPECT_EQ(win->syg->text(), QStringLiteral("Enabled voice signal"));
  EXPECT_EQ(win->Label1->text(), QStringLiteral("Dowlanding/sending now:"));
  form->progressBatchClose();
  form.reset();
  open(1);
  win->roz->setEnabled(false);
  form->progressBatchBegin(TForm1::BatchKind::QueueOrResume, QString());
  EXPECT_EQ(win->syg->text(), QStringLiteral("Włącz sygnał dźwiękowy"));
  EXPECT_EQ(win->wyl->text(), QStringLiteral("Po zakończeniu...   Zamknij program"));
  EXPECT_TRUE(win->roz->isEnabled());
}

TEST_F(Progress, CzyJedenZnakPadsOnlyOneCharacter) {
  EXPECT_EQ(TForm13::Czy_jeden_znak(QStringLiteral("7")), QStringLiteral("07"));
  EXPECT_EQ(TForm13::Czy_jeden_znak(QStringLiteral("12")), QStringLiteral("12"));
  EXPECT_EQ(TForm13::Czy_jeden_znak(QString()), QString());
  EXPECT_EQ(TForm13::Czy_jeden_znak(QStringLiteral("100")), QStringLiteral("100"));
}

// ---- Work events with the injected clock

TEST_F(Progress, UploadShowsGaugeSpeedAndKilobytes) {
  open();
  form->batch_count = 1;
  form->FTPWorkBegin(nullptr, wmWrite, 100000);
  EXPECT_EQ(win->Progressbar1->Max(), 100000);
  // The first millisecond: no speed of its own (the line of the start stays), no status text,
  // but the counters.
  form->FTPWork(nullptr, wmWrite, 51200);
  EXPECT_EQ(win->sped->text(), QStringLiteral("Szybkość wysyłania:") + blanks(17) + QStringLiteral("0,00 KB/s"));
  EXPECT_EQ(status(), QStringLiteral("Status..."));
  EXPECT_EQ(win->lbl_ilosc->text(), QStringLiteral("50 KB"));
  EXPECT_EQ(win->Progressbar1->Position(), 51200);
  EXPECT_EQ(form->transferred_kb, 50);

  clock.advance(1000);
  form->FTPWork(nullptr, wmWrite, 102400);  // beyond the maximum: the gauge keeps its range
  EXPECT_EQ(win->sped->text(), QStringLiteral("Szybkość wysyłania:") + blanks(17) + QStringLiteral("100,00 KB/s"));
  EXPECT_EQ(status(), QStringLiteral("Wykonywanie zadania..."));
  EXPECT_EQ(win->Progressbar1->Position(), 100000);
  EXPECT_EQ(form->transferred_kb, (102400 + 50) / 1024);

  form->FTPWorkEnd(nullptr, wmWrite);
  EXPECT_EQ(status(), QStringLiteral("Zadanie wykonane..."));
  EXPECT_EQ(form->transferred_kb, 0);
  EXPECT_EQ(form->expected_size, 0);
  EXPECT_FALSE(win->isVisible());  // work events never show the window
}

TEST_F(Progress, DownloadTakesTheExpectedSizeAndEnglishTexts) {
  open(0);
  form->batch_count = 2;
  form->expected_size = 3000;
  form->FTPWorkBegin(nullptr, wmRead, 0);
  EXPECT_EQ(win->Progressbar1->Max(), 3000);
  clock.advance(500);
  form->FTPWork(nullptr, wmRead, 1024);
  EXPECT_EQ(win->sped->text(), QStringLiteral("Dowland speed:") + blanks(26) + QStringLiteral("2,00 KB/s"));
  EXPECT_EQ(status(), QStringLiteral("Working..."));
  form->FTPWorkEnd(nullptr, wmRead);
  EXPECT_EQ(status(), QStringLiteral("End work..."));
  // A download whose size is unknown (-1) leaves the gauge's range as it was.
  form->expected_size = -1;
  form->FTPWorkBegin(nullptr, wmRead, 0);
  EXPECT_EQ(win->Progressbar1->Max(), 3000);
  form->FTPWork(nullptr, wmWrite, 10);
  clock.advance(60);
  form->FTPWork(nullptr, wmWrite, 10);
  EXPECT_TRUE(win->sped->text().startsWith(QStringLiteral("Upload speed:") + blanks(27)));
}

TEST_F(Progress, ListingsAndQueueDownloadsLeaveTheCounterAtZero) {
  open();
  for (bool queue : {false, true}) {
    form->batch_count = queue ? 3 : 0;
    form->buffer_mode = queue;
    form->FTPWorkBegin(nullptr, wmRead, 0);
    clock.advance(100);
    form->FTPWork(nullptr, wmRead, 500000);
    EXPECT_EQ(form->transferred_kb, 0);
    EXPECT_EQ(win->lbl_ilosc->text(), QStringLiteral("0 KB"));
    form->FTPWorkEnd(nullptr, wmRead);
    EXPECT_EQ(status(), QStringLiteral("Zadanie wykonane..."));
  }
}

// The window of any batch counts the kilobytes of its transfer: also a batch that counted no
// selection (the re-download at start) and the queue's fetch.
TEST_F(Progress, EveryBatchWindowCountsTheKilobytesOfItsTransfer) {
  open();
  for (bool queue : {false, true}) {
    SCOPED_TRACE(queue ? "queue" : "re-download");
    form->batch_count = 0;
    form->buffer_mode = queue;
    form->progressBatchBegin(TForm1::BatchKind::QueueOrResume, QString());
    form->expected_size = 512000;
    form->FTPWorkBegin(nullptr, wmRead, 0);
    clock.advance(100);
    form->FTPWork(nullptr, wmRead, 204800);  // 40 % of the file
    EXPECT_EQ(win->Progressbar1->Position(), 204800);
    EXPECT_EQ(form->transferred_kb, 200);
    EXPECT_EQ(win->lbl_ilosc->text(), QStringLiteral("200 KB"));
    form->FTPWorkEnd(nullptr, wmRead);
    form->progressBatchClose();
  }
}

// When the next file of a batch starts, its figures are set at once but nothing is painted or
// pumped for it: the first refresh of the batch's 50 ms rhythm paints the file the batch named
// with the speed line of that transfer.
TEST_F(Progress, NextFileIsShownAtTheBatchsNextRefresh) {
  struct PaintLog : QObject {
    QStringList texts;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint) texts << static_cast<QLabel*>(o)->text();
      return false;
    }
  } painted;
  open();
  form->batch_count = 2;
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QString());
  QCoreApplication::processEvents();
  ASSERT_TRUE(win->isVisible());
  win->licznik->installEventFilter(&painted);
  win->sped->installEventFilter(&painted);
  const QString first = QStringLiteral("Ściąganie pliku: f1.txt  [Rozmiar: 100 KB]");
  const QString second = QStringLiteral("Ściąganie pliku: f2.txt  [Rozmiar: 2 KB]");
  win->licznik->setText(first);
  form->expected_size = 102400;
  form->FTPWorkBegin(nullptr, wmRead, 0);
  clock.advance(20);
  form->FTPWork(nullptr, wmRead, 102400);
  form->FTPWorkEnd(nullptr, wmRead);
  clock.advance(10);  // within the batch's 50 ms: no pump is due
  win->licznik->setText(second);
  painted.texts.clear();
  armPumpProbe();
  form->expected_size = 2048;
  form->FTPWorkBegin(nullptr, wmRead, 0);
  EXPECT_EQ(pumped, 0);
  const QString speed = QStringLiteral("Szybkość ściągania:") + blanks(17) + QStringLiteral("0,00 KB/s");
  EXPECT_EQ(win->sped->text(), speed);
  EXPECT_EQ(win->Progressbar1->Position(), 0);
  EXPECT_EQ(win->lbl_ilosc->text(), QStringLiteral("0 KB"));
  EXPECT_TRUE(painted.texts.isEmpty()) << painted.texts.join(QLatin1Char('|')).toStdString();
  // The batch's next refresh, 50 ms after its last pump (the first file's first event): the new
  // file is painted.
  clock.advance(40);
  form->pumpBatchEvents();
  EXPECT_EQ(pumped, 1);
  EXPECT_TRUE(painted.texts.contains(second)) << painted.texts.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(painted.texts.contains(speed)) << painted.texts.join(QLatin1Char('|')).toStdString();
  form->FTPWorkEnd(nullptr, wmRead);
  form->progressBatchClose();
  win->licznik->removeEventFilter(&painted);
  win->sped->removeEventFilter(&painted);
  QCoreApplication::processEvents();
}

// The gauge of a shown window paints with the next events, also when it reaches either end of
// its range (a small file takes it from empty to full at once), never inside the transfer.
TEST_F(Progress, GaugePaintsWithTheNextEventsNotAtOnce) {
  struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } painted;
  open();
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QString());
  QCoreApplication::processEvents();
  ASSERT_TRUE(win->Progressbar1->isVisible());
  win->Progressbar1->installEventFilter(&painted);
  for (const std::int64_t position : {std::int64_t(1024), std::int64_t(0), std::int64_t(512)}) {
    SCOPED_TRACE(position);
    win->Progressbar1->setMax(1024);
    painted.paints = 0;
    win->Progressbar1->setPosition(position);
    EXPECT_EQ(painted.paints, 0);
    QCoreApplication::processEvents();
    EXPECT_GE(painted.paints, 1);
    EXPECT_EQ(win->Progressbar1->value(), win->Progressbar1->maximum() * position / 1024);
  }
  win->Progressbar1->removeEventFilter(&painted);
  form->progressBatchClose();
  QCoreApplication::processEvents();
}

TEST_F(Progress, SizesBeyondTwoGigabytesAndLongTransfers) {
  open();
  form->batch_count = 1;
  form->FTPWorkBegin(nullptr, wmWrite, 5 * kGiB);
  EXPECT_EQ(win->Progressbar1->Max(), 5 * kGiB);
  // 70 000 s later (beyond what 16 bits of seconds hold) at 3 GiB.
  clock.advance(70000LL * 1000);
  form->FTPWork(nullptr, wmWrite, 3 * kGiB);
  EXPECT_EQ(win->Progressbar1->Position(), 3 * kGiB);
  EXPECT_EQ(win->Progressbar1->value(), win->Progressbar1->maximum() * 3 / 5);
  const double speed = double(3 * kGiB) / 1024.0 / 70000.0;
  EXPECT_EQ(win->sped->text(), QStringLiteral("Szybkość wysyłania:") + blanks(17) +
                                   QLocale().toString(speed, 'f', 2) + QStringLiteral(" KB/s"));
  EXPECT_EQ(form->transferred_kb, 3 * kGiB / 1024);
  EXPECT_EQ(win->lbl_ilosc->text(), QString::number(3 * kGiB / 1024) + QStringLiteral(" KB"));
  // A download announced at 4 GiB.
  form->FTPWorkEnd(nullptr, wmWrite);
  form->expected_size = 4 * kGiB + 1;
  form->FTPWorkBegin(nullptr, wmRead, 0);
  EXPECT_EQ(win->Progressbar1->Max(), 4 * kGiB + 1);
}

TEST_F(Progress, DisplayFollowsAtMostEvery50MsAndAtFirstAndLastEvent) {
  open();
  form->batch_count = 1;
  form->FTPWorkBegin(nullptr, wmRead, 1000000);
  armPumpProbe();
  form->FTPWork(nullptr, wmRead, 1000);  // first: shown, events run
  EXPECT_EQ(pumped, 1);
  EXPECT_EQ(win->Progressbar1->Position(), 1000);

  armPumpProbe();
  clock.advance(30);
  for (std::int64_t n = 2000; n <= 20000; n += 1000) form->FTPWork(nullptr, wmRead, n);
  EXPECT_EQ(pumped, 1);  // only counted
  EXPECT_EQ(win->Progressbar1->Position(), 1000);
  const QString atStart = QStringLiteral("Szybkość ściągania:") + blanks(17) + QStringLiteral("0,00 KB/s");
  EXPECT_EQ(win->sped->text(), atStart);

  clock.advance(20);  // 50 ms after the last refresh
  form->FTPWork(nullptr, wmRead, 30000);
  EXPECT_EQ(pumped, 2);
  EXPECT_EQ(win->Progressbar1->Position(), 30000);
  EXPECT_NE(win->sped->text(), atStart);

  // The last event's figures are shown at the end, without waiting.
  clock.advance(10);
  form->FTPWork(nullptr, wmRead, 40000);
  const std::int64_t kb = form->transferred_kb;
  form->FTPWorkEnd(nullptr, wmRead);
  EXPECT_EQ(win->Progressbar1->Position(), 40000);
  EXPECT_EQ(win->lbl_ilosc->text(), QString::number(kb) + QStringLiteral(" KB"));
  QCoreApplication::processEvents();
}

// Inside a batch the 50 ms rhythm runs across its files: a transfer that begins within 50 ms of
// the last pump shows its figures but lets no events run; each transfer's last figures still
// show at its end.
TEST_F(Progress, BatchPumpsOnOneRhythmAcrossItsFiles) {
  open();
  form->batch_count = 3;
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QString());
  const auto file = [this](std::int64_t bytes) {
    form->expected_size = bytes;
    form->FTPWorkBegin(nullptr, wmRead, 0);
    form->FTPWork(nullptr, wmRead, bytes);
    form->FTPWorkEnd(nullptr, wmRead);
  };
  armPumpProbe();
  file(1024);  // the batch's first event: events run
  EXPECT_EQ(pumped, 1);
  armPumpProbe();
  clock.advance(20);
  file(2048);
  clock.advance(20);
  file(3072);
  form->pumpBatchEvents();
  EXPECT_EQ(pumped, 1);  // 40 ms since the last pump: none
  EXPECT_EQ(win->Progressbar1->Max(), 3072);
  EXPECT_EQ(win->Progressbar1->Position(), 3072);
  clock.advance(10);
  file(4096);  // 50 ms: the next pump is due
  EXPECT_EQ(pumped, 2);
  EXPECT_EQ(win->Progressbar1->Position(), 4096);
  armPumpProbe();
  clock.advance(10);
  form->pumpBatchEvents();
  EXPECT_EQ(pumped, 2);
  clock.advance(40);
  form->pumpBatchEvents();
  EXPECT_EQ(pumped, 3);
  form->progressBatchClose();

  // A new batch starts its rhythm afresh; outside a batch each transfer's first event pumps.
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QString());
  armPumpProbe();
  file(10);
  EXPECT_EQ(pumped, 4);
  form->progressBatchClose();
  armPumpProbe();
  file(20);
  EXPECT_EQ(pumped, 5);
  QCoreApplication::processEvents();
}

// ---- Abort

TEST_F(Progress, AbortInsideATransferStopsItReenablesAndCloses) {
  open();
  auto* zamien = new QWidget(form.get());
  zamien->setObjectName(QStringLiteral("zamien"));
  zamien->setEnabled(false);
  form->Ustawienia2->setEnabled(false);
  form->menuItem(QStringLiteral("usun_all"))->setEnabled(false);
  touch("error.dat");
  form->batch_count = 1;
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QString());
  form->FTPWorkBegin(nullptr, wmRead, 0);
  // The click waits in the queue; the work event's pump runs it.
  QMetaObject::invokeMethod(win->anuluj, &QPushButton::click, Qt::QueuedConnection);
  boxes.answer(plat::IDOK);
  form->FTPWork(nullptr, wmRead, 100);
  EXPECT_EQ(ftp->aborts, 1);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Ściąganie plików przerwane przez użytkownika"));
  EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - FTP"));
  EXPECT_EQ(boxes.last().icon, testsupport::BoxIcon::Stop);
  EXPECT_TRUE(win->abortedByUser());
  EXPECT_FALSE(win->isVisible());
  EXPECT_FALSE(win->Timer1->isActive());
  EXPECT_TRUE(zamien->isEnabled());
  EXPECT_TRUE(form->Ustawienia2->isEnabled());
  EXPECT_TRUE(form->menuItem(QStringLiteral("usun_all"))->isEnabled());
  form->FTPWorkEnd(nullptr, wmRead);
  // The resumption record stays, also at every later close of this run.
  EXPECT_TRUE(QFile::exists(file(QStringLiteral("error.dat"))));
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QString());
  form->progressBatchClose();
  EXPECT_TRUE(QFile::exists(file(QStringLiteral("error.dat"))));
}

TEST_F(Progress, FailedAbortStillReportsAndCloses) {
  open(0);
  ftp->fail = true;
  form->Ustawienia2->setEnabled(false);
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QString());
  boxes.answer(plat::IDOK);
  win->anuluj->click();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Dowlanding files break by User"));
  EXPECT_FALSE(win->isVisible());
  EXPECT_FALSE(form->Ustawienia2->isEnabled());  // only the first eight come back
}

// ---- Close step

TEST_F(Progress, CloseDeletesTheRecordEmptiesTheQueueAndRestoresTheTray) {
  open();
  touch("ERROR.DAT");
  form->lista_bufor->addItem(QStringLiteral("a"));
  form->lista_bufor3->addItem(QStringLiteral("c"));
  writeIcon("ico_ftp.ico");
  form->tr_Icona->setVisible(true);
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QString());
  form->progressBatchClose();
  EXPECT_FALSE(QFile::exists(file(QStringLiteral("ERROR.DAT"))));
  EXPECT_EQ(form->lista_bufor->count() + form->lista_bufor3->count(), 0);
  EXPECT_EQ(form->tr_Icona->iconFile(), file(QStringLiteral("ico_ftp.ico")));
  EXPECT_EQ(form->tr_Icona->Hint(), QStringLiteral("Orbeline Klient-FTP"));
  EXPECT_TRUE(sound.calls.isEmpty());  // no signal unless chosen
  // A close request of the window system runs the step too; so does a close of the hidden window.
  touch("error.dat");
  win->show();
  win->close();
  EXPECT_FALSE(QFile::exists(file(QStringLiteral("error.dat"))));
  touch("error.dat");
  win->Close();
  EXPECT_FALSE(QFile::exists(file(QStringLiteral("error.dat"))));
}

TEST_F(Progress, SignalPlaysTheFileAndHoldsWhileEventsRunElseBeeps) {
  open();
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QString());
  win->syg->setChecked(true);
  win->Close();
  EXPECT_EQ(sound.calls, QStringList{QStringLiteral("beep")});
  EXPECT_EQ(clock.paused(), 0);

  touch("Sygnal.wav");
  sound.calls.clear();
  int pumpsDuringHold = 0;
  sound.onPlay = [&] { QMetaObject::invokeMethod(qApp, [&] { ++pumpsDuringHold; }, Qt::QueuedConnection); };
  const std::int64_t before = clock.nowMs();
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QString());
  win->syg->setChecked(true);
  win->Close();
  EXPECT_EQ(sound.calls, QStringList{QStringLiteral("play ") + file(QStringLiteral("Sygnal.wav"))});
  EXPECT_GE(clock.nowMs() - before, 1500);
  EXPECT_LT(clock.nowMs() - before, 1520);
  EXPECT_EQ(pumpsDuringHold, 1);
}

// ---- In the background and the tray icon

TEST_F(Progress, InTheBackgroundHidesOnlyWithIconFileAndNotificationArea) {
  struct Case {
    bool iconFile;
    bool area;
    bool hides;
  };
  for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
    SCOPED_TRACE(testing::Message() << "icon " << c.iconFile << " area " << c.area);
    open();
    tray.setAvailable(c.area);
    QFile::remove(file(QStringLiteral("ico_ftp2.ico")));
    if (c.iconFile) writeIcon("ico_ftp2.ico");
    form->show();
    form->progressBatchBegin(TForm1::BatchKind::Transfer, QString());
    win->Button1->click();
    EXPECT_EQ(form->tr_Icona->Hint(), QStringLiteral("Orbeline Ściąganie/wysyłanie w tle"));
    EXPECT_EQ(form->isVisible(), !c.hides);
    EXPECT_EQ(win->isVisible(), !c.hides);
    EXPECT_EQ(form->hidden_in_tray, c.hides);
    EXPECT_EQ(form->tr_Icona->Visible(), c.hides);
    if (c.hides) {
      EXPECT_EQ(form->tr_Icona->iconFile(), file(QStringLiteral("ico_ftp2.ico")));
      // While hidden the work events write the tray hint.
      form->batch_count = 1;
      form->FTPWorkBegin(nullptr, wmRead, 0);
      form->FTPWork(nullptr, wmRead, 2048);
      EXPECT_EQ(form->tr_Icona->Hint(), QStringLiteral("Orbeline (w tle): Wysłano\\Ściągnięto: 2 KB"));
      form->FTPWorkEnd(nullptr, wmRead);
      // The tray menu brings the main window back, maximised; the progress window stays hidden.
      form->menuItem(QStringLiteral("pokaz_okno"))->trigger();
      EXPECT_TRUE(form->isVisible());
      EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
      EXPECT_FALSE(form->hidden_in_tray);
      EXPECT_FALSE(form->tr_Icona->Visible());
      EXPECT_FALSE(win->isVisible());
    }
    form->progressBatchClose();
    form.reset();
  }
}

TEST_F(Progress, TrayHintIsCutAndAskedOnlyWhenChanged) {
  open();
  TTrayIcon* icon = form->tr_Icona;
  EXPECT_EQ(icon->Hint(), QStringLiteral("Orbeline - Klient FTP"));
  EXPECT_FALSE(icon->Visible());
  EXPECT_EQ(icon->PopupMenu(), form->Menu_tray);
  // Hidden: the work events write no hint.
  form->batch_count = 1;
  form->FTPWorkBegin(nullptr, wmRead, 0);
  form->FTPWork(nullptr, wmRead, 4096);
  form->FTPWorkEnd(nullptr, wmRead);
  EXPECT_EQ(icon->Hint(), QStringLiteral("Orbeline - Klient FTP"));

  const QString longHint = QString(70, QLatin1Char('x'));
  const int before = icon->updateCount();
  icon->setHint(longHint);
  icon->setHint(longHint);
  EXPECT_EQ(icon->Hint(), longHint.left(63));
  EXPECT_EQ(icon->updateCount(), before + 1);
}

// ---- After-transfer step and the shutdown

TEST_F(Progress, AfterTransferStepActsOnTheCodeAndResetsIt) {
  struct Case {
    TForm1::BatchKind kind;
    const char* code;
    bool signal;  // syg ticked
    int disconnects;
    bool ends;
    QStringList power;
    QStringList sound;
  };
  using K = TForm1::BatchKind;
  const QStringList off{QStringLiteral("powerOff")};
  const QStringList beep{QStringLiteral("beep")};
  const Case cases[] = {
      {K::Transfer, "0", true, 0, false, {}, {}},
      {K::Transfer, "1", true, 1, false, {}, {}},
      {K::Transfer, "2", false, 1, true, {}, {}},
      {K::Transfer, "3", false, 1, false, off, {}},
      {K::Transfer, "x", false, 0, false, {}, {}},
      {K::QueueOrResume, "1", true, 1, false, {}, beep},
      {K::QueueOrResume, "1", false, 1, false, {}, {}},
      {K::QueueOrResume, "2", true, 1, true, {}, beep},
      {K::QueueOrResume, "3", true, 1, false, off, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " queue " << (c.kind == K::QueueOrResume));
    plat::resetTerminated();
    power.requests.clear();
    sound.calls.clear();
    open();
    ftp->up = true;
    form->spr2->setText(QString::fromLatin1(c.code));
    win->syg->setChecked(c.signal);
    form->afterTransferStep(c.kind);
    EXPECT_EQ(ftp->disconnects, c.disconnects);
    EXPECT_EQ(plat::terminated(), c.ends);
    EXPECT_EQ(power.requests, c.power);
    EXPECT_EQ(sound.calls, c.sound);
    EXPECT_EQ(form->spr2->text(), QStringLiteral("0"));
    EXPECT_EQ(boxes.count(), 0);  // nothing asked, also when the program ends
    form.reset();
  }
}

TEST_F(Progress, ShutdownRoutesOfEachPlatformFamily) {
  open();
  form->platform_id = 2;
  form->Akcja();
  EXPECT_EQ(form->Shutdown1->OperatingSystem, shWinNT);
  EXPECT_EQ(power.requests, QStringList{QStringLiteral("powerOff")});
  power.requests.clear();
  form->platform_id = 1;
  form->Akcja();
  EXPECT_EQ(form->Shutdown1->OperatingSystem, shWin95);
  EXPECT_EQ(form->Shutdown1->exitFlags(), 5);
  EXPECT_EQ(power.requests, QStringList{QStringLiteral("powerOff")});
  // A refused request leaves the program running.
  power.requests.clear();
  power.accept = false;
  form->platform_id = 2;
  form->Akcja();
  EXPECT_EQ(power.requests.size(), 1);
  EXPECT_FALSE(plat::terminated());

  // The delayed route with Abort: the timer runs until the box's Abort.
  TShutdown delayed;
  delayed.Options = shoReboot;
  delayed.TimeOut = 5;
  delayed.AllowAbort = true;
  delayed.MessageString = QStringLiteral("Za chwilę...");
  boxes.answer(plat::mrCancel);
  delayed.Execute();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Za chwilę..."));
  ASSERT_NE(delayed.delayTimer(), nullptr);
  EXPECT_FALSE(delayed.delayTimer()->isActive());
  EXPECT_EQ(power.requests.size(), 1);
}

// Language 2: the main window's status texts and the messages are English; the progress
// window keeps its Polish captions (they turn English only for 0).
TEST_F(Progress, LanguageTwoGivesEnglishStatusAndMessagesAndPolishCaptions) {
  open(2);
  form->batch_count = 1;
  form->FTPWorkBegin(nullptr, wmRead, 100);
  clock.advance(500);
  form->FTPWork(nullptr, wmRead, 50);
  EXPECT_EQ(status(), QStringLiteral("Working..."));
  form->FTPWorkEnd(nullptr, wmRead);
  EXPECT_EQ(status(), QStringLiteral("End work..."));
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QString());
  EXPECT_EQ(win->anuluj->text(), QStringLiteral("Przerwij!"));
  boxes.answer(plat::IDOK);
  win->anuluj->click();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Dowlanding files break by User"));
}

}  // namespace
