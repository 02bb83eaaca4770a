/*
 * Builds and fills a properties dialog for one remote file. The constructor lays out a coloured
 * title, five label and value pairs, and three groups of read, write and execute boxes, then
 * records itself in Form11. Each non-spontaneous show runs FormActivate, which takes the first
 * selected row of Form1's remote list. It asks the server for the file size in binary mode, fills
 * in the values and sets the boxes from the row's raw line. OK and Esc both restore Form1's
 * connection fields from their copies, untick the boxes and accept the dialog.
 */
#include "RemoteProperties.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "App.h"
#include "Colors.h"
#include "Dialogs.h"
#include "Listing.h"
#include "Messages.h"
#include "RemoteListView.h"
#include "WaitCursor.h"
#include "WidgetBuilders.h"
#include "FileTypes.h"
#include "Form1.h"
#include "WindowDrag.h"

// Set by the constructor; the destructor clears it only while it still points at that dialog.
TForm11* Form11 = nullptr;

namespace {

bool englishTexts() { return orb::dialogsInEnglish(); }

// Each entry is a name, then the Polish text, then the English text.
const plat::MessageText kMessages[] = {
    {"loading", "Proszę czekać...", "Please wait..."},
    {"properties", "Właściwości pliku", "File properties"},
    {"Label1", "Plik z serwera FTP:", "File from FTP server:"},
    {"Label4", "Plik jest w katalogu:", "File is in directory:"},
    {"Label2", "Nazwa pliku:", "File name:"},
    {"Label3", "Rozmiar pliku:", "File size:"},
    {"Label5", "Typ pliku:", "File type:"},
    {"Atrybuty", "Atrybuty", "Attribute"},
    {"wlasciciel", "Właściciel", "Owner"},
    {"grupa", "Grupa", "Group"},
    {"inni", "Publiczny/Inni", "Public/Other"},
    {"read", "Czytanie", "Read"},
    {"write", "Zapisywanie", "Write"},
    {"execute", "Wykonywanie", "Execute/List"},
};

// The lookup takes a Polish flag, so english is passed inverted.
QString text(const char* name, bool english) { return plat::messageText(kMessages, name, !english); }

QString loadingTitle(bool english) { return text("loading", english); }

}  // namespace

QString orb::fileTypeText(const QString& name, bool polish) {
  return fileTypeText(name, polish, FileTypeList::Remote);
}

TForm11::TForm11(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("Form11"));
  setWindowTitle(QStringLiteral("Właściwości"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 8);
  // The title starts with the Polish waiting text; FormActivate switches it to the chosen
  // language.
  panel2 = orb::named(new QLabel(loadingTitle(false), this), "panel2");
  panel2->setAlignment(Qt::AlignCenter);
  panel2->setAutoFillBackground(true);
  QPalette title = panel2->palette();
  title.setColor(QPalette::Window, readableBackground(palette().color(QPalette::Highlight), Qt::white, kDesignHighlight));
  title.setColor(QPalette::WindowText, Qt::white);
  panel2->setPalette(title);
  panel2->setMinimumHeight(22);
  QFont bold = panel2->font();
  bold.setBold(true);
  panel2->setFont(bold);
  column->addWidget(panel2);

  auto* grid = new QGridLayout;
  grid->setContentsMargins(10, 4, 10, 4);
  // Each pair puts its caption in grid column 0 and its value in column 1.
  const auto pair = [this, grid](int row, QLabel*& label, const char* labelName, QLabel*& value, const char* valueName) {
    label = orb::named(new QLabel(this), labelName);
    value = orb::named(new QLabel(this), valueName);
    value->setTextFormat(Qt::PlainText);  // server text is shown as it is
    value->setAutoFillBackground(true);
    QPalette cream = value->palette();
    cream.setColor(QPalette::Window, QColor(0xff, 0xfb, 0xf0));
    cream.setColor(QPalette::WindowText, Qt::black);
    value->setPalette(cream);
    value->setMinimumWidth(260);
    grid->addWidget(label, row, 0);
    grid->addWidget(value, row, 1);
  };
  pair(0, Label1, "Label1", w_serwer, "w_serwer");
  pair(1, Label4, "Label4", w_katalog, "w_katalog");
  pair(2, Label2, "Label2", w_nazwa, "w_nazwa");
  pair(3, Label3, "Label3", w_rozmiar, "w_rozmiar");
  pair(4, Label5, "Label5", w_typ, "w_typ");
  column->addLayout(grid);

  Atrybuty = orb::named(new QGroupBox(this), "Atrybuty");
  auto* groups = new QHBoxLayout(Atrybuty);
  const auto group = [this, groups](QGroupBox*& box, const char* name, QCheckBox*& r, const char* rn, QCheckBox*& w,
                                    const char* wn, QCheckBox*& x, const char* xn) {
    box = orb::named(new QGroupBox(Atrybuty), name);
    auto* boxes = new QVBoxLayout(box);
    r = orb::named(new QCheckBox(box), rn);
    w = orb::named(new QCheckBox(box), wn);
    x = orb::named(new QCheckBox(box), xn);
    for (QCheckBox* c : {r, w, x}) boxes->addWidget(c);
    groups->addWidget(box);
  };
  // Owner, group and other come in the same order as the bits table in Atrybuty_plikow.
  group(wlasciciel, "wlasciciel", w_r, "w_r", w_w, "w_w", W_e, "W_e");
  group(grupa, "grupa", g_r, "g_r", g_w, "g_w", g_e, "g_e");
  group(inni, "inni", o_r, "o_r", o_w, "o_w", o_e, "o_e");
  auto* attributes = new QHBoxLayout;
  attributes->setContentsMargins(10, 0, 10, 0);
  attributes->addWidget(Atrybuty);
  column->addLayout(attributes);

  Button1 = orb::named(new QPushButton(QStringLiteral("OK"), this), "Button1");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addStretch(1);
  column->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, &TForm11::Button1Click);
  // Texts start in Polish until FormActivate picks the language.
  setTexts(false);
  // Dragged from the background and the labels (they pass the press on); buttons and check boxes
  // keep theirs.
  plat::dragFromAnywhere(this);
  Form11 = this;
}

