/*
 * Scripted save, print and font dialogs, each fed from its own queue and counted or recorded on
 * every call. An empty queue fails the test and answers as a cancel.
 */
#include "CommonDialogsDouble.h"

#include <QTextDocument>
#include <gtest/gtest.h>

namespace testsupport {

std::optional<QString> CommonDialogsDouble::saveFileName(QWidget*, const QString& defaultName, const QString&) {
  // Recorded before the script is checked, so saveDefaults also lists unscripted dialogs.
  saveDefaults << defaultName;
  if (saveAnswers.empty()) {
    ADD_FAILURE() << "unexpected save dialog";
    return std::nullopt;
  }
  // The name is taken out by value: copying the optional itself trips a false maybe-uninitialized.
  const bool cancelled = !saveAnswers.front().has_value();
  const QString name = cancelled ? QString() : *saveAnswers.front();
  saveAnswers.pop_front();
  if (cancelled) return std::nullopt;
  return name;
}

bool CommonDialogsDouble::printDocument(QWidget*, const QTextDocument& doc, const QString& jobTitle) {
  // Counts every call, scripted or not, while the title and text below are kept only for confirmed
  // prints.
  ++printDialogs;
  if (printAnswers.empty()) {
    ADD_FAILURE() << "unexpected print dialog";
    return false;
  }
  bool ok = printAnswers.front();
  printAnswers.pop_front();
  if (ok) {
    printedTitles << jobTitle;
    printedTexts << doc.toPlainText();
  }
  return ok;
}

std::optional<QFont> CommonDialogsDouble::chooseFont(QWidget*, const QFont&) {
  // Counts unscripted calls too.
  ++fontDialogs;
  if (fontAnswers.empty()) {
    ADD_FAILURE() << "unexpected font dialog";
    return std::nullopt;
  }
  auto a = fontAnswers.front();
  fontAnswers.pop_front();
  return a;
}

}  // namespace testsupport
