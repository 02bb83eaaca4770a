// Texts of the main window stay readable: the password label keeps its bold through its colours,
// and buttons, column headers and status panels show their whole text at the design sizes.
#include <QAbstractButton>
#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "Controls.h"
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
      for (auto* o : strip->findChildren<TToolButton*>())
        if (o != b && o->isVisibleTo(form))
          EXPECT_FALSE(b->geometry().intersects(o->geometry()))
              << b->objectName().toStdString() << " overlaps " << o->objectName().toStdString();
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
