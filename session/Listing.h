#pragma once
// One line of a server's directory listing (LIST), in the UNIX long form or the DOS form, and
// what it names. Names stay the bytes the server sent.
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ServerNames.h"

namespace orb {

struct ListingEntry {
  // The entry's name as sent; empty when the line names nothing (a "total" line, say).
  std::string name;
  bool isDirectory = false;
  bool isLink = false;      // UNIX line of a symbolic link; name is without " -> target"
  bool dosStyle = false;
  std::int64_t size = -1;   // -1 when the line gives none (a DOS <DIR>, a size out of range)
  std::string linkTarget;   // what follows " -> " on a link line
};

// Parses one line (a trailing CR or LF is ignored).
//  DOS: first column a date MM-DD-YY or MM-DD-YYYY, second a time with AM or PM, third <DIR> or
//       the size; the name is all that follows the blanks after the third column.
//  UNIX (anything else): permissions, links, owner, [group,] size, month (three letters), day,
//       time or year; the name is all that follows the one blank after the time-or-year column.
ListingEntry parseListingLine(std::string_view line);

// What a line parses to, its name and link target kept as ranges of the line.
struct ListingFields {
  std::int64_t size = -1;
  std::uint32_t nameBegin = 0;
  std::uint32_t nameLength = 0;  // 0 when the line names nothing
  std::uint32_t linkBegin = 0;   // what follows " -> " on a link line
  std::uint32_t linkLength = 0;
  bool isDirectory = false;
  bool isLink = false;
  bool dosStyle = false;
  bool hasLinkTarget = false;
};

ListingFields parseListingFields(std::string_view line);

// A raw listing line together with what it parses to; every remote list row is bound to one.
struct ListingRow {
  std::string raw;
  ListingFields entry;
  std::string_view name() const { return std::string_view(raw).substr(entry.nameBegin, entry.nameLength); }
  std::string nameBytes() const { return std::string(name()); }
  std::string_view linkTarget() const {
    return entry.hasLinkTarget ? std::string_view(raw).substr(entry.linkBegin, entry.linkLength) : std::string_view();
  }
};

ListingRow makeListingRow(std::string raw);

// Splits what a listing delivered into lines at CR LF, LF or CR; empty lines are dropped.
std::vector<std::string> splitListingLines(const std::vector<std::string>& received);
// The same; a piece that is one line already is moved, not copied.
std::vector<std::string> splitListingLines(std::vector<std::string>&& received);

// Names from a listing: whether one may become a local file name, and how it is shown.
using plat::isPathComponent;
using plat::showServerBytes;
using plat::localFileName;

}  // namespace orb
