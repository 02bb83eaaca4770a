#pragma once
// A TCP connection: lines, replies with accepted code sets, streams with work events, intercept.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "IdComponent.h"
#include "IdIntercept.h"
#include "IdSocket.h"
#include "IdStream.h"

// The last reply read: its lines, its last line (the text) and the code of that text.
struct TIdReply {
  int Code = 0;
  std::string Text;
  std::vector<std::string> Lines;
};

// Accepted reply codes; empty accepts every code.
using TIdReplyCodes = std::vector<int>;

class TIdTCPConnection : public TIdComponent {
 public:
  // Limits that keep a hostile peer from growing a reply without end.
  static constexpr size_t MaxLineLength = 64 * 1024;
  static constexpr size_t MaxReplyLines = 1000;

  TIdTCPConnection() = default;
  ~TIdTCPConnection() override;
  TIdTCPConnection(const TIdTCPConnection&) = delete;
  TIdTCPConnection& operator=(const TIdTCPConnection&) = delete;

  TIdConnectionIntercept* Intercept = nullptr;
  bool InterceptEnabled = true;
  int RecvBufferSize = 32768;
  int SendBufferSize = 32768;
  std::function<void(TIdTCPConnection* sender)> OnDisconnected;

  // True while the socket is open; a peer that has closed its side is disconnected here.
  // Never raises.
  virtual bool Connected();
  // Closes the socket with its status texts and event; the intercept is told in every case.
  virtual void Disconnect();

  // Writes text + CR LF in one write. Text holding CR, LF or NUL is refused before writing.
  void WriteLn(const std::string& text);
  // Reads one line (up to LF, a CR before it dropped), untrimmed.
  std::string ReadLn();
  // Reads one reply and checks its code against `allowed`; returns the code. Blank lines before
  // it count toward MaxReplyLines.
  int GetResponse(const TIdReplyCodes& allowed);
  // GetResponse with a time limit for the whole reply: raises EIdReadTimeout when it runs out
  // (the connection stays open; bytes that arrived stay buffered). Waits keep calling the idle hook.
  // Every limit runs on netpack::CountedMs: the time a modal box is open is not counted.
  int GetResponseWithin(const TIdReplyCodes& allowed, int timeoutMs);
  // From now on every wait for a reply ends within `ms` (an earlier limit that ends sooner
  // stays): when it runs out the connection is closed, since a reply still owed would be taken
  // for the next one's, and EIdReadTimeout is raised. Called by an abort in the middle of a wait.
  void LimitReplyWaits(int ms);
  void ClearReplyWaitLimit() { abortDeadlineMs_ = 0; }
  // Reads replies until a final one: a preliminary reply (1xx) is read past unless `keep` holds
  // its code. The lines of them all, blank ones included, count toward MaxReplyLines together.
  // Returns the code of the last one, unchecked; with timeoutMs > 0 the whole read is limited as
  // in GetResponseWithin.
  int ReadFinalReply(const TIdReplyCodes& keep, int timeoutMs = 0);
  // ReadFinalReply keeping the codes `allowed` holds, then checked as GetResponse checks.
  int GetFinalResponse(const TIdReplyCodes& allowed);
  // Raises EIdProtocolReplyError with the last reply when `allowed` (not empty) lacks its code.
  int CheckReply(const TIdReplyCodes& allowed) const;
  // Writes `cmd` (when not empty) and reads its final reply (GetFinalResponse).
  int SendCmd(const std::string& cmd, const TIdReplyCodes& allowed);
  // Takes in what has already arrived, without waiting; true while bytes wait unread (a reply, or
  // the beginning of one). A peer that closed behind them is noted (PeerClosed).
  bool InputWaiting();
  // Waits up to `timeoutMs` for bytes to read (the idle hook running); false when none came.
  // True too when the peer closed: the next read finds that out.
  bool WaitForInput(int timeoutMs);
  // True once InputWaiting saw the peer close its side; what it sent before may still wait.
  bool PeerClosed() const { return peerClosed_; }
  // The last reply read is given again by the next reply read, as if it had not been read.
  void UnreadReply() { unread_ = true; }
  const TIdReply& LastCmdResult() const { return lastReply_; }

  // Receives into the stream until the peer closes. Work events: mode 0, maximum 0, the running
  // total per chunk. A close between two chunks ends it normally; a local close while waiting
  // raises EIdConnClosedGracefully. The idle hook runs at least every IdleSliceMs meanwhile.
  void ReadStream(TStream& stream);
  // True once the last ReadStream saw the peer close and wrote every byte: set before its work-end
  // event, so a handler of that event knows the data is whole.
  bool StreamReadToEnd() const { return streamReadToEnd_; }
  // Sends the stream from its position to its end. Work events: mode 1, maximum = bytes to send.
  // A connection closed before a chunk raises EIdConnClosedGracefully; a failing send raises
  // EIdSocketError.
  void WriteStream(TStream& stream);

  // Address of the peer and of our end (valid while connected).
  std::string PeerAddress() const { return peerAddress_; }
  std::string LocalAddress() const;

 protected:
  // Takes over a connected socket.
  void Attach(netpack::SocketPtr socket, const std::string& peer);
  bool SocketOpen() const { return socket_ && socket_->open(); }
  // Reads more bytes into the line buffer; false when the peer closed or the socket was closed.
  // Calls the idle hook at least every IdleSliceMs of the read, whatever arrives meanwhile.
  bool FillBuffer();
  // Appends one chunk from the socket (waiting for it when `wait`) to the line buffer and the
  // intercept; its size, 0 at the peer's close, below 0 when the socket gave nothing.
  long takeChunk(netpack::Socket& s, bool wait);
  // Called by Disconnect to abandon a connect or accept in progress.
  virtual void AbortPending() {}

  netpack::SocketPtr socket_;
  // A socket was attached since the last connect attempt began; only then does a disconnect
  // tell the intercept (an attempt that never opened logs no end of a connection).
  bool opened_ = false;

 private:
  bool streamReadToEnd_ = false;
  void RaiseTooLarge(const char* what);
  std::string readLine();
  void readReply(size_t& lines);
  // The outermost read of a nesting starts the idle clock.
  class ReadScope {
   public:
    explicit ReadScope(TIdTCPConnection& c);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

   private:
    TIdTCPConnection& c_;
  };

  std::string inbuf_;
  std::string peerAddress_;
  TIdReply lastReply_;
  bool disconnecting_ = false;
  bool peerClosed_ = false;  // a read without waiting met the peer's close
  bool unread_ = false;      // lastReply_ is the next reply read
  int64_t readDeadlineMs_ = 0;   // counted ms (netpack::CountedMs); 0: reads wait without a limit
  int64_t abortDeadlineMs_ = 0;  // the same, set by LimitReplyWaits: running out disconnects
  int64_t lastIdleMs_ = 0;       // monotonic ms of the read's start or its last idle call
  int reading_ = 0;              // reads in progress (a hook may nest one)
};

// Removes every character up to and including the blank (code 32 and the control characters
// below it) from both ends.
std::string IdTrim(const std::string& s);
