// A whole control conversation with a real FTP server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "IdFTP.h"
#include "IdLogDebug.h"
#include "RealFtpServer.h"

namespace fs = std::filesystem;

TEST(FtpRealServer, LoginDirectoriesSizeQuit) {
  // Needs pyftpdlib to run. The root folder name includes the process id, and a 12345-byte file
  // gives SIZE a known answer.
  ASSERT_TRUE(RealFtpServer::available()) << "python3-pyftpdlib is missing";
  fs::path root = fs::temp_directory_path() / ("orbeline-ftp-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "pub");
  std::ofstream(root / "pub" / "data.bin", std::ios::binary) << std::string(12345, 'x');
  {
    // The inner scope destroys the server and client before the folder is removed.
    RealFtpServer server(root.string());
    TIdFTP ftp;
    TIdLogDebug log;
    log.Active = true;
    std::vector<std::string> items;
    log.OnLogItem = [&](TIdLogDebug*, std::string& t) { items.push_back(t); };
    ftp.Intercept = &log;
    ftp.Host = "127.0.0.1";
    ftp.Port = server.port();
    ftp.User = server.user();
    ftp.Password = server.password();
    int disconnects = 0;
    ftp.OnDisconnected = [&](TIdTCPConnection*) { ++disconnects; };

    ftp.ConnectAndLogin(true);
    EXPECT_EQ(ftp.ServerSystemText, " UNIX Type: L8");
    EXPECT_EQ(ftp.QueryCurrentDirectory(), "/");
    ftp.ChangeDirectory("pub");
    EXPECT_EQ(ftp.QueryCurrentDirectory(), "/pub");
    EXPECT_EQ(ftp.QueryFileSize("data.bin"), 12345);
    EXPECT_EQ(ftp.QueryFileSize("missing.bin"), -1);
    ftp.MakeDirectory("new dir");
    // Directory commands are checked against the server's real file system, not just its replies.
    EXPECT_TRUE(fs::is_directory(root / "pub" / "new dir"));
    ftp.DeleteRemoteDirectory("new dir");
    EXPECT_FALSE(fs::exists(root / "pub" / "new dir"));
    EXPECT_THROW(ftp.ChangeDirectory("nowhere"), EIdProtocolReplyError);
    ftp.SelectTransferType(ftASCII);
    // In ASCII mode this server refuses SIZE, so the client reports -1.
    EXPECT_EQ(ftp.QueryFileSize("data.bin"), -1);  // this server refuses SIZE in ASCII mode
    ftp.QuitSession();
    EXPECT_FALSE(ftp.Connected());
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(items.back(), "Disconnected.");
    EXPECT_NE(std::find(items.begin(), items.end(), "Sent: Quit<EOL>"), items.end());

    // The same client reconnects with a wrong password; the refused login leaves it disconnected.
    ftp.Password = "wrong";
    EXPECT_THROW(ftp.ConnectAndLogin(), EIdProtocolReplyError);
    EXPECT_FALSE(ftp.Connected());
  }
  fs::remove_all(root);
}

namespace {
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  // Reads the whole file in binary, so the comparisons are byte for byte.
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
}  // namespace

class FtpRealServerTransfer : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Modes, FtpRealServerTransfer, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

TEST_P(FtpRealServerTransfer, ListDownloadUploadByteForByte) {
  ASSERT_TRUE(RealFtpServer::available()) << "python3-pyftpdlib is missing";
  // The folder name includes the process id and the mode, so the two runs never share files.
  fs::path base = fs::temp_directory_path() / ("orbeline-ftpdata-" + std::to_string(::getpid()) + (GetParam() ? "p" : "a"));
  fs::remove_all(base);
  fs::path root = base / "root", local = base / "local";
  fs::create_directories(root / "pub files");
  fs::create_directories(local);
  std::string payload(1 << 20, '\0');
  // Fills the 1 MiB payload with bytes computed from each index, so a misplaced or dropped byte
  // changes the contents.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = char((i * 2654435761u) >> 13);
  std::ofstream(root / "pub files" / "data.bin", std::ios::binary) << payload;
  std::ofstream(root / "pub files" / "read me.txt", std::ios::binary) << "hello\r\n";
  {
    RealFtpServer server(root.string());
    TIdFTP ftp;
    ftp.Host = "127.0.0.1";
    ftp.Port = server.port();
    ftp.User = server.user();
    ftp.Password = server.password();
    ftp.Passive = GetParam();
    ftp.ConnectAndLogin();
    ftp.ChangeDirectory("pub files");

    std::vector<std::string> lines;
    // The listing order is not fixed, so the data.bin line is swapped into first place before it
    // is checked.
    ftp.ListDirectory(lines, "", true);
    ASSERT_EQ(lines.size(), 2u);
    auto endsWith = [](const std::string& l, const std::string& tail) {
      return l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (endsWith(lines[0], " read me.txt")) std::swap(lines[0], lines[1]);
    EXPECT_NE(lines[0].find(" 1048576 "), std::string::npos) << lines[0];
    EXPECT_TRUE(endsWith(lines[0], " data.bin")) << lines[0];
    EXPECT_TRUE(endsWith(lines[1], " read me.txt")) << lines[1];

    int64_t last = 0;
    ftp.OnWork = [&](TIdComponent*, TWorkMode, int64_t n) { last = n; };
    ftp.DownloadToFile("data.bin", (local / "data.bin").string(), true);
    // The last OnWork count equals the whole payload.
    EXPECT_EQ(last, int64_t(payload.size()));
    EXPECT_TRUE(slurp(local / "data.bin") == payload);

    // The upload starts at byte 1000 and adds a tail, so it cannot match the downloaded file by
    // accident.
    std::string up = payload.substr(1000) + "tail";
    std::ofstream(local / "up load.bin", std::ios::binary) << up;
    ftp.UploadFromFile((local / "up load.bin").string(), "up load.bin", false);
    EXPECT_TRUE(slurp(root / "pub files" / "up load.bin") == up);

    // An abort mid-transfer leaves the session in step.
    ftp.OnWork = [&](TIdComponent*, TWorkMode, int64_t) { ftp.AbortTransfer(); };
    TMemoryStream partial;
    try {
      ftp.DownloadToStream("data.bin", partial);
    } catch (const EIdException&) {
    }
    ftp.OnWork = nullptr;
    EXPECT_EQ(ftp.QueryCurrentDirectory(), "/pub files");
    EXPECT_EQ(ftp.QueryFileSize("read me.txt"), 7);
    ftp.QuitSession();
  }
  fs::remove_all(base);
}
