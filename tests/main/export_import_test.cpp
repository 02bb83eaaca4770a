// Export and import of the category files: byte-for-byte atomic copies, the letter case of a
// target kept, every failed copy named, the refusals of "Wykonaj" and the dialog's state.
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "DirectoryFixture.h"
#include "ExportImport.h"
#include "FolderPicker.h"
#include "LocalPanel.h"
#include "TextFile.h"
#include "Volumes.h"

namespace {

using testsupport::BoxKind;

// Wykonaj refuses with this text when no category is selected, when the target is a main drive,
// and when no mode is chosen.
const QString kNothing = QStringLiteral(
    "Nie zaznaczono na liście żadnej kategorii lub wybrano główny dysk jako miejsce docelowe");
const QString kExported = QStringLiteral("Zaznaczone pliki z danymi zostały skopiowane z powodzeniem");

// The fixture has a second temporary folder as the export or import target. It opens the main form
// on slot 0, and builds the folder picker and the export dialog with that form as their parent.
class ExportImport : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    ASSERT_TRUE(other_.isValid());
    form_ = open(0);
    picker_ = new TFormy(form_.get());
    dialog_ = new TForm17(form_.get());
  }
  void TearDown() override {
    // The volume list is reset, so the one set by WykonajRefusals does not reach later tests. The
    // form goes before the base teardown.
    plat::setVolumeSource({});
    form_.reset();
    DirectoryTest::TearDown();
  }
  // With no name this gives the target folder itself, otherwise a path inside it.
  QString other(const QString& name = {}) const { return name.isEmpty() ? other_.path() : other_.filePath(name); }
  // "Pokaż katalogi" with the picker answering `folder`.
  void chooseFolder(const QString& folder) {
    // The "Formy" modal hook plays the user. It activates the picker, opens `folder` in its list
    // and presses OK, which puts the folder into the dialog's import_edit.
    onModal[QStringLiteral("Formy")] = [this, folder] {
      picker_->FormActivate();
      ASSERT_TRUE(picker_->katalog->setDirectory(folder));
      picker_->OKClick();
    };
    dialog_->katalogi->click();
  }
  QStringList names() const {
    QStringList out;
    for (int i = 0; i < dialog_->lista->count(); ++i) out << dialog_->lista->item(i)->text();
    return out;
  }
  // Each name must match exactly one list item, so a misspelt category fails the test instead of
  // selecting nothing.
  void select(std::initializer_list<const char*> categories) {
    for (const char* c : categories) {
      const auto found = dialog_->lista->findItems(QString::fromUtf8(c), Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << c;
      found.first()->setSelected(true);
    }
  }
  void exportMode() {
    dialog_->exp1->click();
    ASSERT_TRUE(dialog_->exp1->isChecked());
  }

  QTemporaryDir other_;
  std::unique_ptr<TForm1> form_;
  TFormy* picker_ = nullptr;
  TForm17* dialog_ = nullptr;
};

