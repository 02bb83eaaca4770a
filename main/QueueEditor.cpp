/*
 * Builds the queue editor as a dock window: a row of tool buttons over two side-by-side lists, the
 * queued entries with their directories on the left and their sizes on the right, each list with a
 * status bar below it and both sharing one context menu with the same commands. Every programmatic
 * show and every move of the focus from the main window to the floating editor refills both lists
 * from the main window's three queue lists, relabels everything in the current language and
 * rewrites the two counters. Removing one row removes that index from the main window's queue and
 * from both lists, and lowers the kilobyte total by the size shown in the removed row. Removing
 * all empties the queue and zeroes the total. Showing moves the keyboard focus into the left list,
 * and closing gives it back to the control that had it before.
 */
#include "QueueEditor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWindow>

#include "AccessibleNames.h"
#include "Controls.h"
#include "FocusFrame.h"
#include "Form1.h"
#include "LogList.h"
#include "Messages.h"
#include "Named.h"
#include "TransferTexts.h"

// Set at the end of the constructor; the destructor clears it only while it still points at this
// window.
TForm21* Form21 = nullptr;

namespace {

// Polish unless the interface language is 0.
const plat::MessageText kMessages[] = {
    {"buffered", "Zabuforowano plików: ", "Buffered files: "},
    {"totalSize", "Rozmiar całkowity: ", "Total size: "},
    {"title", "Edycja buforowania plików", "Buffor files edit"},
    {"usun_jeden", "Usuń zaznaczony", "Remove selected"},
    {"usun_wszystkie", "Usuń wszystkie", "Remove All"},
    {"zamknij", "Zamknij", "Close"},
    {"menu_usun_jeden", "Usuń zaznaczony plik", "Remove selected file"},
    {"menu_usun_wszystkie", "Usuń wszystkie pliki", "Remove All files"},
    {"Zamknij1", "Zamknij okno", "Close Window"},
};

// What a screen reader calls the lists, which show no caption of their own.
const plat::AccessibleText kNames[] = {
    {"ListBox1", "Zabuforowane pliki", "Buffered files"},
    {"ListBox2", "Rozmiary plików", "Files sizes"},
};

using plat::named;

// Height of the floating strip: set in the constructor, and used by wyglad when the current height
// is 0.
constexpr int kFloatingHeight = 120;
// Starting width of the size list; with stretch factors 1 and 0, the splitter gives any extra
// width to the entry list.
constexpr int kSizeListWidth = 240;

}  // namespace

