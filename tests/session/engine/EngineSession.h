#pragma once
// The client of the engine tests against the scripted server, and the commands it sent.
#include <cctype>
#include <cstddef>
#include <string>
#include <vector>

#include "IdFTP.h"
#include "ScriptedFtpServer.h"

namespace enginetest {

// Connects `ftp` to `server` on loopback and logs in as jan; an owed reply is awaited 3 s.
inline void logIn(TIdFTP& ftp, const ScriptedFtpServer& server, bool passive) {
  ftp.Host = "127.0.0.1";
  ftp.Port = server.port();
  ftp.User = "jan";
  ftp.Password = "tajne";
  ftp.Passive = passive;
  ftp.OwedReplyTimeoutMs = 3000;
  ftp.ConnectAndLogin(true);
}

// The command lines of a server from `from` on, the command word in capitals.
inline std::vector<std::string> commands(const ScriptedFtpServer& s, std::size_t from) {
  const std::vector<std::string> all = s.lines();
  std::vector<std::string> out;
  for (std::size_t i = from; i < all.size(); ++i) {
    std::string l = all[i];
    if (l.rfind("<", 0) == 0) continue;  // data-connection markers
    for (std::size_t c = 0; c < l.size() && l[c] != ' '; ++c)
      l[c] = char(std::toupper(static_cast<unsigned char>(l[c])));
    out.push_back(l);
  }
  return out;
}

}  // namespace enginetest
