// The resumption record: written before a download batch so that a broken download can be
// fetched again at the next start.
#include <QLineEdit>

#include "App.h"
#include "Form1.h"
#include "LocalPanel.h"
#include "Progress.h"
#include "Protect.h"
#include "TextFile.h"

bool TForm1::Blad_sciagania(const QByteArray& firstName, QString* error) {
  QString protectError;
  const QByteArray password = plat::protectPassword(Password2->text(), &protectError);
  if (password.isEmpty() && !Password2->text().isEmpty()) {
    if (error) *error = protectError;
    return false;
  }
  const QList<QByteArray> lines{
      plat::toCp1250(katalog->directory()), plat::toCp1250(FTpServer->text()),
      plat::toCp1250(UserID->text()),       password,
      plat::toCp1250(CurrentDirEdit->text()), firstName,
  };
  const QString path = plat::findFileNoCase(plat::programFolder(), QStringLiteral("error.dat"));
  if (!plat::writeLines(path, lines, /*secret=*/true, error)) return false;
  // The record of an earlier abort is gone now: a close without abort may delete this one.
  if (Form13) Form13->clearAbortedByUser();
  return true;
}
