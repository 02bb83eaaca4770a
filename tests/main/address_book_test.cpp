// The address book: new addresses, the editor's removals and saves, its hand-off to the URL /
// e-mail dialog, and that dialog's web and mail actions, modes and showing.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "AddressEditor.h"
#include "EdgeDialogFixture.h"
#include "NewAddress.h"
#include "RemoteListView.h"
#include "ShellDouble.h"
#include "StartDialogs.h"
#include "Startup.h"
#include "UrlMailDialog.h"

namespace {

using testsupport::BoxKind;
using testsupport::ShellCall;

// Its windowIn also creates the start dialogs, which are the source of the global Form8 these
// tests use.
class AddressBook : public EdgeDialogTest {
 protected:
  // The main window and the dialogs of the start.
  std::unique_ptr<TForm1> windowIn(int language) {
    auto f = EdgeDialogTest::windowIn(language);
    createStartDialogs(f.get());
    return f;
  }
  void writeRaw(const QByteArray& bytes) {
    QFile f(file(QStringLiteral("Adresy.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QByteArray readRaw() {
    QFile f(file(QStringLiteral("Adresy.dat")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  }
  static QStringList items(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }
  static QStringList items(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
  // The dialog hiding after Button2 shows that the address was accepted.
  void addAddress(TForm1& form, const QString& text) {
    TAdresy_nowy d(&form);
    d.show();
    d.adres->setText(text);
    d.Button2->click();
    EXPECT_FALSE(d.isVisible());
  }

  // Records what the program asked the shell to open; the web and mail tests read its calls.
  testsupport::ShellDouble shell;
};

// ---- New address

TEST_F(AddressBook, NewAddressesAreAppendedAsTypedDuplicatesIncluded) {
  auto form = windowIn(1);
  writeRaw("stary@example.org");  // no line end after the last row
  // The file has no final line end, so one must be added before the first new row.
  addAddress(*form, QStringLiteral("jan@example.org"));
  addAddress(*form, QStringLiteral("jan@example.org"));
  addAddress(*form, QStringLiteral("żółw@example.org"));
  // Each new row ends in CR LF, and the repeated address is written twice.
  EXPECT_EQ(readRaw(), QByteArray("stary@example.org\r\njan@example.org\r\njan@example.org\r\n"
                                  "\xbf\xf3\xb3w@example.org\r\n"));
  TAdresy_edycja editor(form.get());
  editor.show();
  // The editor shows all four rows, the repeat included.
  EXPECT_EQ(items(editor.ListBox1), QStringList({QStringLiteral("stary@example.org"), QStringLiteral("jan@example.org"),
                                                 QStringLiteral("jan@example.org"), QStringLiteral("żółw@example.org")}));
}

TEST_F(AddressBook, NewAddressDialogTextsEmptyRefusalAndCancel) {
  struct Case {
    int language;
    const char *caption, *label, *cancel, *refusal;
  };
  const Case cases[] = {
      {1, "Nowy adres e-mail", "Wprowadź nowy adres e-mail", "Anuluj", "Wpisz w polu nowy adres e-mail"},
      {0, "New e-mail address", "Write new e-mail address", "Cancel", "Write new e-mail address on The control"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    auto form = windowIn(c.language);
    TAdresy_nowy d(form.get());
    d.show();
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(d.Label1->text(), QString::fromUtf8(c.label));
    EXPECT_EQ(d.Button1->text(), QString::fromUtf8(c.cancel));
    // The dialog has no close button in its title bar.
    EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    boxes.clear();
    // Answers the refusal box that an empty address brings up.
    boxes.answer(plat::IDOK);
    d.Button2->click();
    // The refusal leaves the dialog open.
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.refusal));
    EXPECT_EQ(boxes.last().icon, testsupport::BoxIcon::Information);
    d.adres->setText(QStringLiteral("typed@example.org"));
    // Escape cancels even with text typed, and no file is written.
    key(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("Adresy.dat"))));
  }
}

TEST_F(AddressBook, MenuItemsShowTheDialogsOnce) {
  auto form = windowIn(1);
  form->menuItem(QStringLiteral("Adresy_nowy1"))->trigger();
  form->menuItem(QStringLiteral("Adresy_edytuj1"))->trigger();
  // The modal hook returns at once, so both dialogs are recorded as shown.
  EXPECT_EQ(shown, QStringList({QStringLiteral("Adresy_nowy"), QStringLiteral("Adresy_edycja")}));
  // Neither dialog is left behind as a child of the window.
  EXPECT_EQ(form->findChild<QDialog*>(QStringLiteral("Adresy_nowy")), nullptr);
  EXPECT_EQ(form->findChild<QDialog*>(QStringLiteral("Adresy_edycja")), nullptr);
}

// ---- Editor

TEST_F(AddressBook, RemovalIsSavedOnlyByZapiszAndTakesTheHighlightedRowOnly) {
  // The file holds a repeated b row and a row of bytes the test calls undecodable.
  const QByteArray original = "a@example.org\r\nb@example.org\r\n\x81raw\xff@example.org\r\nb@example.org\r\n";
  auto form = windowIn(1);
  writeRaw(original);
  {
    TAdresy_edycja editor(form.get());
    editor.show();
    ASSERT_EQ(editor.ListBox1->count(), 4);
    // Highlights the first of the two b rows.
    clickRow(editor.ListBox1, 1);
    boxes.answer(plat::IDYES);
    editor.usun_1->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("Czy napewno chcesz usunąć adres: b@example.org?"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - Usuwanie"));
    EXPECT_EQ(boxes.last().icon, testsupport::BoxIcon::Exclamation);
    EXPECT_EQ(boxes.last().buttons, plat::MB_YESNO);
    EXPECT_EQ(editor.ListBox1->count(), 3);
    // The row is gone from the list but not yet from the file.
    EXPECT_TRUE(editor.removal_pending);
    key(&editor, Qt::Key_Escape);  // closed unsaved
    EXPECT_FALSE(editor.isVisible());
  }
  // Closing without a save left the file untouched.
  EXPECT_EQ(readRaw(), original);
  {
    TAdresy_edycja editor(form.get());
    editor.show();
    clickRow(editor.ListBox1, 1);
    boxes.answer(plat::IDYES);
    editor.usun_1->click();
    // Saves and closes the editor.
    editor.Zastosuj->click();
    EXPECT_FALSE(editor.isVisible());
  }
  // The other row with the same address stays; the undecodable row keeps its bytes.
  EXPECT_EQ(readRaw(), QByteArray("a@example.org\r\n\x81raw\xff@example.org\r\nb@example.org\r\n"));
}

TEST_F(AddressBook, ZapiszWithoutRemovalAndNoAnswerDoNothing) {
  auto form = windowIn(0);
  writeRaw("a@example.org\r\n");
  TAdresy_edycja editor(form.get());
  editor.show();
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("Edit/Remove e-mail addresses"));
  EXPECT_EQ(editor.Zastosuj->text(), QStringLiteral("Save"));
  // With nothing removed, the save does not close the editor.
  editor.Zastosuj->click();
  EXPECT_TRUE(editor.isVisible());
  editor.usun_1->click();  // nothing highlighted: no box
  EXPECT_EQ(boxes.count(), 0);
  clickRow(editor.ListBox1, 0);
  // Highlighting a row puts its address into the send action's text.
  EXPECT_EQ(editor.wyslij->text(), QStringLiteral("Send e-mail to: a@example.org"));
  // Declining the confirmation keeps the row, and no removal is pending.
  boxes.answer(plat::IDNO);
  editor.usun_1->click();
  EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - Removing"));
  EXPECT_EQ(boxes.last().text, QStringLiteral("Do You want delete address: a@example.org?"));
  EXPECT_EQ(editor.ListBox1->count(), 1);
  EXPECT_FALSE(editor.removal_pending);
  EXPECT_EQ(readRaw(), QByteArray("a@example.org\r\n"));
}

TEST_F(AddressBook, NowyAfterAnUnsavedRemovalReadsTheFileAgain) {
  auto form = windowIn(1);
  writeRaw("a@example.org\r\nb@example.org\r\n");
  TAdresy_edycja editor(form.get());
  editor.show();
  clickRow(editor.ListBox1, 0);
  boxes.answer(plat::IDYES);
  editor.usun_1->click();
  ASSERT_EQ(editor.ListBox1->count(), 1);
  editor.Zmien->click();  // the new-address dialog is cancelled
  // The modal hook rejects the new-address dialog, and the list is then read from the file again,
  // which drops the unsaved removal.
  EXPECT_EQ(shown, QStringList{QStringLiteral("Adresy_nowy")});
  EXPECT_FALSE(editor.removal_pending);
  EXPECT_EQ(items(editor.ListBox1), QStringList({QStringLiteral("a@example.org"), QStringLiteral("b@example.org")}));
}

TEST_F(AddressBook, RemoveAllDeletesTheFileAndTheNextAddressCreatesItAgain) {
  auto form = windowIn(1);
  {
    TAdresy_edycja editor(form.get());
    editor.show();
    boxes.answer(plat::IDYES);
    // With no book, the confirmation is still shown, and the editor stays open.
    editor.usun_w->click();  // no file: nothing happens
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(boxes.last().text, QStringLiteral("Czy napewno chcesz usunąć wszystkie adresy?"));
  }
  writeRaw("a@example.org\r\n");
  {
    TAdresy_edycja editor(form.get());
    editor.show();
    // Declining keeps the file; accepting then deletes it, empties the list and closes the editor.
    boxes.answer(plat::IDNO);
    editor.usun_w->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(readRaw(), QByteArray("a@example.org\r\n"));
    boxes.answer(plat::IDYES);
    editor.usun_w->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.ListBox1->count(), 0);
  }
  EXPECT_FALSE(QFile::exists(file(QStringLiteral("Adresy.dat"))));
  // The next new address creates the file again with a single row.
  addAddress(*form, QStringLiteral("nowy@example.org"));
  EXPECT_EQ(readRaw(), QByteArray("nowy@example.org\r\n"));
}

TEST_F(AddressBook, UnwritableBookKeepsTheEditorOpenWithTheError) {
  auto form = windowIn(1);
  writeRaw("a@example.org\r\nb@example.org\r\n");
  // The owner and group may only read the file, so the save has to fail.
  ASSERT_TRUE(QFile::setPermissions(file(QStringLiteral("Adresy.dat")), QFile::ReadOwner | QFile::ReadGroup));
  TAdresy_edycja editor(form.get());
  editor.show();
  clickRow(editor.ListBox1, 0);
  boxes.answer(plat::IDYES);
  editor.usun_1->click();
  // Answers the error box that the failed save brings up.
  boxes.acceptError();
  editor.Zastosuj->click();
  EXPECT_EQ(boxes.last().kind, BoxKind::Error);
  EXPECT_TRUE(editor.isVisible());
  // After the failed save, the editor is still open and the file is unchanged.
  EXPECT_EQ(readRaw(), QByteArray("a@example.org\r\nb@example.org\r\n"));
}

// ---- Hand-off to the URL / e-mail dialog

TEST_F(AddressBook, DoubleClickHandsTheAddressToTheMailDialog) {
  // Written before the window exists, so this row is what fills the recipient list at start.
  writeRaw("a@example.org\r\n");
  auto form = windowIn(1);
  ASSERT_EQ(items(Form8->cmb_adres), QStringList{QStringLiteral("a@example.org")});
  addAddress(*form, QStringLiteral("later@example.org"));  // not in the recipient list yet
  TAdresy_edycja editor(form.get());
  editor.show();
  // A double-click in the empty space below the rows does nothing.
  doubleClick(editor.ListBox1, QPoint(3, editor.ListBox1->viewport()->height() - 3));  // empty space
  EXPECT_TRUE(editor.isVisible());
  EXPECT_FALSE(Form8->isVisible());

  clickRow(editor.ListBox1, 1);
  // The highlighted later address becomes the recipient, even though it was not in the list at
  // start.
  editor.wyslij->trigger();
  EXPECT_FALSE(editor.isVisible());
  EXPECT_TRUE(Form8->isVisible());
  // Form8 is shown without a modal loop, so the hook records nothing.
  EXPECT_TRUE(shown.isEmpty());  // without modality
  EXPECT_TRUE(Form8->r_mail->isChecked());
  EXPECT_EQ(Form8->height(), TForm8::kMailHeight);
  EXPECT_TRUE(Form8->cmb_adres->isVisible());
  EXPECT_FALSE(Form8->edit_www->isVisible());
  EXPECT_EQ(Form8->cmb_adres->currentText(), QStringLiteral("later@example.org"));

  // Open without modality: the commands raise it instead of entering a modal loop again.
  form->statystykaClick();
  form->menuItem(QStringLiteral("mail_www"))->trigger();
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_TRUE(Form8->isVisible());
  Form8->Zamknij->click();
  EXPECT_FALSE(Form8->isVisible());
  form->statystykaClick();
  form->menuItem(QStringLiteral("mail_www"))->trigger();
  // Once it is closed, each command opens it modally again, once per command.
  EXPECT_EQ(shown, QStringList({QStringLiteral("Form8"), QStringLiteral("Form8")}));
}

TEST_F(AddressBook, UnreadableBookAtStartLeavesTheRecipientsEmptyAndStarts) {
  // A folder with the book's name cannot be read as a file.
  ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("Adresy.dat"))));
  boxes.acceptError();
  ASSERT_EQ(startOrbeline(), StartResult::Run);
  EXPECT_EQ(boxes.last().kind, BoxKind::Error);
  ASSERT_NE(Form8, nullptr);
  // The start reports the error but still runs, with no recipients.
  EXPECT_EQ(Form8->cmb_adres->count(), 0);
  EXPECT_TRUE(Form1->isVisible());
  endOrbeline();
}

