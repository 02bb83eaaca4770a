#include "Shell.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

class RealShell : public IShell {
 public:
  bool openDocument(const QString& target, const QString& workingFolder) override {
    return QProcess::startDetached(QStringLiteral("xdg-open"), {target}, workingFolder);
  }
  bool startProgram(const QString& program, const QStringList& arguments,
                    const QString& workingFolder) override {
    return QProcess::startDetached(program, arguments, workingFolder);
  }
};

RealShell& realShell() {
  static RealShell s;
  return s;
}

IShell* current = nullptr;

}  // namespace

IShell& shell() { return current ? *current : realShell(); }

void setShell(IShell* s) { current = s; }

bool isRunnableFile(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) return false;
  return ::access(native.constData(), X_OK) == 0;
}

}  // namespace plat

int ExecuteFile(const QString& fileName, const QString& parameters, const QString& workingFolder,
                int /*showCommand*/) {
  constexpr int kStarted = 33;
  constexpr int kFileNotFound = 2;
  constexpr int kNoAssociation = 31;
  const QFileInfo info(fileName);
  // Only a local path: relative names would depend on the current folder, and an absolute path
  // can never be taken for an option of the opener.
  if (fileName.isEmpty() || !info.isAbsolute() || !info.exists()) return kFileNotFound;
  const QString path = info.absoluteFilePath();
  const QString folder = QFileInfo(workingFolder).isDir() ? workingFolder : QString();
  bool ok;
  if (plat::isRunnableFile(path))
    ok = plat::shell().startProgram(path, QProcess::splitCommand(parameters), folder);
  else
    ok = plat::shell().openDocument(path, folder);
  return ok ? kStarted : kNoAssociation;
}
