// The remote counter "Plików/katalogów na FTP:" after every command that lists the remote
// directory again: it shows the rows listed, whether or not the selection changed with them.
#include <QDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CaseDialog.h"
#include "RemoteCommandsFixture.h"
#include "ScriptedFtpServer.h"

namespace {

using Transfer = ScriptedFtpServer::Transfer;
using Listing = std::vector<std::string>;
using testsupport::dirLine;
using testsupport::fileLine;

Transfer listingOf(const Listing& lines) {
  Transfer t;
  for (const std::string& l : lines) t.data += l;
  return t;
}

class ListingCounters : public RemoteCommandsBase {
 protected:
  // A fresh window on a fresh server: the start listing `first`, then `later` in turn (the last
  // repeated); `extra` scripts the commands of the case.
  void connectWith(const Listing& first, const std::vector<Listing>& later,
                   const std::function<void(ScriptedFtpServer&)>& extra) {
    if (form && form->FTP->Connected()) form->FTP->Disconnect();
    form.reset();
    server = std::make_unique<ScriptedFtpServer>();
    server->scriptLogin();
    server->passive();
    server->onTransfer("list", listingOf(first));
    for (const Listing& l : later) server->onTransfer("list", listingOf(l));
    if (extra) extra(*server);
    open(1);
    connectTo(server->port(), "jan", "tajne");
    form->FTP->OwedReplyTimeoutMs = 3000;
  }
  std::string counter() const { return form->status_ftp->panelText(1).toStdString(); }
  static std::string counterFor(size_t rows) { return "Plików/katalogów na FTP: " + std::to_string(rows); }
  void uploadFolder(const QString& folder) {
    form->katalog->reread();
    int found = -1;
    for (int i = form->katalog->firstSubfolderRow(); i < form->katalog->count(); ++i)
      if (form->katalog->entryName(i) == folder) found = i;
    ASSERT_GE(found, 0);
    form->katalog->setCurrentRow(found);
    form->kat_wyslijClick();
  }
  void TearDown() override {
    if (form && form->FTP->Connected()) form->FTP->Disconnect();
    RemoteCommandsBase::TearDown();
  }

  std::unique_ptr<ScriptedFtpServer> server;
};

TEST_F(ListingCounters, EveryRelistingShowsTheRowsListed) {
  const Listing start{fileLine("a.txt"), dirLine("sub")};
  const Listing three{fileLine("a.txt"), dirLine("sub"), fileLine("c.txt")};
  const auto store = [](ScriptedFtpServer& s) {
    Transfer t;
    t.receive = true;
    s.onTransfer("STOR", t);
  };
  struct Case {
    const char* what;
    std::vector<Listing> later;  // the listings after the start one; the counter follows the last
    std::function<void(ScriptedFtpServer&)> script;
    std::function<void()> run;
    int boxes = 0;  // the question or input box the command asks first
    int rows = -1;  // the rows shown at the end, when not those of the last listing
  };
  const Case cases[] = {
      {"connect", {}, nullptr, [] {}},
      {"upload", {three}, store,
       [&] {
         writeFile(at(QStringLiteral("up.txt")), "up");
         form->pliki->reread();
         selectLocalFiles(*form, {QStringLiteral("up.txt")});
         form->w_plikClick();
       }},
      // The new directory is listed empty, then again with the file sent into it.
      {"folder upload",
       {{}, {fileLine("f.txt")}},
       [&](ScriptedFtpServer& s) {
         s.on("MKD", "257 \"dir\" created\r\n");
         store(s);
       },
       [&] {
         ASSERT_TRUE(QDir(localDir).mkpath(QStringLiteral("dir")));
         writeFile(at(QStringLiteral("dir/f.txt")), "f");
         uploadFolder(QStringLiteral("dir"));
       }},
      {"delete a file", {{dirLine("sub")}}, [](ScriptedFtpServer& s) { s.on("DELE", "250 Deleted.\r\n"); },
       [&] {
         selectRemote({QStringLiteral("a.txt")});
         boxes.answer(plat::IDYES);
         form->usun_katClick();
       },
       1},
      {"delete a directory", {{fileLine("a.txt")}}, [](ScriptedFtpServer& s) { s.on("RMD", "250 Removed.\r\n"); },
       [&] {
         selectRemote({QStringLiteral("sub")});
         boxes.answer(plat::IDYES);
         form->usun_katClick();
       },
       1},
      {"rename",
       {{fileLine("b.txt"), dirLine("sub"), fileLine("c.txt")}},
       [](ScriptedFtpServer& s) {
         s.on("RNFR", "350 Ready.\r\n");
         s.on("RNTO", "250 Renamed.\r\n");
       },
       [&] {
         selectRemote({QStringLiteral("a.txt")});
         boxes.answerInput(QStringLiteral("b.txt"));
         form->n_serwerClick();
       },
       1},
      {"new directory", {{fileLine("a.txt"), dirLine("sub"), dirLine("nowy")}},
       [](ScriptedFtpServer& s) { s.on("MKD", "257 \"nowy\" created\r\n"); },
       [&] {
         boxes.answerInput(QStringLiteral("nowy"));
         form->n_katalogClick();
       },
       1},
      {"letter case",
       {three},
       [](ScriptedFtpServer& s) {
         s.on("RNFR", "350 Ready.\r\n");
         s.on("RNTO", "250 Renamed.\r\n");
       },
       [&] {
         onModal["Form15"] = [] { Form15->ZmienClick(); };
         form->zamienClick();
         onModal.erase(QStringLiteral("Form15"));
       }},
      {"refresh", {three}, nullptr, [&] { form->Odwie1Click(); }},
      {"open a directory", {three}, nullptr,
       [&] {
         selectRemote({QStringLiteral("sub")});
         form->l3DblClick();
       }},
      // An empty parent: no first row to select, so no selection change either.
      {"one level up", {{}}, nullptr, [&] { form->CofnijClick(); }},
      // A server that refuses every listing: the step up gives up and empties the list.
      {"one level up, every listing refused", {},
       [](ScriptedFtpServer& s) { s.onTransfer("list", testsupport::refused("550 No files.\r\n")); },
       [&] { form->CofnijClick(); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    connectWith(start, c.later, c.script);
    ASSERT_EQ(counter(), counterFor(start.size()));
    c.run();
    EXPECT_EQ(boxes.count(), c.boxes) << describeBoxes();
    const size_t rows = c.rows >= 0 ? size_t(c.rows) : c.later.empty() ? start.size() : c.later.back().size();
    EXPECT_EQ(size_t(form->l3->topLevelItemCount()), rows);
    EXPECT_EQ(counter(), counterFor(rows));
  }
}

}  // namespace
