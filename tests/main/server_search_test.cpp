// The search bar of the server list (whole-name and incremental search, its heights and focus
// tags) and the print-out of the list.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <QTreeWidget>

#include "CommonDialogsDouble.h"
#include "DirectoryFixture.h"

namespace {

// Every test starts from p.dat with three rows, Alfa, Beta and Bravo, in that order. Only Bravo
// has port 2121, so a check of edit_port can tell which row the click handler last filled in.
class ServerSearch : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    writeRaw(QStringLiteral("p.dat"),
             "Alfa*0*a*a.example*^*21*0*\r\nBeta*0*b*b.example*^*21*0*\r\nBravo*0*c*c.example*^*2121*0*\r\n");
    // Opens the form on category 0, which is the category whose file is p.dat.
    form_ = open(0);
  }
  void TearDown() override {
    // The form is released before the base fixture tears down, so it never outlives what
    // DirectoryTest sets up.
    form_.reset();
    DirectoryTest::TearDown();
  }
  // A key as the user types it into the search edit.
  void type(int key, const QString& text = {}) {
    // QApplication::sendEvent delivers the key synchronously, so the checks that follow already
    // see its effect.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(form_->szukaj, &press);
  }
  QString selected() const {
    const auto items = form_->ftp_lista->selectedItems();
    // Gives column 0 of the first selected row. With nothing selected it gives an empty QString,
    // which equals no row name.
    return items.isEmpty() ? QString() : items.first()->text(0);
  }
  // Reads the form's tag property from the search edit. A property that was never set gives an
  // invalid QVariant, and toInt turns that into 0, the value expected before the bar is first
  // opened.
  int tag() const { return form_->szukaj->property(TForm1::kTagProperty).toInt(); }

  std::unique_ptr<TForm1> form_;
};

// The bar toggles between two states: open is 47 pixels, the edit visible and tag 105; closed is
// 20 pixels, the edit hidden and emptied, and tag 200.
TEST_F(ServerSearch, ButtonOpensAndClosesTheBar) {
  EXPECT_EQ(form_->Panel5->height(), 20);
  EXPECT_EQ(tag(), 0);
  form_->SpeedButton1->click();
  EXPECT_EQ(form_->Panel5->height(), 47);
  EXPECT_TRUE(form_->szukaj->isVisible());
  EXPECT_EQ(tag(), 105);
  form_->szukaj->setText(QStringLiteral("xy"));
  form_->SpeedButton1->click();
  EXPECT_EQ(form_->Panel5->height(), 20);
  EXPECT_FALSE(form_->szukaj->isVisible());
  EXPECT_TRUE(form_->szukaj->text().isEmpty());
  EXPECT_EQ(tag(), 200);
  // Calling SpeedButton1Click opens the bar directly, and zamknij_szukanie closes it. The closed
  // state that follows matches the one the second button click gave.
  form_->SpeedButton1Click();
  form_->szukaj->setText(QStringLiteral("ab"));
  form_->zamknij_szukanie();
  EXPECT_EQ(form_->Panel5->height(), 20);
  EXPECT_FALSE(form_->szukaj->isVisible());
  EXPECT_TRUE(form_->szukaj->text().isEmpty());
}

TEST_F(ServerSearch, WholeNameSearchOnEnter) {
  form_->SpeedButton1Click();
  struct Case {
    const char* text;
    const char* selected;
  } cases[] = {{"bra", "Bravo"}, {"x", "Bravo"}, {"", "Alfa"}, {"BETA", "Beta"}, {"betax", "Beta"}};
  for (const Case& c : cases) {
    form_->szukaj->setText(QString::fromLatin1(c.text));
    form_->szukaj->setFocus();
    type(Qt::Key_Return);
    EXPECT_EQ(selected(), QString::fromLatin1(c.selected)) << c.text;
    EXPECT_EQ(form_->szukaj->text(), QString::fromLatin1(c.text));  // Enter swallowed
  }
  // The whole-name search does not take the entry into the connection edits.
  EXPECT_TRUE(form_->FTpServer->text().isEmpty());
  // Other keys just type.
  form_->szukaj->clear();
  // The search has just been cleared, and the Beta checked below is also the row the last case
  // left selected.
  type(Qt::Key_B, QStringLiteral("b"));
  EXPECT_EQ(form_->szukaj->text(), QStringLiteral("b"));
  EXPECT_EQ(selected(), QStringLiteral("Beta"));
}

