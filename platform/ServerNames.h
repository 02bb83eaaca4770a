#pragma once
// Names as a server sends them: how they are shown and when one may become a local file name.
#include <QString>
#include <string_view>

namespace plat {

// True when a server name may become a local file name: one path component, i.e. not empty,
// not "." or "..", without "/" and NUL.
bool isPathComponent(std::string_view name);

// Server text for display: UTF-8 when valid, else Windows-1250.
QString showServerBytes(std::string_view bytes);

}  // namespace plat
