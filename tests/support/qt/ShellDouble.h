#pragma once
// Test doubles of the shell seam (records every document opened and program started, starts
// nothing) and of the mounted volumes (a fixed list of roots).
#include <QString>
#include <QStringList>
#include <vector>

#include "Shell.h"

namespace testsupport {

struct ShellCall {
  enum Kind { Open, Start } kind = Open;
  QString target;  // the document, or the program's path
  QStringList arguments;
  QString workingFolder;
};

class ShellDouble : public plat::IShell {
 public:
  ShellDouble();            // installs itself
  ~ShellDouble() override;  // puts back what was installed before

  bool succeed = true;  // what every call answers
  const std::vector<ShellCall>& calls() const { return calls_; }

  bool openDocument(const QString& target, const QString& workingFolder) override;
  bool startProgram(const QString& program, const QStringList& arguments,
                    const QString& workingFolder) override;

 private:
  std::vector<ShellCall> calls_;
  plat::IShell* previous_;
};

// The mounted volumes are `roots` ("/" is always added) while it lives.
class VolumeDouble {
 public:
  explicit VolumeDouble(QStringList roots);
  ~VolumeDouble();
  void set(QStringList roots);

 private:
  QStringList roots_;
};

}  // namespace testsupport
