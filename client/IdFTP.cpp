/*
 * Implements the FTP client's operations over the control connection, and the transfers that each
 * open a data connection of their own. Every public operation first takes a Command guard, which
 * marks the object busy and reads any replies still owed before anything is written. It then sends
 * its command with SendCmd and checks the reply codes. Transfers run through transfer(): it sets
 * up a passive client or an active listener, sends the command and reads its preliminary reply,
 * moves the data, and reads the final reply. AbortTransfer can run while a transfer waits; it
 * counts each ABOR in the shared Transfer record so that its answers are read later. Disconnect
 * changes session_, so a transfer that fails after a disconnect records no owed replies for the
 * new connection.
 */
#include "IdFTP.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

// These are the control connection's settings; data connections are given DataBufferSize instead.
TIdFTP::TIdFTP() {
  Port = 21;
  RecvBufferSize = 8192;
  SendBufferSize = 1024;
}

// Example: `257 "/pub/x" is current` gives /pub/x, while text with only one quote gives an empty
// string.
std::string ExtractQuotedPath(const std::string& text) {
  size_t first = text.find('"');
  if (first == std::string::npos) return {};
  size_t second = text.find('"', first + 1);
  if (second == std::string::npos) return {};
  return text.substr(first + 1, second - first - 1);
}

void TIdFTP::ConnectAndLogin(bool autoLogin) {
  Command cmd(*this);
  // Resets loggingIn_ on every exit, exceptions included, so AbortTransfer disconnects only while
  // this login runs.
  struct LoggingIn {
    bool& f;
    ~LoggingIn() { f = false; }
  } loggingIn{loggingIn_};
  loggingIn_ = true;
  try {
    Connect();
    GetFinalResponse({220});
    if (autoLogin) {
      // A 331 asks for the password; a 230 after "user" means the login needs none.
      if (SendCmd("user " + User, {230, 331}) == 331) SendCmd("pass " + Password, {230});
    }
    sendType();
    // Accepting 500 keeps servers without SYST from failing the login; they are recorded as
    // "Unknown".
    if (SendCmd("syst", {200, 215, 500}) == 500)
      ServerSystemText = "Unknown";
    else
      ServerSystemText = LastCmdResult().Text.size() > 3 ? LastCmdResult().Text.substr(3) : std::string();
  } catch (...) {
    // Any failure, an abort during login included, leaves the object disconnected before the
    // exception goes on.
    Disconnect();
    throw;
  }
}

void TIdFTP::SelectTransferType(TIdFTPTransferType value) {
  // The call is ignored while a data connection exists, and the same type sends nothing.
  if (value == transferType_ || DataConnection) return;
  // When offline the type is only stored; ConnectAndLogin sends it later through sendType.
  if (!Connected()) {
    transferType_ = value;
    return;
  }
  Command cmd(*this);
  transferType_ = value;
  sendType();
}

// "I" (image) selects binary and "A" selects ASCII.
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
  // Any code other than 213 gives -1.
  if (SendCmd("SIZE " + name, {}) != 213) return -1;
  std::string joined;
  // The lines are joined and trimmed, so only a single "213 <digits>" line passes. For example,
  // "213 1048576" gives 1048576, while "213 12 bytes" gives -1 because the blank is not a digit.
  for (size_t i = 0; i < LastCmdResult().Lines.size(); ++i) {
    if (i) joined += "\r\n";
    joined += LastCmdResult().Lines[i];
  }
  joined = IdTrim(joined);
  // "213 " and a decimal number in the signed 64-bit range, nothing else.
  if (joined.size() < 5 || joined.compare(0, 4, "213 ") != 0) return -1;
  const std::string digits = IdTrim(joined.substr(4));
  if (digits.empty()) return -1;
  for (char c : digits)
    if (c < '0' || c > '9') return -1;
  // errno is cleared so that ERANGE can only come from this conversion: "213 99999999999999999999"
  // gives -1.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(digits.c_str(), &end, 10);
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


// ---- Data connections

void TIdFTP::Disconnect() {
  // A transfer still unwinding compares this counter with the value it saved, so it does not
  // charge owed replies to the new session.
  ++session_;
  owed_.clear();
  lateAnswers_ = 0;
  noticeKept_ = false;
  DropDataConnection();
  TIdTCPClient::Disconnect();
}