TForm21::TForm21(QWidget* owner) : QDockWidget(owner) {
  setObjectName(QStringLiteral("Form21"));
  setWindowTitle(QStringLiteral("Edycja buforowania plików"));
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  // Bottom only, so when docked the editor always lies below the main window's central area.
  setAllowedAreas(Qt::BottomDockWidgetArea);
  // Its own plain font, also when docked into the bold main window.
  QFont plain = font();
  plain.setBold(false);
  setFont(plain);

  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(2, 2, 2, 2);
  column->setSpacing(2);
  auto* buttons = new QHBoxLayout;
  const auto button = [body](const char* name, const QString& text) {
    auto* b = named(new TToolButton(body), name);
    b->setText(text);
    return b;
  };
  usun_jeden = button("usun_jeden", QStringLiteral("Usuń zaznaczony"));
  // Stays off until a row is selected in either list; selectInOther turns this button and its menu
  // twin on.
  usun_jeden->setEnabled(false);
  usun_wszystkie = button("usun_wszystkie", QStringLiteral("Usuń wszystkie"));
  zamknij = button("zamknij", QStringLiteral("Zamknij"));
  QFont bold = zamknij->font();
  bold.setBold(true);
  zamknij->setFont(bold);
  Button1 = named(new QPushButton(body), "Button1");
  Button1->hide();
  for (TToolButton* b : {usun_jeden, usun_wszystkie, zamknij}) {
    buttons->addWidget(b);
    plat::showFocusFrame(b);
  }
  buttons->addStretch(1);
  column->addLayout(buttons);

  Splitter1 = named(new QSplitter(Qt::Horizontal, body), "Splitter1");
  auto* left = new QWidget(Splitter1);
  auto* leftBox = new QVBoxLayout(left);
  leftBox->setContentsMargins(0, 0, 0, 0);
  leftBox->setSpacing(0);
  ListBox1 = named(new QListWidget(left), "ListBox1");
  StatusBar1 = named(new TStatusBar(left), "StatusBar1");
  // Placeholder caption; showCounters overwrites it with the text in the right language and the
  // count.
  StatusBar1->addPanel(QStringLiteral("Zabuforowano plików:"), 50);
  leftBox->addWidget(ListBox1, 1);
  leftBox->addWidget(StatusBar1);
  auto* right = new QWidget(Splitter1);
  auto* rightBox = new QVBoxLayout(right);
  rightBox->setContentsMargins(0, 0, 0, 0);
  rightBox->setSpacing(0);
  ListBox2 = named(new QListWidget(right), "ListBox2");
  StatusBar2 = named(new TStatusBar(right), "StatusBar2");
  StatusBar2->addPanel(QStringLiteral("Rozmiar całkowity:"), 50);
  rightBox->addWidget(ListBox2, 1);
  rightBox->addWidget(StatusBar2);
  Splitter1->addWidget(left);
  Splitter1->addWidget(right);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  right->resize(kSizeListWidth, right->height());
  // 800 to 240 sets the starting split; the left side takes whatever the real width leaves over.
  Splitter1->setSizes({800, kSizeListWidth});
  column->addWidget(Splitter1, 1);
  for (QListWidget* l : {ListBox1, ListBox2}) l->setSelectionMode(QAbstractItemView::SingleSelection);
  setWidget(body);

  menu_bufor = named(new QMenu(this), "menu_bufor");
  menu_usun_jeden = menu_bufor->addAction(QStringLiteral("Usuń zaznaczony plik"));
  menu_usun_jeden->setObjectName(QStringLiteral("menu_usun_jeden"));
  menu_usun_jeden->setEnabled(false);
  menu_usun_wszystkie = menu_bufor->addAction(QStringLiteral("Usuń wszystkie pliki"));
  menu_usun_wszystkie->setObjectName(QStringLiteral("menu_usun_wszystkie"));
  menu_bufor->addSeparator();
  Zamknij1 = menu_bufor->addAction(QStringLiteral("Zamknij"));
  Zamknij1->setObjectName(QStringLiteral("Zamknij1"));
  // One menu serves both lists; it opens at the click point, mapped from the clicked list's
  // viewport to screen coordinates.
  for (QListWidget* l : {ListBox1, ListBox2}) {
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(l, &QWidget::customContextMenuRequested, this,
            [this, l](const QPoint& pos) { menu_bufor->popup(l->viewport()->mapToGlobal(pos)); });
  }

  connect(usun_jeden, &QToolButton::clicked, this, &TForm21::usun_jedenClick);
  connect(menu_usun_jeden, &QAction::triggered, this, &TForm21::usun_jedenClick);
  connect(usun_wszystkie, &QToolButton::clicked, this, &TForm21::usun_wszystkieClick);
  connect(menu_usun_wszystkie, &QAction::triggered, this, &TForm21::usun_wszystkieClick);
  connect(zamknij, &QToolButton::clicked, this, &TForm21::zamknijClick);
  connect(Zamknij1, &QAction::triggered, this, &TForm21::zamknijClick);
  // A selection in either list is mirrored into the other, so a row and its size are always chosen
  // together.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TForm21::ListBox1Click);
  connect(ListBox2, &QListWidget::itemSelectionChanged, this, &TForm21::ListBox2Click);

  // Moving from the main window to the floating editor activates it.
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this, previous = QPointer<QWindow>()](QWindow* now) mutable {
    // previous is kept in the lambda and updated on every focus change, so before is the window
    // that had the focus just before this change.
    const QPointer<QWindow> before = previous;
    previous = now;
    // Acts only when the floating, visible editor itself gains the focus, and only when some
    // window had the focus before.
    if (!now || !isFloating() || now != windowHandle() || !isVisible() || !Form1 || !before) return;
    // The focus that comes with showing belongs to the activation the show already ran.
    if (!focusedSinceShow_) {
      focusedSinceShow_ = true;
      return;
    }
    // Only a move that comes straight from the main window refills the lists, so queue changes
    // made there show up here.
    if (before == Form1->windowHandle()) FormActivate();
  });

  // A dock window of the main window, floating until the user docks it along the bottom.
  if (auto* main = qobject_cast<QMainWindow*>(owner)) main->addDockWidget(Qt::BottomDockWidgetArea, this);
  // Added to the dock area, then made floating and hidden; the first show places it through
  // wyglad.
  setFloating(true);
  resize(width(), kFloatingHeight);
  hide();
  Form21 = this;
}

