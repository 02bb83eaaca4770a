#include "IdStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "IdException.h"

size_t TMemoryStream::Read(char* buf, size_t len) {
  if (pos_ >= int64_t(data_.size())) return 0;
  size_t n = std::min(len, data_.size() - size_t(pos_));
  std::memcpy(buf, data_.data() + pos_, n);
  pos_ += int64_t(n);
  return n;
}

void TMemoryStream::Write(const char* buf, size_t len) {
  if (size_t(pos_) > data_.size()) data_.resize(size_t(pos_));
  data_.replace(size_t(pos_), std::min(len, data_.size() - size_t(pos_)), buf, len);
  pos_ += int64_t(len);
}

static EIdException fileError(const std::string& what, const std::string& path) {
  return EIdException(what + " \"" + path + "\": " + std::strerror(errno));
}

TFileStream::TFileStream(const std::string& path, Mode mode) {
  if (mode == OpenRead) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw fileError("Cannot open file", path);
    return;
  }
  // Opened without blocking and checked before anything is written or truncated: a FIFO or a
  // device under the name would block the first write, or never end.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd_ < 0) throw fileError("Cannot create file", path);
  struct stat st{};
  const bool regular = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  // An empty file is not truncated: on ext4 a truncate to 0 makes the close write the whole new
  // file out at once (as O_TRUNC does only for a file that had data). O_NONBLOCK is the only
  // status flag the open set, so clearing all of them drops it in one call.
  if (!regular || (st.st_size != 0 && ::ftruncate(fd_, 0) != 0) || ::fcntl(fd_, F_SETFL, 0) != 0) {
    const EIdException e = regular ? fileError("Cannot create file", path)
                                   : EIdException("Cannot create file \"" + path + "\": not a regular file");
    ::close(fd_);
    fd_ = -1;
    throw e;
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

size_t TFileStream::Read(char* buf, size_t len) {
  for (;;) {
    ssize_t n = ::read(fd_, buf, len);
    if (n >= 0) return size_t(n);
    if (errno != EINTR) throw EIdException(std::string("Read error: ") + std::strerror(errno));
  }
}

void TFileStream::Write(const char* buf, size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd_, buf, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EIdException(std::string("Write error: ") + std::strerror(errno));
    }
    buf += n;
    len -= size_t(n);
  }
}

int64_t TFileStream::Size() {
  struct stat st{};
  return ::fstat(fd_, &st) == 0 ? int64_t(st.st_size) : 0;
}

int64_t TFileStream::Position() { return int64_t(::lseek(fd_, 0, SEEK_CUR)); }

void TFileStream::Seek(int64_t pos) { ::lseek(fd_, off_t(pos), SEEK_SET); }