// ---- URL / e-mail dialog

TEST_F(AddressBook, DialogTextsModesAndClose) {
  // Both languages are checked; the English mail option and mail label differ only in the case of
  // "Address", and the test pins both spellings.
  struct Case {
    int language;
    const char *web, *mail, *mailOption, *subject, *body, *close, *list;
  };
  const Case cases[] = {
      {1, "Otwórz stronę internetową...", "Wyślij wiadomość e-mail (Wpisz adresata)",
       "Wyślij wiadomość e-mail (Wpisz adresata)", "Temat:", "Treść listu", "Zamknij", "Lista adresów"},
      {0, "Open internet page...", "Sent e-mail message (Write address)", "Sent e-mail message (Write Address)",
       "Subject:", "Body:", "Close", "Addresses list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    auto form = windowIn(c.language);
    TForm8* d = Form8;
    d->show();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("URL / E-MAIL"));
    EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(d->Label1->text(), QString::fromUtf8(c.web));
    EXPECT_EQ(d->r_www->text(), QString::fromUtf8(c.web));
    EXPECT_EQ(d->r_mail->text(), QString::fromUtf8(c.mailOption));
    EXPECT_EQ(d->Label2->text(), QString::fromUtf8(c.subject));
    EXPECT_EQ(d->Label3->text(), QString::fromUtf8(c.body));
    EXPECT_EQ(d->Zamknij->text(), QString::fromUtf8(c.close));
    EXPECT_EQ(d->Lista->text(), QString::fromUtf8(c.list));
    // The tooltip is Polish in both languages.
    EXPECT_EQ(d->Lista->toolTip(), QStringLiteral("Lista zapisanych adresów"));
    EXPECT_TRUE(d->r_www->isChecked());
    EXPECT_EQ(d->height(), TForm8::kWebHeight);
    EXPECT_EQ(d->edit_www->text(), QStringLiteral("http://"));
    EXPECT_FALSE(d->cmb_adres->isVisible());

    // Mail mode clears the web address, switches the dialog to its mail height, and shows the
    // recipient list in place of the web field.
    d->r_mail->click();
    EXPECT_EQ(d->Label1->text(), QString::fromUtf8(c.mail));
    EXPECT_EQ(d->height(), TForm8::kMailHeight);
    EXPECT_TRUE(d->edit_www->text().isEmpty());
    EXPECT_TRUE(d->cmb_adres->isVisible());
    EXPECT_FALSE(d->edit_www->isVisible());
    d->subject->setText(QStringLiteral("kept"));
    key(d, Qt::Key_Escape);  // back to web mode, closed
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(d->r_www->isChecked());
    EXPECT_EQ(d->height(), TForm8::kWebHeight);
    EXPECT_EQ(d->edit_www->text(), QStringLiteral("http://"));
    // The subject is kept across closing the dialog.
    EXPECT_EQ(d->subject->text(), QStringLiteral("kept"));
  }
}

