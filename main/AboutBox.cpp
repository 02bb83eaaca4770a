/*
 * Builds and runs the modal about box: a header with an icon and the title, the version and
 * description lines, the author's line, a group of three link labels, a group of two phone lines
 * and an OK button. The constructor sets every text in Polish, and each programmatic show calls
 * FormActivate, which swaps them for English when the English setting is on. One event filter on
 * the link labels, their group and the author's line does three jobs: it turns mouse moves into
 * hover highlighting, and it turns Enter, Space and left-button releases into clicks. The link
 * clicks open mail or web addresses through the shell. The author's line starts a program beside
 * this one.
 */
#include "AboutBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "App.h"
#include "AccessibleNames.h"
#include "FocusFrame.h"
#include "DialogHelpers.h"
#include "Dialogs.h"
#include "HelpCommands.h"
#include "Shell.h"
#include "TextFile.h"
#include "Version.h"

namespace {

// Named messages, each with a Polish and an English text; message() picks the one for the current
// language.
const plat::MessageText kMessages[] = {
    {"aboutMissing", "BŁĄD: Nie mogę odszukać programu O autorze na Twoin dysku",
     "ERROR: Cannot find About program on Your disk"},
};

QString message(const char* name) { return plat::messageText(kMessages, name); }

// Link colours: blue at rest and red under the pointer. highlightLink switches between them.
const QColor kLinkBlue(0, 0, 255);
const QColor kLinkRed(255, 0, 0);

// What a screen reader calls the pictures.
const plat::AccessibleText kNames[] = {
    {"Image1", "Ikona programu", "Program icon"},
    {"Image2", "Linia ozdobna", "Decorative line"},
    {"Image3", "Linia ozdobna", "Decorative line"},
};

// Plain-text format, so a '<' or '&' in the text is shown as written and never read as rich text.
QLabel* plainLabel(QWidget* parent, const char* name, const QString& text) {
  auto* l = dlg::named(new QLabel(text, parent), name);
  l->setTextFormat(Qt::PlainText);
  return l;
}

// Mouse tracking makes moves arrive with no button held, which the hover highlighting in
// eventFilter needs. The pointing-hand cursor and the underline mark the label as a link.
QLabel* linkLabel(QWidget* parent, const char* name, const QString& text) {
  QLabel* l = plainLabel(parent, name, text);
  QFont f = l->font();
  f.setUnderline(true);
  l->setFont(f);
  l->setCursor(Qt::PointingHandCursor);
  l->setMouseTracking(true);
  dlg::setTextColour(l, kLinkBlue);
  return l;
}

// A stretched picture: a band in the window's colours.
QLabel* picture(QWidget* parent, const char* name, const QSize& size) {
  // A pixmap of the requested size is filled with a diagonal gradient from navy to light blue. The
  // painter is ended before the pixmap is handed to the label.
  QPixmap pix(size);
  QPainter p(&pix);
  QLinearGradient band(0, 0, size.width(), size.height());
  band.setColorAt(0, dlg::kNavy);
  band.setColorAt(1, QColor(170, 200, 255));
  p.fillRect(pix.rect(), band);
  p.end();
  auto* l = dlg::named(new QLabel(parent), name);
  l->setPixmap(pix);
  // Scaled contents plus a fixed size keep the band at exactly the requested size, for example
  // 360×6.
  l->setScaledContents(true);
  l->setFixedSize(size);
  return l;
}

}  // namespace

