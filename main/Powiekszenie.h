#pragma once
// The log viewer: the protocol log in a rich-text editor with a header about the current server;
// saves (rich text), prints, changes the font, clears.
#include <QString>
#include <functional>

#include "TextViewer.h"

class TLogList;

// What the viewer shows about the main window's current server.
struct LogViewerContext {
  int language = 0;  // 1 Polish, anything else English
  QString session;   // caption of the selected server-list entry
  QString user;
  QString host;
  int passwordLength = 0;
};

class TPowiekszenie : public TextViewer {
  Q_OBJECT
 public:
  explicit TPowiekszenie(QWidget* parent = nullptr);

  // Supplied by the main window.
  std::function<LogViewerContext()> context;
  TLogList* log = nullptr;

  QTextEdit* edytor = nullptr;

 public slots:
  void FormActivate();
  void zapiszClick() override;
  void drukujClick() override;
  void czyscClick() override;
  void zamknijClick() override;
  void FormClose();
  // Appends the log lines, each in its colour.
  void Kolorystyka();

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  LogViewerContext ctx() const { return context ? context() : LogViewerContext{}; }
  void appendLine(const QString& text, const QColor& colour);
  void appendTitle(int language);
  void appendServerBlock(const LogViewerContext& c);
};

extern TPowiekszenie* Powiekszenie;
