#include "Powiekszenie.h"

#include <QMenu>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "CommonDialogs.h"
#include "WidgetBuilders.h"
#include "Dialogs.h"
#include "LogList.h"
#include "RtfWriter.h"

TPowiekszenie* Powiekszenie = nullptr;

TPowiekszenie::TPowiekszenie(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Powiekszenie"));
  setWindowTitle(QStringLiteral("Lista logów..."));
  resize(700, 480);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  // The toolbar hints exist in Polish only.
  zapisz = orb::toolBarButton(bar, "zapisz", QStringLiteral("Zapisz"), QStringLiteral("Zapisz logi"));
  drukuj = orb::toolBarButton(bar, "drukuj", QStringLiteral("Drukuj"), QStringLiteral("Drukuj"));
  czcionka = orb::toolBarButton(bar, "czcionka", QStringLiteral("Czcionka"), QStringLiteral("Wybierz czcionkę"));
  czysc = orb::toolBarButton(bar, "czysc", QStringLiteral("Czyść"), QStringLiteral("Czyść edytor"));
  zamknij = orb::toolBarButton(bar, "zamknij", QStringLiteral("Zamknij"), QStringLiteral("Zamknij okno"));
  layout->addWidget(bar);

  edytor = orb::viewerEditor(this, "edytor");
  layout->addWidget(edytor);

  menu = orb::editPopup(this, edytor, Kopiuj1, Wklej1, Wytnij1, Zaznaczwszystko1);

  connect(zapisz, &QToolButton::clicked, this, &TPowiekszenie::zapiszClick);
  connect(drukuj, &QToolButton::clicked, this, &TPowiekszenie::drukujClick);
  connect(czcionka, &QToolButton::clicked, this, &TPowiekszenie::czcionkaClick);
  connect(czysc, &QToolButton::clicked, this, &TPowiekszenie::czyscClick);
  connect(zamknij, &QToolButton::clicked, this, &TPowiekszenie::zamknijClick);
  connect(Kopiuj1, &QAction::triggered, this, &TPowiekszenie::Kopiuj1Click);
  connect(Wklej1, &QAction::triggered, this, &TPowiekszenie::Wklej1Click);
  connect(Wytnij1, &QAction::triggered, this, &TPowiekszenie::Wytnij1Click);
  connect(Zaznaczwszystko1, &QAction::triggered, this, &TPowiekszenie::Zaznaczwszystko1Click);
}

void TPowiekszenie::appendLine(const QString& text, const QColor& colour) {
  QTextCursor c(edytor->document());
  c.movePosition(QTextCursor::End);
  QTextCharFormat f;
  f.setForeground(colour);
  if (!edytor->document()->isEmpty()) c.insertBlock(QTextBlockFormat(), f);
  c.insertText(text, f);  // plain text: server text is never interpreted
}

void TPowiekszenie::appendTitle(int language) {
  appendLine(QStringLiteral("   ") + (language == 1 ? QStringLiteral("Orbeline 2.5.5 - Klient FTP")
                                                   : QStringLiteral("Orbeline 2.5.5 - FTP Client")),
             Qt::black);
  appendLine(QStringLiteral("   ") + QString(84, QLatin1Char('-')), Qt::black);
}

void TPowiekszenie::appendServerBlock(const LogViewerContext& c) {
  const bool pl = c.language == 1;
  appendLine(pl ? QStringLiteral("<Dane serwera FTP>") : QStringLiteral("<Info FTP server>"), Qt::black);
  appendLine((pl ? QStringLiteral("Sesja:  ") : QStringLiteral("FTP session:  ")) + c.session, Qt::black);
  appendLine((pl ? QStringLiteral("Użytkownik/Konto:  ") : QStringLiteral("User/Kont:  ")) + c.user, Qt::black);
  appendLine((pl ? QStringLiteral("Nazwa serwera FTP:  ") : QStringLiteral("FTP server name:  ")) + c.host, Qt::black);
  appendLine((pl ? QStringLiteral("Hasło użytkownika:  ") : QStringLiteral("User password:  ")) +
                 QString(c.passwordLength, QLatin1Char('*')),
             Qt::black);
  appendLine(QString(51, QLatin1Char('-')), Qt::black);
}

void TPowiekszenie::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TPowiekszenie::FormActivate() {
  const LogViewerContext c = ctx();
  const bool pl = c.language == 1;
  Kopiuj1->setText(pl ? QStringLiteral("Kopiuj") : QStringLiteral("Copy"));
  Wytnij1->setText(pl ? QStringLiteral("Wytnij") : QStringLiteral("Cut"));
  Wklej1->setText(pl ? QStringLiteral("Wklej") : QStringLiteral("Paste"));
  Zaznaczwszystko1->setText(pl ? QStringLiteral("Zaznacz wszystko") : QStringLiteral("Select All"));
  setWindowTitle(pl ? QStringLiteral("Lista logów...") : QStringLiteral("Logs list..."));
  QTextCursor block(edytor->document());
  block.beginEditBlock();
  try {
    appendTitle(c.language);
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
    appendServerBlock(c);
  } catch (...) {
    edytor->clear();
    appendTitle(1);
  }
}

void TPowiekszenie::zapiszClick() {
  auto name = plat::commonDialogs().saveFileName(this, QStringLiteral("Logi"), QStringLiteral("*.txt"));
  if (!name) return;
  plat::saveDocumentAsRtfOrReport(this, *edytor->document(), *name + QStringLiteral(".txt"));
}

void TPowiekszenie::drukujClick() {
  plat::commonDialogs().printDocument(this, *edytor->document(), edytor->toPlainText());
}

void TPowiekszenie::czcionkaClick() {
  if (auto f = plat::commonDialogs().chooseFont(this, edytor->font())) edytor->setFont(*f);
}

void TPowiekszenie::zamknijClick() {
  edytor->clear();
  close();
}

void TPowiekszenie::FormClose() { edytor->clear(); }

void TPowiekszenie::done(int r) {
  FormClose();
  QDialog::done(r);
}

void TPowiekszenie::Kopiuj1Click() { edytor->copy(); }
void TPowiekszenie::Wklej1Click() { edytor->paste(); }
void TPowiekszenie::Wytnij1Click() { edytor->cut(); }
void TPowiekszenie::Zaznaczwszystko1Click() { edytor->selectAll(); }
