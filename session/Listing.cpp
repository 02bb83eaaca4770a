#include "Listing.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

#include "TextFile.h"

namespace orb {

namespace {

struct Token {
  size_t begin;
  size_t end;  // one past the last byte
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isDigit(c)) return false;
  return true;
}

// The first columns of a line; columns are separated by runs of blanks.
struct Tokens {
  // A UNIX line needs its first eleven columns at most to find the name; a DOS line four.
  static constexpr size_t Limit = 16;
  Token at[Limit];
  size_t count = 0;
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const Token& operator[](size_t k) const { return at[k]; }
};

Tokens tokenize(std::string_view line) {
  Tokens out;
  const char* const base = line.data();
  const char* p = base;
  const char* const end = base + line.size();
  while (p < end && out.count < Tokens::Limit) {
    while (p < end && *p == ' ') ++p;
    if (p == end) break;
    const char* blank = static_cast<const char*>(std::memchr(p, ' ', size_t(end - p)));
    if (!blank) blank = end;
    out.at[out.count++] = {size_t(p - base), size_t(blank - base)};
    p = blank;
  }
  return out;
}

// MM-DD-YY or MM-DD-YYYY.
bool isDosDate(std::string_view s) {
  if (s.size() != 8 && s.size() != 10) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i == 2 || i == 5) {
      if (s[i] != '-') return false;
    } else if (!isDigit(s[i])) {
      return false;
    }
  }
  return true;
}

// H:MM or HH:MM.
bool isClock(std::string_view s) {
  const size_t colon = s.find(':');
  if (colon != 1 && colon != 2) return false;
  if (s.size() != colon + 3) return false;
  return allDigits(s.substr(0, colon)) && allDigits(s.substr(colon + 1));
}

bool isAmPm(std::string_view s) {
  if (s.size() != 2) return false;
  const char a = char(s[0] | 0x20), m = char(s[1] | 0x20);
  return (a == 'a' || a == 'p') && m == 'm';
}

std::int64_t parseSize(std::string_view s) {
  std::int64_t v = 0;
  if (s.size() <= 18) {  // cannot overflow
    for (char c : s) v = v * 10 + (c - '0');
    return v;
  }
  for (char c : s) {
    const int d = c - '0';
    if (v > (INT64_MAX - d) / 10) return -1;
    v = v * 10 + d;
  }
  return v;
}

// Date, time with AM/PM (joined or as its own column), then <DIR> or the size.
bool parseDos(std::string_view line, const Tokens& t, ListingFields& e) {
  auto text = [&](size_t k) { return line.substr(t[k].begin, t[k].end - t[k].begin); };
  if (t.size() < 2 || !isDosDate(text(0))) return false;
  size_t third = 2;
  const std::string_view time = text(1);
  const bool joined =
      time.size() > 2 && isClock(time.substr(0, time.size() - 2)) && isAmPm(time.substr(time.size() - 2));
  if (!joined) {
    if (!isClock(time) || t.size() < 3 || !isAmPm(text(2))) return false;
    third = 3;
  }
  e.dosStyle = true;
  if (t.size() <= third) return true;
  const std::string_view kind = text(third);
  if (kind == "<DIR>") {
    e.isDirectory = true;
  } else if (allDigits(kind)) {
    e.size = parseSize(kind);
  } else {
    return true;  // no column this form knows: the line names nothing
  }
  size_t p = t[third].end;
  while (p < line.size() && line[p] == ' ') ++p;
  if (p < line.size()) {
    e.nameBegin = std::uint32_t(p);
    e.nameLength = std::uint32_t(line.size() - p);
  }
  return true;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Three letters, as a month column shows a month in any language: a letter outside ASCII is one
// UTF-8 sequence or, failing that, one byte (Windows-1250 and its kin).
bool isMonthWord(std::string_view s) {
  int letters = 0;
  for (size_t i = 0; i < s.size(); ++letters) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (!isAsciiLetter(char(c))) return false;
      ++i;
      continue;
    }
    const size_t more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    size_t k = 1;
    while (k <= more && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80) ++k;
    i += k == more + 1 ? k : 1;
  }
  return letters == 3;
}

bool isEnglishMonth(std::string_view s) {
  if (s.size() != 3) return false;
  static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
  const char m[3] = {char(s[0] | 0x20), char(s[1] | 0x20), char(s[2] | 0x20)};
  for (const char* month : kMonths)
    if (std::memcmp(m, month, 3) == 0) return true;
  return false;
}

