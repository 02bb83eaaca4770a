#pragma once
// Byte streams for data transfers: a file stream (POSIX, never read whole) and a memory stream.
#include <cstdint>
#include <string>

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to len bytes at the position; returns the count (0 at the end).
  virtual size_t Read(char* buf, size_t len) = 0;
  // Writes all bytes at the position; raises on failure.
  virtual void Write(const char* buf, size_t len) = 0;
  virtual int64_t Size() = 0;
  virtual int64_t Position() = 0;
  virtual void Seek(int64_t pos) = 0;
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string data) : data_(std::move(data)) {}
  size_t Read(char* buf, size_t len) override;
  void Write(const char* buf, size_t len) override;
  int64_t Size() override { return int64_t(data_.size()); }
  int64_t Position() override { return pos_; }
  void Seek(int64_t pos) override { pos_ = pos; }
  const std::string& Data() const { return data_; }

 private:
  std::string data_;
  int64_t pos_ = 0;
};

class TFileStream : public TStream {
 public:
  enum Mode { OpenRead, Create };
  // OpenRead shares the file with other writers; Create truncates or creates it, never through
  // a symbolic link, and refuses anything but a regular file without blocking on it.
  TFileStream(const std::string& path, Mode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  size_t Read(char* buf, size_t len) override;
  void Write(const char* buf, size_t len) override;
  int64_t Size() override;
  int64_t Position() override;
  void Seek(int64_t pos) override;

 private:
  int fd_ = -1;
};
