/*
 * Builds and runs the frameless properties dialog for a file of the local panel. The constructor
 * lays out a title band, five caption and value rows and an OK button, then registers the instance
 * in the global Form12. Each non-spontaneous show calls FormActivate. It switches the captions to
 * English when the language setting is zero, picks the file list's focused row or else its first
 * selected row, and fills the folder and the name. Size, date and type are filled only when stat
 * finds a non-folder, and then the dialog is centred. OK, Escape and reject all go through
 * Button1Click, which closes the dialog and refills empty header edits of the main form from their
 * kopia_ copies.
 */
#include "NativeNames.h"
#include "LocalProperties.h"

#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <sys/stat.h>

#include "AppDialogs.h"
#include "DialogHelpers.h"
#include "FileTypes.h"
#include "Form1.h"
#include "LocalPanel.h"
#include "TransferTexts.h"
#include "WindowDrag.h"

// Set by the constructor and cleared by the destructor; wlasciwosci2Click tests it for null before
// running the dialog.
TForm12* Form12 = nullptr;

namespace {

// Plain text format makes file names that contain markup characters show literally.
QLabel* label(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  return l;
}

// The value fields keep their own background and black text whatever the theme. They take no text
// interaction, and their minimum width of 260 leaves room for paths.
QLabel* valueLabel(QWidget* parent, const char* name) {
  QLabel* l = label(parent, name, QString());
  l->setAutoFillBackground(true);
  QPalette cream = l->palette();
  cream.setColor(QPalette::Window, QColor(255, 251, 240));
  cream.setColor(QPalette::WindowText, Qt::black);
  l->setPalette(cream);
  l->setMinimumWidth(260);
  l->setContentsMargins(3, 1, 3, 1);
  l->setTextInteractionFlags(Qt::NoTextInteraction);
  return l;
}

}  // namespace

TForm12::TForm12(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("Form12"));
  QPalette menu = palette();
  // The dialog background takes the application's Button colour.
  menu.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Button));
  setPalette(menu);
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 8);

  panel2 = label(this, "panel2", QStringLiteral("Właściwości pliku"));
  QFont bold = panel2->font();
  bold.setBold(true);
  panel2->setFont(bold);
  panel2->setAlignment(Qt::AlignCenter);
  panel2->setAutoFillBackground(true);
  QPalette title = panel2->palette();
  title.setColor(QPalette::Window,
                 readableBackground(QGuiApplication::palette().color(QPalette::Highlight), Qt::white, kDesignHighlight));
  title.setColor(QPalette::WindowText, Qt::white);
  panel2->setPalette(title);
  panel2->setMinimumHeight(22);
  column->addWidget(panel2);

  auto* grid = new QGridLayout;
  grid->setContentsMargins(10, 6, 10, 6);
  grid->setHorizontalSpacing(8);
  Label4 = label(this, "Label4", QStringLiteral("Plik jest w katalogu:"));
  w_katalog = valueLabel(this, "w_katalog");
  Label2 = label(this, "Label2", QStringLiteral("Nazwa pliku:"));
  w_nazwa = valueLabel(this, "w_nazwa");
  Label3 = label(this, "Label3", QStringLiteral("Rozmiar pliku:"));
  w_rozmiar = valueLabel(this, "w_rozmiar");
  lbl_modyfikowany = label(this, "lbl_modyfikowany", QStringLiteral("Modyfikowany:"));
  modyfikowany = valueLabel(this, "modyfikowany");
  Label5 = label(this, "Label5", QStringLiteral("Typ pliku:"));
  w_typ = valueLabel(this, "w_typ");
  // Rows, top to bottom: folder, name, size, modified date, type; captions go in column 0 and
  // values in column 1.
  int row = 0;
  for (auto [caption, value] : {std::pair{Label4, w_katalog}, std::pair{Label2, w_nazwa}, std::pair{Label3, w_rozmiar},
                                std::pair{lbl_modyfikowany, modyfikowany}, std::pair{Label5, w_typ}}) {
    grid->addWidget(caption, row, 0);
    grid->addWidget(value, row++, 1);
  }
  column->addLayout(grid);

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  column->addWidget(Button1, 0, Qt::AlignHCenter);
  connect(Button1, &QPushButton::clicked, this, &TForm12::Button1Click);

  plat::dragFromAnywhere(this);
  setProperty(kKeepsMainHeader, true);
  // The instance built last becomes Form12.
  Form12 = this;
}

