/*
 * Shows an information box saying no FTP server is connected, in Polish or in one of three English
 * wordings picked by the caller.
 */
#include "Boxes.h"

#include "Dialogs.h"

namespace orb {

void notConnectedBox(QWidget* owner, bool polish, NotConnected english) {
  static const char* const kEnglish[] = {
      "You are not connect from anymore FTP server",
      "You are not connect from FTP server",
      "You are not connect for anymore FTP server",
  };
  // The enum value indexes kEnglish directly, so it must stay within 0 to 2.
  const QString text = polish ? QStringLiteral("Nie jesteś połączony z żadnym serwerem FTP")
                              : QString::fromLatin1(kEnglish[int(english)]);
  plat::dialogs().messageDlg(owner, text, plat::DlgType::Information, plat::mbOK);
}

}  // namespace orb