TForm2::TForm2(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("Form2"));
  setModal(true);
  fixTextAndBackground(this, kDesignText, kDesignWindow);
  setAutoFillBackground(true);
  // Tracking on the form itself lets mouseMoveEvent see moves over bare background, which clear
  // the highlights.
  setMouseTracking(true);

  Image1 = dlg::named(new QLabel(this), "Image1");
  // The platform's standard network-drive icon, drawn at 32×32.
  Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
  Image2 = picture(this, "Image2", QSize(360, 6));
  Image3 = picture(this, "Image3", QSize(360, 6));
  Label1 = plainLabel(this, "Label1", QString());
  dlg::setBold(Label1);
  Label3 = plainLabel(this, "Label3", QString());
  dlg::setBold(Label3);
  dlg::setTextColour(Label3, dlg::kNavy);
  Label3->setAlignment(Qt::AlignCenter);
  QFont big = Label3->font();
  // The title is six points larger than the label's default font.
  big.setPointSize(big.pointSize() + 6);
  Label3->setFont(big);
  Label5 = plainLabel(this, "Label5", QString());
  Label8 = plainLabel(this, "Label8", QString());
  Label4 = plainLabel(this, "Label4", QStringLiteral("Copyright (c) Przykładowa Firma. Wszelkie prawa zastrzeżone."));
  dlg::setTextColour(Label4, dlg::kNavy);
  Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label10 = plainLabel(this, "Label10", QString());
  dlg::setTextColour(Label10, dlg::kNavy);
  Label10->setCursor(Qt::WhatsThisCursor);
  Label10->setToolTip(QStringLiteral("Więcej o autorze..."));
  Label10->setMouseTracking(true);

  GroupBox1 = dlg::named(new QGroupBox(this), "GroupBox1");
  GroupBox1->setMouseTracking(true);
  Label6 = linkLabel(GroupBox1, "Label6", QString::fromLatin1(help::kAuthorMail));
  Label6->setToolTip(QStringLiteral("Kontakt z autorem"));
  Label7 = linkLabel(GroupBox1, "Label7", QString::fromLatin1(help::kMakerMail));
  Label2 = linkLabel(GroupBox1, "Label2", QStringLiteral("Strona WWW"));
  dlg::setBold(Label2);
  auto* links = new QVBoxLayout(GroupBox1);
  for (QLabel* l : {Label6, Label7, Label2}) links->addWidget(l);

  GroupBox2 = dlg::named(new QGroupBox(this), "GroupBox2");
  Label9 = plainLabel(GroupBox2, "Label9", QStringLiteral("Tel.: +48 00 000 00 00"));
  Label11 = plainLabel(GroupBox2, "Label11", QStringLiteral("Fax: +48 00 000 00 01"));
  auto* phones = new QVBoxLayout(GroupBox2);
  phones->addWidget(Label9);
  phones->addWidget(Label11);

  Button1 = dlg::named(new QPushButton(QStringLiteral("OK"), this), "Button1");
  dlg::setBold(Button1);
  Button1->setDefault(true);

  auto* column = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  head->addWidget(Image1);
  head->addWidget(Label3, 1);
  column->addLayout(head);
  column->addWidget(Image2, 0, Qt::AlignHCenter);
  column->addWidget(Label1);
  column->addWidget(Label5);
  column->addWidget(Label8);
  column->addWidget(Label10);
  auto* groups = new QHBoxLayout;
  groups->addWidget(GroupBox1, 1);
  groups->addWidget(GroupBox2, 1);
  column->addLayout(groups);
  column->addWidget(Image3, 0, Qt::AlignHCenter);
  column->addWidget(Label4);
  column->addWidget(Button1, 0, Qt::AlignHCenter);
  // With a fixed-size constraint the dialog takes its layout's size hint and cannot be resized.
  column->setSizeConstraint(QLayout::SetFixedSize);

  // The links and the author's line take the focus, show it, and answer Enter and Space.
  for (QLabel* l : {Label10, Label6, Label7, Label2}) {
    // Labels take no keyboard focus by default, so StrongFocus is needed to reach them with Tab.
    // The focus frame makes that focus visible.
    l->setFocusPolicy(Qt::StrongFocus);
    plat::showFocusFrame(l);
  }
  setTabOrder(Label10, Label6);
  setTabOrder(Label6, Label7);
  setTabOrder(Label7, Label2);
  setTabOrder(Label2, Button1);
  // The labels come first in the tab chain, but the box opens with OK focused, so Enter closes it.
  Button1->setFocus();  // the box opens on OK, as before
  // With false the Polish accessible names are set; FormActivate passes true to set the English
  // ones.
  plat::setAccessibleNames(this, kNames, false);

  // Moves over the link labels, the group and the author's line come here.
  for (QWidget* w : std::initializer_list<QWidget*>{Label6, Label7, Label2, Label10, GroupBox1})
    w->installEventFilter(this);
  connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);

  // The design texts are Polish.
  setWindowTitle(QStringLiteral("O programie..."));
  // ORBELINE_VERSION is pasted into the literal at compile time, for example "Wersja: 1.0
  // Kompilacja (452)".
  Label1->setText(QStringLiteral("Wersja: " ORBELINE_VERSION "  Kompilacja (452)"));
  Label3->setText(QStringLiteral("KLIENT  FTP"));
  Label5->setText(QStringLiteral("Klasyczny i łatwy w obsłudze program Klienta FTP"));
  Label8->setText(QStringLiteral("Prawa do użytkowania i do kodu źródłowego: Przykładowa Firma"));
  Label10->setText(QStringLiteral("Autor: Przykładowy Autor"));
  GroupBox1->setTitle(QStringLiteral("Adresy e-mail/WWW"));
  GroupBox2->setTitle(QStringLiteral("Telefony"));
}

void TForm2::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous shows, such as a restore by the window system, skip FormActivate. Only a
  // programmatic show sets the language.
  if (!e->spontaneous()) FormActivate();
}

