// The search bar of the server list: a whole-name search on Enter and an incremental search as
// the user types; and the print-out of the server list.
#include <QAction>
#include <QEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QCheckBox>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>


#include "App.h"
#include "CommonDialogs.h"
#include "Form1.h"
#include "ServerDirectory.h"
#include "TextFile.h"

namespace {

// Keys of the search edit reach the form's handler before the edit takes them.
class SearchKeys : public QObject {
 public:
  SearchKeys(TForm1* form, QObject* parent) : QObject(parent), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && form_->szukajKeyPress(static_cast<QKeyEvent*>(e))) return true;
    return QObject::eventFilter(watched, e);
  }

 private:
  TForm1* form_;
};

// The open search bar: the title row keeps the closed bar's height at the top, and the search
// edit fills the row under it.
class SearchBarRows : public QObject {
 public:
  SearchBarRows(QWidget* bar, QWidget* edit, int titleHeight) : QObject(bar), bar_(bar), edit_(edit), title_(titleHeight) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == bar_ && e->type() == QEvent::Resize) {
      const int below = std::max(0, bar_->height() - title_);
      bar_->setContentsMargins(0, 0, 0, below);
      edit_->setGeometry(2, title_ + 1, std::max(0, bar_->width() - 4), std::max(0, below - 3));
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  QWidget* bar_;
  QWidget* edit_;
  int title_;
};

// The first `n` characters of `name` equal `text`, letters a to z compared without case.
bool beginsWith(const QString& name, const QString& text, int n) {
  const QString head = name.left(std::max(n, 0));
  if (head.size() != text.size()) return false;
  auto upper = [](char16_t c) { return c >= 'a' && c <= 'z' ? char16_t(c - 'a' + 'A') : c; };
  for (qsizetype i = 0; i < head.size(); ++i)
    if (upper(head[i].unicode()) != upper(text[i].unicode())) return false;
  return true;
}

}  // namespace

void TForm1::bindServerSearch() {
  Panel5->installEventFilter(new SearchBarRows(Panel5, szukaj, kSearchBarClosed));
  setControlHeight(Panel5, kSearchBarClosed);
  szukaj->setMinimumWidth(160);
  szukaj->installEventFilter(new SearchKeys(this, szukaj));
  connect(szukaj, &QLineEdit::textChanged, this, [this] { szukajChange(); });
  connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
  if (QAction* a = menuItem(QStringLiteral("ftp_drukuj"))) connect(a, &QAction::triggered, this, &TForm1::ftp_drukujClick);

  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(13);
  font.setBold(true);
  edit_drukuj->setFont(font);
  edit_drukuj->document()->setDefaultFont(font);
  edit_drukuj->setLineWrapMode(QTextEdit::NoWrap);
  edit_drukuj->setAcceptRichText(false);
  edit_drukuj->setTextColor(Qt::black);
}

// ---- Search bar

void TForm1::SpeedButton1Click() {
  if (Panel5->height() == kSearchBarClosed) {
    setControlHeight(Panel5, kSearchBarOpen);
    szukaj->show();
    szukaj->setFocus();
    szukaj->setProperty(kTagProperty, 105);
  } else {
    szukaj->setProperty(kTagProperty, 200);
    setControlHeight(Panel5, kSearchBarClosed);
    szukaj->hide();
    szukaj->clear();
  }
}

void TForm1::zamknij_szukanie() {
  setControlHeight(Panel5, kSearchBarClosed);
  szukaj->hide();
  szukaj->clear();
  Panel5->repaint();
  QCoreApplication::processEvents();
}

void TForm1::showSearchHit(int row) {
  QTreeWidgetItem* item = ftp_lista->topLevelItem(row);
  ftp_lista->setCurrentItem(item);
  ftp_lista->setFocus();
  // The entry comes to rest about 50 pixels below the top of the list.
  const int offset = ftp_lista->visualItemRect(item).top() - 50;
  QScrollBar* bar = ftp_lista->verticalScrollBar();
  if (ftp_lista->verticalScrollMode() == QAbstractItemView::ScrollPerPixel) {
    bar->setValue(bar->value() + offset);
  } else {
    const int rowHeight = std::max(1, ftp_lista->visualItemRect(item).height());
    bar->setValue(bar->value() + offset / rowHeight);
  }
}

