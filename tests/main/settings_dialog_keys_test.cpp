// The settings dialog by keyboard and title bar: the category list follows the keyboard, only
// Apply takes Enter, and the title bar has a close button alone, which cancels.
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "AppDialogs.h"
#include "ServerDirectory.h"
#include "SettingsDialog.h"
#include "ShellFixture.h"

namespace {

TEST_F(ShellTest, SettingsDialogKeyboardAndTitleBar) {
  writeSettings(polishSettings(0));
  auto form = makeForm();
  auto* dialog = new TUstawienia(form.get());
  dialog->FormActivate();

  const Qt::WindowFlags flags = dialog->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));

  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    EXPECT_FALSE(b->autoDefault()) << b->objectName().toStdString();
    EXPECT_EQ(b->isDefault(), b == dialog->Zastosuj) << b->objectName().toStdString();
  }

  dialog->lista->setCurrentRow(2);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(dialog->lista, &down);
  EXPECT_EQ(dialog->lista->currentRow(), 3);
  EXPECT_EQ(dialog->lbl_kat2->text(), orb::categoryName(3));

  dialog->CheckBox1->setChecked(true);
  dialog->close();
  EXPECT_FALSE(dialog->CheckBox1->isChecked());  // cancelled, as Esc does
  EXPECT_EQ(boxes.count(), 0);
}

}  // namespace
