#pragma once
// The log viewer: the protocol log in a rich-text editor with a header about the current server;
// saves (rich text), prints, changes the font, clears.
#include <QDialog>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QTextEdit;
class QToolButton;
class TLogList;

// What the viewer shows about the main window's current server.
struct LogViewerContext {
  int language = 0;  // 1 Polish, anything else English
  QString session;   // caption of the selected server-list entry
  QString user;
  QString host;
  int passwordLength = 0;
};

class TPowiekszenie : public QDialog {
  Q_OBJECT
 public:
  explicit TPowiekszenie(QWidget* parent = nullptr);

  // Supplied by the main window.
  std::function<LogViewerContext()> context;
  TLogList* log = nullptr;

  QTextEdit* edytor = nullptr;
  QToolButton *zapisz, *drukuj, *czcionka, *czysc, *zamknij;
  QMenu* menu = nullptr;
  QAction *Kopiuj1, *Wklej1, *Wytnij1, *Zaznaczwszystko1;

 public slots:
  void FormActivate();
  void zapiszClick();
  void drukujClick();
  void czcionkaClick();
  void czyscClick();
  void zamknijClick();
  void Kopiuj1Click();
  void Wklej1Click();
  void Wytnij1Click();
  void Zaznaczwszystko1Click();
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
