#pragma once
// What Orbeline's own message boxes share: their title and the box of a command that needs a
// session.
#include <QString>

class QWidget;

namespace orb {

inline const QString kBoxTitle = QStringLiteral("Orbeline - FTP");

// The English wordings of the not-connected box; the Polish one is the same for all.
enum class NotConnected { FromAnymore, From, ForAnymore };

// The information box "Nie jesteś połączony z żadnym serwerem FTP" or its English wording, in the
// language of the message rule or in the one given.
void notConnectedBox(QWidget* owner, NotConnected english = NotConnected::FromAnymore);
void notConnectedBox(QWidget* owner, bool polish, NotConnected english = NotConnected::FromAnymore);

}  // namespace orb
