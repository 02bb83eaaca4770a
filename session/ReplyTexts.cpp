/*
 * Maps each ReplyText value to a fixed message in Polish or English. The texts sit side by side in
 * one table, and replyText finds the row by a linear scan.
 */
#include "ReplyTexts.h"

namespace orb {
namespace {

// One table row: the enum value it answers, then the Polish and English texts as UTF-8 literals.
struct Row {
  ReplyText which;
  const char* polish;
  const char* english;
};

// Row order need not follow the enum order, because the lookup compares `which`. Each of the eight
// enumerators has exactly one row here.
const Row kRows[] = {
    {ReplyText::BrokenByUser, "Połączenie z serwerem FTP zostało przerwane na życzenie użytkownika",
     "The connect from FTP server break by User"},
    {ReplyText::TimedOut, "Połączenie z serwerem FTP zostało przerwane (Upłynął maksymalny limit czasu: 30 sekund)",
     "The connect from FTP server break (TimeOut: 30 seconds)"},
    {ReplyText::NoEntry,
     "Serwer nie przyznał ci prawa wejścia. Prawdopodobnie serwer nie jest udostępniony lub administrator zablokował "
     "dostęp",
     "You have not rights enter. Server not shared or The Admin lock server now"},
    {ReplyText::NoRights, "Nie masz wystarczających praw otwarcia..., wejścia...",
     "You have not rights open..., enter... Permission denied"},
    {ReplyText::TransferAborted,
     "Prawdopodobnie przerwano ściąganie plików, więc zostałeś rozłączony przez serwer FTP (Komenda: ABORT)",
     "I thing, you break dowland files, then you was disconnect from FTP server (Commend: ABORT)"},
    {ReplyText::UnknownError, "Nieznany błąd ze strony serwera FTP. Zostaniesz rozłączony ",
     "Unknow error form FTP server. You will be disconnect"},
    {ReplyText::NoDeleteRights, "Serwer FTP nie przyznał ci prawa do usunięcia plików (Kod błędu: 550)",
     "FTP server disabled rights to delete files (Error code: 550)"},
    {ReplyText::PortListRefused, "Serwer FTP odrzucił polecenie port list (Kod błędu: 500)",
     "The FTP server illegal commend port list (Error code: 500)"},
};

}  // namespace

// Example: replyText(ReplyText::TimedOut, false) passes the first row, matches the second and
// returns its English text decoded from UTF-8.
QString replyText(ReplyText which, bool polish) {
  for (const Row& r : kRows)
    if (r.which == which) return QString::fromUtf8(polish ? r.polish : r.english);
  // Reached only for a value that has no row, such as an integer cast to ReplyText. The caller
  // then gets an empty string.
  return QString();
}

}  // namespace orb
