#include "Boxes.h"

#include "Dialogs.h"
#include "Messages.h"

namespace orb {
namespace {

// The Polish wording is the same for all the English ones, in the order of NotConnected.
const plat::MessageText kMessages[] = {
    {"FromAnymore", "Nie jesteś połączony z żadnym serwerem FTP", "You are not connect from anymore FTP server"},
    {"From", "Nie jesteś połączony z żadnym serwerem FTP", "You are not connect from FTP server"},
    {"ForAnymore", "Nie jesteś połączony z żadnym serwerem FTP", "You are not connect for anymore FTP server"},
};

void show(QWidget* owner, const QString& text) {
  plat::dialogs().messageDlg(owner, text, plat::DlgType::Information, plat::mbOK);
}

}  // namespace

void notConnectedBox(QWidget* owner, NotConnected english) {
  show(owner, plat::messageText(kMessages, kMessages[int(english)].name));
}

void notConnectedBox(QWidget* owner, bool polish, NotConnected english) {
  show(owner, plat::messageText(kMessages, kMessages[int(english)].name, polish));
}

}  // namespace orb
