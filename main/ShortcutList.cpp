/*
 * Shows a modal dialog listing the program's keyboard shortcuts in a bold list sized to fit its
 * widest line, with a help button and an OK button. The constructor builds the controls with
 * Polish captions. Each show the program asks for runs FormActivate, which picks the title and
 * help caption by the language from dlg::english and sets accessible names. OK, Esc and a help
 * file that opened all end the dialog by accepting it.
 */
#include "ShortcutList.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "App.h"
#include "AccessibleNames.h"
#include "DialogHelpers.h"
#include "HelpCommands.h"
#include "Messages.h"

namespace {

// Each caption is keyed by name and holds a Polish and an English text. FormActivate picks one by
// passing the negation of the English setting.
const plat::MessageText kMessages[] = {
    {"title", "Skróty klawiszowe", "ShortCut"},
    {"help", "Pomoc", "Help"},
};

const plat::AccessibleText kNames[] = {{"ListBox1", "Lista skrótów klawiszowych", "ShortCut list"}};

}  // namespace

const QStringList& TSkroty::lines() {
  // The list is built once, on the first call, and returned by reference, so the constructor's
  // three calls share the same strings. The text stays Polish whatever the language.
  static const QStringList kLines = {
      QStringLiteral("               Skróty klawiszowe programu Orbeline"),
      QString(),
      QStringLiteral("[Del]        - Usunięcie pliku na FTP jak i lokalnym komputerze"),
      QStringLiteral("[F1]          - Pomoc"),
      QStringLiteral("[F2]          - Nowy serwer FTP"),
      QStringLiteral("[F3]          - Edycja serwera FTP"),
      QStringLiteral("[F4]          - Otwórz/Uruchom plik na lokalnym komputerze"),
      QStringLiteral("[F5]          - Połącz do serwera FTP"),
      QStringLiteral("[F6]          - Wyślij plik(i) na serwer FTP"),
      QStringLiteral("[F7]          - Ściągnij plik(i) z serwera FTP"),
      QStringLiteral("[F8]          - Nowy katalog na lokalnym komputerze"),
      QStringLiteral("[F9]          - Nowy katalog na serwerze FTP"),
      QStringLiteral("[Esc]        - Zamknięcie aktywnego okna"),
      QStringLiteral("[Alt + F4]  - Zamknij program"),
  };
  return kLines;
}

TSkroty::TSkroty(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Skroty"));
  setModal(true);
  auto* column = new QVBoxLayout(this);
  ListBox1 = dlg::named(new QListWidget(this), "ListBox1");
  dlg::setBold(ListBox1);
  ListBox1->addItems(lines());
  const QFontMetrics metrics(ListBox1->font());
  int widest = 0;
  for (const QString& line : lines()) widest = std::max(widest, metrics.horizontalAdvance(line));
  // The minimum width is the widest line plus 40 pixels. The height is the line height times the
  // line count plus two: the fourteen lines give sixteen line heights, so every line has room.
  ListBox1->setMinimumSize(widest + 40, metrics.height() * (lines().size() + 2));
  column->addWidget(ListBox1, 1);

  auto* buttons = new QHBoxLayout;
  Pomoc = dlg::named(new QToolButton(this), "Pomoc");
  OK = dlg::named(new QPushButton(QStringLiteral("OK"), this), "OK");
  OK->setDefault(true);
  buttons->addWidget(Pomoc);
  buttons->addStretch(1);
  buttons->addWidget(OK);
  column->addLayout(buttons);
  // A fixed size constraint holds the dialog at its layout's size, so it cannot be resized.
  column->setSizeConstraint(QLayout::SetFixedSize);

  connect(OK, &QPushButton::clicked, this, &TSkroty::OKClick);
  connect(Pomoc, &QToolButton::clicked, this, &TSkroty::PomocClick);
  setWindowTitle(QStringLiteral("Skróty klawiszowe"));
  Pomoc->setText(QStringLiteral("Pomoc"));
}

void TSkroty::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous shows, such as restoring a minimised window, are skipped. Only shows the program
  // asks for redo the captions and names.
  if (!e->spontaneous()) FormActivate();
}

void TSkroty::FormActivate() {
  const bool en = dlg::english();
  setWindowTitle(plat::messageText(kMessages, "title", !en));
  Pomoc->setText(plat::messageText(kMessages, "help", !en));
  plat::setAccessibleNames(this, kNames, en);
}

void TSkroty::OKClick() { accept(); }

void TSkroty::PomocClick() {
  // Pending events are handled before help opens. If the program was told to end in the meantime,
  // nothing more is done. The dialog closes only when the help file opened.
  QCoreApplication::processEvents();
  if (plat::terminated()) return;
  if (help::openHelpFile(this)) accept();
}

void TSkroty::keyPressEvent(QKeyEvent* e) {
  FormKeyDown(e);
  // The base handler runs only for keys that FormKeyDown left unaccepted.
  if (!e->isAccepted()) QDialog::keyPressEvent(e);
}

void TSkroty::FormKeyDown(QKeyEvent* e) {
  dlg::escapeCloses(e, [this] { OKClick(); });
}
