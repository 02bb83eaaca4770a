/*
 * Turns transfer figures into the text the windows show, and builds the report of the files a
 * download could not fetch. Each report text is picked from a Polish and English pair by the
 * polish flag.
 */
#include "TransferTexts.h"

#include <QLocale>
#include <algorithm>

namespace orb {

namespace {

struct Text {
  const char* polish;
  const char* english;
};

// The engine's texts, Polish and English side by side.
constexpr Text kNotFetchedLine{"Nie ściągnięto pliku: ", "File not downloaded: "};
constexpr Text kNotFetchedHead{"Nie udało się ściągnąć plików:\r\n", "These files were not downloaded:\r\n"};
constexpr Text kMoreNames{"... i %1 innych", "... and %1 more"};

QString text(const Text& t, bool polish) { return QString::fromUtf8(polish ? t.polish : t.english); }

}  // namespace

double kbPerSecond(std::int64_t bytes, std::int64_t elapsedMs) {
  // Negative bytes count as zero, and elapsedMs must be positive. Example: 2048 bytes in 500 ms
  // give 2 / 0.5 = 4.0 KB/s.
  return double(std::max<std::int64_t>(bytes, 0)) / 1024.0 / (double(elapsedMs) / 1000.0);
}

QString speedText(double kbPerSecond) {
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(kbPerSecond, 'f', 2) + QStringLiteral(" KB/s");
}

QString kbText(std::int64_t kb) { return QString::number(kb) + QStringLiteral(" KB"); }

QString kbMbText(std::int64_t kb) {
  // The MB figure is the kilobytes divided by 1024 and truncated, so 1500 KB shows as "1500 KB/1
  // MB".
  return QString::number(kb) + QStringLiteral(" KB/") + QString::number(kb / 1024) + QStringLiteral(" MB");
}

QString bytesKbMbText(std::int64_t bytes) {
  const std::int64_t kb = bytes / 1024;
  return QString::number(bytes) + QStringLiteral(" B/ ") + kbMbText(kb);
}

NotFetchedReport notFetchedReport(const QStringList& failed, bool polish) {
  NotFetchedReport r;
  for (const QString& n : failed) r.logLines << text(kNotFetchedLine, polish) + n;
  if (failed.isEmpty()) return r;
  // Every name gets a log line, but the box lists at most kNamesInBox names. With 32 failed names,
  // 30 are listed and a last line says 2 more.
  QStringList listed = failed.mid(0, kNamesInBox);
  if (failed.size() > kNamesInBox) listed << text(kMoreNames, polish).arg(failed.size() - kNamesInBox);
  r.boxText = text(kNotFetchedHead, polish) + listed.join(QStringLiteral("\r\n"));
  return r;
}

}  // namespace orb
