// What the remote panel shows when a listing passes the client's ceiling.
#include <QListWidget>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "App.h"
#include "Boxes.h"
#include "Dialogs.h"
#include "Form1.h"
#include "RemoteListView.h"

void TForm1::listingTooLargeBox() {
  {
    // The directory changed: the last listing is not its own.
    const QSignalBlocker block(l3);
    ListBox1->clear();
    l3->clear();
  }
  plat::dialogs().messageBox(this,
                             polish() ? QStringLiteral("Lista plików na serwerze jest za duża")
                                      : QStringLiteral("The server's file list is too large"),
                             orb::kBoxTitle, plat::MB_OK | plat::MB_ICONSTOP);
  if (plat::terminated()) return;
  if (!FTP->Connected()) deferredReset();
}
