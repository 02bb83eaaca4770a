#pragma once
// Message texts of the programs: a table per area, Polish and English side by side, looked up by
// a name. One rule picks the language for all of them: the source the main window registers
// (Polish exactly when its interface language is Polish); English while none is registered.
#include <QString>

#include <cstddef>
#include <functional>

namespace plat {

struct MessageText {
  const char* name;
  const char* polish;
  const char* english;
};

// The language rule's source; an empty function removes it.
void setMessageLanguage(std::function<bool()> polish);
bool polishMessages();

// The text of `name` in `table` in the language of the rule, or in the one given. A name missing
// from its table is a fault of the program: it is reported on standard error and given back as it is.
QString messageText(const MessageText* table, std::size_t count, const char* name);
QString messageText(const MessageText* table, std::size_t count, const char* name, bool polish);

template <std::size_t N>
QString messageText(const MessageText (&table)[N], const char* name) {
  return messageText(table, N, name);
}
template <std::size_t N>
QString messageText(const MessageText (&table)[N], const char* name, bool polish) {
  return messageText(table, N, name, polish);
}

}  // namespace plat