TForm21::~TForm21() {
  if (Form21 == this) Form21 = nullptr;
}

// Without the main window, or with any language setting other than 0, the texts are Polish.
bool TForm21::english() const { return Form1 && Form1->settings[orb::language] == 0; }

QString TForm21::sizeText(std::int64_t kb) { return orb::kbMbText(kb); }

void TForm21::showCounters() {
  const bool pl = !english();
  // For example, 3 rows give "Buffered files: 3" in English; the total uses the same kb/MB text as
  // sizeText.
  StatusBar1->setPanelText(0, plat::messageText(kMessages, "buffered", pl) + QString::number(ListBox1->count()));
  StatusBar2->setPanelText(0, plat::messageText(kMessages, "totalSize", pl) + sizeText(BufferTotalKB));
}

void TForm21::wyglad() {
  if (!isFloating()) return;  // docked, the main window places it
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  // On a 1920×1080 primary screen the strip goes to x 2, y 930 and is 1920 wide; the current
  // height is kept unless it is 0.
  setGeometry(2, area.height() - 150, area.width(), height() > 0 ? height() : kFloatingHeight);
}

void TForm21::FormActivate() {
  wyglad();
  ListBox1->clear();
  ListBox2->clear();
  if (Form1) {
    // The shortest of the three lists sets the row count, so a row only appears when all three
    // lists have an item at that index.
    const int n = std::min({Form1->lista_bufor->count(), Form1->lista_bufor2->count(), Form1->lista_bufor3->count()});
    for (int i = 0; i < n; ++i) {
      // The left list joins the entries of lista_bufor and lista_bufor2 at the same index; the
      // right list takes lista_bufor3.
      ListBox1->addItem(Form1->lista_bufor->item(i)->text() + Form1->lista_bufor2->item(i)->text());
      ListBox2->addItem(Form1->lista_bufor3->item(i)->text());
    }
  }
  const bool pl = !english();
  const auto text = [pl](const char* name) { return plat::messageText(kMessages, name, pl); };
  setWindowTitle(text("title"));
  usun_jeden->setText(text("usun_jeden"));
  usun_wszystkie->setText(text("usun_wszystkie"));
  zamknij->setText(text("zamknij"));
  menu_usun_jeden->setText(text("menu_usun_jeden"));
  menu_usun_wszystkie->setText(text("menu_usun_wszystkie"));
  Zamknij1->setText(text("Zamknij1"));
  // The third argument selects the English names, which is the reverse of pl.
  plat::setAccessibleNames(this, kNames, !pl);
  showCounters();
}

void TForm21::FormShow() {
  if (Form1) Form1->setPanel3DockOrientation(Qt::Vertical);
}

void TForm21::FormClose() {
  if (Form1) Form1->memo1->show();
}

void TForm21::zamknijClick() {
  // close() runs closeEvent, which calls FormClose and gives the focus back.
  if (Form1) Form1->memo1->show();
  close();
}