void TForm2::FormActivate() {
  // In Polish nothing changes, because the constructor already set the Polish texts.
  if (!dlg::english()) return;
  plat::setAccessibleNames(this, kNames, true);
  setWindowTitle(QStringLiteral("About..."));
  Label1->setText(QStringLiteral("Version " ORBELINE_VERSION " Build (452)"));
  Label3->setText(QStringLiteral("FTP CLIENT"));
  Label5->setText(QStringLiteral("The classic And easy Client FTP program"));
  Label8->setText(QStringLiteral("Rights of use and of the source code: Przykładowa Firma"));
  Label10->setText(QStringLiteral("Author: Przykładowy Autor"));
  GroupBox1->setTitle(QStringLiteral("e-mail Address/WWW"));
  GroupBox2->setTitle(QStringLiteral("Phones"));
}

void TForm2::Button1Click() { accept(); }

void TForm2::keyPressEvent(QKeyEvent* e) {
  FormKeyDown(e);
  // Keys that FormKeyDown does not accept reach QDialog, so Enter still presses the default OK
  // button.
  if (!e->isAccepted()) QDialog::keyPressEvent(e);
}

void TForm2::FormKeyDown(QKeyEvent* e) {
  // Esc takes the same path as OK, so the dialog closes with accept() rather than reject().
  dlg::escapeCloses(e, [this] { Button1Click(); });
}

// ---- Link highlighting

void TForm2::highlightLink(QLabel* link) {
  // With nullptr no label matches, so all three links turn blue.
  for (QLabel* l : {Label6, Label7, Label2}) dlg::setTextColour(l, l == link ? kLinkRed : kLinkBlue);
}

void TForm2::Label10MouseMove() { dlg::setBold(Label10, true); }

// The pointer is over bare form: the link highlights are cleared and the author's line loses its
// bold.
void TForm2::FormMouseMove() {
  highlightLink(nullptr);
  dlg::setBold(Label10, false);
}

void TForm2::mouseMoveEvent(QMouseEvent* e) {
  // Only the bare form: moves over a child that passes them on do not count.
  if (!childAt(e->position().toPoint())) FormMouseMove();
  QDialog::mouseMoveEvent(e);
}

// Returning true consumes the event. Moves over a link are stopped here so they do not reach the
// group, which would clear the highlight.
bool TForm2::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseMove) {
    // Handled here: a move over a link goes no further, to the group around it.
    if (watched == Label6 || watched == Label7 || watched == Label2) {
      highlightLink(static_cast<QLabel*>(watched));
      return true;
    }
    if (watched == GroupBox1) {
      highlightLink(nullptr);
      return true;
    }
    if (watched == Label10) {
      Label10MouseMove();
      return true;
    }
  } else if (e->type() == QEvent::KeyPress) {
    // Enter on either the main keyboard or the keypad, and Space, activate the focused link or the
    // author's line.
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      if (watched == Label6) Label6Click();
      else if (watched == Label7) Label7Click();
      else if (watched == Label2) Label2Click();
      else if (watched == Label10) Label10Click();
      else return QDialog::eventFilter(watched, e);
      return true;
    }
  } else if (e->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    auto* w = static_cast<QWidget*>(watched);
    // The click fires only when the release lands inside the label, so pressing, dragging off and
    // releasing does nothing. The event is not consumed and still reaches the base filter.
    if (w->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint())) {
      if (watched == Label6) Label6Click();
      else if (watched == Label7) Label7Click();
      else if (watched == Label2) Label2Click();
      else if (watched == Label10) Label10Click();
    }
  }
  return QDialog::eventFilter(watched, e);
}

// ---- Links

void TForm2::Label6Click() {
  // The address is prefixed with "mailto:", so the shell opens the default mail program with that
  // recipient.
  plat::shell().openDocument(QStringLiteral("mailto:") + QString::fromLatin1(help::kAuthorMail), QString());
}

void TForm2::Label7Click() {
  plat::shell().openDocument(QStringLiteral("mailto:") + QString::fromLatin1(help::kMakerMail), QString());
}

void TForm2::Label2Click() { plat::shell().openDocument(QString::fromLatin1(help::kWebPage), QString()); }

// The program is looked up in the program folder by name, ignoring letter case. If the file found
// is runnable, it is started by its absolute path and the box closes. Otherwise a stop-icon
// message box appears and the about box stays open.
void TForm2::Label10Click() {
  const QString path =
      plat::findFileNoCase(plat::programFolder(), QString::fromLatin1(help::kAboutProgramName));
  if (plat::isRunnableFile(path)) {
    plat::shell().startProgram(QFileInfo(path).absoluteFilePath(), {}, QString());
    accept();
    return;
  }
  plat::dialogs().messageBox(this, message("aboutMissing"), dlg::kBoxTitle, plat::MB_OK | plat::MB_ICONSTOP);
}
