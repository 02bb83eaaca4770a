/*
 * Shows the remote directory's raw listing lines under a four-line header naming the session host,
 * in the editor that TextViewer provides. Wicej1Click copies every line of the main window's
 * ListBox1 into the viewer through fill and runs it modally. Clearing refills the viewer with the
 * header alone, and closing clears it first. Form16 points at the one live viewer: the constructor
 * sets it, and the destructor resets it only while it still points at that viewer.
 */
#include "ListingViewer.h"

#include <QListWidget>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextEdit>

#include "AccessibleNames.h"
#include "AppDialogs.h"
#include "CommonDialogs.h"
#include "Dialogs.h"
#include "RemoteListView.h"
#include "Form1.h"
#include "Messages.h"

TForm16* Form16 = nullptr;

namespace {

QString currentHost() { return Form1 ? Form1->sessionHost() : QString(); }

const plat::AccessibleText kNames[] = {{"memo1", "Szczegóły katalogów i plików", "Details of directories and files"}};

}  // namespace

TForm16::TForm16(QWidget* owner) : TextViewer(owner, "memo1", true) {
  setObjectName(QStringLiteral("Form16"));
  setWindowTitle(QStringLiteral("Info..."));
  resize(640, 440);
  memo1 = editor();
  Form16 = this;
}

TForm16::~TForm16() {
  if (Form16 == this) Form16 = nullptr;
}

QStringList TForm16::header(const QString& host) {
  // The header's last line is a rule of 22 dashes. Clearing always keeps these four lines, so the
  // viewer is never fully empty.
  return {QStringLiteral("Szczegóły katalogów i plików na: ") + host, QStringLiteral("LEGENDA"),
          QStringLiteral("Prawa dostępu | Użytkownik | Data modyfikacji | Nazwa udziłu"), QString(22, QLatin1Char('-'))};
}

void TForm16::fill(const QString& host, const QStringList& lines) {
  QStringList all = header(host);
  all += lines;
  // Listing lines are plain text, never markup; one insertion lays the document out once.
  memo1->setPlainText(all.join(QLatin1Char('\n')));
}

void TForm16::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only shows that the program requests refresh the texts and accessible names in the current
  // message language. Spontaneous shows coming from the window system are skipped.
  if (!e->spontaneous()) FormActivate();
}

void TForm16::FormActivate() {
  const bool polish = plat::polishMessages();
  setEditTexts(polish);
  plat::setAccessibleNames(this, kNames, !polish);
}

void TForm16::zapiszClick() { saveAs(QStringLiteral("katalogi")); }

void TForm16::drukujClick() { print(plat::printJobTitle(memo1->toPlainText())); }

void TForm16::czyscClick() { fill(currentHost(), {}); }

void TForm16::zamknijClick() {
  czyscClick();
  close();
}

// ---- The main window's command

void TForm1::Wicej1Click() {
  // Does nothing while remote commands are busy or before the viewer exists. Otherwise every line
  // of ListBox1 is copied, from 0 to count-1.
  if (!remoteCommandsIdle() || !Form16) return;
  QStringList lines;
  const int n = ListBox1->count();
  lines.reserve(n);
  for (int i = 0; i < n; ++i) lines << ListBox1->text(i);
  Form16->fill(sessionHost(), lines);
  execModal(Form16);
}
