/*
 * Fills the log viewer's editor each time the program shows it, through a cursor placed at the end
 * of the document. It writes a title, then a block about the current server when the context
 * callback supplies a user. Last come the lines of the attached log list, in the colours
 * logLineColour chooses for the viewer. Clearing empties both the editor and the attached log and
 * writes the header again. Closing through done() or zamknijClick empties the editor, so the next
 * show starts from an empty document.
 */
#include "Powiekszenie.h"

#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "AccessibleNames.h"
#include "CommonDialogs.h"
#include "WidgetBuilders.h"
#include "Dialogs.h"
#include "LogList.h"
#include "Messages.h"
#include "Version.h"

namespace {

// In the language of the log viewer's context.
const plat::MessageText kMessages[] = {
    {"title", "Orbeline " ORBELINE_VERSION " - Klient FTP", "Orbeline " ORBELINE_VERSION " - FTP Client"},
    {"serverBlock", "<Dane serwera FTP>", "<Info FTP server>"},
    {"session", "Sesja:  ", "FTP session:  "},
    {"user", "Użytkownik/Konto:  ", "User/Kont:  "},
    {"host", "Nazwa serwera FTP:  ", "FTP server name:  "},
    {"password", "Hasło użytkownika:  ", "User password:  "},
    {"windowTitle", "Lista logów...", "Logs list..."},
};

QString message(const char* name, bool polish) { return plat::messageText(kMessages, name, polish); }

const plat::AccessibleText kNames[] = {{"edytor", "Lista logów", "Logs list"}};

}  // namespace

TPowiekszenie* Powiekszenie = nullptr;

TPowiekszenie::TPowiekszenie(QWidget* parent) : TextViewer(parent, "edytor", false) {
  setObjectName(QStringLiteral("Powiekszenie"));
  setWindowTitle(QStringLiteral("Lista logów..."));
  resize(700, 480);
  edytor = editor();
}

void TPowiekszenie::appendLine(const QString& text, const QColor& colour) {
  QTextCursor c(edytor->document());
  c.movePosition(QTextCursor::End);
  QTextCharFormat f;
  f.setForeground(colour);
  // A block break goes only before lines after the first, so the text never starts with an empty
  // line.
  if (!edytor->document()->isEmpty()) c.insertBlock(QTextBlockFormat(), f);
  c.insertText(text, f);  // plain text: server text is never interpreted
}

void TPowiekszenie::appendTitle(int language) {
  appendLine(QStringLiteral("   ") + message("title", language == 1), Qt::black);
  appendLine(QStringLiteral("   ") + QString(84, QLatin1Char('-')), Qt::black);
}

void TPowiekszenie::appendServerBlock(const LogViewerContext& c) {
  const bool pl = c.language == 1;
  appendLine(message("serverBlock", pl), Qt::black);
  appendLine(message("session", pl) + c.session, Qt::black);
  appendLine(message("user", pl) + c.user, Qt::black);
  appendLine(message("host", pl) + c.host, Qt::black);
  // The password appears only as that many asterisks, e.g. a length of 5 gives *****.
  appendLine(message("password", pl) + QString(c.passwordLength, QLatin1Char('*')), Qt::black);
  appendLine(QString(51, QLatin1Char('-')), Qt::black);
}

void TPowiekszenie::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TPowiekszenie::FormActivate() {
  const LogViewerContext c = ctx();
  const bool pl = c.language == 1;
  setEditTexts(pl);
  plat::setAccessibleNames(this, kNames, !pl);
  setWindowTitle(message("windowTitle", pl));
  // One edit block groups all the appends, so the whole fill counts as a single undo step.
  QTextCursor block(edytor->document());
  block.beginEditBlock();
  try {
    appendTitle(c.language);
    // Without a user name, the server block is left out.
    if (!c.user.isEmpty()) appendServerBlock(c);
    Kolorystyka();
  } catch (...) {
    edytor->clear();
    appendTitle(1);
    if (log)
      for (const QString& l : log->lines()) appendLine(l, edytor->palette().color(QPalette::Text));
  }
  block.endEditBlock();
}

void TPowiekszenie::Kolorystyka() {
  if (!log) return;
  for (const QString& line : log->lines()) appendLine(line, logLineColour(line, true));
}

void TPowiekszenie::czyscClick() {
  try {
    edytor->clear();
    if (log) log->clear();
    const LogViewerContext c = ctx();
    appendTitle(c.language);
    // Unlike a show, clearing writes the server block even when there is no user.
    appendServerBlock(c);
  } catch (...) {
    edytor->clear();
    appendTitle(1);
  }
}

void TPowiekszenie::zapiszClick() { saveAs(QStringLiteral("Logi")); }

void TPowiekszenie::drukujClick() { print(edytor->toPlainText()); }

void TPowiekszenie::zamknijClick() {
  // FormActivate only appends, so emptying the editor on close keeps the next show from adding a
  // second copy.
  edytor->clear();
  close();
}

void TPowiekszenie::FormClose() { edytor->clear(); }

void TPowiekszenie::done(int r) {
  FormClose();
  QDialog::done(r);
}
