#pragma once
// The FTP client: one object per server connection, holding the control connection and, while a
// transfer runs, its data connection. Every operation blocks; waits pump the idle hook.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IdException.h"
#include "IdStream.h"
#include "IdSimpleServer.h"
#include "IdTCPClient.h"

enum TIdFTPTransferType { ftBinary = 0, ftASCII = 1 };

class EIdFTPFileAlreadyExists : public EIdException {
 public:
  EIdFTPFileAlreadyExists() : EIdException("Destination file already exists.") {}
};

// A server command asked for while another one of the same object is running. Nothing was
// written; callers ignore it silently.
class EIdFTPBusy : public EIdException {
 public:
  EIdFTPBusy() : EIdException("Busy: another server command is running.") {}
};

// A listing past the ceiling of lines or bytes: it was aborted, the session stays in step.
class EIdFTPListingTooLarge : public EIdException {
 public:
  EIdFTPListingTooLarge() : EIdException("The listing is too large.") {}
};

// A listing as it arrives, split into lines at LF (a CR before it dropped); the last line may
// end without one. Past `maxLines` lines or `maxBytes` bytes it lets everything go, calls
// `onTooLarge` once and takes nothing more.
class TListingLines : public TStream {
 public:
  TListingLines(size_t maxLines, int64_t maxBytes, std::function<void()> onTooLarge)
      : maxLines_(maxLines), maxBytes_(maxBytes), onTooLarge_(std::move(onTooLarge)) {}
  size_t Read(char*, size_t) override { return 0; }
  void Write(const char* buf, size_t len) override;
  int64_t Size() override { return bytes_; }
  int64_t Position() override { return bytes_; }
  void Seek(int64_t) override {}
  bool TooLarge() const { return tooLarge_; }
  // The lines, the unended last one included; the stream is empty afterwards.
  std::vector<std::string> Take();

 private:
  void add(std::string line);
  size_t maxLines_;
  int64_t maxBytes_;
  std::function<void()> onTooLarge_;
  std::vector<std::string> lines_;
  std::string partial_;
  int64_t bytes_ = 0;
  bool tooLarge_ = false;
};

class TIdFTP : public TIdTCPClient {
 public:
  TIdFTP();

  // Own fields, in declared order.
  std::string User;
  bool Passive = false;
  std::string Password;
  std::string ServerSystemText;
  TIdTCPConnection* DataConnection = nullptr;

  TIdFTPTransferType TransferType() const { return transferType_; }
  // Write accessor of TransferType.
  void SelectTransferType(TIdFTPTransferType value);
  // For the object's owner only: sets the stored type without sending anything.
  void SetTransferTypeStored(TIdFTPTransferType value) { transferType_ = value; }

  void ConnectAndLogin(bool autoLogin = true);
  void SendTypeCommand();
  virtual void ChangeDirectory(const std::string& name);
  virtual std::string QueryCurrentDirectory();
  virtual void MakeDirectory(const std::string& name);
  virtual void DeleteRemoteDirectory(const std::string& name);
  virtual void DeleteRemoteFile(const std::string& name);
  virtual void RenameRemoteFile(const std::string& from, const std::string& to);
  virtual void SendSiteCommand(const std::string& text);
  // Size from a 213 reply, or -1.
  virtual int64_t QueryFileSize(const std::string& name);
  // Writes `cmd` (when not empty) and reads its final reply, checked against `allowed`. A notice
  // the server followed with its close is the reply instead, nothing being written; a late
  // answer to an ABOR is read past. Hides the connection's SendCmd.
  int SendCmd(const std::string& cmd, const TIdReplyCodes& allowed);
  // Writes "Quit" without reading its reply, then disconnects.
  void QuitSession();

  // Operations the windows call are virtual, so window tests can stand in for the server.
  // ---- Data-connection operations (each opens a data connection of its own)
  void DownloadToStream(const std::string& name, TStream& dest);
  // Creates or truncates the local file only once the server accepted the retrieval. A target
  // that is a link, or exists and is no regular file, is refused before anything is sent.
  virtual void DownloadToFile(const std::string& name, const std::string& localPath, bool canOverwrite);
  // "list"/"nlst" + spec; dest receives the listing's lines (CR LF or LF ended), as bytes, split
  // as they arrive. Past MaxListingLines lines or MaxListingBytes bytes the listing is aborted
  // and EIdFTPListingTooLarge raised once its replies are read; dest is then left as it was.
  virtual void ListDirectory(std::vector<std::string>& dest, const std::string& spec, bool details);
  void UploadFromStream(TStream& source, const std::string& remoteName, bool append);
  virtual void UploadFromFile(const std::string& localPath, const std::string& remoteName, bool append);
  // Writes "ABOR" (when connected) without waiting, then drops the data connection. A reply
  // being waited for meanwhile is waited for at most OwedReplyTimeoutMs from then on (the session
  // is disconnected when it does not come). During ConnectAndLogin it ends the attempt instead.
  virtual void AbortTransfer();
  // True when the last transfer was stopped by AbortTransfer before all its data had moved (a
  // retrieval cut between two chunks ends without an error).
  bool LastTransferAborted() const { return lastTransferAborted_; }
  // Closes the data connection's socket at once, when one is open.
  virtual void DropDataConnection();

