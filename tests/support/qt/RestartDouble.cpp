/*
 * Scripted program restart: each start is counted and takes the next answer, nullopt meaning
 * started and a text meaning failed with that error.
 */
#include "RestartDouble.h"

#include <gtest/gtest.h>

namespace testsupport {

RestartDouble::~RestartDouble() {
  plat::setRestart(nullptr);
  EXPECT_TRUE(answers.empty()) << answers.size() << " restart answer(s) left unused";
}

bool RestartDouble::startNewInstance(QString* error) {
  // Counted before the script check, so unscripted starts count too.
  ++starts;
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected restart";
    // The error pointer may be null; it is written only when given.
    if (error) *error = QStringLiteral("not scripted");
    return false;
  }
  const std::optional<QString> a = answers.front();
  answers.pop_front();
  if (!a) return true;
  if (error) *error = *a;
  return false;
}

}  // namespace testsupport
