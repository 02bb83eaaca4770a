#pragma once
// The boxes' texts for the server's reply codes, Polish and English side by side.
#include <QString>

namespace orb {

enum class ReplyText {
  BrokenByUser,     // 225
  TimedOut,         // 421
  NoEntry,          // 530
  NoRights,         // 553
  TransferAborted,  // 451
  UnknownError,     // any other code after a failed directory change
  NoDeleteRights,   // 550 after a failed directory delete
  PortListRefused,  // any other code after a failed directory delete
};

QString replyText(ReplyText which, bool polish);

}  // namespace orb
