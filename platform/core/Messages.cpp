/*
 * Looks up message texts by name in per-area tables, in the language chosen by one registered
 * callback.
 */
#include "Messages.h"

#include <cstdio>
#include <cstring>

namespace plat {
namespace {

// This is a function-local static, so it exists on first use, whatever the order of static
// initialisation.
std::function<bool()>& source() {
  static std::function<bool()> s;
  return s;
}

}  // namespace

void setMessageLanguage(std::function<bool()> polish) { source() = std::move(polish); }

// With no source registered, the texts are English.
bool polishMessages() { return source() ? source()() : false; }

QString messageText(const MessageText* table, std::size_t count, const char* name) {
  return messageText(table, count, name, polishMessages());
}

QString messageText(const MessageText* table, std::size_t count, const char* name, bool polish) {
  for (std::size_t i = 0; i < count; ++i)
    if (std::strcmp(table[i].name, name) == 0) return QString::fromUtf8(polish ? table[i].polish : table[i].english);
  std::fprintf(stderr, "no message text named %s\n", name);
  return QString::fromUtf8(name);
}

}  // namespace plat
