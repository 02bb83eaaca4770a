#pragma once
// The client of the scripted-server tests, aimed at the server on loopback as jan.
#include "IdFTP.h"
#include "ScriptedFtpServer.h"

namespace clienttest {

// Sets the address, the login and the data mode of `ftp`; an owed reply is awaited `owedMs`.
inline void aim(TIdFTP& ftp, const ScriptedFtpServer& server, bool passive, int owedMs = 3000) {
  ftp.Host = "127.0.0.1";
  ftp.Port = server.port();
  ftp.User = "jan";
  ftp.Password = "tajne";
  ftp.Passive = passive;
  ftp.OwedReplyTimeoutMs = owedMs;
}

}  // namespace clienttest
