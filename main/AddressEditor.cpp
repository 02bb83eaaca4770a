/*
 * Runs the modal editor for the address book. Each programmatic show re-reads the file into the
 * visible list. Removing a row changes only that list and sets removal_pending. Save copies the
 * list into the hidden lista_kopia, rewrites the file from it and closes. Remove all deletes the
 * file outright. New runs the add-address dialog and then re-reads the file, which drops any
 * unsaved removals. A double-click or the context menu passes the row's raw bytes to the mail
 * dialog Form8.
 */
#include "AddressEditor.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include "AddressBook.h"
#include "AccessibleNames.h"
#include "DialogHelpers.h"
#include "Dialogs.h"
#include "Form1.h"
#include "NewAddress.h"
#include "UrlMailDialog.h"

namespace {

// Named captions and messages, each with a Polish and an English text.
const plat::MessageText kMessages[] = {
    {"title", "Edytyj/Usuń adres e-mail", "Edit/Remove e-mail addresses"},
    {"sendTo", "Wyślij e-mail do:", "Send e-mail to:"},
    {"newAddress", "Nowy", "New address"},
    {"remove", "Usuń", "Remove"},
    {"removeAll", "Usuń wszystkie", "Remove All"},
    {"save", "Zapisz", "Save"},
    {"close", "Zamknij", "Close"},
    {"removingTitle", "Orbeline - Usuwanie", "Orbeline - Removing"},
    {"sendToAddress", "Wyślij e-mail do: ", "Send e-mail to: "},
    {"removeQuestion", "Czy napewno chcesz usunąć adres: ", "Do You want delete address: "},
    {"removeAllQuestion", "Czy napewno chcesz usunąć wszystkie adresy?", "Do You want delete All addresses?"},
};

QString message(const char* name) { return plat::messageText(kMessages, name); }
QString caption(const char* name) { return dlg::caption(kMessages, name); }

const plat::AccessibleText kNames[] = {{"ListBox1", "Adresy e-mail", "E-mail addresses"}};

}  // namespace

TAdresy_edycja::TAdresy_edycja(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Adresy_edycja"));
  setModal(true);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  Splitter1 = dlg::named(new QSplitter(Qt::Horizontal, this), "Splitter1");
  box->addWidget(Splitter1);
  ListBox1 = dlg::named(new QListWidget(Splitter1), "ListBox1");
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  PopupMenu1 = dlg::named(new QMenu(this), "PopupMenu1");
  wyslij = PopupMenu1->addAction(QStringLiteral("Wyślij e-mail do:"));
  wyslij->setObjectName(QStringLiteral("wyslij"));
  ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The request position is in viewport coordinates, so it is mapped to global coordinates before
  // the popup opens.
  connect(ListBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(pos)); });

  auto* buttons = new QWidget(Splitter1);
  auto* column = new QVBoxLayout(buttons);
  Zmien = dlg::named(new QPushButton(buttons), "Zmien");
  usun_1 = dlg::named(new QPushButton(buttons), "usun_1");
  usun_w = dlg::named(new QPushButton(buttons), "usun_w");
  Zastosuj = dlg::named(new QPushButton(buttons), "Zastosuj");
  Anuluj = dlg::named(new QPushButton(buttons), "Anuluj");
  for (QPushButton* b : {Zmien, usun_1, usun_w, Zastosuj, Anuluj}) {
    // Auto-default is off, so Enter in the list presses none of the buttons.
    b->setAutoDefault(false);
    column->addWidget(b);
  }
  column->addStretch(1);
  // The hidden list is the staging copy that Adresy_zapisz writes to the file.
  lista_kopia = dlg::named(new QListWidget(this), "lista_kopia");
  lista_kopia->hide();
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setChildrenCollapsible(false);
  resize(480, 260);

  connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
  connect(wyslij, &QAction::triggered, this, &TAdresy_edycja::ListBox1DblClick);
  connect(usun_1, &QPushButton::clicked, this, &TAdresy_edycja::usun_1Click);
  connect(usun_w, &QPushButton::clicked, this, &TAdresy_edycja::usun_wClick);
  connect(Zastosuj, &QPushButton::clicked, this, &TAdresy_edycja::ZastosujClick);
  connect(Zmien, &QPushButton::clicked, this, &TAdresy_edycja::ZmienClick);
  connect(Anuluj, &QPushButton::clicked, this, &TAdresy_edycja::AnulujClick);
}

void TAdresy_edycja::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TAdresy_edycja::FormActivate() {
  const bool en = dlg::english();
  setWindowTitle(caption("title"));
  wyslij->setText(caption("sendTo"));
  Zmien->setText(caption("newAddress"));
  usun_1->setText(caption("remove"));
  usun_w->setText(caption("removeAll"));
  Zastosuj->setText(caption("save"));
  Anuluj->setText(caption("close"));
  plat::setAccessibleNames(this, kNames, en);
  ListBox1->clear();
  lista_kopia->clear();
  dlg::applySettingsColours({ListBox1});
  // Reading on every show discards removals that were not saved.
  Adresy_odczyt();
}