void TForm1::Szukaj_wyraz() {
  const QString text = szukaj->text();
  for (int i = 0; i < ftp_lista->topLevelItemCount(); ++i) {
    if (!beginsWith(ftp_lista->topLevelItem(i)->text(0), text, int(text.size()))) continue;
    showSearchHit(i);
    return;
  }
}

bool TForm1::szukaj_znakow(const QString& text) {
  if (search_position < 0) search_position = 0;
  for (; search_position < ftp_lista->topLevelItemCount(); ++search_position) {
    if (!beginsWith(ftp_lista->topLevelItem(search_position)->text(0), text, search_length)) continue;
    showSearchHit(search_position);
    return true;
  }
  return false;
}

bool TForm1::szukajKeyPress(QKeyEvent* e) {
  if (szukaj_cale->isChecked()) {
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
    Szukaj_wyraz();
    return true;
  }
  const bool backspace = e->key() == Qt::Key_Backspace;
  const QString typed = e->text();
  if (!backspace && (typed.isEmpty() || !typed.at(0).isPrint())) return false;
  if (backspace) {
    search_length = std::int32_t(szukaj->text().size()) - 1;
    search_text.chop(1);
  } else {
    search_length = std::int32_t(szukaj->text().size()) + 1;
    search_text += typed;
  }
  if (!szukaj_znakow(search_text)) {
    // Nothing from here to the end: the search starts again with the key just pressed, which is
    // all the edit holds once it has taken it.
    search_position = 0;
    search_length = 1;
    search_text.clear();
    szukaj->clear();
    if (!backspace) search_text = typed;
  }
  ftp_listaClick();
  return false;
}

void TForm1::szukajChange() {
  if (szukaj_cale->isChecked() || !szukaj->text().isEmpty()) return;
  search_length = 1;
  search_text.clear();
  search_position = 0;
}

// ---- Print-out

void TForm1::appendPrintLine(const QString& text) {
  QTextCursor cursor(edit_drukuj->document());
  cursor.movePosition(QTextCursor::End);
  if (!edit_drukuj->document()->isEmpty()) cursor.insertBlock();
  cursor.insertText(text);
}

void TForm1::wybor_drukuj(const QByteArray& line) {
  const QList<QByteArray> fields = orb::scanFields(line);
  for (qsizetype i = 0; i < fields.size(); ++i) {
    const QString value = plat::fromCp1250(fields[i]);
    switch (i) {
      case 0: appendPrintLine(QStringLiteral("   Sesja: ") + value); break;
      case 2: appendPrintLine(QStringLiteral("   Nazwa użytkownika: ") + value); break;
      case 3: appendPrintLine(QStringLiteral("   Nazwa serwera: ") + value); break;
      // Never the password itself, whatever form it is stored in.
      case 4: appendPrintLine(QStringLiteral("   Haslo: UKRYTE")); break;
      case 5: appendPrintLine(QStringLiteral("   Port: ") + value); break;
      default: break;
    }
  }
}

void TForm1::ftp_drukujClick() {
  edit_drukuj->clear();
  // What the list shows, not current_category, which a click on an entry sets to its digit.
  const int shown = server_list.shownCategory();
  const QString heading = QStringLiteral(" Lista serwerów z kategorii: ") +
                          (shown >= 0 && shown <= orb::kAllServers ? orb::categoryName(shown) : QString());
  appendPrintLine(heading);
  int number = 0;
  for (const orb::ServerEntry& row : server_list.rows()) {
    appendPrintLine(QStringLiteral(" Serwer Nr: ") + QString::number(++number));
    wybor_drukuj(row.raw);
    appendPrintLine(QStringLiteral(" ----------------------------------"));
  }
  QCoreApplication::processEvents();
  if (plat::terminated()) return;
  // The heading names the job: no host or user name reaches the print queue.
  plat::commonDialogs().printDocument(this, *edit_drukuj->document(), heading);
}
