// The engine's test program runs without a window library: its application is a bare
// QCoreApplication, and neither Qt Gui nor Qt Widgets is mapped into the process.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(EngineAlone, MapsNoWindowLibrary) {
  ASSERT_NE(QCoreApplication::instance(), nullptr);
  EXPECT_EQ(QByteArray(QCoreApplication::instance()->metaObject()->className()), QByteArray("QCoreApplication"));

  QFile maps(QStringLiteral("/proc/self/maps"));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QByteArray mapped = maps.readAll();
  ASSERT_TRUE(mapped.contains("libQt6Core")) << "the map names no libraries";
  EXPECT_FALSE(mapped.contains("libQt6Gui"));
  EXPECT_FALSE(mapped.contains("libQt6Widgets"));
}

}  // namespace