TForm11::~TForm11() {
  if (Form11 == this) Form11 = nullptr;
}

void TForm11::setTexts(bool english) {
  Label1->setText(text("Label1", english));
  Label4->setText(text("Label4", english));
  Label2->setText(text("Label2", english));
  Label3->setText(text("Label3", english));
  Label5->setText(text("Label5", english));
  Atrybuty->setTitle(text("Atrybuty", english));
  wlasciciel->setTitle(text("wlasciciel", english));
  grupa->setTitle(text("grupa", english));
  inni->setTitle(text("inni", english));
  for (QCheckBox* r : {w_r, g_r, o_r}) r->setText(text("read", english));
  for (QCheckBox* w : {w_w, g_w, o_w}) w->setText(text("write", english));
  for (QCheckBox* x : {W_e, g_e, o_e}) x->setText(text("execute", english));
  // Each set of three boxes is read under the title of its own group, not the outer one.
  for (QGroupBox* g : {wlasciciel, grupa, inni}) g->setAccessibleName(g->title());
}

void TForm11::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only shows started by the program refill the dialog; a window-system show, such as restoring
  // from minimised, does not query the server again.
  if (!e->spontaneous()) FormActivate();
}

void TForm11::FormActivate() {
  if (!Form1) return;
  plat::WaitCursor wait;
  const bool en = englishTexts();
  setTexts(en);
  panel2->setText(loadingTitle(en));
  // When no row is found for the selection, the dialog keeps its waiting title and its earlier
  // values.
  const int item = Form1->firstSelectedRemoteRow();
  const orb::ListingRow* row = Form1->remoteRow(item);
  if (!row) return;
  const std::string name = row->nameBytes();
  const std::string raw = row->raw;  // copies: the listing may change during the queries
  const QString caption = Form1->l3->text(item, 0);
  try {
    // Servers give no size in ASCII mode, which the listing left behind.
    Form1->FTP->SelectTransferType(ftBinary);
    const std::int64_t size1 = Form1->FTP->QueryFileSize(name);
    if (plat::terminated()) return;
    // Integer division truncates; 3000000 bytes give kb 2929 and mb 2.
    const std::int64_t kb = size1 / 1024, mb = kb / 1024;
    w_serwer->setText(Form1->sessionHost());
    w_katalog->setText(Form1->CurrentDirEdit->text());
    // The second query supplies the byte count shown, and the first supplies the KB and MB
    // figures.
    const std::int64_t size2 = Form1->FTP->QueryFileSize(name);
    // After termination each step returns at once, leaving the dialog as filled so far.
    if (plat::terminated()) return;
    w_rozmiar->setText(QString::number(size2) + QStringLiteral(" B/ ") + QString::number(kb) + QStringLiteral(" KB/") +
                       QString::number(mb) + QStringLiteral(" MB"));
    w_nazwa->setText(caption);
    w_typ->setText(orb::fileTypeText(caption, !en));
    panel2->setText(text("properties", en));
    Atrybuty_plikow(raw);
  } catch (const EIdFTPBusy&) {
  } catch (const std::exception& e) {
    if (plat::terminated()) return;
    plat::dialogs().showError(this, QString::fromUtf8(e.what()));
  }
}

void TForm11::Atrybuty_plikow(const std::string& rawLine) {
  // Skips the first character of the line and keeps up to ten characters, of which only nine are
  // read; a line of one character or none unticks every box.
  const std::string part = rawLine.size() > 1 ? rawLine.substr(1, 10) : std::string();
  const struct {
    QCheckBox* box;
    char letter;
  } bits[] = {{w_r, 'r'}, {w_w, 'w'}, {W_e, 'x'}, {g_r, 'r'}, {g_w, 'w'}, {g_e, 'x'}, {o_r, 'r'}, {o_w, 'w'}, {o_e, 'x'}};
  // A box is ticked only when its character is exactly its letter; "-rwxr-x---" ticks all three
  // owner boxes and the group's read and execute boxes, and nothing for others.
  for (size_t k = 0; k < 9; ++k) bits[k].box->setChecked(k < part.size() && part[k] == bits[k].letter);
}

void TForm11::Button1Click() {
  if (Form1) {
    // Restores Form1's server, password, user and directory fields from their kopia_ copies.
    Form1->FTpServer->setText(Form1->kopia_ftp->text());
    Form1->Password2->setText(Form1->kopia_haslo->text());
    Form1->UserID->setText(Form1->kopia_ures->text());
    Form1->CurrentDirEdit->setText(Form1->kopia_dir->text());
  }
  panel2->setText(loadingTitle(englishTexts()));
  // Unticking the boxes leaves them clear for the next opening.
  for (QCheckBox* b : {w_r, w_w, W_e, g_r, g_w, g_e, o_r, o_w, o_e}) b->setChecked(false);
  QDialog::done(QDialog::Accepted);
}

// Esc takes the same path, so the dialog always ends accepted.
void TForm11::reject() { Button1Click(); }
