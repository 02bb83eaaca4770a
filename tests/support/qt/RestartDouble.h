#pragma once
// Test double of the program restart: records each start asked for and answers from a script
// (started, or failed with an error text). A start with nothing scripted fails the test.
#include <QString>
#include <deque>
#include <optional>

#include "Restart.h"

namespace testsupport {

class RestartDouble : public plat::IRestart {
 public:
  RestartDouble() { plat::setRestart(this); }
  ~RestartDouble() override;

  // nullopt: the new process started; a text: it failed with that error.
  std::deque<std::optional<QString>> answers;
  int starts = 0;

  bool startNewInstance(QString* error) override;
};

}  // namespace testsupport
