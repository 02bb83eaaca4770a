// The help menu: help file, licence, web page, shortcut list and about box, its tray items, and
// the about box's links and its start of the about-the-author program.
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "AboutBox.h"
#include "EdgeDialogFixture.h"
#include "ShellDouble.h"
#include "ShortcutList.h"

#include <sys/stat.h>

namespace {

using testsupport::ShellCall;

class HelpAbout : public EdgeDialogTest {
 protected:
  // Writes a one-line file and then sets its mode bits, so tests can tell a file that is only
  // opened from one that can be run.
  void touch(const QString& name, mode_t mode = 0644) {
    write(name, {"x"});
    ASSERT_EQ(::chmod(file(name).toLocal8Bit().constData(), mode), 0);
  }
  // Records every open and start request as a ShellCall, in place of the real desktop.
  testsupport::ShellDouble shell;
};

// pomoc1 and Pomoc2 run the same help command: a missing Pocz.chm gives a box, and a present one
// is passed to the desktop to open.
TEST_F(HelpAbout, HelpFileIsOpenedOrItsAbsenceToldInEitherLanguage) {
  struct Case {
    int language;
    const char* missing;
  };
  const Case cases[] = {{1, "BŁĄD: Nie mogę odszukać programu pomocy na Twoin dysku"},
                        {0, "ERROR: Cannot find help program on Your disk"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    QFile::remove(file(QStringLiteral("Pocz.chm")));
    auto form = windowIn(c.language);
    boxes.clear();
    boxes.answer(plat::IDOK);
    form->menuItem(QStringLiteral("pomoc1"))->trigger();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.missing));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - FTP"));
    // shell is kept across loop cases, so the English case begins with the one open recorded by
    // the Polish case; this is why before is 0 for language 1 and 1 for language 0.
    const size_t before = shell.calls().size();
    EXPECT_EQ(before, c.language == 1 ? 0u : 1u);

    // Present, even with an execute bit: opened by the desktop's viewer, never run.
    touch(QStringLiteral("Pocz.chm"), 0755);
    form->menuItem(QStringLiteral("Pomoc2"))->trigger();
    ASSERT_EQ(shell.calls().size(), before + 1);
    EXPECT_EQ(shell.calls().back().kind, ShellCall::Open);
    EXPECT_EQ(shell.calls().back().target, file(QStringLiteral("Pocz.chm")));
    EXPECT_TRUE(shell.calls().back().arguments.isEmpty());
    QFile::remove(file(QStringLiteral("Pocz.chm")));
  }
}

TEST_F(HelpAbout, ItemsBoundTwiceRunTheirCommandOnce) {
  auto form = windowIn(1);
  touch(QStringLiteral("Pocz.chm"));
  // Binding a second time must not add a second connection, so each trigger below gives exactly
  // one call.
  form->bindHelpAndAddressBook();  // what other code may do again
  form->menuItem(QStringLiteral("Pomoc2"))->trigger();
  form->menuItem(QStringLiteral("pomoc1"))->trigger();
  EXPECT_EQ(shell.calls().size(), 2u);
  form->menuItem(QStringLiteral("Oprogramie2"))->trigger();
  form->menuItem(QStringLiteral("Oprogramie1"))->trigger();
  form->menuItem(QStringLiteral("klawisze"))->trigger();
  // Oprogramie1 and Oprogramie2 both show the about box Form2, and klawisze shows the shortcut
  // list Skroty.
  EXPECT_EQ(shown, QStringList({QStringLiteral("Form2"), QStringLiteral("Form2"), QStringLiteral("Skroty")}));
  // Made for one showing and released.
  EXPECT_EQ(form->findChild<QDialog*>(QStringLiteral("Form2")), nullptr);
  EXPECT_EQ(form->findChild<QDialog*>(QStringLiteral("Skroty")), nullptr);
}

