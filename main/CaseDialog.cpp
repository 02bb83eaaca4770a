/*
 * Builds the letter-case dialog and runs the two rename passes it starts. ZmienClick disables both
 * buttons and calls TForm1::zmiana_liter for the remote list (Edit1 "0") or zmiana_liter2 for the
 * local list. Both passes read the chosen case from the global Form15's radio button and report
 * progress through Form15->showStep, so they depend on the constructor having set Form15. Each
 * pass stops at its first refused rename with one error box. Every close goes through done(),
 * which re-enables the buttons and empties the bar.
 */
#include "NativeNames.h"
#include "CaseDialog.h"

#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <sys/stat.h>

#include "AccessibleNames.h"
#include "App.h"
#include "Dialogs.h"
#include "Listing.h"
#include "Messages.h"
#include "RemoteListView.h"
#include "WaitCursor.h"
#include "WidgetBuilders.h"
#include "Form1.h"
#include "LocalPanel.h"

TForm15* Form15 = nullptr;

namespace {

bool english() { return orb::dialogsInEnglish(); }

// The form's own texts follow the dialogs' rule; the boxes follow the message rule.
const plat::MessageText kMessages[] = {
    {"caseRefused", "Nie masz wystarczających praw dostępu aby przeprowadzać zmiany na plikach ",
     "You cannot right rename files: Permision danied"},
    {"renameRefused", "Nie masz wystarczających praw dostępu aby zmienić nazwę katalogu",
     "You cannot rename directory: Permision danied"},
    {"title", "Zmień...", "Change..."},
    {"options", "Opcje zmiany", "Change option"},
    {"change", "Zmień", "Change"},
    {"cancel", "Anuluj", "Cancel"},
    {"lower", "Zmień nazwy wszystkich plików na małe litery", "Change all files name on the lower letters"},
    {"upper", "ZMIEŃ NAZWY WSZYSTKICH PLIKÓW NA DUŻE LITERY", "CHANGE ALL FILES NAME ON THE UPPER LETTERS"},
    {"doneIn", "Wykonano w: ", "Down in: "},
    {"doneNone", "Wykonano w: 0%", "Down in: 0%"},
    {"wait", "Czekaj...", "Wait..."},
};

// What a screen reader calls the bar, which shows no text of its own.
const plat::AccessibleText kNames[] = {{"pas", "Postęp zmiany nazw", "Progress of renaming"}};

QString formText(const char* name) { return plat::messageText(kMessages, name, !english()); }

// Two paths that are one file (a volume that ignores letter case, or links of one file).
bool sameFile(const QString& a, const QString& b) {
  // lstat does not follow links, so links are compared as themselves. Renaming "a.txt" to "A.TXT"
  // on a volume that ignores case finds one inode for both paths. Where "A.TXT" does not exist,
  // the second lstat fails, the result is false, and the caller uses the no-replace rename.
  struct stat sa {}, sb {};
  return ::lstat(plat::toNativePath(a).constData(), &sa) == 0 && ::lstat(plat::toNativePath(b).constData(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The first failure of a pass; it ends there.
void passFailedBox(bool upper) {
  const QString text = plat::messageText(kMessages, upper ? "caseRefused" : "renameRefused");
  plat::dialogs().messageDlg(Form1, text, plat::DlgType::Error, plat::mbOK);
}

// Without the dialog, a pass works in lower case.
bool upperCase() { return Form15 && Form15->r_duze->isChecked(); }

// Without the dialog, progress is not shown at all.
void step(int index, int count) {
  if (Form15) Form15->showStep(index, count);
}

}  // namespace

TForm15::TForm15(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Form15"));
  setWindowTitle(QStringLiteral("Zmień..."));
  auto* column = new QVBoxLayout(this);
  GroupBox1 = orb::named(new QGroupBox(this), "GroupBox1");
  auto* options = new QVBoxLayout(GroupBox1);
  r_male = orb::named(new QRadioButton(GroupBox1), "r_male");
  r_duze = orb::named(new QRadioButton(GroupBox1), "r_duze");
  // Lower case is the default choice.
  r_male->setChecked(true);
  options->addWidget(r_male);
  options->addWidget(r_duze);
  column->addWidget(GroupBox1);
  pas = orb::named(new QProgressBar(this), "pas");
  // The range is temporary; showStep sets the maximum to each pass's entry count.
  pas->setRange(0, 100);
  pas->setValue(0);
  pas->setTextVisible(false);
  column->addWidget(pas);
  procent = orb::named(new QLabel(this), "procent");
  column->addWidget(procent);
  Zmien = orb::named(new QPushButton(this), "Zmien");
  Anuluj = orb::named(new QPushButton(this), "Anuluj");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Zmien);
  buttons->addWidget(Anuluj);
  column->addLayout(buttons);
  Edit1 = orb::named(new QLineEdit(this), "Edit1");
  Edit1->hide();
  connect(Zmien, &QPushButton::clicked, this, &TForm15::ZmienClick);
  connect(Anuluj, &QPushButton::clicked, this, &TForm15::AnulujClick);
  // Fills in the texts at once, so the widgets have text before the first show.
  FormActivate();
  Form15 = this;
}

TForm15::~TForm15() {
  if (Form15 == this) Form15 = nullptr;
}

void TForm15::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only a show by the program reloads the texts for the current language; a show from the window
  // system does not.
  if (!e->spontaneous()) FormActivate();
}

void TForm15::FormActivate() {
  setWindowTitle(formText("title"));
  GroupBox1->setTitle(formText("options"));
  Zmien->setText(formText("change"));
  Anuluj->setText(formText("cancel"));
  r_male->setText(formText("lower"));
  r_duze->setText(formText("upper"));
  procent->setText(formText("doneNone"));
  plat::setAccessibleNames(this, kNames, english());
}

void TForm15::showStep(int index, int count) {
  // For entry 3 of 12, the bar shows 3 of 12 and the label reads the "doneIn" text followed by
  // 25%.
  pas->setMaximum(count);
  pas->setValue(index);
  const QString p = QString::number(orb::roundedPercent(index, count));
  procent->setText(formText("doneIn") + p + QLatin1Char('%'));
  // repaint() draws at once, because a pass runs without returning to the event loop.
  repaint();
}

void TForm15::ZmienClick() {
  // Ignores the click when there is no main window, when remote commands are still running, or
  // when a pass is already running. The last case can happen when processEvents re-enters during a
  // pass.
  if (!Form1 || !Form1->remoteCommandsIdle() || !Zmien->isEnabled()) return;
  Zmien->setEnabled(false);
  Anuluj->setEnabled(false);
  setWindowTitle(formText("wait"));
  {
    plat::WaitCursor wait;
    // Edit1 holding "0" chooses the remote pass; any other text chooses the local one.
    if (Edit1->text() == QLatin1String("0")) Form1->zmiana_liter();
    else Form1->zmiana_liter2();
  }
  // When the application is terminating, the dialog is left as it is.
  if (plat::terminated()) return;
  // The dialog closes as accepted even after a pass stopped at a failure.
  done(QDialog::Accepted);
  QCoreApplication::processEvents();
}

void TForm15::AnulujClick() { done(QDialog::Rejected); }

void TForm15::FormClose() {
  Zmien->setEnabled(true);
  Anuluj->setEnabled(true);
  pas->setValue(0);
}

// FormClose runs first on every close (accept, reject or Esc), so the next opening starts with the
// buttons enabled and the bar at zero.
void TForm15::done(int r) {
  FormClose();
  QDialog::done(r);
}

void TForm15::reject() {
  // Not while a pass runs: it ends the dialog itself.
  if (Anuluj->isEnabled()) AnulujClick();
}

// ---- The passes

void TForm1::zmiana_liter() {
  if (!remoteCommandsIdle()) return;
  const bool upper = upperCase();
  std::vector<orb::RemoteEntry> rows;
  // Takes a snapshot of the view's rows in order. A row with no data becomes an empty RemoteEntry,
  // so each index still matches the view.
  const int count = l3->topLevelItemCount();
  rows.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    const orb::ListingRow* row = remoteRow(i);
    rows.push_back(row ? orb::RemoteEntry{row->nameBytes(), row->entry.isDirectory} : orb::RemoteEntry{});
  }
  std::vector<std::string> listed;
  listed.reserve(remoteRows().size());
  for (const orb::ListingRow& r : remoteRows()) listed.push_back(r.nameBytes());
  // The session serial and client pointer are captured, so that alive can tell whether the session
  // changed while the batch ran.
  const std::uint64_t serial = session_serial;
  TIdFTP* const ftp = FTP.get();
  batch_active_ = true;
  // The guard clears batch_active_ on every exit, including an exception out of changeCase.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{batch_active_};
  orb::RemoteBatchCallbacks report;
  report.alive = [this, serial, ftp] { return batchSessionAlive(serial, ftp); };
  report.begins = [](std::size_t index, std::size_t n) { step(int(index), int(n)); };
  // Every refusal shows the same box; the index and entry are not used.
  report.refused = [upper](std::size_t, const orb::RemoteEntry&) { passFailedBox(upper); };
  const orb::RemoteBatchOutcome out = orb::RemoteBatch(*FTP, report).changeCase(rows, listed, upper);
  // An incomplete batch returns without reloading the directory.
  if (!out.complete(rows.size())) return;
  // Cleared here, ahead of the guard, so the flag is already false while ChageDir reloads the
  // listing.
  batch_active_ = false;
  ChageDir(CurrentDirEdit->text());
}

void TForm1::zmiana_liter2() {
  if (batch_active_) return;
  const bool upper = upperCase();
  const QString folder = localFolder();
  QStringList names;
  // The names are collected before any rename, so renaming cannot shift the indexes.
  for (int i = 0; i < pliki->count(); ++i) names << pliki->fileName(i);
  const int count = int(names.size());
  for (int i = 0; i < count; ++i) {
    // The step is shown before every entry, unchanged ones included. With four names the bar goes
    // 0, 1, 2, 3 of 4.
    step(i, count);
    const QString to = orb::asciiCase(names[i], upper);
    if (to == names[i]) continue;
    const QString fromPath = localPathOf(folder, names[i]), toPath = localPathOf(folder, to);
    // Another file of the new name is never replaced; the same file under another case is renamed.
    const bool ok = sameFile(fromPath, toPath)
                        ? ::rename(plat::toNativePath(fromPath).constData(), plat::toNativePath(toPath).constData()) == 0
                        : local::renameNoReplace(fromPath, toPath) == local::RenameResult::Ok;
    // The pass stops here. Earlier renames stay done, and the list is not reread.
    if (!ok) {
      passFailedBox(upper);
      return;
    }
  }
  pliki->reread();
  QCoreApplication::processEvents();
}