TEST_F(AddressBook, WebActionRefusesAnEmptyAddressAndOpensTheRest) {
  auto form = windowIn(1);
  TForm8* d = Form8;
  d->show();
  for (const char* empty : {"", "http://", "HTTP://", "Http://"}) {
    SCOPED_TRACE(empty);
    d->edit_www->setText(QString::fromLatin1(empty));
    boxes.answer(plat::IDOK);
    // Pressing Return in the field runs the same action as the OK button.
    key(d->edit_www, Qt::Key_Return);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Wpisz adres strony WWW na którą masz zamiar wejść"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - FTP"));
    EXPECT_EQ(boxes.last().icon, testsupport::BoxIcon::Information);
    EXPECT_TRUE(d->isVisible());
  }
  // None of the refused addresses reached the shell.
  EXPECT_TRUE(shell.calls().empty());
  // The local file opens by its path, unchanged.
  write(QStringLiteral("strona.html"), {"<p>"});
  const struct {
    QString typed, opened;
  } cases[] = {
      {QStringLiteral("http://www.example.org/a b?x=1#y"), QStringLiteral("http://www.example.org/a b?x=1#y")},
      {QStringLiteral("https://example.org"), QStringLiteral("https://example.org")},
      {QStringLiteral("ftp://ftp.example.org/pub"), QStringLiteral("ftp://ftp.example.org/pub")},
      {QStringLiteral("www.example.org"), QStringLiteral("http://www.example.org")},
      {QStringLiteral("www.example.org:8080/x"), QStringLiteral("http://www.example.org:8080/x")},
      {file(QStringLiteral("strona.html")), file(QStringLiteral("strona.html"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    d->show();
    d->edit_www->setText(c.typed);
    d->ok->click();
    EXPECT_FALSE(d->isVisible());
    // The dialog stays in web mode after opening an address.
    EXPECT_TRUE(d->r_www->isChecked());  // still in web mode
    ASSERT_FALSE(shell.calls().empty());
    EXPECT_EQ(shell.calls().back().kind, ShellCall::Open);
    EXPECT_EQ(shell.calls().back().target, c.opened);
  }
}

TEST_F(AddressBook, MailLinkEncodesOnlyWhatWouldCutIt) {
  const struct {
    const char *address, *subject;
    QStringList body;
    const char* link;
  } cases[] = {
      {"R", "S", {QStringLiteral("L1"), QStringLiteral("L2")}, "mailto:R?Subject=S&Body=%0D%0AL1%0D%0AL2"},
      {"jan@example.org", "Temat", {}, "mailto:jan@example.org?Subject=Temat&Body="},
      {"", "", {QStringLiteral("one")}, "mailto:?Subject=&Body=%0D%0Aone"},
      {"a@example.org", "Tom & Jerry", {QStringLiteral("x&y=z")},
       "mailto:a@example.org?Subject=Tom %26 Jerry&Body=%0D%0Ax%26y=z"},
      {"a@example.org", "nr #5", {QStringLiteral("#tag"), QString()},
       "mailto:a@example.org?Subject=nr %235&Body=%0D%0A%23tag%0D%0A"},
      {"a@example.org", "100%", {QStringLiteral("%0D%0A is text")},
       "mailto:a@example.org?Subject=100%25&Body=%0D%0A%250D%250A is text"},
      {"who?@example.org", "why?", {QStringLiteral("really?")},
       "mailto:who%3F@example.org?Subject=why?&Body=%0D%0Areally?"},
      {"ż@example.org", "Zażółć", {QStringLiteral("gęślą jaźń")},
       "mailto:ż@example.org?Subject=Zażółć&Body=%0D%0Agęślą jaźń"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(TForm8::mailLink(QString::fromUtf8(c.address), QString::fromUtf8(c.subject), c.body),
              QString::fromUtf8(c.link));
  }
}

TEST_F(AddressBook, MailActionOpensTheLinkAndKeepsTheMessage) {
  writeRaw("a@example.org\r\nb@example.org\r\n");
  auto form = windowIn(1);
  TForm8* d = Form8;
  // The first address of the book is selected at start.
  EXPECT_EQ(d->cmb_adres->currentText(), QStringLiteral("a@example.org"));
  d->show();
  d->r_mail->click();
  d->cmb_adres->setCurrentIndex(1);
  d->subject->setText(QStringLiteral("Hej"));
  d->Memo1->setPlainText(QStringLiteral("L1\nL2\n"));
  // The final newline does not make an empty last line.
  EXPECT_EQ(d->bodyLines(), QStringList({QStringLiteral("L1"), QStringLiteral("L2")}));
  d->ok->click();
  EXPECT_FALSE(d->isVisible());
  ASSERT_EQ(shell.calls().size(), 1u);
  EXPECT_EQ(shell.calls()[0].target, QStringLiteral("mailto:b@example.org?Subject=Hej&Body=%0D%0AL1%0D%0AL2"));
  d->show();
  // Closing keeps the mode, the subject and the body for the next time the dialog opens.
  EXPECT_TRUE(d->r_mail->isChecked());
  EXPECT_EQ(d->subject->text(), QStringLiteral("Hej"));
  EXPECT_EQ(d->Memo1->toPlainText(), QStringLiteral("L1\nL2\n"));
  d->Memo1->clear();
  d->ok->click();
  // An empty body gives a link ending in "Body=".
  EXPECT_EQ(shell.calls().back().target, QStringLiteral("mailto:b@example.org?Subject=Hej&Body="));
}

TEST_F(AddressBook, AddressListButtonOpensTheEditorFromTheDialog) {
  writeRaw("a@example.org\r\n");
  auto form = windowIn(1);
  // From here, real modal loops run; the chain of actions below runs in order, one at a time.
  realModalLoops();
  // Opened from the dialog: an address added in the editor becomes the recipient.
  whenOpen(QStringLiteral("Form8"), [](QDialog* d) { static_cast<TForm8*>(d)->Lista->click(); });
  whenOpen(QStringLiteral("Adresy_edycja"), [](QDialog* d) { static_cast<TAdresy_edycja*>(d)->Zmien->click(); });
  whenOpen(QStringLiteral("Adresy_nowy"), [](QDialog* d) {
    auto* n = static_cast<TAdresy_nowy*>(d);
    n->adres->setText(QStringLiteral("nowy@example.org"));
    n->Button2->click();
  });
  // This action waits until the editor has re-read the book, with two rows, before it
  // double-clicks the new address in row 1.
  whenOpen(QStringLiteral("Adresy_edycja"), [this](QDialog* d) {
    auto* e = static_cast<TAdresy_edycja*>(d);
    doubleClick(e->ListBox1, rowPoint(e->ListBox1, 1));
  }, [](QDialog* d) { return static_cast<TAdresy_edycja*>(d)->ListBox1->count() == 2; });
  whenOpen(QStringLiteral("Form8"), [](QDialog* d) {
    auto* f = static_cast<TForm8*>(d);
    EXPECT_TRUE(f->r_mail->isChecked());
    EXPECT_EQ(f->cmb_adres->currentText(), QStringLiteral("nowy@example.org"));
    f->Zamknij->click();
  });
  // Opens Form8 modally; the call returns only after the last queued action closes it.
  form->statystykaClick();
  // Every queued action ran.
  EXPECT_EQ(actionsLeft(), 0);
  EXPECT_FALSE(Form8->isVisible());
  // The address added through the chain was appended to the book.
  EXPECT_EQ(readRaw(), QByteArray("a@example.org\r\nnowy@example.org\r\n"));
}

}  // namespace
