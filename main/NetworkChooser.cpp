/*
 * Builds a chooser whose tree has a root node with one child per mounted network share from
 * plat::networkShares. Each node stores its UNC-style path, the local folder it maps to, and
 * whether its subfolders were read. Opening a node reads its subfolders once, and clicking or
 * moving to a node copies the selected node's path into the read-only edit. OK checks that path
 * and maps it back to a mounted folder through the shares kept at construction. It accepts only
 * when the main window's folder list opens that folder.
 */
#include "NetworkChooser.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AppDialogs.h"
#include "Colors.h"
#include "Dialogs.h"
#include "DialogHelpers.h"
#include "Form1.h"
#include "Version.h"

namespace {

const QString kTitle = QStringLiteral("Orbeline " ORBELINE_VERSION);
// Item data roles: the UNC-style path shown in the edit, the local folder listed for subfolders,
// and whether those subfolders were already read.
constexpr int kPathRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;
constexpr int kReadRole = Qt::UserRole + 2;

// Every node shows an expand indicator before its children are read, so a share can be opened
// while it still has no children; readSubfolders removes the indicator when the read finds none.
QTreeWidgetItem* folderNode(const QString& caption, const QString& path, const QString& folder) {
  auto* item = new QTreeWidgetItem(QStringList{caption});
  item->setData(0, kPathRole, path);
  item->setData(0, kFolderRole, folder);
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

}  // namespace

Tfrm_siec::Tfrm_siec(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint) {
  setObjectName(QStringLiteral("frm_siec"));
  setWindowTitle(QStringLiteral("Wybierz zasób sieciowy..."));
  auto* column = new QVBoxLayout(this);
  Label3 = new QLabel(QStringLiteral("UWAGA: poprawna konfiguracja to: \\\\Nazwa komputera\\Nazwa katalogu"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  QFont bold = Label3->font();
  bold.setBold(true);
  Label3->setFont(bold);
  Label2 = new QLabel(QStringLiteral("Zaznacz na liście zasób sieciowy..."), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  cmb_siec = new QTreeWidget(this);
  cmb_siec->setObjectName(QStringLiteral("cmb_siec"));
  cmb_siec->setHeaderHidden(true);
  cmb_siec->setRootIsDecorated(false);
  cmb_siec->setContextMenuPolicy(Qt::PreventContextMenu);
  cmb_siec->setMinimumSize(380, 260);
  Label1 = new QLabel(QStringLiteral("Wybrany zasób sieciowy..."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setReadOnly(true);
  OK = new QPushButton(QStringLiteral("OK"), this);
  OK->setObjectName(QStringLiteral("OK"));
  Anuluj = new QPushButton(QStringLiteral("Anuluj"), this);
  Anuluj->setObjectName(QStringLiteral("Anuluj"));
  for (QLabel* l : {Label3, Label2, Label1}) l->setTextFormat(Qt::PlainText);
  column->addWidget(Label3);
  column->addWidget(Label2);
  column->addWidget(cmb_siec, 1);
  column->addWidget(Label1);
  column->addWidget(Edit1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OK);
  buttons->addWidget(Anuluj);
  column->addLayout(buttons);
  // The tree and the edit are read under the labels above them.
  cmb_siec->setAccessibleName(Label2->text());
  Edit1->setAccessibleName(Label1->text());

  // The tree reads the mount table only; a share's folders are read when its node opens.
  QTreeWidgetItem* root = folderNode(QStringLiteral("Sieć"), QStringLiteral("Sieć"), QString());
  // Marking the root as read keeps readSubfolders from listing QDir of its empty folder, which Qt
  // takes as the current directory.
  root->setData(0, kReadRole, true);
  // The shares are kept so OKClick can map the chosen UNC path back to its mounted folder.
  shares_ = plat::networkShares();
  for (const plat::NetworkShare& s : shares_) root->addChild(folderNode(s.unc, s.unc, s.folder));
  cmb_siec->addTopLevelItem(root);
  root->setExpanded(true);

  connect(cmb_siec, &QTreeWidget::itemExpanded, this, &Tfrm_siec::readSubfolders);
  connect(cmb_siec, &QTreeWidget::itemClicked, this, &Tfrm_siec::cmb_siecClick);
  // Both a mouse click and a keyboard move of the current node update the edit.
  connect(cmb_siec, &QTreeWidget::currentItemChanged, this, &Tfrm_siec::cmb_siecClick);
  connect(OK, &QPushButton::clicked, this, &Tfrm_siec::OKClick);
  connect(Anuluj, &QPushButton::clicked, this, &Tfrm_siec::AnulujClick);
  adjustSize();
}

QString Tfrm_siec::nodePath(const QTreeWidgetItem* item) { return item ? item->data(0, kPathRole).toString() : QString(); }

void Tfrm_siec::readSubfolders(QTreeWidgetItem* item) {
  // Each node is read at most once; later expansions reuse the children already added.
  if (!item || item->data(0, kReadRole).toBool()) return;
  item->setData(0, kReadRole, true);
  const QString folder = item->data(0, kFolderRole).toString();
  const QString path = nodePath(item);
  // Subfolders come sorted by name, ignoring case; the child's path grows with a backslash and its
  // folder with a slash, e.g. share \\host\data mounted at /mnt/data gives child docs the path
  // \\host\data\docs and the folder /mnt/data/docs.
  for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
    if (name.contains(QLatin1Char('\\'))) continue;  // no UNC path could name it
    item->addChild(folderNode(name, path + QLatin1Char('\\') + name, folder + QLatin1Char('/') + name));
  }
  // A node whose folder lists no subfolders loses its indicator, so it no longer looks openable.
  if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

void Tfrm_siec::FormActivate() {
  dlg::applySettingsColours({cmb_siec, Edit1});
}

void Tfrm_siec::cmb_siecClick() {
  QTreeWidgetItem* item = cmb_siec->currentItem();
  // The current item can exist without being selected; the edit is then emptied, so OK reports
  // that nothing was chosen.
  Edit1->setText(item && item->isSelected() ? nodePath(item) : QString());
}

void Tfrm_siec::OKClick() {
  const QString path = Edit1->text();
  if (path.isEmpty()) {
    plat::dialogs().messageBox(this, QStringLiteral("Nie wybrano żadnego zasobu sieciowego..."), kTitle, plat::MB_OK);
    return;
  }
  // Only paths starting with two backslashes pass, which also rules out the root node, whose path
  // is its caption.
  if (!path.startsWith(QLatin1String("\\\\"))) {
    plat::dialogs().messageBox(this,
                               QStringLiteral("Błędnie wybrany zasób sieciowy.\r\nNie może być ścieżek lokalnych tyko "
                                              "sieciowe\r\nNp. \\\\Nazwa komputera\\Katalog\\"),
                               kTitle, plat::MB_OK);
    return;
  }
  // The share's mounted folder; one the folder list cannot open leaves the panel as it was.
  const QString folder = plat::folderOfUnc(shares_, path);
  // The dialog stays open when there is no main window, when the path matches no kept share, or
  // when setDirectory refuses the folder.
  if (!Form1 || folder.isEmpty() || !Form1->katalog->setDirectory(folder)) {
    plat::dialogs().messageBox(this, QStringLiteral("Nie można otworzyć zasobu sieciowego:\r\n") + path, kTitle,
                               plat::MB_OK | plat::MB_ICONSTOP);
    return;
  }
  accept();
}

void Tfrm_siec::AnulujClick() { reject(); }

void Tfrm_siec::FormKeyDown(QKeyEvent* e) {
  dlg::escapeCloses(e, [this] { AnulujClick(); });
}

void Tfrm_siec::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only a show made by the program reapplies the colours; a spontaneous show from the window
  // system does not.
  if (!e->spontaneous()) FormActivate();
}

void Tfrm_siec::keyPressEvent(QKeyEvent* e) {
  FormKeyDown(e);
  // Keys the Esc handler leaves unaccepted get the default dialog handling.
  if (!e->isAccepted()) QDialog::keyPressEvent(e);
}

void TForm1::siecClick() {
  // The chooser lives on the stack for one modal run, so the mount table is read anew each time it
  // opens.
  Tfrm_siec chooser(this);
  execModal(&chooser);
}
