#pragma once
// Small helpers of the transfer tests: whole files in and out, a reproducible byte pattern, and
// UNIX listing lines.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <string>

#include "ScriptedFtpServer.h"

namespace testsupport {

// The file's bytes; "<missing>" when it cannot be read.
inline QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(data);
}

// n bytes that differ with the seed and never repeat in short runs.
inline QByteArray pattern(int n, int seed) {
  QByteArray out(n, '\0');
  for (int i = 0; i < n; ++i) out[i] = char((i * 131 + seed * 7 + i / 5) & 0xff);
  return out;
}

// A listing line of a file and of a directory.
inline std::string fileLine(const std::string& name, int size = 3) {
  return "-rw-r--r--    1 0        0     " + std::to_string(size) + " Dec 15 02:19 " + name + "\r\n";
}
inline std::string dirLine(const std::string& name) {
  return "drwxr-xr-x    2 0        0     4096 Dec 15 02:19 " + name + "\r\n";
}

// A scripted transfer that sends these bytes, and one refused at once with this reply.
inline ScriptedFtpServer::Transfer data(const std::string& bytes) {
  ScriptedFtpServer::Transfer t;
  t.data = bytes;
  return t;
}
inline ScriptedFtpServer::Transfer refused(const std::string& reply) {
  ScriptedFtpServer::Transfer t;
  t.prelim = reply;
  return t;
}

}  // namespace testsupport