void TAdresy_edycja::Adresy_odczyt() {
  QString error;
  const std::optional<QList<QByteArray>> rows = book::read(&error);
  ListBox1->clear();
  // A file that cannot be read leaves the list empty and shows the error. A missing file simply
  // gives an empty list.
  if (!rows) {
    plat::dialogs().showError(this, error);
    return;
  }
  book::fill(ListBox1, *rows);
}

bool TAdresy_edycja::Adresy_zapisz() {
  QString error;
  if (book::rewrite(book::rows(lista_kopia), &error)) return true;
  plat::dialogs().showError(this, error);
  return false;
}

int TAdresy_edycja::highlighted() const {
  const QListWidgetItem* item = ListBox1->currentItem();
  // Returns the row of the current item only while it is also selected, and -1 otherwise.
  return item && item->isSelected() ? ListBox1->row(item) : -1;
}

QString TAdresy_edycja::removingTitle() const { return message("removingTitle"); }

void TAdresy_edycja::ListBox1Click() {
  const int row = highlighted();
  if (row < 0) return;
  wyslij->setText(caption("sendToAddress") + ListBox1->item(row)->text());
}

void TAdresy_edycja::usun_1Click() {
  const int row = highlighted();
  if (row < 0) return;
  const QString address = ListBox1->item(row)->text();
  const QString question = message("removeQuestion") + address + QLatin1Char('?');
  const int answer = plat::dialogs().messageBox(this, question, removingTitle(), plat::MB_YESNO | plat::MB_ICONEXCLAMATION);
  // Nothing is removed when the answer is No or the file no longer exists.
  if (plat::terminated() || answer != plat::IDYES || !book::exists()) return;
  // Only the highlighted row goes: a duplicate of it stays.
  delete ListBox1->takeItem(row);
  // The removal reaches the file only through Zastosuj.
  removal_pending = true;
}

void TAdresy_edycja::usun_wClick() {
  const int answer = plat::dialogs().messageBox(this, message("removeAllQuestion"), removingTitle(),
                                                plat::MB_YESNO | plat::MB_ICONEXCLAMATION);
  if (plat::terminated() || answer != plat::IDYES || !book::exists()) return;
  QString error;
  if (!book::remove(&error)) {
    plat::dialogs().showError(this, error);
    return;
  }
  ListBox1->clear();
  lista_kopia->clear();
  accept();
}

void TAdresy_edycja::ZastosujClick() {
  // With no removal since opening or since New, Save does nothing and the dialog stays open.
  if (!removal_pending) return;
  lista_kopia->clear();
  for (int i = 0; i < ListBox1->count(); ++i) lista_kopia->addItem(ListBox1->item(i)->clone());
  // Pending events are processed, and termination is checked before the file is written.
  QCoreApplication::processEvents();
  if (plat::terminated()) return;
  if (!Adresy_zapisz()) return;
  // The visible list is refilled from exactly the rows that were written.
  book::fill(ListBox1, book::rows(lista_kopia));
  QCoreApplication::processEvents();
  if (plat::terminated()) return;
  accept();
}

void TAdresy_edycja::ZmienClick() {
  // The flag is reset because the list is about to be re-read from the file.
  removal_pending = false;
  dlg::runDialogOnce<TAdresy_nowy>(this);
  if (plat::terminated()) return;
  Adresy_odczyt();
}

void TAdresy_edycja::ListBox1DblClick() {
  const int row = highlighted();
  if (row < 0 || !Form8) return;
  // The raw bytes are passed on, the same data the recipient box holds for each row.
  const QByteArray address = ListBox1->item(row)->data(book::kRawRole).toByteArray();
  // A hidden Form8 is shown first and events are processed. Form8 is then checked again, since it
  // may have gone meanwhile.
  if (!Form8->isVisible()) {
    Form8->show();
    QCoreApplication::processEvents();
    if (plat::terminated() || !Form8) return;
  }
  Form8->mailMode();
  Form8->selectRecipient(address);
  accept();
}

void TAdresy_edycja::AnulujClick() { reject(); }

void TAdresy_edycja::keyPressEvent(QKeyEvent* e) {
  FormKeyDown(e);
  if (!e->isAccepted()) QDialog::keyPressEvent(e);
}

void TAdresy_edycja::FormKeyDown(QKeyEvent* e) {
  dlg::escapeCloses(e, [this] { AnulujClick(); });
}

// The main window's menu command that opens this editor.
void TForm1::Adresy_edytuj1Click() { dlg::runDialogOnce<TAdresy_edycja>(this); }