TForm12::~TForm12() {
  // Clears the pointer only when it still names this instance, so destroying an older instance
  // leaves a newer one registered.
  if (Form12 == this) Form12 = nullptr;
}

QString TForm12::sizeText(std::int64_t bytes) { return orb::bytesKbMbText(bytes); }

QString TForm12::typeText(const QString& fileName, bool polish) {
  return orb::fileTypeText(fileName, polish, orb::FileTypeList::Local);
}

void TForm12::FormActivate() {
  if (!Form1) return;
  // A zero setting means English; the Polish captions come from the constructor.
  const bool polish = Form1->settings[orb::language] != 0;
  if (!polish) {
    panel2->setText(QStringLiteral("File properties"));
    Label4->setText(QStringLiteral("File is in directory:"));
    Label2->setText(QStringLiteral("File name:"));
    Label3->setText(QStringLiteral("File size:"));
    lbl_modyfikowany->setText(QStringLiteral("Modified:"));
    Label5->setText(QStringLiteral("File type:"));
  }
  // The frameless window is read under the title band it shows.
  setAccessibleName(panel2->text());
  // The focused entry; with the focus on none, the first selected one.
  TFileListBox* files = Form1->pliki;
  int row = files->focusedRow();
  // The range check also covers a focus row beyond the list.
  if (row < 0 || row >= files->count()) {
    const std::vector<int> selected = files->selectedRows();
    row = selected.empty() ? -1 : selected.front();
  }
  const QString folder = Form1->localFolder();
  const QString name = row >= 0 ? files->fileName(row) : QString();
  w_katalog->setText(folder);
  w_nazwa->setText(name);
  // A file gone since the listing (or never a file) shows no size, date or type.
  struct stat st {};
  // stat follows links, so a link to a file shows the target's size and date; a folder or a failed
  // stat clears the three fields.
  const bool found = !name.isEmpty() &&
                     ::stat(plat::toNativePath(local::joinPath(folder, name)).constData(), &st) == 0 &&
                     !S_ISDIR(st.st_mode);
  if (found) {
    w_rozmiar->setText(sizeText(std::int64_t(st.st_size)));
    // Only the date is kept, shown in the system locale's short format; the time of day is
    // dropped.
    const QDate date = QDateTime::fromSecsSinceEpoch(std::int64_t(st.st_mtime)).date();
    modyfikowany->setText(QLocale::system().toString(date, QLocale::ShortFormat));
    w_typ->setText(typeText(name, polish));
  } else {
    w_rozmiar->clear();
    modyfikowany->clear();
    w_typ->clear();
  }
  // adjustSize must run before rect() is read, so that the dialog is centred at its new size.
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}

void TForm12::Button1Click() {
  // Calls the base reject directly, because TForm12::reject calls Button1Click and would recurse.
  QDialog::reject();
  if (!Form1) return;
  // What the header shows stays (a typed password, the directory before any server was chosen);
  // an edit that an earlier activation emptied gets its copy back.
  const auto restore = [](QLineEdit* edit, const QLineEdit* copy) {
    if (edit->text().isEmpty()) edit->setText(copy->text());
  };
  restore(Form1->FTpServer, Form1->kopia_ftp);
  restore(Form1->Password2, Form1->kopia_haslo);
  restore(Form1->UserID, Form1->kopia_ures);
  restore(Form1->CurrentDirEdit, Form1->kopia_dir);
}

void TForm12::FormKeyDown(QKeyEvent* e) {
  // dlg::escapeCloses receives Button1Click as its action, so the header edits are restored as
  // with OK.
  dlg::escapeCloses(e, [this] { Button1Click(); });
}

void TForm12::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous shows, which come from the window system, do not refill the fields.
  if (!e->spontaneous()) FormActivate();
}

void TForm12::keyPressEvent(QKeyEvent* e) {
  FormKeyDown(e);
  // The base handler runs only when FormKeyDown left the event unaccepted.
  if (!e->isAccepted()) QDialog::keyPressEvent(e);
}

// Closing by reject takes the same path as OK.
void TForm12::reject() { Button1Click(); }