  // True while a server command of this object runs.
  bool Busy() const { return busy_; }

  // Also drops a running data connection and forgets replies still owed by the old session.
  void Disconnect() override;

  // Longest wait (ms) for each reply still owed by an aborted or failed transfer (or by an ABOR
  // sent with no transfer running); it is read before the next command. When it does not come
  // in time the session is out of step and is disconnected.
  int OwedReplyTimeoutMs = 10000;
  // Wait (ms) for an answer that servers may leave out: the answer to an ABOR besides the
  // aborted transfer's final reply, the confirmation after a 426. Its absence costs nothing.
  int MaybeReplyMs = 60;
  // Longest wait (ms) for the rest of a reply that has begun to arrive before a command, when
  // waiting replies are dropped.
  int BegunReplyTimeoutMs = 3000;
  // Receive and send buffer of every data connection: the largest chunk moved at once. Received
  // data is gathered to this size before each write to the destination, and files are sent in
  // blocks of it: each write to a file, and each send, has a fixed cost. One page above 1 MiB, so
  // the writes never cover an aligned MiB of the file whole: the kernel would then fill it with
  // large page-cache folios, which on a virtual machine often cost several times more to fill
  // (1 GiB in blocks of exactly 1 MiB took 0.2 to 1.8 s here, in blocks of 1 MiB + 4 KiB 0.23 to
  // 0.26 s).
  static constexpr int DataBufferSize = (1 << 20) + 4096;
  // Replies still owed on the control connection (read before the next command), those that
  // servers may leave out included.
  int OwedReplies() const { return int(owed_.size()); }
  // Ceiling of one listing.
  size_t MaxListingLines = 2000000;
  int64_t MaxListingBytes = int64_t(256) * 1024 * 1024;

 protected:
  // Marks the object busy for one server command; raises EIdFTPBusy when it already is.
  class Command {
   public:
    explicit Command(TIdFTP& ftp);
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

   private:
    TIdFTP& ftp_;
  };

 private:
  // One running transfer: how far its replies have been read, and whether ABOR went out.
  struct Transfer {
    enum Stage { NotSent, CommandSent, FinalOwed, Done } stage = NotSent;
    int abors = 0;  // ABOR lines written during it
    bool dataDone = false;  // all its data moved
    bool cut = false;       // aborted before that
    unsigned session = 0;
  };
  using OpenSink = std::function<TStream&()>;

  // What a reply still owed answers, in the order the server sends them.
  enum class Owed {
    CommandReply,  // a transfer command's first reply (a 1xx one: its final reply follows)
    Final,         // a transfer's final reply
    AborAnswer,    // the answer to an ABOR sent with no transfer running
    MaybeAnswer,   // the answer to an ABOR besides its transfer's final reply: may not come
  };

  void sendType();
  // The replies to a transfer command that end its wait: any other preliminary one is read past.
  static inline const TIdReplyCodes TransferStartCodes{110, 125, 150};
  // Before a command: reads every reply still owed, then drops what else waits.
  void bringInStep();
  // Reads every reply still owed, each definite one within OwedReplyTimeoutMs.
  void readOwedReplies();
  // Reads a reply that must come within OwedReplyTimeoutMs; when it does not, the session is
  // out of step and is disconnected.
  int readDefinite(const TIdReplyCodes& keep);
  // Reads a reply that may not come, when it begins within `waitMs`; false when it did not.
  bool readMaybe(int& code, int waitMs);
  // Reads up to `count` answers that may not come (a 426 among them may be confirmed by one
  // more); those that do not come are counted as late.
  void readMaybeAnswers(int count);
  // Drops the replies waiting before a command, whole; one that the server followed with its
  // close is kept for the command.
  void dropWaitingReplies();
  // Takes note of what a transfer that ended in an exception still owes.
  void oweRest(const Transfer& t);
  void enterPassiveMode(std::string& host, int& port);
  void announceActivePort(TIdSimpleServer& listener);
  // One transfer over a fresh data connection. `sink` gives the stream to receive into, called
  // once the server accepted the command; `source` (stores) is sent from its first byte.
  void transfer(const std::string& command, const OpenSink& sink, TStream* source);
  void readFinalReply(Transfer& t);
  void linkProgressEvents(TIdTCPConnection& dc);

  std::unique_ptr<TIdTCPConnection> dataOwned_;
  Transfer* transfer_ = nullptr;
  // Replies owed, in the order they come.
  std::deque<Owed> owed_;
  // Answers to ABOR that did not come in their wait: taken for what they are when they come
  // later as a command's reply.
  int lateAnswers_ = 0;
  // The reply that the server followed with its close: the next command's.
  bool noticeKept_ = false;
  unsigned session_ = 0;      // changes at every disconnect

  TIdFTPTransferType transferType_ = ftBinary;
  bool busy_ = false;
  bool loggingIn_ = false;
  bool lastTransferAborted_ = false;
};

// Text between the first two double quotes; empty when there are fewer than two.
std::string ExtractQuotedPath(const std::string& text);

// Address and port of a 227 reply: the six numbers between the first "(" and ")", else after the
// last blank (a trailing full stop dropped); each must be 0..255. False when they are not there.
bool ParsePassiveReply(const std::string& replyText, std::string& address, int& port);