void TForm21::selectInOther(QListWidget* from, QListWidget* to) {
  const QList<QListWidgetItem*> sel = from->selectedItems();
  if (sel.isEmpty()) return;
  // Any selection turns the single-removal commands on, even when the other list has no matching
  // row.
  usun_jeden->setEnabled(true);
  menu_usun_jeden->setEnabled(true);
  const int row = from->row(sel.first());
  // When the other list is shorter, nothing is mirrored.
  if (row >= to->count()) return;
  // Blocking the target's signals stops its itemSelectionChanged from mirroring the selection back
  // and starting a loop.
  const QSignalBlocker block(to);
  to->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void TForm21::ListBox1Click() { selectInOther(ListBox1, ListBox2); }
void TForm21::ListBox2Click() { selectInOther(ListBox2, ListBox1); }

int TForm21::selectedRow() const {
  // The entry list is checked first; the mirroring normally keeps both lists on the same row.
  for (QListWidget* l : {ListBox1, ListBox2}) {
    const QList<QListWidgetItem*> sel = l->selectedItems();
    if (!sel.isEmpty()) return l->row(sel.first());
  }
  return -1;
}

QString TForm21::Oblicz_rozmiar(const QString& text) {
  const qsizetype blank = text.indexOf(QLatin1Char(' '));
  bool ok = false;
  // Only the text before the first space is read: from "2048 KB/2 MB" it takes 2048, so a total of
  // 5000 becomes 2952.
  const std::int64_t kb = (blank < 0 ? text : text.left(blank)).toLongLong(&ok);
  // Text that does not parse leaves the total as it is; the total never drops below 0.
  if (ok) BufferTotalKB = std::max<std::int64_t>(0, BufferTotalKB - kb);
  return sizeText(BufferTotalKB);
}

void TForm21::usun_jedenClick() {
  const int i = selectedRow();
  if (i < 0 || !Form1) return;
  // The size text is read before the rows are deleted; if the size list is too short, an empty
  // text leaves the total unchanged.
  const QString size = i < ListBox2->count() ? ListBox2->item(i)->text() : QString();
  // The list index is used as the queue index, which only holds while the lists line up with the
  // main window's queue.
  Form1->removeQueueEntry(i);
  delete ListBox1->takeItem(i);
  delete ListBox2->takeItem(i);
  Oblicz_rozmiar(size);
  showCounters();
}

void TForm21::usun_wszystkieClick() {
  if (Form1) Form1->clearDownloadQueue();
  ListBox1->clear();
  ListBox2->clear();
  // Emptying the queue also zeroes the total, so the counters read 0 and 0 afterwards.
  BufferTotalKB = 0;
  showCounters();
}

void TForm21::showEvent(QShowEvent* e) {
  QDockWidget::showEvent(e);
  // Shows that come from the window system, such as restoring from minimized, do not refill the
  // lists or move the focus.
  if (e->spontaneous()) return;
  // Reset before the refill, so the first focus change that comes with this show is not taken for
  // a new activation.
  focusedSinceShow_ = false;
  FormShow();
  FormActivate();
  takeFocus();
}

void TForm21::closeEvent(QCloseEvent* e) {
  // FormClose runs before the base handler, so memo1 is shown even when the editor is closed by
  // its title bar.
  FormClose();
  giveFocusBack();
  QDockWidget::closeEvent(e);
}

void TForm21::takeFocus() {
  QWidget* before = QApplication::focusWidget();
  // Only a control outside the editor is remembered, so that closing never hands the focus back
  // into the editor.
  if (before && before != this && !isAncestorOf(before)) focusBefore_ = before;
  // Only a floating editor has its own window to raise; when docked, it lies inside the main
  // window.
  if (isFloating()) {
    raise();
    activateWindow();
  }
  ListBox1->setFocus();
}

void TForm21::giveFocusBack() {
  QWidget* now = QApplication::focusWidget();
  // The focus is given back only when the editor still holds it; if the user has already moved
  // elsewhere, it is left there.
  const bool holds = (now && isAncestorOf(now)) || (isFloating() && isActiveWindow());
  // Without a remembered control, the main window itself gets the focus; the remembered one is
  // cleared so it is never reused later.
  QWidget* back = focusBefore_ ? focusBefore_.data() : static_cast<QWidget*>(Form1);
  focusBefore_ = nullptr;
  if (!holds || !back || !back->isVisible()) return;
  back->window()->activateWindow();
  back->setFocus();
}
