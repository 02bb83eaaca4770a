#pragma once
// Exceptions of the connection layer.
#include <stdexcept>
#include <string>

class EIdException : public std::runtime_error {
 public:
  explicit EIdException(const std::string& msg) : std::runtime_error(msg) {}
};

// Connect() on an open connection.
class EIdAlreadyConnected : public EIdException {
 public:
  EIdAlreadyConnected() : EIdException("Already connected.") {}
};

// The peer closed the connection (or it was closed locally while waiting).
class EIdConnClosedGracefully : public EIdException {
 public:
  EIdConnClosedGracefully() : EIdException("Connection Closed Gracefully.") {}
};

// A system socket call failed; carries errno (or a resolver code for name lookups).
class EIdSocketError : public EIdException {
 public:
  EIdSocketError(int code, const std::string& msg) : EIdException(msg), code_(code) {}
  int LastError() const { return code_; }

 private:
  int code_;
};

// Name lookup failed.
class EIdHostNotFound : public EIdSocketError {
 public:
  EIdHostNotFound(int code, const std::string& msg) : EIdSocketError(code, msg) {}
};

// A reply code outside the accepted set; the message is the reply text.
// Also raised (code 0) for a reply too large to be a real one; the connection is then closed.
class EIdProtocolReplyError : public EIdException {
 public:
  EIdProtocolReplyError(int code, const std::string& msg) : EIdException(msg), code_(code) {}
  int ReplyErrorCode() const { return code_; }

 private:
  int code_;
};

// A line to write holds CR, LF or NUL: refused before anything is written.
class EIdInvalidLine : public EIdException {
 public:
  EIdInvalidLine() : EIdException("Command argument holds a line break or NUL.") {}
};

// A read with a time limit ran out of time; nothing was consumed beyond what had arrived.
class EIdReadTimeout : public EIdException {
 public:
  EIdReadTimeout() : EIdException("Read timed out.") {}
};
