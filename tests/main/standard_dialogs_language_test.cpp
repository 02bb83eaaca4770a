// What Qt and the platform layer supply (standard buttons, message dialog titles, the standard
// file dialog) speaks the program's language: Polish for language 1, English otherwise.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>

#include "DialogBoxes.h"
#include "ShellFixture.h"

namespace {

// Drops the '&' mnemonic markers and sorts the captions. Comparisons then do not depend on the
// order in which the box lays out its buttons.
QStringList buttonTexts(QMessageBox& box) {
  QStringList out;
  for (QAbstractButton* b : box.buttons()) out << b->text().remove(QLatin1Char('&'));
  out.sort();
  return out;
}

// With the Polish settings, message dialog titles and buttons come out in Polish. After
// jezyk_ang() the same calls give English, with no restart.
TEST_F(ShellTest, StandardDialogsFollowTheLanguageOfTheWindow) {
  writeSettings(polishSettings());
  auto form = makeForm();
  auto warning = plat::makeMessageDlg(form.get(), QStringLiteral("x"), plat::DlgType::Warning, plat::mbYes | plat::mbNo);
  EXPECT_EQ(warning->windowTitle(), QStringLiteral("Ostrzeżenie"));
  EXPECT_EQ(buttonTexts(*warning), QStringList({QStringLiteral("Nie"), QStringLiteral("Tak")}));
  auto info = plat::makeMessageDlg(form.get(), QStringLiteral("x"), plat::DlgType::Information, plat::mbOK | plat::mbCancel);
  EXPECT_EQ(info->windowTitle(), QStringLiteral("Informacja"));
  EXPECT_EQ(buttonTexts(*info), QStringList({QStringLiteral("Anuluj"), QStringLiteral("OK")}));
  EXPECT_EQ(plat::dlgTitle(plat::DlgType::Error), QStringLiteral("Błąd"));
  // Titles the program gives stay as given.
  auto own = plat::makeMessageBox(form.get(), QStringLiteral("x"), QStringLiteral("Orbeline - FTP"), plat::MB_YESNO);
  EXPECT_EQ(own->windowTitle(), QStringLiteral("Orbeline - FTP"));
  EXPECT_EQ(buttonTexts(*own), QStringList({QStringLiteral("Nie"), QStringLiteral("Tak")}));
  // Qt's own file dialog.
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Szukaj w:"));

  form->jezyk_ang();
  auto english = plat::makeMessageDlg(form.get(), QStringLiteral("x"), plat::DlgType::Error, plat::mbYes | plat::mbNo);
  EXPECT_EQ(english->windowTitle(), QStringLiteral("Error"));
  EXPECT_EQ(buttonTexts(*english), QStringList({QStringLiteral("No"), QStringLiteral("Yes")}));
}

TEST_F(ShellTest, StandardDialogsAreEnglishAtAFirstStartAndForLanguageTwo) {
  {
    // The scope destroys this window, made without a settings file, before the next one is built
    // from written settings.
    auto form = makeForm();  // no settings file: language 0
    EXPECT_EQ(plat::dlgTitle(plat::DlgType::Warning), QStringLiteral("Warning"));
  }
  auto s = polishSettings();
  // Index 4 of the settings list holds the language. The value 2 is neither 0 nor 1, so it must
  // still give English titles and buttons.
  s[4] = 2;
  writeSettings(s);
  auto form = makeForm();
  auto box = plat::makeMessageDlg(form.get(), QStringLiteral("x"), plat::DlgType::Warning, plat::mbYes | plat::mbNo);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Warning"));
  EXPECT_EQ(buttonTexts(*box), QStringList({QStringLiteral("No"), QStringLiteral("Yes")}));
}

}  // namespace
