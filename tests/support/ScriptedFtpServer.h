#pragma once
// In-process FTP server for tests: answers each command from a script, records every byte it
// receives, and can close or reset the connection at chosen points. Data connections can be
// scripted too: PASV opens a data listener, PORT is connected back to, and a scripted transfer
// sends its bytes (or records what the client stores) between its preliminary and final reply.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedFtpServer {
 public:
  enum class After { Keep, Close, Reset };
  struct Reply {
    std::string bytes;  // sent as is (give the CR LF yourself, or use line())
    After after = After::Keep;
    // After `bytes`: `flood` sent again every `floodEveryMs` ms, until the client closes or, when
    // `floodForMs` is set, until that time has passed and the server closes. What the client
    // sends meanwhile is recorded but not answered.
    std::string flood = {};
    int floodEveryMs = 0;
    int floodForMs = 0;
  };
  // "220 Ready" -> "220 Ready\r\n".
  static std::string line(const std::string& text) { return text + "\r\n"; }
  // A pause of `ms` milliseconds inside any bytes sent on the control connection (replies, the
  // greeting, a transfer's replies): what stands before it is sent at once, the rest after it,
  // as servers send a reply in parts.
  static std::string pause(int ms) { return "\x01pause " + std::to_string(ms) + "\x01"; }

  // One scripted transfer command.
  struct Transfer {
    // Not starting with "1": sent alone, no data connection is used.
    std::string prelim = "150 Opening data connection.\r\n";
    std::string data;              // sent to the client on the data connection
    bool receive = false;          // a store: record what arrives until the client closes
    bool holdOpen = false;         // after the data, wait for the client to close (it is then broken)
    bool endless = false;          // send the data again and again until the client closes
    bool intruderFirst = false;    // active mode: first a connection from 127.0.0.2 sending "intruder"
    std::string final = "226 Transfer complete.\r\n";
    std::string broken = "426 Connection closed; transfer aborted.\r\n";  // client closed early
  };

  ScriptedFtpServer();
  ~ScriptedFtpServer();
  ScriptedFtpServer(const ScriptedFtpServer&) = delete;
  ScriptedFtpServer& operator=(const ScriptedFtpServer&) = delete;

  int port() const { return port_; }

  // Sent when a client connects (default "220 Scripted server ready").
  void greeting(std::string bytes, After after = After::Keep);
  void greeting(Reply reply);
  // Replies to a command word (the text before the first blank, compared without regard to
  // case). Several replies for one word are used in order; the last one is then repeated.
  // Unscripted commands get "502 Command not implemented.".
  void on(const std::string& word, std::string bytes, After after = After::Keep);
  void on(const std::string& word, Reply reply);
  // The replies of a login; an empty one leaves its word unscripted.
  struct Login {
    std::string user = "331 Password required\r\n";
    std::string pass = "230 Logged in\r\n";
    std::string type = "200 Type set\r\n";
    std::string syst = "215 UNIX Type: L8\r\n";
    std::string cwd = "250 CWD ok\r\n";
    std::string pwd = "257 \"/\" is the current directory\r\n";
    // USER, PASS and TYPE/SYST only: no CWD or PWD.
    static Login withoutFolder() { return withPwd(""); }
    // No CWD, and PWD answered with `folder` (empty: PWD unscripted).
    static Login withPwd(const std::string& folder) {
      Login l;
      l.cwd.clear();
      l.pwd = folder.empty() ? std::string() : "257 \"" + folder + "\" is the current directory\r\n";
      return l;
    }
    // USER 331 and PASS refused with 530; nothing else scripted.
    static Login refused() {
      Login l;
      l.pass = "530 Login incorrect.\r\n";
      l.type.clear();
      l.syst.clear();
      l.cwd.clear();
      l.pwd.clear();
      return l;
    }
  };
  // Scripts the replies of a login (by default a plain session: USER 331, PASS 230, TYPE 200,
  // SYST 215, CWD 250 and PWD "/"). Replies queue behind any given before for the same word.
  void scriptLogin();
  void scriptLogin(const Login& login);
  // Full control: consulted first; return true and fill `reply` to answer a line.
  void handler(std::function<bool(const std::string& line, Reply& reply)> h);
  // PASV opens a data listener on 127.0.0.1 and is answered with reply(port). With `refuse` the
  // listener is closed at once, so a connect to it fails.
  void passive(std::function<std::string(int port)> reply = pasvReply, bool refuse = false);
  static std::string pasvReply(int port);  // "227 Entering Passive Mode (127,0,0,1,p1,p2).\r\n"
  // "h1,h2,h3,h4,p1,p2" for a port.
  static std::string pasvFields(const std::string& addressWithCommas, int port);
  // PORT is answered with `reply` and its address is connected to by the next transfer.
  void active(std::string reply = "200 PORT command successful.\r\n");
  // A transfer for a command word; several are used in order, the last one then repeated.
  void onTransfer(const std::string& word, Transfer t);
  // Bytes stored by the client, over all data connections.
  std::string dataReceived() const;
  // Command lines and data-connection markers ("<data accepted>", "<data connected>",
  // "<data closed by client>"), in the order they happened.
  std::vector<std::string> events() const;

  // Closes (or resets) the connection as soon as this many bytes have been received.
  void closeAtByte(size_t count, After how);

  // Everything received so far, over all connections.
  std::string received() const;
  // Received command lines (without CR LF).
  std::vector<std::string> lines() const;
  // Waits (up to `ms`) until `pred(received())` holds.
  bool waitUntil(const std::function<bool(const std::string&)>& pred, int ms = 10000) const;
  bool waitForLine(const std::string& lineText, int ms = 10000) const;
  // Number of connections accepted so far.
  int connections() const;
  // Waits until the current client has closed its side.
  bool waitForClientClose(int ms = 10000) const;

 private:
  void run();
  void serve(int fd);
  bool sendReply(int fd, const Reply& r);
  // Sends control bytes with their pauses; false once the connection is gone.
  bool sendParts(int fd, const std::string& bytes);
  // The flood of a reply; false once the connection is gone.
  bool sendFlood(int fd, const Reply& r);
  void clientClosed(int fd);
  // Handles PASV, PORT and scripted transfers; false when the line is none of them.
  bool dataCommand(int fd, const std::string& ln, bool& keep);
  void runTransfer(int fd, const Transfer& t);
  void event(const std::string& e);
  // Waits until fd is readable, the server stops, or ms pass; true when readable.
  bool waitReadable(int fd, int ms);
  // Sends `bytes` round and round until the peer goes, the server stops, or nothing moves for
  // ten seconds; always false (the transfer never completes).
  bool sendEndless(int fd, const std::string& bytes);

  int listenFd_ = -1;
  int wakeFd_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex m_;
  mutable std::condition_variable cv_;
  Reply greeting_{"220 Scripted server ready\r\n", After::Keep};
  std::map<std::string, std::deque<Reply>> script_;
  std::function<bool(const std::string&, Reply&)> handler_;
  size_t closeAt_ = 0;
  After closeHow_ = After::Keep;
  std::string received_;
  int connections_ = 0;
  bool clientClosed_ = false;
  bool stop_ = false;
  std::function<std::string(int)> pasv_;
  bool pasvRefuse_ = false;
  int pasvFd_ = -1;
  bool activeOn_ = false;
  std::string portReply_;
  std::string portHost_;
  int portPort_ = 0;
  std::map<std::string, std::deque<Transfer>> transfers_;
  std::string dataReceived_;
  std::vector<std::string> events_;
};
