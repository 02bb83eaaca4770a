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

// The local file name a server name becomes: the name as shown, when both the bytes sent and
// that name as the local file system gets it are one path component (decoding may drop bytes:
// a leading UTF-8 byte-order mark, say). Empty when it cannot become one.
QString localFileName(std::string_view serverName);

}  // namespace plat
