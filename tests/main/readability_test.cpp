// Texts of the main window stay readable: the password label keeps its bold through its colours,
// and buttons, column headers and status panels show their whole text at the design sizes.
#include <QAbstractButton>
#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>

#include "Controls.h"
#include "LogList.h"
#include "ServerEntryDialogs.h"
#include "SettingsDialog.h"
#include "ShellFixture.h"

namespace {

TEST_F(ShellTest, PasswordLabelKeepsItsBoldWhenItsColourChanges) {
  writeSettings(polishSettings());
  auto form = makeForm();
  ASSERT_TRUE(form->lbl_haslo->font().bold());
  boxes.answer(plat::IDOK);
  form->pol2Click();  // no password: red
  form->lbl_haslo->ensurePolished();
  EXPECT_TRUE(form->lbl_haslo->styleSheet().contains(QLatin1String("red")));
  EXPECT_TRUE(form->lbl_haslo->font().bold());
  form->Password2->setText(QStringLiteral("x"));  // blue
  form->lbl_haslo->ensurePolished();
  EXPECT_TRUE(form->lbl_haslo->styleSheet().contains(QLatin1String("blue")));
  EXPECT_TRUE(form->lbl_haslo->font().bold());
}

// Without a settings file the settings hold the zeros of a missing file, which name no colour:
// the edits of the new-entry dialog and of the settings dialog keep their design colours. A file
// that names black keeps black.
TEST_F(ShellTest, EditsKeepTheirDesignColoursWhenNoSettingsFileGaveColours) {
  const QPalette design = QLineEdit().palette();
  for (bool withFile : {false, true}) {
    SCOPED_TRACE(withFile ? "konf.dat names black" : "no konf.dat");
    QFile::remove(file(QStringLiteral("konf.dat")));
    if (withFile) {
      auto s = polishSettings();
      s[5] = 0;  // control colour
      s[6] = 0;  // text colour
      writeSettings(s);
    }
    auto form = makeForm();
    auto* entry = new TForm6(form.get());
    entry->FormActivate();
    auto* settingsDialog = new TUstawienia(form.get());
    settingsDialog->FormActivate();
    const std::initializer_list<QWidget*> edits = {entry->nazwa,  entry->adres,  entry->uzytkownik,
                                                   entry->haslo,  entry->port,   entry->cmb_kat,
                                                   settingsDialog->haslo, settingsDialog->lokalizacja,
                                                   settingsDialog->lista};
    for (QWidget* w : edits) {
      const QColor base = w->palette().color(QPalette::Active, QPalette::Base);
      const QColor text = w->palette().color(QPalette::Active, QPalette::Text);
      if (withFile) {
        EXPECT_EQ(base, QColor(Qt::black)) << w->objectName().toStdString();
        EXPECT_EQ(text, QColor(Qt::black)) << w->objectName().toStdString();
      } else {
        EXPECT_EQ(base, design.color(QPalette::Active, QPalette::Base)) << w->objectName().toStdString();
        EXPECT_EQ(text, design.color(QPalette::Active, QPalette::Text)) << w->objectName().toStdString();
      }
    }
  }
}

// The search edit has the row under the title bar: at every width, with the left panel at its
// design width or dragged as wide as it goes, it never covers the check box "Szukaj wg całych
// nazw", which stands whole beside the search button.
TEST_F(ShellTest, SearchEditNeverCoversItsCheckBox) {
  writeSettings(polishSettings());
  write(QStringLiteral("roz.dat"), {"337"});
  auto form = makeForm();
  form->show();
  form->SpeedButton1Click();
  QCoreApplication::processEvents();
  ASSERT_TRUE(form->szukaj->isVisible());
  const int narrowest = form->minimumSizeHint().width();
  for (int width : {narrowest, 900, 1056, 1280}) {
    for (bool leftDragged : {false, true}) {
      SCOPED_TRACE(std::to_string(width) + (leftDragged ? " left panel dragged" : ""));
      form->resize(width, 800);
      QCoreApplication::processEvents();
      if (leftDragged) form->Splitter1->moveTo(5000);
      QCoreApplication::processEvents();
      const QRect edit = form->szukaj->geometry(), box = form->szukaj_cale->geometry(),
                  button = form->SpeedButton1->geometry();
      EXPECT_FALSE(edit.intersects(box)) << edit.top() << " " << box.bottom();
      EXPECT_GE(edit.top(), box.bottom());
      EXPECT_GE(edit.height(), form->szukaj->minimumSizeHint().height());
      if (!leftDragged) {
        EXPECT_TRUE(form->Panel5->rect().contains(edit));
        EXPECT_GE(edit.width(), form->Panel5->width() - 4);
      }
      if (width >= 1056 && !leftDragged) {
        EXPECT_FALSE(box.intersects(button));
        EXPECT_GE(box.width(), form->szukaj_cale->sizeHint().width());
        EXPECT_TRUE(form->Panel5->rect().contains(button)) << form->Panel5->width();
      }
      form->FormActivate();  // the left panel back at its width
    }
  }
  // Closed, the title row has the whole bar again.
  form->SpeedButton1Click();
  QCoreApplication::processEvents();
  EXPECT_FALSE(form->szukaj->isVisible());
  EXPECT_EQ(form->Panel5->contentsRect().height(), form->Panel5->height());
}

// With the log list shown or hidden (queue mode) the status bar closes the log panel at its bottom.
TEST_F(ShellTest, StatusBarStaysAtTheBottomOfTheLogPanel) {
  writeSettings(polishSettings());
  auto form = makeForm();
  form->resize(1056, 800);
  form->show();
  for (bool logShown : {true, false}) {
    SCOPED_TRACE(logShown ? "log shown" : "log hidden");
    form->memo1->setVisible(logShown);
    QCoreApplication::processEvents();
    // No band under it either.
    EXPECT_EQ(form->StatusBar1->geometry().bottom(), form->Panel3->rect().bottom());
    EXPECT_EQ(form->StatusBar1->width(), form->Panel3->width());
  }
}

// Every text of the window at the design sizes, in both languages and with the local panel
// collapsed and back: buttons, column headers and status panels hold their whole text.
void expectWholeTexts(TForm1* form, const char* when) {
  SCOPED_TRACE(when);
  for (QWidget* strip : {static_cast<QWidget*>(form->Panel7), static_cast<QWidget*>(form->ToolBar2)}) {
    for (auto* b : strip->findChildren<TToolButton*>()) {
      if (!b->isVisibleTo(form)) continue;
      const int need = b->fontMetrics().horizontalAdvance(b->text());
      EXPECT_GE(b->width(), need + 2) << b->objectName().toStdString() << " \"" << b->text().toStdString()
                                      << "\"";
      // Buttons of a strip never overlap.
      for (auto* o : strip->findChildren<TToolButton*>()) {
        if (o != b && o->isVisibleTo(form)) {
          EXPECT_FALSE(b->geometry().intersects(o->geometry()))
              << b->objectName().toStdString() << " overlaps " << o->objectName().toStdString();
        }
      }
    }
  }
  for (QTreeView* view : std::initializer_list<QTreeView*>{form->ftp_lista, form->l3}) {
    QHeaderView* h = view->header();
    // The last section stretches to the edge; those before it keep their width.
    for (int c = 0; c + 1 < h->count(); ++c)
      EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c))
          << view->objectName().toStdString() << " \""
          << view->model()->headerData(c, Qt::Horizontal).toString().toStdString() << "\"";
  }
  for (auto* bar : form->findChildren<TStatusBar*>()) {
    const QFontMetrics fm = bar->fontMetrics();
    for (int i = 0; i + 1 < bar->panelCount(); ++i)
      EXPECT_GE(bar->panelRect(i).width(), fm.horizontalAdvance(bar->panelText(i)) + 6)
          << bar->objectName().toStdString() << " \"" << bar->panelText(i).toStdString() << "\"";
  }
}