// Example: " 012 " gives 12; "256", "1234" and "" all give false.
static bool passiveField(const std::string& text, int& value) {
  std::string f = IdTrim(text);
  if (f.empty() || f.size() > 3) return false;
  value = 0;
  for (char c : f) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= 255;
}

bool ParsePassiveReply(const std::string& replyText, std::string& address, int& port) {
  const std::string text = IdTrim(replyText);
  std::string fields;
  size_t open = text.find('('), close = text.find(')');
  if (open != std::string::npos && close != std::string::npos) {
    if (close < open) return false;
    fields = text.substr(open + 1, close - open - 1);
  } else {
    size_t blank = text.rfind(' ');
    fields = blank == std::string::npos ? text : text.substr(blank + 1);
    if (!fields.empty() && fields.back() == '.') fields.pop_back();
  }
  int v[6];
  int n = 0;
  for (size_t start = 0;;) {
    size_t comma = fields.find(',', start);
    std::string f = fields.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Checking n == 6 before writing v[n] rejects a seventh field; fewer than six fields fail
    // below.
    if (n == 6 || !passiveField(f, v[n])) return false;
    ++n;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (n != 6) return false;
  address = std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
  port = v[4] * 256 + v[5];
  return true;
}

void TIdFTP::enterPassiveMode(std::string& host, int& port) {
  SendCmd("PASV", {227});
  std::string named;
  if (!ParsePassiveReply(LastCmdResult().Text, named, port))
    throw EIdProtocolReplyError(LastCmdResult().Code, "Invalid passive mode reply: " + IdTrim(LastCmdResult().Text));
  // The address the reply names is not trusted: data goes to the server we are talking to.
  host = PeerAddress();
}

void TIdFTP::announceActivePort(TIdSimpleServer& listener) {
  // The port is split into high and low bytes: 5001 is sent as "19,137".
  std::string addr = listener.BindingIP();
  for (auto& c : addr)
    if (c == '.') c = ',';
  const int port = listener.BindingPort();
  SendCmd("PORT " + addr + "," + std::to_string(port / 256) + "," + std::to_string(port % 256), {200});
}

void TIdFTP::linkProgressEvents(TIdTCPConnection& dc) {
  // These links make the data connection's progress visible through this object's handlers.
  dc.OnWork = OnWork;
  dc.OnWorkBegin = OnWorkBegin;
  dc.OnWorkEnd = OnWorkEnd;
}

void TIdFTP::transfer(const std::string& command, const OpenSink& sink, TStream* source) {
  // Nothing has been set up or sent yet when a command with CR, LF or NUL is refused.
  if (command.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) throw EIdInvalidLine();
  Transfer t;
  t.session = session_;
  transfer_ = &t;
  lastTransferAborted_ = false;
  // Runs on every exit: it records whether the transfer was cut, clears transfer_ so that later
  // aborts see no transfer, and frees the data connection.
  struct Release {
    TIdFTP& f;
    Transfer& t;
    ~Release() {
      f.lastTransferAborted_ = t.cut;
      f.transfer_ = nullptr;
      f.DataConnection = nullptr;
      f.dataOwned_.reset();
    }
  } release{*this, t};
  const TIdReplyCodes accepted = source && Passive ? TIdReplyCodes{110, 125, 150} : TIdReplyCodes{125, 150};
  auto readCommandReply = [&] {
    // A 1xx reply means the final reply is still owed; any other code marks the transfer Done, so
    // a failure after it leaves nothing owed.
    const int code = ReadFinalReply(TransferStartCodes);
    t.stage = code >= 100 && code < 200 ? Transfer::FinalOwed : Transfer::Done;
    if (std::find(accepted.begin(), accepted.end(), code) == accepted.end())
      throw EIdProtocolReplyError(code, LastCmdResult().Text);
  };
  auto stopIfAborted = [&] {
    // An ABOR written during a wait ends the transfer with this exception; the replies it adds are
    // then owed.
    if (t.abors > 0) throw EIdConnClosedGracefully();
  };
  auto move = [&] {
    if (source) {
      source->Seek(0);
      DataConnection->WriteStream(*source);
      stopIfAborted();  // an aborted store is never reported as done
    } else {
      // The sink is opened only after the server accepted, so DownloadToFile creates its file only
      // then.
      TStream& dest = sink();
      DataConnection->ReadStream(dest);
    }
    // A retrieval cut between two chunks ends here too: it did not move all its data.
    t.dataDone = !t.cut;
  };
  try {
    if (Passive) {
      std::string host;
      int port = 0;
      enterPassiveMode(host, port);
      stopIfAborted();
      WriteLn(command);
      // The stage is set straight after the write, so a failure before the reply leaves
      // CommandReply owed.
      t.stage = Transfer::CommandSent;
      auto dc = std::make_unique<TIdTCPClient>();
      linkProgressEvents(*dc);
      dc->Host = host;
      dc->Port = port;
      dc->RecvBufferSize = dc->SendBufferSize = DataBufferSize;
      TIdTCPClient& client = *dc;
      // Ownership moves before Connect, so Release frees the client on failure, and AbortTransfer
      // can close it while it connects.
      dataOwned_ = std::move(dc);
      DataConnection = &client;
      client.Connect();
      readCommandReply();
      move();
      client.Disconnect();
    } else {
      auto dc = std::make_unique<TIdSimpleServer>();
      linkProgressEvents(*dc);
      // The listener binds to the control connection's local address and accepts only the server's
      // address.
      dc->BoundIP = LocalAddress();
      dc->AcceptFrom = PeerAddress();
      dc->RecvBufferSize = dc->SendBufferSize = DataBufferSize;
      TIdSimpleServer& listener = *dc;
      dataOwned_ = std::move(dc);
      DataConnection = &listener;
      listener.BeginListen();
      announceActivePort(listener);
      stopIfAborted();
      WriteLn(command);
      t.stage = Transfer::CommandSent;
      readCommandReply();
      // The connection is accepted only after the preliminary reply has been read.
      listener.Listen();
      move();
      listener.Disconnect();
    }
    // Cleared before the final reply, so an abort during that wait finds no data connection to
    // close.
    DataConnection = nullptr;
    dataOwned_.reset();
    readFinalReply(t);
  } catch (...) {
    // What the server will still send is read before the next command.
    if (t.session == session_ && SocketOpen()) oweRest(t);
    throw;
  }
}

void TIdFTP::DownloadToStream(const std::string& name, TStream& dest) {
  Command cmd(*this);
  transfer("retr " + name, [&]() -> TStream& { return dest; }, nullptr);
}

void TIdFTP::DownloadToFile(const std::string& name, const std::string& localPath, bool canOverwrite) {
  Command cmd(*this);
  std::error_code ec;
  // Reset here, so a refusal before transfer() does not leave the previous transfer's flag set.
  lastTransferAborted_ = false;
  // An error while checking counts as not existing.
  if (!canOverwrite && std::filesystem::exists(localPath, ec)) throw EIdFTPFileAlreadyExists();
  // Never written through a link: it could lead anywhere. The open refuses one as well.
  const std::filesystem::file_status target = std::filesystem::symlink_status(localPath, ec);
  if (std::filesystem::is_symlink(target)) throw EIdException("Destination is a symbolic link: " + localPath);
  // A FIFO or a device would block the transfer or never end; nothing is asked of the server.
  if (std::filesystem::exists(target) && !std::filesystem::is_regular_file(target))
    throw EIdException("Destination is not a regular file: " + localPath);
  std::unique_ptr<TFileStream> file;
  transfer(
      "retr " + name,
      [&]() -> TStream& {
        // Created lazily, inside the sink, so a refused retrieval leaves an existing file
        // untouched.
        file = std::make_unique<TFileStream>(localPath, TFileStream::Create);
        return *file;
      },
      nullptr);
}

void TListingLines::add(std::string line) {
  // A line over maxLines_ is dropped and marks the listing too large.
  if (lines_.size() >= maxLines_) {
    tooLarge_ = true;
    return;
  }
  lines_.push_back(std::move(line));
}

void TListingLines::Write(const char* buf, size_t len) {
  if (tooLarge_) return;
  // Bytes are counted before splitting, so one oversized chunk trips the ceiling at once and none
  // of it is stored.
  bytes_ += int64_t(len);
  if (bytes_ > maxBytes_) tooLarge_ = true;
  const char* const stop = buf + len;
  while (!tooLarge_ && buf < stop) {
    const char* lf = static_cast<const char*>(std::memchr(buf, '\n', size_t(stop - buf)));
    if (!lf) {
      partial_.append(buf, size_t(stop - buf));
      break;
    }
    std::string line;
    // partial_ carries a line split across writes: "ab" then "c\r\nd" yields "abc" and keeps "d".
    if (partial_.empty()) {
      line.assign(buf, size_t(lf - buf));
    } else {
      line = std::move(partial_);
      partial_.clear();
      line.append(buf, size_t(lf - buf));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    add(std::move(line));
    buf = lf + 1;
  }
  if (tooLarge_) {
    // std::exchange lets the callback fire once; later writes return at the first check.
    lines_ = {};
    partial_ = {};
    if (auto cb = std::exchange(onTooLarge_, nullptr)) cb();
  }
}

std::vector<std::string> TListingLines::Take() {
  // An unended last line still counts against maxLines_.
  if (!tooLarge_ && !partial_.empty()) {
    add(std::move(partial_));
    partial_.clear();
  }
  std::vector<std::string> out = std::move(lines_);
  lines_ = {};
  return out;
}

void TIdFTP::ListDirectory(std::vector<std::string>& dest, const std::string& spec, bool details) {
  Command cmd(*this);
  // Past the ceiling the listing is aborted like one the user stops, so its replies are read.
  TListingLines lines(MaxListingLines, MaxListingBytes, [this] { AbortTransfer(); });
  try {
    transfer(IdTrim((details ? "list " : "nlst ") + spec), [&]() -> TStream& { return lines; }, nullptr);
  } catch (...) {
    // The abort surfaces as an exception from transfer; TooLarge turns it into the listing error.
    if (lines.TooLarge()) throw EIdFTPListingTooLarge();
    throw;
  }
  std::vector<std::string> got = lines.Take();
  // The last unended line added by Take can still exceed the line ceiling.
  if (lines.TooLarge()) throw EIdFTPListingTooLarge();
  dest = std::move(got);
}

void TIdFTP::UploadFromStream(TStream& source, const std::string& remoteName, bool append) {
  Command cmd(*this);
  // An empty name sends STOU, so the server picks the name.
  const std::string command = remoteName.empty() ? "STOU " : (append ? "APPE " : "STOR ") + remoteName;
  transfer(command, {}, &source);
}

void TIdFTP::UploadFromFile(const std::string& localPath, const std::string& remoteName, bool append) {
  // The file is opened before any guard; UploadFromStream takes the Command guard.
  TFileStream file(localPath, TFileStream::OpenRead);
  UploadFromStream(file, remoteName, append);
}

void TIdFTP::AbortTransfer() {
  // A login in progress has no transfer to stop: the attempt ends.
  if (loggingIn_) {
    Disconnect();
    return;
  }
  // A retrieval whose data all arrived (its work-end event may be running) is not cut.
  const bool dataWhole = DataConnection && DataConnection->StreamReadToEnd();
  if (transfer_ && !transfer_->dataDone && !dataWhole) transfer_->cut = true;
  if (Connected()) {
    try {
      WriteLn("ABOR");
      // During a transfer, the transfer counts the ABOR and reads its answers itself; otherwise
      // the answer is queued as owed.
      if (transfer_)
        ++transfer_->abors;
      else
        owed_.push_back(Owed::AborAnswer);  // nobody else reads its reply
    } catch (const EIdException&) {
      // A broken control connection is noticed by the next command.
    }
    // The reply being waited for, and those the abort adds, come within their limit or never.
    if (busy_) LimitReplyWaits(OwedReplyTimeoutMs);
  }
  DropDataConnection();
}

void TIdFTP::DropDataConnection() {
  // Does nothing when no data connection is open.
  if (DataConnection) DataConnection->Disconnect();
}
