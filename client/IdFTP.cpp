#include "IdFTP.h"

#include <cerrno>
#include <cstdlib>

TIdFTP::TIdFTP() {
  Port = 21;
  RecvBufferSize = 8192;
  SendBufferSize = 1024;
}

TIdFTP::Command::Command(TIdFTP& ftp) : ftp_(ftp) {
  if (ftp_.busy_) throw EIdFTPBusy();
  ftp_.busy_ = true;
}

TIdFTP::Command::~Command() { ftp_.busy_ = false; }

std::string ExtractQuotedPath(const std::string& text) {
  size_t first = text.find('"');
  if (first == std::string::npos) return {};
  size_t second = text.find('"', first + 1);
  if (second == std::string::npos) return {};
  return text.substr(first + 1, second - first - 1);
}

void TIdFTP::ConnectAndLogin(bool autoLogin) {
  Command cmd(*this);
  try {
    Connect();
    GetResponse({220});
    if (autoLogin) {
      if (SendCmd("user " + User, {230, 331}) == 331) SendCmd("pass " + Password, {230});
    }
    sendType();
    if (SendCmd("syst", {200, 215, 500}) == 500)
      ServerSystemText = "Unknown";
    else
      ServerSystemText = LastCmdResult().Text.size() > 3 ? LastCmdResult().Text.substr(3) : std::string();
  } catch (...) {
    Disconnect();
    throw;
  }
}

void TIdFTP::SelectTransferType(TIdFTPTransferType value) {
  if (value == transferType_ || DataConnection) return;
  if (!Connected()) {
    transferType_ = value;
    return;
  }
  Command cmd(*this);
  transferType_ = value;
  sendType();
}

void TIdFTP::sendType() { SendCmd(std::string("type ") + (transferType_ == ftBinary ? "I" : "A"), {200}); }

void TIdFTP::SendTypeCommand() {
  Command cmd(*this);
  sendType();
}

void TIdFTP::ChangeDirectory(const std::string& name) {
  Command cmd(*this);
  SendCmd("CWD " + name, {250});
}

std::string TIdFTP::QueryCurrentDirectory() {
  Command cmd(*this);
  SendCmd("PWD", {257});
  return ExtractQuotedPath(LastCmdResult().Text);
}

void TIdFTP::MakeDirectory(const std::string& name) {
  Command cmd(*this);
  SendCmd("MKD " + name, {257});
}

void TIdFTP::DeleteRemoteDirectory(const std::string& name) {
  Command cmd(*this);
  SendCmd("RMD " + name, {250});
}

void TIdFTP::DeleteRemoteFile(const std::string& name) {
  Command cmd(*this);
  SendCmd("DELE " + name, {250});
}

void TIdFTP::RenameRemoteFile(const std::string& from, const std::string& to) {
  Command cmd(*this);
  // Both lines are checked before the first is written, so a refused name sends nothing.
  if (to.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) throw EIdInvalidLine();
  SendCmd("RNFR " + from, {350});
  SendCmd("RNTO " + to, {250});
}

void TIdFTP::SendSiteCommand(const std::string& text) {
  Command cmd(*this);
  SendCmd("SITE " + text, {200});
}

int64_t TIdFTP::QueryFileSize(const std::string& name) {
  Command cmd(*this);
  if (SendCmd("SIZE " + name, {}) != 213) return -1;
  std::string joined;
  for (size_t i = 0; i < LastCmdResult().Lines.size(); ++i) {
    if (i) joined += "\r\n";
    joined += LastCmdResult().Lines[i];
  }
  joined = IdTrim(joined);
  size_t blank = joined.find(' ');
  if (blank != std::string::npos) joined.erase(0, blank + 1);
  // Whole text must be a decimal number in the signed 64-bit range.
  if (joined.empty()) return -1;
  size_t i = (joined[0] == '+' || joined[0] == '-') ? 1 : 0;
  if (i == joined.size()) return -1;
  for (size_t k = i; k < joined.size(); ++k)
    if (joined[k] < '0' || joined[k] > '9') return -1;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(joined.c_str(), &end, 10);
  if (errno == ERANGE || *end != '\0') return -1;
  return v;
}

void TIdFTP::QuitSession() {
  if (!Connected()) return;
  try {
    WriteLn("Quit");
  } catch (const EIdException&) {
    // A dead connection is closed below all the same.
  }
  Disconnect();
}

// ---- Data connections: declared for the callers; the transfer code replaces these.
void TIdFTP::DownloadToStream(const std::string&, TStream&) { throw EIdException("Not available."); }
void TIdFTP::DownloadToFile(const std::string&, const std::string&, bool) { throw EIdException("Not available."); }
void TIdFTP::ListDirectory(std::vector<std::string>&, const std::string&, bool) { throw EIdException("Not available."); }
void TIdFTP::UploadFromStream(TStream&, const std::string&, bool) { throw EIdException("Not available."); }
void TIdFTP::UploadFromFile(const std::string&, const std::string&, bool) { throw EIdException("Not available."); }
void TIdFTP::AbortTransfer() {}
void TIdFTP::DropDataConnection() {}
