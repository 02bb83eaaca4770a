// Local names carried as strings that keep their bytes, and how they are shown.
#include <QList>
#include <gtest/gtest.h>

#include "NativeNames.h"

namespace {

TEST(NativeNames, EveryByteSequenceComesBackAsItWas) {
  QList<QByteArray> cases = {"", "plain.txt", "zażółć.txt", "\xb3\xf3\x64\x9f.txt" /* cp1250 */, "emoji\xf0\x9f\x98\x80",
                             "\xc3", "a\xed\xa0\x80z" /* an encoded surrogate */, "\xc0\xaf" /* overlong */,
                             "\xf4\x90\x80\x80" /* beyond U+10FFFF */, "\xef\xbf\xbd"};
  for (int b = 0; b < 256; ++b) cases << QByteArray(1, char(b)) + "x";
  for (const QByteArray& bytes : cases)
    EXPECT_EQ(plat::toNativePath(plat::fromNativePath(bytes)), bytes) << bytes.toHex().constData();
  // Valid UTF-8 is decoded as UTF-8, so typed names and paths keep their usual form.
  EXPECT_EQ(plat::fromNativePath("zażółć/ü"), QStringLiteral("zażółć/ü"));
  EXPECT_EQ(plat::toNativePath(QStringLiteral("/tmp/zażółć")), QByteArray("/tmp/zażółć"));
  // Two names that differ only in bytes stay two names.
  EXPECT_NE(plat::fromNativePath("\xb3.txt"), plat::fromNativePath("\xa3.txt"));
}

TEST(NativeNames, CaptionIsUtf8WhenValidElseWindows1250) {
  EXPECT_EQ(plat::nameCaption(QByteArray("łódź.txt")), QStringLiteral("łódź.txt"));
  EXPECT_EQ(plat::nameCaption(QByteArray("\xb3\xf3\x64\x9f.txt")), QStringLiteral("łódź.txt"));
  EXPECT_EQ(plat::nameCaption(plat::fromNativePath("Zdj\xea\x63ia")), QStringLiteral("Zdjęcia"));
}

}  // namespace