TEST_F(ShellTest, WholeTextsAtTheDesignSizesInBothLanguages) {
  for (bool polish : {true, false}) {
    writeSettings(polishSettings());
    auto form = makeForm();
    form->resize(1024, 700);
    form->show();
    if (polish)
      form->jezyk_pol();
    else
      form->jezyk_ang();
    QCoreApplication::processEvents();
    // The date panel with a long date, and the other panels' longest texts.
    form->StatusBar1->setPanelText(1, QStringLiteral("Data: [31.12.2026]"));
    form->StatusBar1->setPanelText(0, QStringLiteral("Połączono z serwerem"));
    form->Statusy();
    expectWholeTexts(form.get(), polish ? "Polish" : "English");
    form->kontClick();
    QCoreApplication::processEvents();
    expectWholeTexts(form.get(), "collapsed");
    form->kontClick();
    QCoreApplication::processEvents();
    expectWholeTexts(form.get(), "back");
  }
}

// Assistive technology reads each status panel's text, as it reads every label's.
TEST_F(ShellTest, StatusPanelTextsReachAccessibility) {
  writeSettings(polishSettings());
  auto form = makeForm();
  form->show();
  QCoreApplication::processEvents();
  form->StatusBar1->setPanelText(0, QStringLiteral("Połączono"));
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form->StatusBar1);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->role(), QAccessible::StatusBar);
  ASSERT_EQ(bar->childCount(), form->StatusBar1->panelCount());
  EXPECT_EQ(bar->child(0)->text(QAccessible::Name), QStringLiteral("Połączono"));
  EXPECT_EQ(bar->child(4)->text(QAccessible::Name), form->StatusBar1->panelText(4));
  EXPECT_EQ(bar->child(0)->parent(), bar);
  EXPECT_FALSE(bar->child(0)->rect().isEmpty());
}

}  // namespace
