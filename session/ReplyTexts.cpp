#include "ReplyTexts.h"

#include "Messages.h"

#include <iterator>

namespace orb {
namespace {

// In the order of ReplyText.
const plat::MessageText kMessages[] = {
    {"BrokenByUser", "Połączenie z serwerem FTP zostało przerwane na życzenie użytkownika",
     "The connect from FTP server break by User"},
    {"TimedOut", "Połączenie z serwerem FTP zostało przerwane (Upłynął maksymalny limit czasu: 30 sekund)",
     "The connect from FTP server break (TimeOut: 30 seconds)"},
    {"NoEntry",
     "Serwer nie przyznał ci prawa wejścia. Prawdopodobnie serwer nie jest udostępniony lub administrator zablokował "
     "dostęp",
     "You have not rights enter. Server not shared or The Admin lock server now"},
    {"NoRights", "Nie masz wystarczających praw otwarcia..., wejścia...",
     "You have not rights open..., enter... Permission denied"},
    {"TransferAborted",
     "Prawdopodobnie przerwano ściąganie plików, więc zostałeś rozłączony przez serwer FTP (Komenda: ABORT)",
     "I thing, you break dowland files, then you was disconnect from FTP server (Commend: ABORT)"},
    {"UnknownError", "Nieznany błąd ze strony serwera FTP. Zostaniesz rozłączony ",
     "Unknow error form FTP server. You will be disconnect"},
    {"NoDeleteRights", "Serwer FTP nie przyznał ci prawa do usunięcia plików (Kod błędu: 550)",
     "FTP server disabled rights to delete files (Error code: 550)"},
    {"PortListRefused", "Serwer FTP odrzucił polecenie port list (Kod błędu: 500)",
     "The FTP server illegal commend port list (Error code: 500)"},
};

static_assert(std::size(kMessages) == std::size_t(ReplyText::PortListRefused) + 1);

const char* name(ReplyText which) { return kMessages[int(which)].name; }

}  // namespace

QString replyText(ReplyText which) { return plat::messageText(kMessages, name(which)); }

QString replyText(ReplyText which, bool polish) { return plat::messageText(kMessages, name(which), polish); }

}  // namespace orb