TEST_F(ExportImport, ExportCopiesBytesKeepsTargetCaseAndReportsSuccess) {
  // CRLF, a lone CR and a missing final line end together show that the copy is byte for byte, not
  // line by line.
  const QByteArray firmy = "A*0*a*a*^*21*0*\r\nlone\rcr\r\nno line end";
  writeRaw(QStringLiteral("p.dat"), firmy);
  writeRaw(QStringLiteral("S_LIST.DAT"), "I*0*i*i*^*21*7*\r\n");
  {
    // P.DAT already exists in upper case and is longer. The export must overwrite it under that
    // spelling, create no lower-case p.dat and leave no old tail behind.
    QFile old(other(QStringLiteral("P.DAT")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older and longer copy of the file");
  }
  // Activation lists all 8 categories and keeps the mode buttons disabled until a folder is
  // chosen.
  dialog_->FormActivate();
  EXPECT_EQ(names().size(), 8);
  EXPECT_FALSE(dialog_->exp1->isEnabled());
  chooseFolder(other());
  EXPECT_EQ(shown, QStringList{QStringLiteral("Formy")});
  EXPECT_EQ(picker_->edit_forma->text(), QStringLiteral("I"));  // neither option chosen yet
  EXPECT_EQ(dialog_->import_edit->text(), other());
  EXPECT_TRUE(dialog_->exp1->isEnabled() && dialog_->import->isEnabled() && dialog_->zaznacz->isEnabled());
  // Choosing a folder empties the category list until a mode is picked.
  EXPECT_TRUE(names().isEmpty());
  exportMode();
  select({"FIRMY", "INNE"});
  boxes.answer(plat::IDOK);
  dialog_->go->click();
  EXPECT_EQ(boxes.last().text, kExported);
  EXPECT_EQ(readPath(other(QStringLiteral("P.DAT"))), firmy);
  EXPECT_FALSE(QFile::exists(other(QStringLiteral("p.dat"))));
  // S_list.dat had no target, so it gets that spelling even though the source is S_LIST.DAT.
  EXPECT_EQ(readPath(other(QStringLiteral("S_list.dat"))), "I*0*i*i*^*21*7*\r\n");
  // Each copy gets mode 0600, whatever the source's mode.
  EXPECT_EQ(modeOf(other(QStringLiteral("P.DAT"))), mode_t(0600));
  EXPECT_EQ(modeOf(other(QStringLiteral("S_list.dat"))), mode_t(0600));
  // Exactly two files remain, so any temporary file used for the atomic copy was renamed or
  // removed.
  EXPECT_EQ(QDir(other()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary file left
}

// p.dat is missing and m.dat is a folder, so both are named in the error box. S_list.dat still
// copies and is not named.
TEST_F(ExportImport, EveryFileNotCopiedIsNamedAndSuccessIsNotClaimed) {
  writeRaw(QStringLiteral("S_list.dat"), "I*0*i*i*^*21*7*\r\n");
  ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("m.dat"))));  // a folder, not a file
  dialog_->FormActivate();
  chooseFolder(other());
  exportMode();
  select({"FIRMY", "MIASTA", "INNE"});
  boxes.answer(plat::mrOk);
  dialog_->go->click();
  ASSERT_EQ(boxes.count(), 1);
  // A partial failure shows an Error box instead of the success text.
  EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
  EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Nie skopiowano plików:\n")));
  EXPECT_TRUE(boxes.last().text.contains(file(QStringLiteral("p.dat"))));
  EXPECT_TRUE(boxes.last().text.contains(file(QStringLiteral("m.dat"))));
  EXPECT_FALSE(boxes.last().text.contains(QStringLiteral("S_list.dat")));
  EXPECT_EQ(readPath(other(QStringLiteral("S_list.dat"))), "I*0*i*i*^*21*7*\r\n");
  EXPECT_FALSE(QFile::exists(other(QStringLiteral("p.dat"))));
}

// The box gives every reason in the interface's language: the common causes from the table,
// other causes in the system's words.
TEST_F(ExportImport, ReasonsOfTheBoxAreInTheInterfacesLanguage) {
  writeRaw(QStringLiteral("S_list.dat"), "I*0*i*i*^*21*7*\r\n");
  writeRaw(QStringLiteral("pr.dat"), "P*0*p*p*^*21*3*\r\n");
  ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("m.dat"))));  // a folder, not a file
  {
    QFile target(other(QStringLiteral("PR.DAT")));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("old\r\n");
  }
  ::chmod(QFile::encodeName(other(QStringLiteral("PR.DAT"))).constData(), 0444);  // read-only by mode
  dialog_->FormActivate();
  chooseFolder(other());
  exportMode();
  select({"FIRMY", "MIASTA", "PROGRAMY"});
  boxes.answer(plat::mrOk);
  dialog_->go->click();
  ASSERT_EQ(boxes.count(), 1);
  // Reasons follow the order of the selected categories, one per line, with no newline after the
  // last one.
  EXPECT_EQ(boxes.last().text,
            QStringLiteral("Nie skopiowano plików:\n") +
                QStringLiteral("Nie można odczytać %1: nie ma takiego pliku\n").arg(file(QStringLiteral("p.dat"))) +
                QStringLiteral("Nie można odczytać %1: to nie jest zwykły plik\n").arg(file(QStringLiteral("m.dat"))) +
                QStringLiteral("Nie można zapisać %1: brak uprawnień").arg(other(QStringLiteral("PR.DAT"))));
  // The read-only target keeps its old contents.
  EXPECT_EQ(readPath(other(QStringLiteral("PR.DAT"))), "old\r\n");

  // Each case holds an errno code, whether the fault lies at the source (read) or the target
  // (write), and the expected Polish and English texts.
  struct Case {
    int code;
    bool atSource;
    const char* polish;
    const char* english;
  };
  // EROFS reads as permission denied like EACCES, and ENOSPC and EDQUOT both read as disk full.
  // kNotRegularFile at the source and EISDIR at the target both become "not a regular file".
  const Case cases[] = {
      {ENOENT, true, "Nie można odczytać /a/p.dat: nie ma takiego pliku", "Cannot read /a/p.dat: no such file"},
      {EACCES, true, "Nie można odczytać /a/p.dat: brak uprawnień", "Cannot read /a/p.dat: permission denied"},
      {EROFS, false, "Nie można zapisać /b/p.dat: brak uprawnień", "Cannot write /b/p.dat: permission denied"},
      {ENOSPC, false, "Nie można zapisać /b/p.dat: brak miejsca na dysku", "Cannot write /b/p.dat: disk full"},
      {EDQUOT, false, "Nie można zapisać /b/p.dat: brak miejsca na dysku", "Cannot write /b/p.dat: disk full"},
      {plat::kNotRegularFile, true, "Nie można odczytać /a/p.dat: to nie jest zwykły plik",
       "Cannot read /a/p.dat: not a regular file"},
      {EISDIR, false, "Nie można zapisać /b/p.dat: to nie jest zwykły plik", "Cannot write /b/p.dat: not a regular file"},
  };
  const QString source = QStringLiteral("/a/p.dat");
  for (const Case& c : cases) {
    // The fault path decides the verb: a path equal to `source` gives read, any other gives write.
    // The third argument of copyFaultText picks Polish when true.
    const plat::FileFault fault{c.atSource ? source : QStringLiteral("/b/p.dat"), c.code};
    EXPECT_EQ(orb::copyFaultText(fault, source, true), QString::fromUtf8(c.polish)) << c.code;
    EXPECT_EQ(orb::copyFaultText(fault, source, false), QString::fromUtf8(c.english)) << c.code;
  }
  // A cause outside the table keeps the system's text.
  EXPECT_EQ(orb::copyFaultText({source, EIO}, source, true),
            QStringLiteral("Nie można odczytać /a/p.dat: ") + QString::fromLocal8Bit(std::strerror(EIO)));
}

