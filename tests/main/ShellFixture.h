#pragma once
// Fixture of the main-window tests: a fresh program folder, the box double, and a stand-in for
// the modal loop that records which dialogs were shown and can act while one is "open".
#include <QDialog>
#include <QTreeWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "AppDialogs.h"
#include "Form1.h"
#include "RemoteListView.h"
#include "SeamTest.h"
#include "TextFile.h"


// The client's connected test and disconnect, without a server.
class FakeFtp : public TIdFTP {
 public:
  bool up = false;
  int disconnects = 0;
  bool Connected() override { return up; }
  void Disconnect() override {
    up = false;
    ++disconnects;
  }
};

// Selects exactly the local files of these names (pliki) and the remote rows of these captions
// (l3), in list order.
inline void selectLocalFiles(TForm1& form, const QStringList& names) {
  form.pliki->clearSelection();
  for (int i = 0; i < form.pliki->count(); ++i)
    if (names.contains(form.pliki->fileName(i))) form.pliki->item(i)->setSelected(true);
  ASSERT_EQ(form.pliki->selectedCount(), names.size());
}
inline void selectRemoteRows(TForm1& form, const QStringList& captions) {
  form.l3->clearSelection();
  int n = 0;
  for (int i = 0; i < form.l3->topLevelItemCount(); ++i) {
    if (!captions.contains(form.l3->text(i, 0))) continue;
    form.l3->setSelected(i, true);
    form.l3->setCurrentRow(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ++n;
  }
  ASSERT_EQ(n, captions.size());
}

class ShellTest : public testsupport::SeamTest {
 protected:
  void SetUp() override {
    SeamTest::SetUp();
    setModalHook([this](QDialog* d) {
      shown << d->objectName();
      auto it = onModal.find(d->objectName());
      if (it != onModal.end()) it->second();
      auto r = results.find(d->objectName());
      return r != results.end() ? r->second : int(QDialog::Rejected);
    });
  }
  void TearDown() override {
    setModalHook({});
    SeamTest::TearDown();
  }

  void write(const QString& name, const QList<QByteArray>& lines) {
    ASSERT_TRUE(plat::writeLines(file(name), lines));
  }
  // konf.dat with the ten values and, when given, start-folder lines.
  void writeSettings(const std::array<int, 10>& v, const QStringList& folders = {}) {
    QList<QByteArray> lines;
    for (int x : v) lines << QByteArray::number(x);
    for (const QString& f : folders) lines << plat::toCp1250(f);
    write(QStringLiteral("konf.dat"), lines);
  }
  std::unique_ptr<TForm1> makeForm() { return std::make_unique<TForm1>(); }
  FakeFtp* fakeFtp(TForm1& form) {
    auto fake = std::make_unique<FakeFtp>();
    FakeFtp* raw = fake.get();
    form.FTP = std::move(fake);
    return raw;
  }
  QByteArray readFirstLine(const QString& name) {
    auto lines = plat::readLines(file(name));
    return lines && !lines->isEmpty() ? lines->first() : QByteArray("<none>");
  }

  QStringList shown;                                  // dialogs shown modally, in order
  std::map<QString, std::function<void()>> onModal;   // what happens while one is open
  std::map<QString, int> results;                     // what one returns (else rejected)
  // The start-password prompt answers as for a matching password.
  void acceptStartPassword() { results[QStringLiteral("Form14")] = QDialog::Accepted; }
};

// A valid settings file: Polish, servers-only layout, trace on, the given start category.
inline std::array<int, 10> polishSettings(int category = 0) {
  return {0, 0, 1, 1, 1, -2147483624, 0, 1, category, 0};
}
