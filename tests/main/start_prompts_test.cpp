// The start-up category chooser and the start-password prompt: texts in both languages, the nine
// choices, the password checks, and the start ending before the main loop when they are left
// any way but by a choice or a matching password.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "EdgeDialogFixture.h"
#include "Protect.h"
#include "ServerEntryDialogs.h"
#include "StarPasswordStyle.h"
#include "StartChooser.h"
#include "StartPassword.h"
#include "Startup.h"

namespace {

// Object names of the nine category menu items, in the same order as the chooser's rows.
const char* const kItems[] = {"Panstwa", "Miasta",   "szkoly",      "Programy",       "Muzyka",
                              "Ulubione", "Prywatne", "wszystkie_s", "pokaz_wszystkie"};
// One file for each of the first eight choices. Choice 8 has none, and the tests expect it to list
// the entries of all eight.
const char* const kFiles[] = {"p.dat", "m.dat", "s.dat", "pr.dat", "mu.dat", "u.dat", "priw.dat", "S_list.dat"};

// Builds windows whose start category is 12, so nothing is loaded at start. It also fills the
// category files and reads back the server list.
class StartPrompts : public EdgeDialogTest {
 protected:
  // A window with nothing opened at start, in `language`.
  std::unique_ptr<TForm1> windowIn(int language) { return EdgeDialogTest::windowIn(language, 12); }
  // Writes one '*'-separated line into each file. Server i is named Srv<i>, with host
  // host<i>.example and port 21, so every category holds exactly one row that can be told apart.
  void writeCategories() {
    for (int i = 0; i < 8; ++i)
      write(QString::fromLatin1(kFiles[i]), {QByteArray("Srv") + QByteArray::number(i) + "*0*user*host" +
                                             QByteArray::number(i) + ".example*^*21*" + QByteArray::number(i) + "*"});
  }
  // Collects the first-column text of each top-level row of ftp_lista, in display order.
  static QStringList rows(TForm1& f) {
    QStringList out;
    for (int i = 0; i < f.ftp_lista->topLevelItemCount(); ++i) out << f.ftp_lista->topLevelItem(i)->text(0);
    return out;
  }
};

TEST_F(StartPrompts, ChooserTextsInBothLanguagesAndLoadWaitsForAClick) {
  struct Case {
    int language;
    const char *caption, *label1, *label2, *load, *close, *status, *selected;
  };
  // Language 1 gives the Polish texts and 0 the English ones. The "selected" text is what row 4
  // puts in the status panel once clicked.
  const Case cases[] = {
      {1, "Klient FTP", "Witamy w programie Orbeline", "Wybierz kategorię serwerów którą mam uruchomić... ",
       "ZAŁADUJ", "Zamknij program", "Wybierz kategorię...", "Wybrano kategorię: MUZYKA"},
      {0, "FTP Client", "Welcome to Orbeline program", "Select a category from You want run...", "LOAD",
       "Close program", "Select category...", "Selected category: MUZYKA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    auto form = windowIn(c.language);
    // F_kreator is a global filled in while the window is built; null means the chooser was never
    // created.
    TF_kreator* k = F_kreator;
    ASSERT_NE(k, nullptr);
    k->show();
    EXPECT_EQ(k->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(k->Label1->text(), QString::fromUtf8(c.label1));
    EXPECT_EQ(k->Label2->text(), QString::fromUtf8(c.label2));
    EXPECT_EQ(k->ok->text(), QString::fromUtf8(c.load));
    EXPECT_EQ(k->Anuluj->text(), QString::fromUtf8(c.close));
    EXPECT_EQ(k->status->panelText(0), QString::fromUtf8(c.status));
    // With no close button the chooser can be left only through its own buttons.
    EXPECT_FALSE(k->windowFlags() & Qt::WindowCloseButtonHint);
    ASSERT_EQ(k->lista->count(), 9);
    // The rows come from orb::categoryName for each index and do not change with the language.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(k->lista->item(i)->text(), orb::categoryName(i));
    // Load stays disabled until a row is chosen.
    EXPECT_FALSE(k->ok->isEnabled());

    clickRow(k->lista, 4);
    EXPECT_TRUE(k->ok->isEnabled());
    EXPECT_EQ(k->status->panelText(0), QString::fromUtf8(c.selected));
    // Descriptions stay Polish.
    EXPECT_EQ(k->Memo1->toPlainText(), QStringLiteral("W tej kategorii powinny znajdować się serwery\n"
                                                      "z muzyką np. MP3, Wave, informacje o koncertach"));
    // Row 8 has its own description, which is also kept in Polish.
    clickRow(k->lista, 8);
    EXPECT_EQ(k->Memo1->toPlainText(),
              QStringLiteral("W tej kategorii znajdują się wszystkie serwery\nzapisane w programie Orbeline"));
    k->hide();
  }
}

TEST_F(StartPrompts, EachChoiceOpensItsCategoryAsTheStartDoes) {
  // Object names of the category buttons, in kItems order, used only to label failures.
  const char* const buttons[] = {"f2", "M2", "s2", "p2", "mu2", "U2", "Pr2", "In2", "W2"};
  // Expected text of status panel 2 for each choice. Choice 7 shows "Kategoria: INNE", without the
  // "Otwarta" prefix the others have.
  const QStringList panel2 = {
      QStringLiteral("Otwarta kategoria: FIRMY"),    QStringLiteral("Otwarta kategoria: MIASTA"),
      QStringLiteral("Otwarta kategoria: SZKOŁY - UCZELNIE"), QStringLiteral("Otwarta kategoria: PROGRAMY"),
      QStringLiteral("Otwarta kategoria: MUZYKA"),   QStringLiteral("Otwarta kategoria: ULUBIONE"),
      QStringLiteral("Otwarta kategoria: PRYWATNE"), QStringLiteral("Kategoria: INNE"),
      QStringLiteral("Otwarta kategoria: WSZYSTKIE SERWERY")};
  // The files are written once. Each choice then gets a fresh window so that nothing from the
  // previous choice carries over.
  writeCategories();
  for (int choice = 0; choice < 9; ++choice) {
    SCOPED_TRACE(choice);
    auto form = windowIn(1);
    ASSERT_TRUE(rows(*form).isEmpty());
    F_kreator->show();
    clickRow(F_kreator->lista, choice);
    // Load hides the chooser and opens the category the same way the start does. It stores the
    // setting, sets the status text and sets the menu check and button mark together.
    F_kreator->ok->click();
    EXPECT_FALSE(F_kreator->isVisible());
    EXPECT_EQ(form->settings[orb::current_category], choice);
    EXPECT_EQ(form->StatusBar1->panelText(2), panel2[choice]);
    // Exactly one menu item is checked and one button marked, both for the chosen index; all the
    // others are cleared.
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(form->menuItem(QString::fromLatin1(kItems[i]))->isChecked(), i == choice) << kItems[i];
      EXPECT_EQ(form->categoryButton(i)->marked(), i == choice) << buttons[i];
    }
    // Choices 0–7 each load their single server. Choice 8 loads all eight and is the only one that
    // sets all_servers_view.
    if (choice < 8)
      EXPECT_EQ(rows(*form), QStringList{QStringLiteral("Srv%1").arg(choice)});
    else
      EXPECT_EQ(rows(*form).size(), 8);
    EXPECT_EQ(form->all_servers_view, choice == 8);
    // Making a choice never ends the program.
    EXPECT_FALSE(plat::terminated());
  }
}

TEST_F(StartPrompts, DoubleClickLoadsTheEntryAndOnEmptySpaceOnlyCloses) {
  writeCategories();
  {
    auto form = windowIn(1);
    F_kreator->show();
    // Double-clicking row 6 acts as choosing it and pressing Load. The chooser hides, Srv6 is
    // listed and Pr2 is marked.
    doubleClick(F_kreator->lista, rowPoint(F_kreator->lista, 6));
    EXPECT_FALSE(F_kreator->isVisible());
    EXPECT_EQ(rows(*form), QStringList{QStringLiteral("Srv6")});
    EXPECT_TRUE(form->Pr2->marked());
  }
  auto form = windowIn(1);
  // The taller chooser leaves blank space below the last row of its list.
  F_kreator->resize(400, 600);
  F_kreator->show();
  // A point 5 pixels from the left and 3 above the viewport's bottom. The assert confirms that no
  // item lies there.
  const QPoint empty(5, F_kreator->lista->viewport()->height() - 3);
  ASSERT_EQ(F_kreator->lista->itemAt(empty), nullptr);
  // A double-click on blank space only closes the chooser. No category opens, the status panel
  // shows the bare "Kategoria:", the setting stays 12 and the program goes on.
  doubleClick(F_kreator->lista, empty);
  EXPECT_FALSE(F_kreator->isVisible());
  EXPECT_TRUE(rows(*form).isEmpty());
  EXPECT_EQ(form->StatusBar1->panelText(2), QStringLiteral("Kategoria:"));
  EXPECT_EQ(form->settings[orb::current_category], 12);
  EXPECT_FALSE(plat::terminated());
}

TEST_F(StartPrompts, PromptChecksByTheStoredForm) {
  auto form = windowIn(1);
  const QString pas = file(QStringLiteral("pas.dat"));
  struct Attempt {
    const char* typed;
    bool accepted;
  };
  struct Case {
    const char* what;
    std::function<void()> store;
    bool unreadable;
    std::vector<Attempt> attempts;
  };
  // "hashed" stores the password through plat::writeStartPasswordFile, and only the exact text
  // matches, case included. "plain" is a text line, where case and a trailing space count. An
  // empty line accepts only empty input. A directory at the path cannot be read, so nothing typed
  // is accepted.
  const Case cases[] = {
      {"hashed", [&] { ASSERT_TRUE(plat::writeStartPasswordFile(pas, QStringLiteral("Tajne hasło"))); }, false,
       {{"tajne hasło", false}, {"", false}, {"Tajne hasło", true}}},
      {"plain", [&] { write(QStringLiteral("pas.dat"), {"secret"}); }, false,
       {{"Secret", false}, {"secret ", false}, {"secret", true}}},
      {"empty plain line", [&] { write(QStringLiteral("pas.dat"), {""}); }, false, {{"x", false}, {"", true}}},
      {"unreadable", [&] { ASSERT_TRUE(QDir().mkpath(pas)); }, true, {{"", false}, {"secret", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both removals are needed because the previous case may have left either a directory or a
    // file at the path.
    QDir(pas).removeRecursively();
    QFile::remove(pas);
    c.store();
    TForm14 prompt(form.get());
    // In the unreadable case the read error appears once, as the prompt is shown, so its answer is
    // queued before show().
    if (c.unreadable) boxes.acceptError();
    prompt.show();
    EXPECT_EQ(boxes.count(), c.unreadable ? 1 : 0);  // the read error, once
    if (c.unreadable) {
      EXPECT_EQ(boxes.last().kind, testsupport::BoxKind::Error);
    }
    boxes.clear();
    for (const Attempt& a : c.attempts) {
      SCOPED_TRACE(a.typed);
      prompt.haslo->setText(QString::fromUtf8(a.typed));
      // A wrong attempt raises one error box, so its OK answer is queued before Return. An
      // accepted attempt must raise no box.
      if (!a.accepted) boxes.answer(plat::mrOk);
      // Return in the password field submits, like OK. Acceptance closes the prompt with
      // QDialog::Accepted.
      key(prompt.haslo, Qt::Key_Return);
      if (a.accepted) {
        EXPECT_EQ(prompt.result(), QDialog::Accepted);
        EXPECT_FALSE(prompt.isVisible());
        EXPECT_EQ(boxes.count(), 0);
      } else {
        EXPECT_TRUE(prompt.isVisible());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().kind, testsupport::BoxKind::MessageDlg);
        EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
        EXPECT_EQ(boxes.last().buttons, plat::mbOK);
        EXPECT_EQ(boxes.last().text, QStringLiteral("Wprowadzono błędne hasło dostępu. Spróbuj ponownie..."));
        EXPECT_EQ(prompt.haslo->text(), QString::fromUtf8(a.typed));  // the text stays
        boxes.clear();
      }
    }
    // Wrong or right, no attempt ends the program from inside the prompt.
    EXPECT_FALSE(plat::terminated());
  }
}

TEST_F(StartPrompts, PromptInEnglishAndItsHelpAndStars) {
  auto form = windowIn(0);
  write(QStringLiteral("pas.dat"), {"secret"});
  TForm14 prompt(form.get());
  prompt.show();
  EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Login..."));
  EXPECT_EQ(prompt.Label1->text(), QStringLiteral("Orbeline 2.5.5"));
  EXPECT_EQ(prompt.Label2->text(), QStringLiteral("Enabled securite password of The program"));
  EXPECT_EQ(prompt.Label3->text(), QStringLiteral("Write access password:"));
  EXPECT_EQ(prompt.Anuluj->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(prompt.pomoc->text(), QStringLiteral("Help"));
  EXPECT_FALSE(prompt.windowFlags() & Qt::WindowCloseButtonHint);
  // tmp holds the text read from pas.dat and is never visible inside the prompt.
  EXPECT_EQ(prompt.tmp->text(), QStringLiteral("secret"));
  EXPECT_FALSE(prompt.tmp->isVisibleTo(&prompt));
  EXPECT_EQ(prompt.haslo->echoMode(), QLineEdit::Password);
  // Once the star style is installed, both the prompt's field and the main window's Password2 draw
  // '*'.
  plat::installStarPasswordStyle();
  EXPECT_EQ(prompt.haslo->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, prompt.haslo), '*');
  EXPECT_EQ(form->Password2->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, form->Password2), '*');

  // Help finds no help program. It shows an error box, answered here, and the prompt stays open.
  boxes.answer(plat::IDOK);
  prompt.pomoc->click();
  EXPECT_EQ(boxes.last().text, QStringLiteral("ERROR: Cannot find help program on Your disk"));
  EXPECT_TRUE(prompt.isVisible());
  // Esc leaves nothing.
  key(&prompt, Qt::Key_Escape);
  EXPECT_TRUE(prompt.isVisible());
  EXPECT_FALSE(plat::terminated());
  // OK with an empty field counts as a wrong password and gives the English error text.
  boxes.answer(plat::mrOk);
  prompt.OK->click();
  EXPECT_EQ(boxes.last().text, QStringLiteral("You write bad access password. Try again..."));
}

// ---- Through the start routine, with the real modal loops

class StartRoutine : public StartPrompts {
 protected:
  // Ends whatever startOrbeline built and restores the application name the start changed, then
  // runs the base cleanup.
  void TearDown() override {
    endOrbeline();
    QCoreApplication::setApplicationName(savedName_);
    StartPrompts::TearDown();
  }
  // Captured when the fixture is built, before any test starts the program.
  QString savedName_ = QCoreApplication::applicationName();
};

TEST_F(StartRoutine, PromptLeftByAnulujOrTheWindowManagerEndsTheStart) {
  write(QStringLiteral("pas.dat"), {"secret"});
  // Makes the dialogs run real modal loops. whenOpen queues actions that run on the named dialog
  // while it is open.
  realModalLoops();
  const std::function<void(QDialog*)> ways[] = {
      [](QDialog* d) { static_cast<TForm14*>(d)->Anuluj->click(); },
      [](QDialog* d) { d->close(); },
  };
  for (const auto& leave : ways) {
    // The first queued action presses Esc, which must not close the prompt, and types a wrong
    // text. The second queued action leaves the prompt.
    whenOpen(QStringLiteral("Form14"), [this](QDialog* d) {
      key(d, Qt::Key_Escape);  // does nothing
      static_cast<TForm14*>(d)->haslo->setText(QStringLiteral("wrong"));
    });
    whenOpen(QStringLiteral("Form14"), leave);
    // Leaving the prompt ends the start. Every queued action was used, the main window exists but
    // was never shown, and Form4 was never made.
    EXPECT_EQ(startOrbeline(), StartResult::Ended);
    EXPECT_EQ(actionsLeft(), 0);
    ASSERT_NE(Form1, nullptr);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(Form4, nullptr);
    // Ends the program and clears the terminated flag so that the next way starts from scratch.
    endOrbeline();
    plat::resetTerminated();
  }
}

TEST_F(StartRoutine, StubPromptThatReturnsWithoutAcceptingEndsTheStart) {
  write(QStringLiteral("pas.dat"), {"secret"});
  // With no real modal loop the prompt returns without accepting, and that alone gives Ended.
  EXPECT_EQ(startOrbeline(), StartResult::Ended);  // the stand-in returns rejected
  EXPECT_FALSE(Form1->isVisible());
}

TEST_F(StartRoutine, PasswordThenChooserThenTheMainWindow) {
  writeCategories();
  // pas.dat holds the hashed form of "tajne", so only that exact text passes.
  write(QStringLiteral("pas.dat"), {plat::hashStartPassword(QStringLiteral("tajne"))});
  // With these settings the chooser opens after the password has been accepted.
  writeSettings(polishSettings(9));
  realModalLoops();
  // The first attempt is wrong and its error box is answered with OK. The correct text is typed in
  // the next queued action.
  whenOpen(QStringLiteral("Form14"), [this](QDialog* d) {
    auto* p = static_cast<TForm14*>(d);
    p->haslo->setText(QStringLiteral("zle"));
    boxes.answer(plat::mrOk);
    p->OK->click();
  });
  whenOpen(QStringLiteral("Form14"), [](QDialog* d) {
    auto* p = static_cast<TForm14*>(d);
    p->haslo->setText(QStringLiteral("tajne"));
    p->OK->click();
  });
  whenOpen(QStringLiteral("F_kreator"), [this](QDialog* d) {
    auto* k = static_cast<TF_kreator*>(d);
    // Neither Esc nor close() leaves the chooser. Row 6 followed by Load does.
    key(k, Qt::Key_Escape);
    k->close();
    EXPECT_TRUE(k->isVisible());  // only its buttons leave it
    clickRow(k->lista, 6);
    k->ok->click();
  });
  ASSERT_EQ(startOrbeline(), StartResult::Run);
  EXPECT_EQ(actionsLeft(), 0);
  EXPECT_TRUE(Form1->isVisible());
  EXPECT_EQ(Form1->StatusBar1->panelText(2), QStringLiteral("Otwarta kategoria: PRYWATNE"));
  EXPECT_TRUE(Form1->Pr2->marked());
  EXPECT_TRUE(Form1->menuItem(QStringLiteral("Prywatne"))->isChecked());
  EXPECT_EQ(rows(*Form1), QStringList{QStringLiteral("Srv6")});
  // The one box recorded is the error from the wrong first password.
  EXPECT_EQ(boxes.count(), 1);
}

// The chooser's Anuluj button ends the start before the main window is shown.
TEST_F(StartRoutine, ChooserClosedByItsButtonEndsTheStart) {
  writeSettings(polishSettings(9));
  realModalLoops();
  whenOpen(QStringLiteral("F_kreator"), [](QDialog* d) { static_cast<TF_kreator*>(d)->Anuluj->click(); });
  EXPECT_EQ(startOrbeline(), StartResult::Ended);
  EXPECT_FALSE(Form1->isVisible());
}

}  // namespace
