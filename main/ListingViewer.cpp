#include "ListingViewer.h"

#include <QListWidget>
#include <QMenu>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppDialogs.h"
#include "CommonDialogs.h"
#include "Dialogs.h"
#include "RemoteListView.h"
#include "WidgetBuilders.h"
#include "Form1.h"
#include "RtfWriter.h"

TForm16* Form16 = nullptr;

namespace {

QString currentHost() { return Form1 ? Form1->sessionHost() : QString(); }

}  // namespace

TForm16::TForm16(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Form16"));
  setWindowTitle(QStringLiteral("Info..."));
  resize(640, 440);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  // The hints exist in Polish only.
  zapisz = orb::toolBarButton(bar, "zapisz", QStringLiteral("Zapisz"), QStringLiteral("Zapisz logi"));
  bar->addSeparator();
  drukuj = orb::toolBarButton(bar, "drukuj", QStringLiteral("Drukuj"), QStringLiteral("Drukuj"));
  bar->addSeparator();
  czcionka = orb::toolBarButton(bar, "czcionka", QStringLiteral("Czcionka"), QStringLiteral("Wybierz czcionkę"));
  bar->addSeparator();
  czysc = orb::toolBarButton(bar, "czysc", QStringLiteral("Czyść"), QStringLiteral("Czyść edytor"));
  bar->addSeparator();
  zamknij = orb::toolBarButton(bar, "zamknij", QStringLiteral("Zamknij"), QStringLiteral("Zamknij okno"));
  layout->addWidget(bar);

  memo1 = orb::viewerEditor(this, "memo1");
  layout->addWidget(memo1, 1);

  menu = orb::editPopup(this, memo1, Kopiuj1, Wklej1, Wytnij1, Zaznaczwszystko1);

  connect(zapisz, &QToolButton::clicked, this, &TForm16::zapiszClick);
  connect(drukuj, &QToolButton::clicked, this, &TForm16::drukujClick);
  connect(czcionka, &QToolButton::clicked, this, &TForm16::czcionkaClick);
  connect(czysc, &QToolButton::clicked, this, &TForm16::czyscClick);
  connect(zamknij, &QToolButton::clicked, this, &TForm16::zamknijClick);
  connect(Kopiuj1, &QAction::triggered, this, &TForm16::Kopiuj1Click);
  connect(Wklej1, &QAction::triggered, this, &TForm16::Wklej1Click);
  connect(Wytnij1, &QAction::triggered, this, &TForm16::Wytnij1Click);
  connect(Zaznaczwszystko1, &QAction::triggered, this, &TForm16::Zaznaczwszystko1Click);
  Form16 = this;
}

TForm16::~TForm16() {
  if (Form16 == this) Form16 = nullptr;
}

QStringList TForm16::header(const QString& host) {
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
  if (!e->spontaneous()) FormActivate();
}

void TForm16::FormActivate() {
  const bool pl = Form1 && Form1->polish();
  Kopiuj1->setText(pl ? QStringLiteral("Kopiuj") : QStringLiteral("Copy"));
  Wytnij1->setText(pl ? QStringLiteral("Wytnij") : QStringLiteral("Cut"));
  Wklej1->setText(pl ? QStringLiteral("Wklej") : QStringLiteral("Paste"));
  Zaznaczwszystko1->setText(pl ? QStringLiteral("Zaznacz wszystko") : QStringLiteral("Select All"));
}

void TForm16::zapiszClick() {
  auto name = plat::commonDialogs().saveFileName(this, QStringLiteral("katalogi"), QStringLiteral("*.txt"));
  if (!name) return;
  plat::saveDocumentAsRtfOrReport(this, *memo1->document(), *name + QStringLiteral(".txt"));
}

void TForm16::drukujClick() {
  plat::commonDialogs().printDocument(this, *memo1->document(), plat::printJobTitle(memo1->toPlainText()));
}

void TForm16::czcionkaClick() {
  if (auto f = plat::commonDialogs().chooseFont(this, memo1->font())) memo1->setFont(*f);
}

void TForm16::czyscClick() { fill(currentHost(), {}); }

void TForm16::zamknijClick() {
  czyscClick();
  close();
}

void TForm16::Kopiuj1Click() { memo1->copy(); }
void TForm16::Wklej1Click() { memo1->paste(); }
void TForm16::Wytnij1Click() { memo1->cut(); }
void TForm16::Zaznaczwszystko1Click() { memo1->selectAll(); }

// ---- The main window's command

void TForm1::Wicej1Click() {
  if (!remoteCommandsIdle() || !Form16) return;
  QStringList lines;
  const int n = ListBox1->count();
  lines.reserve(n);
  for (int i = 0; i < n; ++i) lines << ListBox1->text(i);
  Form16->fill(sessionHost(), lines);
  execModal(Form16);
}