TEST_F(HelpAbout, LicenceAndWebPageGoToTheDesktop) {
  auto form = windowIn(1);
  // Unlike the help file, a missing licence gives no box and no shell call.
  form->menuItem(QStringLiteral("Licencja"))->trigger();  // missing: nothing, no box
  EXPECT_TRUE(shell.calls().empty());
  // A licence text copied from other media may carry an execute bit: it is still only opened.
  touch(QStringLiteral("LICENCJA.TXT"), 0755);
  form->menuItem(QStringLiteral("Licencja"))->trigger();
  ASSERT_EQ(shell.calls().size(), 1u);
  EXPECT_EQ(shell.calls()[0].kind, ShellCall::Open);
  EXPECT_EQ(shell.calls()[0].target, file(QStringLiteral("LICENCJA.TXT")));
  // The licence is opened with the root as its working folder.
  EXPECT_EQ(shell.calls()[0].workingFolder, QStringLiteral("/"));
  shell.succeed = false;  // a failure is not reported
  form->menuItem(QStringLiteral("OdwiedstronWWW1"))->trigger();
  ASSERT_EQ(shell.calls().size(), 2u);
  EXPECT_EQ(shell.calls()[1].kind, ShellCall::Open);
  EXPECT_EQ(shell.calls()[1].target, QStringLiteral("http://www.example.org/"));
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(HelpAbout, ShortcutListLinesByteForByteInBothLanguages) {
  const QByteArray expected[] = {
      "               Skr\xc3\xb3ty klawiszowe programu Orbeline",
      "",
      "[Del]        - Usuni\xc4\x99""cie pliku na FTP jak i lokalnym komputerze",
      "[F1]          - Pomoc",
      "[F2]          - Nowy serwer FTP",
      "[F3]          - Edycja serwera FTP",
      "[F4]          - Otw\xc3\xb3rz/Uruchom plik na lokalnym komputerze",
      "[F5]          - Po\xc5\x82\xc4\x85""cz do serwera FTP",
      "[F6]          - Wy\xc5\x9blij plik(i) na serwer FTP",
      "[F7]          - \xc5\x9a""ci\xc4\x85gnij plik(i) z serwera FTP",
      "[F8]          - Nowy katalog na lokalnym komputerze",
      "[F9]          - Nowy katalog na serwerze FTP",
      "[Esc]        - Zamkni\xc4\x99""cie aktywnego okna",
      "[Alt + F4]  - Zamknij program",
  };
  struct Case {
    int language;
    const char *caption, *help;
  };
  // The list lines stay the same in both languages; only the caption and the help button text
  // change.
  for (const Case& c : {Case{1, "Skróty klawiszowe", "Pomoc"}, Case{0, "ShortCut", "Help"}}) {
    SCOPED_TRACE(c.language);
    auto form = windowIn(c.language);
    TSkroty list(form.get());
    list.show();
    EXPECT_EQ(list.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(list.Pomoc->text(), QString::fromUtf8(c.help));
    EXPECT_FALSE(list.windowFlags() & Qt::WindowCloseButtonHint);
    ASSERT_EQ(list.ListBox1->count(), 14);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(list.ListBox1->item(i)->text().toUtf8(), expected[i]) << i;
    EXPECT_TRUE(list.ListBox1->font().bold());

    // Help: missing keeps the list open with the message; present opens it and closes the list.
    boxes.answer(plat::IDOK);
    list.Pomoc->click();
    EXPECT_TRUE(list.isVisible());
    touch(QStringLiteral("Pocz.chm"));
    list.Pomoc->click();
    EXPECT_FALSE(list.isVisible());
    QFile::remove(file(QStringLiteral("Pocz.chm")));
    list.show();
    // Escape closes the list, as the window has no close button.
    key(&list, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
  }
}

TEST_F(HelpAbout, AboutBoxTextsInBothLanguages) {
  struct Case {
    int language;
    const char *caption, *version, *title, *classic, *author, *group1, *group2;
  };
  const Case cases[] = {
      {1, "O programie...", "Wersja: 2.5.5  Kompilacja (452)", "KLIENT  FTP",
       "Klasyczny i łatwy w obsłudze program Klienta FTP", "Autor: ", "Adresy e-mail/WWW", "Telefony"},
      {0, "About...", "Version 2.5.5 Build (452)", "FTP CLIENT", "The classic And easy Client FTP program",
       "Author: ", "e-mail Address/WWW", "Phones"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    auto form = windowIn(c.language);
    TForm2 about(form.get());
    about.show();
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(about.Label1->text(), QString::fromUtf8(c.version));
    EXPECT_EQ(about.Label3->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(about.Label5->text(), QString::fromUtf8(c.classic));
    EXPECT_TRUE(about.Label10->text().startsWith(QString::fromUtf8(c.author)));
    EXPECT_EQ(about.Label10->toolTip(), QStringLiteral("Więcej o autorze..."));
    EXPECT_EQ(about.GroupBox1->title(), QString::fromUtf8(c.group1));
    EXPECT_EQ(about.GroupBox2->title(), QString::fromUtf8(c.group2));
    EXPECT_EQ(about.Label2->text(), QStringLiteral("Strona WWW"));
    EXPECT_EQ(about.Label6->toolTip(), QStringLiteral("Kontakt z autorem"));
    EXPECT_EQ(about.Button1->text(), QStringLiteral("OK"));
    EXPECT_FALSE(about.windowFlags() & Qt::WindowCloseButtonHint);
    // Label2 shows a plain caption, so only Label6 and Label7 must carry the address text, but all
    // three are underlined as links.
    for (QLabel* l : {about.Label6, about.Label7, about.Label2}) {
      EXPECT_TRUE(l->text().contains(QStringLiteral("example.org")) || l == about.Label2);
      EXPECT_TRUE(l->font().underline());
    }
    key(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
  }
}

TEST_F(HelpAbout, AboutBoxLinksAndHighlighting) {
  auto form = windowIn(1);
  TForm2 about(form.get());
  about.show();
  const QColor red(255, 0, 0), blue(0, 0, 255);
  auto colour = [](QLabel* l) { return l->palette().color(QPalette::WindowText); };
  auto moveOver = [](QWidget* w) { mouse(w, QEvent::MouseMove, QPoint(2, 2), Qt::NoButton); };
  struct Case {
    QWidget* over;
    QColor c6, c7, c2;
  };
  // Moving over one link turns it red and the other two blue; moving over the group box or the
  // dialog turns all three blue again.
  const Case cases[] = {{about.Label6, red, blue, blue},
                        {about.Label2, blue, blue, red},
                        {about.Label7, blue, red, blue},
                        {about.GroupBox1, blue, blue, blue},
                        {about.Label6, red, blue, blue},
                        {&about, blue, blue, blue}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.over->objectName().toStdString());
    moveOver(c.over);
    EXPECT_EQ(colour(about.Label6), c.c6);
    EXPECT_EQ(colour(about.Label7), c.c7);
    EXPECT_EQ(colour(about.Label2), c.c2);
  }
  // Label10 is made bold while the mouse is over it and plain again when it leaves.
  moveOver(about.Label10);
  EXPECT_TRUE(about.Label10->font().bold());
  moveOver(&about);
  EXPECT_FALSE(about.Label10->font().bold());

  for (QLabel* l : {about.Label6, about.Label7, about.Label2}) {
    mouse(l, QEvent::MouseButtonPress, QPoint(2, 2));
    mouse(l, QEvent::MouseButtonRelease, QPoint(2, 2));
  }
  // Each click sends one Open call, in label order: two mailto targets and then the web page; the
  // about box stays open.
  ASSERT_EQ(shell.calls().size(), 3u);
  EXPECT_EQ(shell.calls()[0].target, QStringLiteral("mailto:autor@example.org"));
  EXPECT_EQ(shell.calls()[1].target, QStringLiteral("mailto:biuro@example.org"));
  EXPECT_EQ(shell.calls()[2].target, QStringLiteral("http://www.example.org/"));
  for (const ShellCall& call : shell.calls()) EXPECT_EQ(call.kind, ShellCall::Open);
  EXPECT_TRUE(about.isVisible());
}

TEST_F(HelpAbout, AuthorLineStartsAurelkoOrTellsItIsMissing) {
  struct Case {
    int language;
    bool present;
    mode_t mode;
    const char* message;
  };
  // A present file without execute bits counts as missing and gives the same message as no file at
  // all.
  const Case cases[] = {
      {1, false, 0, "BŁĄD: Nie mogę odszukać programu O autorze na Twoin dysku"},
      {0, false, 0, "ERROR: Cannot find About program on Your disk"},
      {1, true, 0644, "BŁĄD: Nie mogę odszukać programu O autorze na Twoin dysku"},  // not runnable
      {1, true, 0755, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language * 10 + c.present);
    QFile::remove(file(QStringLiteral("Aurelko")));
    if (c.present) touch(QStringLiteral("Aurelko"), c.mode);
    auto form = windowIn(c.language);
    TForm2 about(form.get());
    about.show();
    boxes.clear();
    if (c.message) boxes.answer(plat::IDOK);
    const size_t before = shell.calls().size();
    about.Label10Click();
    if (c.message) {
      EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.message));
      EXPECT_TRUE(about.isVisible());
      EXPECT_EQ(shell.calls().size(), before);
    } else {
      EXPECT_EQ(boxes.count(), 0);
      EXPECT_FALSE(about.isVisible());
      ASSERT_EQ(shell.calls().size(), before + 1);
      EXPECT_EQ(shell.calls().back().kind, ShellCall::Start);
      EXPECT_EQ(shell.calls().back().target, file(QStringLiteral("Aurelko")));
      EXPECT_TRUE(shell.calls().back().arguments.isEmpty());
    }
  }
}

}  // namespace