TEST_F(ServerSearch, IncrementalSearchAsTheUserTypes) {
  // szukaj_cale starts checked, so this click switches the bar to incremental mode.
  form_->szukaj_cale->click();  // incremental mode
  EXPECT_FALSE(form_->szukaj_cale->isChecked());
  form_->SpeedButton1Click();
  // "b" selects the first row starting with it, Beta. Selecting it runs the click handler, which
  // copies Beta's host into FTpServer.
  type(Qt::Key_B, QStringLiteral("b"));
  EXPECT_EQ(selected(), QStringLiteral("Beta"));
  EXPECT_EQ(form_->FTpServer->text(), QStringLiteral("b.example"));  // the click handler ran
  EXPECT_EQ(form_->szukaj->text(), QStringLiteral("b"));
  // The text is now "br", which moves the selection to Bravo, and the handler fills in Bravo's
  // port 2121.
  type(Qt::Key_R, QStringLiteral("r"));
  EXPECT_EQ(selected(), QStringLiteral("Bravo"));
  EXPECT_EQ(form_->edit_port->text(), QStringLiteral("2121"));
  EXPECT_EQ(form_->search_position, 2);
  type(Qt::Key_Backspace);
  EXPECT_EQ(selected(), QStringLiteral("Bravo"));  // from Bravo onwards
  EXPECT_EQ(form_->szukaj->text(), QStringLiteral("b"));
  // With the edit empty, the position goes back to 0 but the length stays 1.
  type(Qt::Key_Backspace);
  EXPECT_TRUE(form_->szukaj->text().isEmpty());
  EXPECT_EQ(form_->search_position, 0);
  EXPECT_EQ(form_->search_length, 1);
  type(Qt::Key_A, QStringLiteral("a"));
  EXPECT_EQ(selected(), QStringLiteral("Alfa"));
  // A miss: the search starts again with the pressed key, which is what the edit shows.
  type(Qt::Key_X, QStringLiteral("x"));
  EXPECT_EQ(form_->szukaj->text(), QStringLiteral("x"));
  EXPECT_EQ(form_->search_text, QStringLiteral("x"));
  EXPECT_EQ(form_->search_length, 1);
  EXPECT_EQ(form_->search_position, 0);
  EXPECT_EQ(selected(), QStringLiteral("Alfa"));
  // The edit is cleared by hand, so the next key starts a new search and finds Beta.
  form_->szukaj->clear();
  type(Qt::Key_B, QStringLiteral("b"));
  EXPECT_EQ(selected(), QStringLiteral("Beta"));
  // Keys that type nothing do not search.
  type(Qt::Key_Left);
  EXPECT_EQ(form_->search_text, QStringLiteral("b"));
}

TEST_F(ServerSearch, PrintOutNamesWhatTheListShowsAndHidesPasswords) {
  testsupport::CommonDialogsDouble print;
  // u.dat adds two rows, so the all-servers view shows five: Alfa, Beta, Bravo, Ulub and Krotki.
  // Krotki's line ends after the host, so it has no password or port field.
  writeRaw(QStringLiteral("u.dat"), "Ulub*1*anonymous*u.example*tajne-haslo*21*5*\r\nKrotki*0*ola*k.example*\r\n");
  form_->pokaz_wszystkieClick();
  // Row 3 is Ulub, whose category digit is 5. The heading still names the view that is shown, not
  // current_category.
  click(*form_, 3);  // an entry of ULUBIONE: current_category becomes its digit
  ASSERT_EQ(form_->settings[orb::current_category], 5);
  print.printAnswers.push_back(true);
  form_->menuItem(QStringLiteral("ftp_drukuj"))->trigger();
  ASSERT_EQ(print.printedTexts.size(), 1);
  const QString heading = QStringLiteral(" Lista serwerów z kategorii: WSZYSTKIE SERWERY");
  EXPECT_EQ(print.printedTitles.first(), heading);
  const QStringList lines = print.printedTexts.first().split(QLatin1Char('\n'));
  // Each entry prints 7 lines: number, session, user, host, password, port and a rule. The count
  // is 1 heading line plus 5 × 7 entry lines, minus Krotki's two missing lines, which gives 34.
  ASSERT_EQ(lines.size(), 1 + 5 * 7 - 2);  // the short entry lacks its password and port lines
  EXPECT_EQ(lines.first(), heading);
  EXPECT_EQ(lines.mid(1, 7), (QStringList{QStringLiteral(" Serwer Nr: 1"), QStringLiteral("   Sesja: Alfa"),
                                          QStringLiteral("   Nazwa użytkownika: a"),
                                          QStringLiteral("   Nazwa serwera: a.example"),
                                          QStringLiteral("   Haslo: UKRYTE"), QStringLiteral("   Port: 21"),
                                          QStringLiteral(" ----------------------------------")}));
  // The fifth entry starts at index 29, because that is 1 heading line plus 4 × 7 lines. Krotki
  // shows five lines, with no password or port line.
  EXPECT_EQ(lines.mid(29), (QStringList{QStringLiteral(" Serwer Nr: 5"), QStringLiteral("   Sesja: Krotki"),
                                        QStringLiteral("   Nazwa użytkownika: ola"),
                                        QStringLiteral("   Nazwa serwera: k.example"),
                                        QStringLiteral(" ----------------------------------")}));
  EXPECT_FALSE(print.printedTexts.first().contains(QStringLiteral("tajne")));
  // Four entries have a password field, and each prints as UKRYTE. Ulub's stored password never
  // appears.
  EXPECT_EQ(lines.count(QStringLiteral("   Haslo: UKRYTE")), 4);
  EXPECT_EQ(form_->edit_drukuj->font().pixelSize(), 13);
  EXPECT_TRUE(form_->edit_drukuj->font().bold());

  // An empty category: the heading alone; cancelled, nothing is printed.
  form_->PrywatneClick();
  // A false answer cancels the print dialog. The dialog is still counted, so there are two dialogs
  // but only one printed text.
  print.printAnswers.push_back(false);
  form_->ftp_drukujClick();
  EXPECT_EQ(form_->edit_drukuj->toPlainText(), QStringLiteral(" Lista serwerów z kategorii: PRYWATNE"));
  EXPECT_EQ(print.printedTexts.size(), 1);
  EXPECT_EQ(print.printDialogs, 2);
}

}  // namespace
