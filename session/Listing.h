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
//  UNIX (anything else): permissions, links, owner, [group,] size, month, day, time or year; the
//       name is all that follows the one blank after the time-or-year column.
ListingEntry parseListingLine(std::string_view line);

// A raw listing line together with what it parses to; every remote list row is bound to one.
struct ListingRow {
  std::string raw;
  ListingEntry entry;
};

ListingRow makeListingRow(std::string raw);

// Splits what a listing delivered into lines at CR LF, LF or CR; empty lines are dropped.
std::vector<std::string> splitListingLines(const std::vector<std::string>& received);
// The same; a piece that is one line already is moved, not copied.
std::vector<std::string> splitListingLines(std::vector<std::string>&& received);

// Names from a listing: whether one may become a local file name, and how it is shown.
using plat::isPathComponent;
using plat::showServerBytes;

}  // namespace orb
