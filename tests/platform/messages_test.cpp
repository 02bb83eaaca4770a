/*
 * Looks up message texts in a table of name, Polish text and English text. messageText picks the
 * language from an explicit flag, or else from the global rule set by setMessageLanguage, which is
 * asked on every look-up; the first test therefore clears it at both ends. An unknown name is
 * returned unchanged.
 */
#include <gtest/gtest.h>

#include "Messages.h"

namespace {

const plat::MessageText kTable[] = {
    {"first", "Pierwszy łańcuch", "First text"},
    {"second", "Drugi", "Second"},
};

TEST(MessageTexts, TheRuleOrTheGivenLanguagePicksTheTextOfItsName) {
  plat::setMessageLanguage({});
  EXPECT_FALSE(plat::polishMessages());
  EXPECT_EQ(plat::messageText(kTable, "second"), QStringLiteral("Second"));
  bool polish = true;
  plat::setMessageLanguage([&] { return polish; });
  EXPECT_EQ(plat::messageText(kTable, "first"), QStringLiteral("Pierwszy łańcuch"));
  polish = false;  // the rule is asked at each look-up
  EXPECT_EQ(plat::messageText(kTable, "first"), QStringLiteral("First text"));
  EXPECT_EQ(plat::messageText(kTable, "second", true), QStringLiteral("Drugi"));
  plat::setMessageLanguage({});
}

TEST(MessageTexts, AMissingNameComesBackAsItIs) {
  EXPECT_EQ(plat::messageText(kTable, "third", true), QStringLiteral("third"));
}

}  // namespace
