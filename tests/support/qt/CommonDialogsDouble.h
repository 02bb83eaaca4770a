#pragma once
// Test double of the save, print and font dialogs: scripted answers, recorded calls.
#include <QFont>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

#include "CommonDialogs.h"

namespace testsupport {

class CommonDialogsDouble : public plat::ICommonDialogs {
 public:
  CommonDialogsDouble() { plat::setCommonDialogs(this); }
  ~CommonDialogsDouble() override { plat::setCommonDialogs(nullptr); }

  std::deque<std::optional<QString>> saveAnswers;
  std::deque<bool> printAnswers;
  std::deque<std::optional<QFont>> fontAnswers;

  QStringList saveDefaults;    // default names offered
  QStringList printedTitles;   // job titles of confirmed prints
  QStringList printedTexts;    // plain text of each printed document
  int printDialogs = 0;
  int fontDialogs = 0;

  std::optional<QString> saveFileName(QWidget*, const QString& defaultName, const QString&) override;
  bool printDocument(QWidget*, const QTextDocument& doc, const QString& jobTitle) override;
  std::optional<QFont> chooseFont(QWidget*, const QFont&) override;
};

}  // namespace testsupport
