#pragma once
// Opening documents and starting programs, behind one seam. The real implementation starts
// detached processes with an argument vector (never a shell command line); tests install a
// double that records every call and starts nothing.
#include <QString>
#include <QStringList>

namespace plat {

class IShell {
 public:
  virtual ~IShell() = default;
  // Opens a document, folder or address with the desktop's default program (xdg-open, the
  // target as its one argument). True when the opener was started.
  virtual bool openDocument(const QString& target, const QString& workingFolder) = 0;
  // Starts `program` (an absolute path) with `arguments` in `workingFolder`, detached.
  virtual bool startProgram(const QString& program, const QStringList& arguments,
                            const QString& workingFolder) = 0;
};

IShell& shell();
void setShell(IShell* s);  // nullptr restores the real one

// True when `path` is a regular local file (links followed) that carries an execute bit and may
// be executed by this process.
bool isRunnableFile(const QString& path);

}  // namespace plat

// The shell's default action on a file: a runnable file is started as a program (by its absolute
// path, `parameters` split into arguments without a shell), anything else that exists is opened
// with its default program. Result codes as the Windows shell gives them: above 32 on success,
// 2 when the file is missing, 31 when nothing could be started. `showCommand` has no meaning here.
int ExecuteFile(const QString& fileName, const QString& parameters, const QString& workingFolder,
                int showCommand);