// The first column k from 1 on that opens a run of size, month, day, time or year.
template <typename MonthTest>
size_t findDateRun(std::string_view line, const Tokens& t, MonthTest isMonth) {
  auto text = [&](size_t k) { return line.substr(t[k].begin, t[k].end - t[k].begin); };
  for (size_t i = 1; i + 3 < t.size(); ++i) {
    const std::string_view size = text(i), month = text(i + 1), day = text(i + 2), when = text(i + 3);
    if (!allDigits(size) || !isMonth(month)) continue;
    if (day.size() > 2 || !allDigits(day)) continue;
    if (!isClock(when) && !(when.size() == 4 && allDigits(when))) continue;
    return i;
  }
  return std::string_view::npos;
}

// Size, month, day, time or year after the permissions. An owner followed by a numeric group
// can look like such a run ("2 ftp 77 4096 Dec 15 17:12"), so a run with an English month name
// wins; a listing in another language falls back on any three-letter month.
void parseUnix(std::string_view line, const Tokens& t, ListingFields& e) {
  if (t.empty()) return;
  size_t i = findDateRun(line, t, isEnglishMonth);
  if (i == std::string_view::npos) i = findDateRun(line, t, isMonthWord);
  if (i == std::string_view::npos) return;
  const std::string_view size = line.substr(t[i].begin, t[i].end - t[i].begin);
  const char kind = line[t[0].begin];
  e.isDirectory = kind == 'd';
  e.isLink = kind == 'l';
  e.size = parseSize(size);
  // Exactly one blank separates the name: leading blanks belong to it.
  const size_t begin = t[i + 3].end + 1;
  if (begin >= line.size()) return;
  std::string_view name = line.substr(begin);
  if (e.isLink) {
    const size_t arrow = name.find(" -> ");
    if (arrow != std::string_view::npos) {
      e.hasLinkTarget = true;
      e.linkBegin = std::uint32_t(begin + arrow + 4);
      e.linkLength = std::uint32_t(name.size() - arrow - 4);
      name = name.substr(0, arrow);
    }
  }
  e.nameBegin = std::uint32_t(begin);
  e.nameLength = std::uint32_t(name.size());
}

}  // namespace

ListingFields parseListingFields(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  ListingFields e;
  const Tokens t = tokenize(line);
  if (parseDos(line, t, e)) return e;
  e = ListingFields();
  parseUnix(line, t, e);
  return e;
}

ListingEntry parseListingLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  const ListingFields f = parseListingFields(line);
  ListingEntry e;
  e.name = std::string(line.substr(f.nameBegin, f.nameLength));
  e.isDirectory = f.isDirectory;
  e.isLink = f.isLink;
  e.dosStyle = f.dosStyle;
  e.size = f.size;
  if (f.hasLinkTarget) e.linkTarget = std::string(line.substr(f.linkBegin, f.linkLength));
  return e;
}

ListingRow makeListingRow(std::string raw) {
  ListingRow row;
  row.entry = parseListingFields(raw);
  row.raw = std::move(raw);
  return row;
}

namespace {

// The first CR or LF from `from`; npos when none.
size_t findBreak(const std::string& s, size_t from) {
  if (from >= s.size()) return std::string::npos;
  const char* const begin = s.data() + from;
  const size_t n = s.size() - from;
  const char* cr = static_cast<const char*>(std::memchr(begin, '\r', n));
  const char* lf = static_cast<const char*>(std::memchr(begin, '\n', cr ? size_t(cr - begin) : n));
  const char* first = lf ? lf : cr;
  return first ? size_t(first - s.data()) : std::string::npos;
}

void splitInto(std::vector<std::string>& out, const std::string& chunk) {
  size_t b = 0;
  while (b <= chunk.size()) {
    size_t e = findBreak(chunk, b);
    if (e == std::string::npos) e = chunk.size();
    if (e > b) out.emplace_back(chunk, b, e - b);
    if (e == chunk.size()) break;
    b = e + ((chunk[e] == '\r' && e + 1 < chunk.size() && chunk[e + 1] == '\n') ? 2 : 1);
  }
}

}  // namespace

std::vector<std::string> splitListingLines(const std::vector<std::string>& received) {
  std::vector<std::string> out;
  out.reserve(received.size());
  for (const std::string& chunk : received) splitInto(out, chunk);
  return out;
}

std::vector<std::string> splitListingLines(std::vector<std::string>&& received) {
  // Pieces that are one line each already (as the client's split gives them) stay where they are.
  if (std::none_of(received.begin(), received.end(),
                   [](const std::string& chunk) { return chunk.empty() || findBreak(chunk, 0) != std::string::npos; }))
    return std::move(received);
  std::vector<std::string> out;
  out.reserve(received.size());
  for (std::string& chunk : received) {
    if (chunk.empty()) continue;
    if (findBreak(chunk, 0) == std::string::npos)
      out.push_back(std::move(chunk));
    else
      splitInto(out, chunk);
  }
  received.clear();
  return out;
}

}  // namespace orb
