// Texts of the main window stay readable: the password label keeps its bold through its colours.
#include <QLabel>
#include <QLineEdit>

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

}  // namespace
