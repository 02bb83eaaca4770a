/*
 * Shows the start-up category chooser. It lists every category index from 0 to orb::kAllServers,
 * shows a read-only description of the highlighted entry and names that entry in a status bar.
 * Highlighting an entry enables the load button. Loading stores the index in Form1's
 * current-category setting, opens it through Form1 and then accepts. Esc and window-close requests
 * are refused until one of the two buttons sets leaving_, and the close button also ends the
 * program. The global F_kreator points at the live instance while it exists.
 */
#include "StartChooser.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "AccessibleNames.h"
#include "App.h"
#include "Colors.h"
#include "Controls.h"
#include "DialogHelpers.h"
#include "FocusFrame.h"
#include "Form1.h"
#include "ServerDirectory.h"

// The constructor sets this, and the destructor clears it only when it still points at that
// instance.
TF_kreator* F_kreator = nullptr;

namespace {

const plat::MessageText kMessages[] = {
    {"title", "Klient FTP", "FTP Client"},
    {"welcome", "Witamy w programie Orbeline", "Welcome to Orbeline program"},
    {"chooseCategory", "Wybierz kategorię serwerów którą mam uruchomić... ", "Select a category from You want run..."},
    {"load", "ZAŁADUJ", "LOAD"},
    {"closeProgram", "Zamknij program", "Close program"},
    {"selectCategoryStatus", "Wybierz kategorię...", "Select category..."},
    {"selectedCategory", "Wybrano kategorię: ", "Selected category: "},
};

// What a screen reader calls the list and the description, which show no caption of their own.
const plat::AccessibleText kNames[] = {
    {"lista", "Kategorie serwerów", "Server categories"},
    {"Memo1", "Opis kategorii", "Category description"},
};

QString caption(const char* name) { return dlg::caption(kMessages, name); }

// There is one row per category index, with up to three lines each. A nullptr marks an unused
// slot, which description skips.
const char* const kDescriptions[9][3] = {
    {"W tej kategorii powinny znajdować się serwery", "konkretnych firmowe, np. HP, Microsoft",
     "oraz innych producentów sprzętu i oprogramowania"},
    {"W tej kategorii powinny znajdować się serwery", "konkretnych miejscowości, np. Warszawa, Łódź,",
     "Berlin, Oslo, Paryż, Rzym itp."},
    {"W tej kategorii powinny znajdować się serwery", "szkół i uczelni (materiały dla uczniów i studentów)",
     "informatyczne pomoce naukowe itp."},
    {"W tej kategorii powinny znajdować się serwery", "z programami edukacyjnymi, narzędziowymi itp.", nullptr},
    {"W tej kategorii powinny znajdować się serwery", "z muzyką np. MP3, Wave, informacje o koncertach", nullptr},
    {"W tej kategorii powinny znajdować się serwery", "dowolne według uznania użytkownika", nullptr},
    {"W tej kategorii powinny znajdować się serwery", "prywatne dla danego użytkownika (osobiste)", nullptr},
    {"W tej kategorii powinny znajdować się serwery", "dowolne według uznania użytkownika",
     "które nie należą do żadnej z powyższych kategorii"},
    {"W tej kategorii znajdują się wszystkie serwery", "zapisane w programie Orbeline", nullptr},
};

}  // namespace

QStringList TF_kreator::description(int index) {
  QStringList lines;
  // An index out of range gives an empty list instead of reading past the table. Since indices run
  // up to orb::kAllServers, that constant must stay within the table's nine rows.
  if (index < 0 || index > orb::kAllServers) return lines;
  for (const char* line : kDescriptions[index])
    if (line) lines << QString::fromUtf8(line);
  return lines;
}

