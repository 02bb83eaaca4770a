// A whole control conversation with a real FTP server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "IdFTP.h"
#include "IdLogDebug.h"
#include "RealFtpServer.h"

namespace fs = std::filesystem;

TEST(FtpRealServer, LoginDirectoriesSizeQuit) {
  ASSERT_TRUE(RealFtpServer::available()) << "python3-pyftpdlib is missing";
  fs::path root = fs::temp_directory_path() / ("orbeline-ftp-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "pub");
  std::ofstream(root / "pub" / "data.bin", std::ios::binary) << std::string(12345, 'x');
  {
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
    EXPECT_TRUE(fs::is_directory(root / "pub" / "new dir"));
    ftp.DeleteRemoteDirectory("new dir");
    EXPECT_FALSE(fs::exists(root / "pub" / "new dir"));
    EXPECT_THROW(ftp.ChangeDirectory("nowhere"), EIdProtocolReplyError);
    ftp.SelectTransferType(ftASCII);
    EXPECT_EQ(ftp.QueryFileSize("data.bin"), -1);  // this server refuses SIZE in ASCII mode
    ftp.QuitSession();
    EXPECT_FALSE(ftp.Connected());
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(items.back(), "Disconnected.");
    EXPECT_NE(std::find(items.begin(), items.end(), "Sent: Quit<EOL>"), items.end());

    ftp.Password = "wrong";
    EXPECT_THROW(ftp.ConnectAndLogin(), EIdProtocolReplyError);
    EXPECT_FALSE(ftp.Connected());
  }
  fs::remove_all(root);
}
