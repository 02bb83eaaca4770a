// The help menu of the main window and the binding of its items, the tray menu's help and about
// items, and the address book's menu items.
#include "HelpCommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>

#include "AboutBox.h"
#include "App.h"
#include "AppDialogs.h"
#include "DialogHelpers.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Shell.h"
#include "ShortcutList.h"
#include "TextFile.h"

namespace {

const plat::MessageText kMessages[] = {
    {"helpMissing", "BŁĄD: Nie mogę odszukać programu pomocy na Twoin dysku",
     "ERROR: Cannot find help program on Your disk"},
};

QString message(const char* name) { return plat::messageText(kMessages, name); }

}  // namespace

namespace help {

bool openProgramDocument(const QString& name, const QString& workingFolder) {
  const QFileInfo file(plat::findFileNoCase(plat::programFolder(), name));
  if (!file.isFile()) return false;
  // Opened with its viewer, never started: a document copied from other media may carry an
  // execute bit.
  plat::shell().openDocument(file.absoluteFilePath(), workingFolder);
  return true;
}

bool openHelpFile(QWidget* owner) {
  if (openProgramDocument(QString::fromLatin1(kHelpFileName), QString())) return true;
  plat::dialogs().messageBox(owner, message("helpMissing"), dlg::kBoxTitle, plat::MB_OK | plat::MB_ICONSTOP);
  return false;
}

}  // namespace help

namespace {

// Binds a menu item to a handler once: binding the same item and handler again (the tray and
// keyboard code binds some of these items too) adds no second call.
void bindItem(TForm1* form, const char* item, void (TForm1::*handler)()) {
  if (QAction* a = form->menuItem(QString::fromLatin1(item)))
    QObject::connect(a, &QAction::triggered, form, handler, Qt::UniqueConnection);
}

}  // namespace

void TForm1::bindHelpAndAddressBook() {
  bindItem(this, "pomoc1", &TForm1::pomoc1Click);
  bindItem(this, "Licencja", &TForm1::LicencjaClick);
  bindItem(this, "klawisze", &TForm1::klawiszeClick);
  bindItem(this, "OdwiedstronWWW1", &TForm1::OdwiedstronWWW1Click);
  bindItem(this, "Oprogramie1", &TForm1::Oprogramie1Click);
  bindItem(this, "Oprogramie2", &TForm1::Oprogramie1Click);
  bindItem(this, "Pomoc2", &TForm1::pomoc1Click);
  bindItem(this, "mail_www", &TForm1::mail_wwwClick);
  bindItem(this, "Adresy_nowy1", &TForm1::Adresy_nowy1Click);
  bindItem(this, "Adresy_edytuj1", &TForm1::Adresy_edytuj1Click);
}

void TForm1::pomoc1Click() {
  QCoreApplication::processEvents();
  if (plat::terminated()) return;
  help::openHelpFile(this);
}

void TForm1::LicencjaClick() {
  // A missing licence text is not reported.
  help::openProgramDocument(QString::fromLatin1(help::kLicenceFileName), QStringLiteral("/"));
}

void TForm1::OdwiedstronWWW1Click() { plat::shell().openDocument(QString::fromLatin1(help::kWebPage), QString()); }

void TForm1::klawiszeClick() { dlg::runDialogOnce<TSkroty>(this); }

void TForm1::Oprogramie1Click() { dlg::runDialogOnce<TForm2>(this); }