TF_kreator::TF_kreator(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("F_kreator"));
  setModal(true);
  Label1 = dlg::named(new QLabel(this), "Label1");
  dlg::setBold(Label1);
  dlg::setTextColour(Label1, dlg::kNavy);
  Label2 = dlg::named(new QLabel(this), "Label2");
  lista = dlg::named(new QListWidget(this), "lista");
  dlg::setBold(lista);
  lista->setSelectionMode(QAbstractItemView::SingleSelection);
  applyControlColours(lista, kInfoBackgroundColour, valueFromColour(dlg::kNavy));
  // The filter sits on the viewport because Qt delivers a list's mouse events there. eventFilter
  // uses it to catch double clicks.
  lista->viewport()->installEventFilter(this);
  Memo1 = dlg::named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  // This is tall enough for three lines, the most any description has, plus 14 pixels for the
  // frame.
  Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * 3 + 14);
  plat::showFocusFrame(Memo1);  // read-only, it shows no cursor
  ok = dlg::named(new QPushButton(this), "ok");
  // The button stays disabled until listaClick finds a highlighted entry.
  ok->setEnabled(false);
  Anuluj = dlg::named(new QPushButton(this), "Anuluj");
  // With auto-default off, neither button becomes the dialog's default when it takes focus, so
  // Enter does not press one.
  for (QPushButton* b : {ok, Anuluj}) b->setAutoDefault(false);
  status = dlg::named(new TStatusBar(this), "status");
  status->addPanel(QString(), 300);

  auto* column = new QVBoxLayout(this);
  column->addWidget(Label1);
  column->addWidget(Label2);
  column->addWidget(lista, 1);
  column->addWidget(Memo1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addStretch(1);
  buttons->addWidget(Anuluj);
  column->addLayout(buttons);
  column->addWidget(status);
  setMinimumSize(380, 420);

  // currentRowChanged also fires with -1, for example when the list is cleared, and that case is
  // skipped. itemClicked covers a click on the row that is already current, which raises no row
  // change.
  connect(lista, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) listaClick();
  });
  connect(lista, &QListWidget::itemClicked, this, [this] { listaClick(); });
  connect(ok, &QPushButton::clicked, this, &TF_kreator::okClick);
  connect(Anuluj, &QPushButton::clicked, this, &TF_kreator::AnulujClick);
  // The captions start in Polish. FormActivate switches them when English is the chosen language.
  setCaptions(false);
  F_kreator = this;
}

TF_kreator::~TF_kreator() {
  if (F_kreator == this) F_kreator = nullptr;
}

void TF_kreator::setCaptions(bool english) {
  auto caption = [english](const char* name) { return plat::messageText(kMessages, name, !english); };
  setWindowTitle(caption("title"));
  Label1->setText(caption("welcome"));
  Label2->setText(caption("chooseCategory"));
  ok->setText(caption("load"));
  Anuluj->setText(caption("closeProgram"));
  status->setPanelText(0, caption("selectCategoryStatus"));
  plat::setAccessibleNames(this, kNames, english);
}

void TF_kreator::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TF_kreator::FormActivate() {
  // This is reset so that a chooser shown again refuses to close until a button is used.
  leaving_ = false;
  {
    // Signals are blocked while the list is refilled, so clearing it and setting the row run no
    // listaClick. Row -1 leaves nothing highlighted.
    const QSignalBlocker quiet(lista);
    lista->clear();
    for (int i = 0; i <= orb::kAllServers; ++i) lista->addItem(orb::categoryName(i));
    lista->setCurrentRow(-1);
  }
  if (dlg::english()) setCaptions(true);
}

int TF_kreator::highlighted() const {
  const QListWidgetItem* item = lista->currentItem();
  // An item can be current without being selected. Only a current item that is also selected
  // counts.
  return item && item->isSelected() ? lista->row(item) : -1;
}

void TF_kreator::listaClick() {
  const int index = highlighted();
  if (index < 0) return;
  ok->setEnabled(true);
  status->setPanelText(0, caption("selectedCategory") + orb::categoryName(index));
  Memo1->setPlainText(description(index).join(QLatin1Char('\n')));
}

void TF_kreator::listaDblClick() { okClick(); }

void TF_kreator::okClick() {
  const int index = highlighted();
  // With no highlighted entry, or no Form1, the dialog still accepts without opening a category.
  if (index >= 0 && Form1) {
    Form1->settings[orb::current_category] = index;
    Form1->openStartCategory(index);
  }
  // If opening the category ended the program, the dialog is left as it is.
  if (plat::terminated()) return;
  leaving_ = true;
  accept();
}

void TF_kreator::AnulujClick() {
  // leaving_ is set first so closeEvent lets the close through. done is called on the base class
  // because reject is overridden to do nothing.
  leaving_ = true;
  QDialog::done(QDialog::Rejected);
  plat::terminate();
}

// This is left empty so nothing that goes through reject, Esc included, can dismiss the chooser.
// The buttons leave through accept or done.
void TF_kreator::reject() {}

// A window-close request is ignored unless a button has set leaving_.
void TF_kreator::closeEvent(QCloseEvent* e) {
  if (leaving_)
    e->accept();
  else
    e->ignore();
}

bool TF_kreator::eventFilter(QObject* watched, QEvent* e) {
  // A double click anywhere in the list, on an entry or on empty space.
  if (watched == lista->viewport() && e->type() == QEvent::MouseButtonDblClick) {
    listaDblClick();
    // The event is consumed so the list does not also handle the double click.
    return true;
  }
  return QDialog::eventFilter(watched, e);
}
