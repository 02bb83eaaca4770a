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
#include "LogList.h"
#include "Progress.h"
#include "ShellFixture.h"

class RemoteCommandsBase : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(local.isValid());
    localDir = QDir::cleanPath(local.path());
  }
  void TearDown() override {
    form.reset();
    ShellTest::TearDown();
  }
  void open(int language = 1) {
    auto s = polishSettings(0);
    s[1] = 1;
    s[4] = language;
    writeSettings(s);
    form = makeForm();
    win = new TForm13(form.get());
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
    form->pasywny->setChecked(true);
    form->FTpServer->setText(QStringLiteral("127.0.0.1"));
    form->edit_port->setText(QString::number(port));
    form->UserID->setText(QString::fromStdString(user));
    form->Password2->setText(QString::fromStdString(pass));
    form->pol2Click();
    ASSERT_TRUE(form->FTP->Connected()) << form->memo1->lines().join(QLatin1Char('\n')).toStdString();
    sent.clear();
  }
  QTreeWidgetItem* row(const QString& caption) const {
    for (int i = 0; i < form->l3->topLevelItemCount(); ++i)
      if (form->l3->topLevelItem(i)->text(0) == caption) return form->l3->topLevelItem(i);
    return nullptr;
  }
  void selectRemote(const QStringList& captions) {
    form->l3->clearSelection();
    for (const QString& c : captions) {
      QTreeWidgetItem* item = row(c);
      ASSERT_NE(item, nullptr) << c.toStdString();
      item->setSelected(true);
    }
  }
  // A click on one row: it alone is selected.
  void click(const QString& caption) {
    QTreeWidgetItem* item = row(caption);
    ASSERT_NE(item, nullptr) << caption.toStdString();
    form->l3->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form->l3Click();
  }
  QStringList captions() const {
    QStringList out;
    for (int i = 0; i < form->l3->topLevelItemCount(); ++i) out << form->l3->topLevelItem(i)->text(0);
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
  QString at(const QString& name) const { return localDir + QLatin1Char('/') + name; }
  static QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  static void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
  }
  std::string describeBoxes() const {
    std::string out;
    for (const auto& b : boxes.boxes()) out += testsupport::describe(b).toStdString() + "\n";
    return out;
  }

  QTemporaryDir local;
  QString localDir;
  std::unique_ptr<TForm1> form;
  TForm13* win = nullptr;
  std::vector<std::string> sent;
  std::function<void(const std::string&)> onSent;
};
