#include "Shell.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "NativeNames.h"

namespace plat {
namespace {

// Starts a program detached (a child that forks the program and leaves at once), every string
// passed as its bytes: a local name that is not UTF-8 reaches the program as it is on disk.
bool spawnDetached(const QByteArray& program, const QList<QByteArray>& arguments, const QByteArray& folder) {
  std::vector<QByteArray> keep{program};
  for (const QByteArray& a : arguments) keep.push_back(a);
  std::vector<char*> argv;
  for (QByteArray& a : keep) argv.push_back(a.data());
  argv.push_back(nullptr);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    ::setsid();
    if (::fork() == 0) {
      if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) ::_exit(127);
      ::execvp(argv[0], argv.data());
      const int err = errno;
      (void)!::write(report[1], &err, sizeof err);
      ::_exit(127);
    }
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  return n == 0;  // the pipe closed on exec: the program runs
}

class RealShell : public IShell {
 public:
  bool openDocument(const QString& target, const QString& workingFolder) override {
    return spawnDetached("xdg-open", {toNativePath(target)}, toNativePath(workingFolder));
  }
  bool startProgram(const QString& program, const QStringList& arguments,
                    const QString& workingFolder) override {
    QList<QByteArray> args;
    for (const QString& a : arguments) args << toNativePath(a);
    return spawnDetached(toNativePath(program), args, toNativePath(workingFolder));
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
  const QByteArray native = toNativePath(path);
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
  struct stat st {};
  if (fileName.isEmpty() || !info.isAbsolute() || ::stat(plat::toNativePath(fileName).constData(), &st) != 0)
    return kFileNotFound;
  const QString path = info.absoluteFilePath();
  const bool folderThere =
      ::stat(plat::toNativePath(workingFolder).constData(), &st) == 0 && S_ISDIR(st.st_mode);
  const QString folder = folderThere ? workingFolder : QString();
  bool ok;
  if (plat::isRunnableFile(path))
    ok = plat::shell().startProgram(path, QProcess::splitCommand(parameters), folder);
  else
    ok = plat::shell().openDocument(path, folder);
  return ok ? kStarted : kNoAssociation;
}
