// The boxes' texts of the server's reply codes: each kind has its own wording in either language.
#include <gtest/gtest.h>

#include "Messages.h"
#include "ReplyTexts.h"

namespace {

// One row per reply kind: the kind, then the exact text expected for it in Polish and in English.
struct Case {
  orb::ReplyText which;
  const char* polish;
  const char* english;
};

const Case kCases[] = {
    {orb::ReplyText::BrokenByUser, "Połączenie z serwerem FTP zostało przerwane na życzenie użytkownika",
     "The connect from FTP server break by User"},
    {orb::ReplyText::TimedOut, "Połączenie z serwerem FTP zostało przerwane (Upłynął maksymalny limit czasu: 30 sekund)",
     "The connect from FTP server break (TimeOut: 30 seconds)"},
    {orb::ReplyText::NoRights, "Nie masz wystarczających praw otwarcia..., wejścia...",
     "You have not rights open..., enter... Permission denied"},
    {orb::ReplyText::UnknownError, "Nieznany błąd ze strony serwera FTP. Zostaniesz rozłączony ",
     "Unknow error form FTP server. You will be disconnect"},
    {orb::ReplyText::PortListRefused, "Serwer FTP odrzucił polecenie port list (Kod błędu: 500)",
     "The FTP server illegal commend port list (Error code: 500)"},
};

// The two-argument call takes the language from its flag. The one-argument call asks the callback
// installed just above. Setting `polish` between those calls shows the callback is read again on
// each call, not once at install.
TEST(ReplyTexts, EachKindInTheGivenLanguageAndInTheRulesOne) {
  bool polish = true;
  plat::setMessageLanguage([&] { return polish; });
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(orb::replyText(c.which, true), QString::fromUtf8(c.polish));
    EXPECT_EQ(orb::replyText(c.which, false), QString::fromUtf8(c.english));
    polish = true;
    EXPECT_EQ(orb::replyText(c.which), QString::fromUtf8(c.polish));
    polish = false;
    EXPECT_EQ(orb::replyText(c.which), QString::fromUtf8(c.english));
  }
  // Clears the callback so that later tests in the same process do not get this test's language.
  plat::setMessageLanguage({});
}

}  // namespace