// The volume source makes `volume` a mount point next to "/". So the volume's root, "/" and the
// volume with a trailing slash are refused as main drives, while its subfolder "ab" is accepted.
TEST_F(ExportImport, WykonajRefusals) {
  const QString volume = other(QStringLiteral("wolumin"));
  ASSERT_TRUE(QDir().mkpath(volume + QStringLiteral("/ab")));
  plat::setVolumeSource([volume] { return QStringList{QStringLiteral("/"), volume}; });
  writeRaw(QStringLiteral("p.dat"), "A*0*a*a*^*21*0*\r\n");
  dialog_->FormActivate();
  chooseFolder(volume);
  exportMode();
  select({"FIRMY"});
  struct Case {
    QString folder;
    bool refused;
  } cases[] = {{volume, true}, {QStringLiteral("/"), true}, {volume + QStringLiteral("/"), true},
               {volume + QStringLiteral("/ab"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.toStdString());
    dialog_->import_edit->setText(c.folder);
    boxes.answer(plat::IDOK);
    dialog_->goClick();
    EXPECT_EQ(boxes.last().text, c.refused ? kNothing : kExported);
    // Clearing the boxes makes boxes.last() belong to the next case.
    boxes.clear();
  }
  EXPECT_EQ(readPath(volume + QStringLiteral("/ab/p.dat")), "A*0*a*a*^*21*0*\r\n");
  // None of the refused attempts wrote to the volume's root.
  EXPECT_FALSE(QFile::exists(volume + QStringLiteral("/p.dat")));

  // Nothing selected.
  dialog_->FormActivate();
  // After reactivation the earlier selection is gone, so Wykonaj refuses for lack of a category.
  exportMode();
  boxes.answer(plat::IDOK);
  dialog_->goClick();
  EXPECT_EQ(boxes.last().text, kNothing);
}

TEST_F(ExportImport, CancelAndReopenKeepsTheFolderAndWykonajCopiesNothing) {
  writeRaw(QStringLiteral("p.dat"), "mine\r\n");
  {
    QFile theirs(other(QStringLiteral("p.dat")));
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write("theirs\r\n");
  }
  dialog_->FormActivate();
  chooseFolder(other());
  dialog_->import->click();
  // Import lists only the categories whose file exists in the folder; here only p.dat, so only
  // FIRMY.
  EXPECT_EQ(names(), QStringList{QStringLiteral("FIRMY")});
  // Escape cancels the dialog: the list empties and the mode buttons are unchecked and disabled,
  // but the folder text stays.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(dialog_, &esc);
  EXPECT_TRUE(names().isEmpty());
  EXPECT_FALSE(dialog_->exp1->isChecked() || dialog_->import->isChecked() || dialog_->zaznacz->isChecked());
  EXPECT_FALSE(dialog_->exp1->isEnabled() || dialog_->import->isEnabled() || dialog_->zaznacz->isEnabled());
  EXPECT_EQ(dialog_->import_edit->text(), other());

  // With no mode chosen, activation lists all 8 categories and zaznacz selects them all. Wykonaj
  // still refuses and the local p.dat is untouched.
  dialog_->FormActivate();
  EXPECT_EQ(names().size(), 8);
  dialog_->zaznacz->setChecked(true);
  EXPECT_EQ(dialog_->lista->selectedItems().size(), 8);
  boxes.answer(plat::IDOK);
  dialog_->goClick();
  EXPECT_EQ(boxes.last().text, kNothing);
  EXPECT_EQ(readAll(QStringLiteral("p.dat")), "mine\r\n");
  dialog_->zaznacz->setChecked(false);
  EXPECT_TRUE(dialog_->lista->selectedItems().isEmpty());
}

// Import is enabled by hand and picked before the folder, so the picker still runs in mode "I".
// Only M.DAT exists there, so only MIASTA is listed.
TEST_F(ExportImport, ImportListsWhatIsThereOverwritesAndShowsIt) {
  writeRaw(QStringLiteral("m.dat"), "Stary*0*s*s*^*21*1*\r\n");
  {
    QFile m(other(QStringLiteral("M.DAT")));
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write("Nowy1*0*n*n*^*21*1*\r\nNowy2*0*n*n*^*21*1*");
  }
  dialog_->FormActivate();
  dialog_->import->setEnabled(true);
  dialog_->import->click();
  chooseFolder(other());
  EXPECT_EQ(picker_->edit_forma->text(), QStringLiteral("I"));
  EXPECT_EQ(names(), QStringList{QStringLiteral("MIASTA")});
  select({"MIASTA"});
  // A successful import shows no box. It overwrites m.dat with mode 0600, reloads the panel's
  // captions and leaves the current_category setting at 0.
  dialog_->goClick();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(readAll(QStringLiteral("m.dat")), "Nowy1*0*n*n*^*21*1*\r\nNowy2*0*n*n*^*21*1*");
  EXPECT_EQ(modeOf(file(QStringLiteral("m.dat"))), mode_t(0600));
  EXPECT_EQ(captions(*form_), (QStringList{QStringLiteral("Nowy1"), QStringLiteral("Nowy2")}));
  EXPECT_EQ(form_->settings[orb::current_category], 0);

  // A file gone after the listing is named, also after an import.
  writeRaw(QStringLiteral("u.dat"), "x\r\n");
  // The copy makes ULUBIONE appear in the listing. Removing it before Wykonaj makes the import
  // fail, and the box names the missing source in the target folder while the local u.dat stays as
  // it was.
  ASSERT_TRUE(QFile::copy(other(QStringLiteral("M.DAT")), other(QStringLiteral("u.dat"))));
  dialog_->FormActivate();
  dialog_->import->click();
  select({"ULUBIONE"});
  ASSERT_TRUE(QFile::remove(other(QStringLiteral("u.dat"))));
  boxes.answer(plat::mrOk);
  dialog_->goClick();
  EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
  EXPECT_TRUE(boxes.last().text.contains(other(QStringLiteral("u.dat"))));
  EXPECT_EQ(readAll(QStringLiteral("u.dat")), "x\r\n");
}

// With the same folder as source and target the copy reports success and leaves both the contents
// and mode 0644 as they were, not rewritten to 0600.
TEST_F(ExportImport, CopyOntoItselfChangesNothing) {
  writeRaw(QStringLiteral("pr.dat"), "P*0*p*p*^*21*3*\r\n");
  ::chmod(QFile::encodeName(file(QStringLiteral("pr.dat"))).constData(), 0644);
  QString error;
  EXPECT_TRUE(orb::copyCategoryFile(folder(), folder(), 3, &error)) << error.toStdString();
  EXPECT_EQ(readAll(QStringLiteral("pr.dat")), "P*0*p*p*^*21*3*\r\n");
  EXPECT_EQ(modeOf(file(QStringLiteral("pr.dat"))), mode_t(0644));
  // A pipe in place of a category file is no regular file, and never holds the copy.
  ASSERT_EQ(::mkfifo(QFile::encodeName(file(QStringLiteral("s.dat"))).constData(), 0600), 0);
  // Category 2 reads s.dat, which is a FIFO here. The copy must fail at once with the
  // not-a-regular-file reason and create nothing at the target.
  EXPECT_FALSE(orb::copyCategoryFile(folder(), other(), 2, &error));
  EXPECT_TRUE(error.endsWith(QStringLiteral(": to nie jest zwykły plik"))) << error.toStdString();
  EXPECT_FALSE(QFile::exists(other(QStringLiteral("s.dat"))));
}

}  // namespace
