#pragma once
// Fixture of the remote-command tests: the main window with its progress window and the four
// dialogs of the remote commands, a local folder, and the protocol lines the client wrote.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "AppDialogs.h"
#include "CaseDialog.h"
#include "CommandDialog.h"
#include "ListingViewer.h"
#include "LogList.h"
#include "Progress.h"
#include "RemoteListView.h"
#include "RemoteProperties.h"
#include "ShellFixture.h"
#include "TransferTestUtil.h"

class RemoteCommandsBase : public transfertest::TransferTest {
 protected:
  void open(int language = 1) {
    settings(language, true, 0);
    makeWindow();
    new TForm9(form.get());
    new TForm11(form.get());
    new TForm15(form.get());
    new TForm16(form.get());
    ASSERT_TRUE(form->katalog->setDirectory(localDir));
    // Every command line the client writes, in order.
    auto previous = form->IdLogDebug1->OnLogItem;
    form->IdLogDebug1->OnLogItem = [this, previous](TIdLogDebug* s, std::string& text) {
      if (text.rfind("Sent: ", 0) == 0) {
        std::string line = text.substr(6);
        if (line.size() >= 5 && line.compare(line.size() - 5, 5, "<EOL>") == 0) line.resize(line.size() - 5);
        sent.push_back(line);
        if (onSent) onSent(line);
      }
      if (previous) previous(s, text);
    };
  }
  void connectTo(int port, const std::string& user, const std::string& pass) {
    TransferTest::connectTo(port, user, pass, true);
    sent.clear();
  }
  // The l3 row of this caption; -1 when none.
  int row(const QString& caption) const {
    for (int i = 0; i < form->l3->topLevelItemCount(); ++i)
      if (form->l3->text(i, 0) == caption) return i;
    return -1;
  }
  void selectRemote(const QStringList& captions) {
    form->l3->clearSelection();
    for (const QString& c : captions) {
      const int item = row(c);
      ASSERT_GE(item, 0) << c.toStdString();
      form->l3->setSelected(item, true);
    }
  }
  // A click on one row: it alone is selected.
  void click(const QString& caption) {
    const int item = row(caption);
    ASSERT_GE(item, 0) << caption.toStdString();
    form->l3->setCurrentRow(item, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form->l3Click();
  }
  QStringList captions() const {
    QStringList out;
    for (int i = 0; i < form->l3->topLevelItemCount(); ++i) out << form->l3->text(i, 0);
    return out;
  }
  // Sent lines whose command word is one of `words`.
  std::vector<std::string> sentOf(std::initializer_list<const char*> words) const {
    std::vector<std::string> out;
    for (const std::string& l : sent) {
      const std::string w = QByteArray::fromStdString(l.substr(0, l.find(' '))).toUpper().toStdString();
      for (const char* want : words)
        if (w == want) out.push_back(l);
    }
    return out;
  }
  static QByteArray readAll(const QString& path) { return testsupport::readAll(path); }
  static void writeFile(const QString& path, const QByteArray& data) { testsupport::writeFile(path, data); }
  std::string describeBoxes() const {
    std::string out;
    for (const auto& b : boxes.boxes()) out += testsupport::describe(b).toStdString() + "\n";
    return out;
  }

  std::vector<std::string> sent;
  std::function<void(const std::string&)> onSent;
};
