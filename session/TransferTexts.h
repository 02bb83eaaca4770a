#pragma once
// Figures of a transfer as the windows show them: speed, kilobytes, sizes, and the report of the
// files a download could not fetch.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace orb {

// Whole kilobytes of a byte count; nothing for an unknown (negative) size.
inline std::int64_t wholeKb(std::int64_t bytes) { return bytes > 0 ? bytes / 1024 : 0; }

// Kilobytes per second of `bytes` moved in `elapsedMs` (> 0).
double kbPerSecond(std::int64_t bytes, std::int64_t elapsedMs);

// "12.34 KB/s": two decimals in the locale's form, without group separators.
QString speedText(double kbPerSecond);

// "N KB".
QString kbText(std::int64_t kb);

// "N KB/M MB" of a size in kilobytes.
QString kbMbText(std::int64_t kb);

// "N B/ K KB/M MB" of a size in bytes.
QString bytesKbMbText(std::int64_t bytes);

// What the download batches say of the files they could not fetch: one log line per file, and
// the box text naming at most kNamesInBox of them (empty when none failed).
struct NotFetchedReport {
  QStringList logLines;
  QString boxText;
};
constexpr int kNamesInBox = 30;
NotFetchedReport notFetchedReport(const QStringList& failed, bool polish);

}  // namespace orb
