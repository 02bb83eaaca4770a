/*
 * Shell double that records each open or start as a ShellCall and answers with succeed, and a
 * volume double that feeds plat its root list through a callback.
 */
#include "ShellDouble.h"

#include "Volumes.h"

namespace testsupport {

ShellDouble::ShellDouble() : previous_(&plat::shell()) { plat::setShell(this); }

ShellDouble::~ShellDouble() { plat::setShell(previous_); }

bool ShellDouble::openDocument(const QString& target, const QString& workingFolder) {
  // Arguments stay empty for an opened document.
  calls_.push_back({ShellCall::Open, target, {}, workingFolder});
  return succeed;
}

bool ShellDouble::startProgram(const QString& program, const QStringList& arguments,
                               const QString& workingFolder) {
  calls_.push_back({ShellCall::Start, program, arguments, workingFolder});
  return succeed;
}

VolumeDouble::VolumeDouble(QStringList roots) : roots_(std::move(roots)) {
  // The callback captures this, so set() changes what it returns without installing it again.
  plat::setVolumeSource([this] { return roots_; });
}

// An empty function is installed when the double goes.
VolumeDouble::~VolumeDouble() { plat::setVolumeSource({}); }

void VolumeDouble::set(QStringList roots) { roots_ = std::move(roots); }

}  // namespace testsupport
