/*
 * Builds the common frame of the log and text viewers: a toolbar of five buttons over a stretching
 * read-only editor, plus a copy, paste, cut and select-all popup. The save, print, clear and close
 * buttons call a subclass's overrides. The font button and the popup's actions are handled here.
 * Subclasses build their document through editor() and can reuse saveAs and print. setEditTexts
 * switches the popup and the toolbar's accessible name between Polish and English by object name.
 */
#include "TextViewer.h"

#include <QAction>
#include <QMenu>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "AccessibleNames.h"
#include "CommonDialogs.h"
#include "FocusFrame.h"
#include "Messages.h"
#include "WidgetBuilders.h"
#include "RtfWriter.h"

TextViewer::TextViewer(QWidget* parent, const char* editorName, bool separated) : QDialog(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (separated) layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  // Captures `bar` and `separated` by reference. With `separated` false, no separators are added
  // and the buttons sit side by side.
  const auto separator = [&] {
    if (separated) bar->addSeparator();
  };
  // The hints exist in Polish only.
  zapisz = orb::toolBarButton(bar, "zapisz", QStringLiteral("Zapisz"), QStringLiteral("Zapisz logi"));
  separator();
  drukuj = orb::toolBarButton(bar, "drukuj", QStringLiteral("Drukuj"), QStringLiteral("Drukuj"));
  separator();
  czcionka = orb::toolBarButton(bar, "czcionka", QStringLiteral("Czcionka"), QStringLiteral("Wybierz czcionkę"));
  separator();
  czysc = orb::toolBarButton(bar, "czysc", QStringLiteral("Czyść"), QStringLiteral("Czyść edytor"));
  separator();
  zamknij = orb::toolBarButton(bar, "zamknij", QStringLiteral("Zamknij"), QStringLiteral("Zamknij okno"));
  layout->addWidget(bar);
  // Reached by Tab, never by a click, and marked while they hold the focus.
  for (QToolButton* b : {zapisz, drukuj, czcionka, czysc, zamknij}) {
    // TabFocus keeps a mouse click on a button from taking the focus away from the editor, while
    // keyboard users can still reach the buttons by Tab.
    b->setFocusPolicy(Qt::TabFocus);
    plat::showFocusFrame(b);
  }

  editor_ = orb::viewerEditor(this, editorName);
  // Tab goes on to the toolbar instead of into the text.
  editor_->setTabChangesFocus(true);
  layout->addWidget(editor_, 1);

  // The popup returns the four actions that the connections below use, so those connections must
  // come after this call.
  menu = orb::editPopup(this, editor_, Kopiuj1, Wklej1, Wytnij1, Zaznaczwszystko1);

  // zapiszClick, drukujClick, czyscClick and zamknijClick are pure virtual, so each click runs the
  // override of the concrete viewer.
  connect(zapisz, &QToolButton::clicked, this, [this] { zapiszClick(); });
  connect(drukuj, &QToolButton::clicked, this, [this] { drukujClick(); });
  connect(czcionka, &QToolButton::clicked, this, &TextViewer::czcionkaClick);
  connect(czysc, &QToolButton::clicked, this, [this] { czyscClick(); });
  connect(zamknij, &QToolButton::clicked, this, [this] { zamknijClick(); });
  connect(Kopiuj1, &QAction::triggered, this, &TextViewer::Kopiuj1Click);
  connect(Wklej1, &QAction::triggered, this, &TextViewer::Wklej1Click);
  connect(Wytnij1, &QAction::triggered, this, &TextViewer::Wytnij1Click);
  connect(Zaznaczwszystko1, &QAction::triggered, this, &TextViewer::Zaznaczwszystko1Click);
}

namespace {

// Rows are keyed by the action's objectName, so renaming an action in editPopup without renaming
// its row leaves it without a text.
const plat::MessageText kEditTexts[] = {
    {"Kopiuj1", "Kopiuj", "Copy"},
    {"Wytnij1", "Wytnij", "Cut"},
    {"Wklej1", "Wklej", "Paste"},
    {"Zaznaczwszystko1", "Zaznacz wszystko", "Select All"},
};

const plat::AccessibleText kNames[] = {{"ToolBar1", "Pasek narzędzi", "Tool bar"}};

}  // namespace

void TextViewer::setEditTexts(bool polish) {
  for (QAction* a : {Kopiuj1, Wytnij1, Wklej1, Zaznaczwszystko1})
    a->setText(plat::messageText(kEditTexts, a->objectName().toLatin1().constData(), polish));
  // The accessible-name helper takes the reverse flag of messageText, so it is passed !polish.
  plat::setAccessibleNames(this, kNames, !polish);
}

void TextViewer::saveAs(const QString& defaultName) {
  auto name = plat::commonDialogs().saveFileName(this, defaultName, QStringLiteral("*.txt"));
  // An empty optional means the save dialog was cancelled, and nothing is written.
  if (!name) return;
  // ".txt" is always appended, so a chosen name "log" is saved as "log.txt".
  plat::saveDocumentAsRtfOrReport(this, *editor_->document(), *name + QStringLiteral(".txt"));
}

void TextViewer::print(const QString& jobTitle) {
  plat::commonDialogs().printDocument(this, *editor_->document(), jobTitle);
}

void TextViewer::czcionkaClick() {
  // Cancelling the font dialog returns no font, and the editor keeps its current one.
  if (auto f = plat::commonDialogs().chooseFont(this, editor_->font())) editor_->setFont(*f);
}

void TextViewer::Kopiuj1Click() { editor_->copy(); }
void TextViewer::Wklej1Click() { editor_->paste(); }
void TextViewer::Wytnij1Click() { editor_->cut(); }
void TextViewer::Zaznaczwszystko1Click() { editor_->selectAll(); }
