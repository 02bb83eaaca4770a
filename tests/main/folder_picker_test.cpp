// The folder picker: the open folder as its result, the modes, its keys and close request, and
// its popup commands (new, delete, refresh, find).
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "DirectoryFixture.h"
#include "ExportImport.h"
#include "FolderPicker.h"
#include "LocalPanel.h"
#include "SettingsDialog.h"

namespace {

// The fixture builds a tree under "drzewo" (Alfa, stary with a subfolder, Windows, win.d, zwykly)
// and writes settings that carry root_. It then makes the picker, the export dialog and the
// settings dialog as children of the form.
class FolderPickerTest : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    root_ = file(QStringLiteral("drzewo"));
    for (const char* sub : {"Alfa", "stary/glebiej", "Windows", "win.d", "zwykly"})
      ASSERT_TRUE(QDir().mkpath(root_ + QLatin1Char('/') + QLatin1String(sub)));
    writeSettings(polishSettings(0), {root_});
    form_ = makeForm();
    picker_ = new TFormy(form_.get());
    exportDialog_ = new TForm17(form_.get());
    settings_ = new TUstawienia(form_.get());
  }
  void TearDown() override {
    form_.reset();
    DirectoryTest::TearDown();
  }
  // Gives the row of the entry with this name, or -1 when the list has none.
  int row(const QString& name) const {
    for (int i = 0; i < picker_->katalog->count(); ++i)
      if (picker_->katalog->entryName(i) == name) return i;
    return -1;
  }

  QString root_;
  std::unique_ptr<TForm1> form_;
  TFormy* picker_ = nullptr;
  TForm17* exportDialog_ = nullptr;
  TUstawienia* settings_ = nullptr;
};

TEST_F(FolderPickerTest, OkReturnsTheOpenFolderByMode) {
  form_->katalog->setDirectory(QStringLiteral("/"));  // the local panel moved on since the start
  // Activation opens root_ even though the panel has moved to "/".
  picker_->FormActivate();
  EXPECT_EQ(picker_->katalog->directory(), root_);
  EXPECT_EQ(picker_->windowTitle(), QStringLiteral("Wybierz katalog..."));
  // Only highlighted, not opened: the result is still the open folder.
  picker_->katalog->setCurrentRow(row(QStringLiteral("Alfa")));
  struct Case {
    const char* mode;
    bool toExport;
    bool toSettings;
  } cases[] = {{"E", true, false}, {"I", true, false}, {"U", false, true}, {"X", false, false}};
  for (const Case& c : cases) {
    exportDialog_->import_edit->clear();
    settings_->lokalizacja->clear();
    picker_->edit_forma->setText(QString::fromLatin1(c.mode));
    picker_->OKClick();
    EXPECT_EQ(exportDialog_->import_edit->text(), c.toExport ? root_ : QString()) << c.mode;
    EXPECT_EQ(settings_->lokalizacja->text(), c.toSettings ? root_ : QString()) << c.mode;
  }
  // Kept for the next use.
  picker_->katalog->setDirectory(root_ + QStringLiteral("/Alfa"));
  // Reactivation keeps the folder last shown, and Cancel writes nothing even in mode E.
  picker_->FormActivate();
  EXPECT_EQ(picker_->katalog->directory(), root_ + QStringLiteral("/Alfa"));
  picker_->edit_forma->setText(QStringLiteral("E"));
  picker_->AnulujClick();
  EXPECT_TRUE(exportDialog_->import_edit->text().isEmpty());
}

// Escape is ignored and the window has no close button hint. A close request rejects the dialog
// and leaves lokalizacja empty despite mode U.
TEST_F(FolderPickerTest, EscDoesNothingAndACloseRequestCancels) {
  picker_->edit_forma->setText(QStringLiteral("U"));
  picker_->show();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(picker_, &esc);
  EXPECT_TRUE(picker_->isVisible());
  EXPECT_FALSE(picker_->windowFlags() & Qt::WindowCloseButtonHint);
  picker_->close();
  EXPECT_FALSE(picker_->isVisible());
  EXPECT_EQ(picker_->result(), int(QDialog::Rejected));
  EXPECT_TRUE(settings_->lokalizacja->text().isEmpty());
}

TEST_F(FolderPickerTest, DeleteTakesOnlySubfolders) {
  picker_->FormActivate();
  // Delete stays disabled until an entry has been clicked.
  EXPECT_FALSE(picker_->usun->isEnabled());
  picker_->katalog->setCurrentRow(row(QStringLiteral("stary")));
  picker_->katalogClick();
  EXPECT_TRUE(picker_->usun->isEnabled());
  // No: nothing happens.
  boxes.answer(plat::mrNo);
  picker_->usun->trigger();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Czy napewno chcesz usunąć zaznaczony katalog? "));
  EXPECT_EQ(boxes.last().type, plat::DlgType::Warning);
  EXPECT_TRUE(QDir(root_ + QStringLiteral("/stary")).exists());
  boxes.answer(plat::mrYes);
  picker_->usun->trigger();
  EXPECT_FALSE(QDir(root_ + QStringLiteral("/stary")).exists());
  EXPECT_EQ(row(QStringLiteral("stary")), -1);
  EXPECT_EQ(boxes.count(), 2);

  struct Case {
    int row;
    const char* text;
  } refusals[] = {{0, "BŁĄD: Nie możesz usunąć całego dysku"},
                  {row(QStringLiteral("drzewo")), "BŁĄD: Możesz usunąć tylko podkatalog pokazanego katalogu"}};
  // Row 0 (the whole drive) and the shown folder's own path entry are refused with an error after
  // the Yes. That is why a Yes and then an Ok are queued for each.
  for (const Case& c : refusals) {
    boxes.clear();
    picker_->katalog->setCurrentRow(c.row);
    boxes.answer(plat::mrYes).answer(plat::mrOk);
    picker_->usunClick();
    EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.text));
  }
  EXPECT_TRUE(QDir(root_).exists());
}

TEST_F(FolderPickerTest, NewFindAndRefresh) {
  picker_->FormActivate();
  boxes.answerInput(QStringLiteral("nowy folder"));
  picker_->nowy->trigger();
  EXPECT_EQ(boxes.last().title, QStringLiteral("Nowy katalog lokalny"));
  EXPECT_TRUE(QDir(root_ + QStringLiteral("/nowy folder")).exists());
  EXPECT_GE(row(QStringLiteral("nowy folder")), 0);

  // The folder is made outside the picker, so only the refresh command makes it appear.
  ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/Zzz")));
  picker_->odswiez->trigger();
  EXPECT_GE(row(QStringLiteral("Zzz")), 0);

  // The first entry beginning with the answer, whatever the case of a to z.
  boxes.answerInput(QStringLiteral("win"));
  picker_->szukaj->trigger();
  EXPECT_EQ(boxes.last().title, QStringLiteral("Szukanie katalogu..."));
  // The search selects the first matching entry, ignoring case, but does not open it.
  EXPECT_EQ(picker_->katalog->currentRow(), row(QStringLiteral("win.d")));
  EXPECT_EQ(picker_->katalog->directory(), root_);  // not opened
  boxes.answerInput(QStringLiteral("DRZ"));  // the path entries count too
  picker_->szukajClick();
  EXPECT_EQ(picker_->katalog->currentRow(), row(QStringLiteral("drzewo")));
  boxes.answerInput(QStringLiteral("brak"));
  picker_->szukajClick();
  // "brak" matches nothing, so the selection from the previous search stays.
  EXPECT_EQ(picker_->katalog->currentRow(), row(QStringLiteral("drzewo")));
}

}  // namespace
