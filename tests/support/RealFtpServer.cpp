/*
 * Starts pyftpdlib in a child python3 process running the configured script, reads the port it
 * announces on its standard output, and stops the child when the object is destroyed. The
 * constructor blocks until that first line arrives or the pipe ends.
 */
#include "RealFtpServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#ifndef ORBELINE_FTPD_SCRIPT
#error ORBELINE_FTPD_SCRIPT must name tests/support/ftpd.py
#endif

static const char* kPython = "/usr/bin/python3";

bool RealFtpServer::available() {
  return std::system("/usr/bin/python3 -c 'import pyftpdlib' >/dev/null 2>&1") == 0;
}

RealFtpServer::RealFtpServer(const std::string& root, const std::string& user, const std::string& password,
                             bool anonymous, int idleTimeoutS)
    : root_(root), user_(user), password_(password) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // In the child, standard output becomes the pipe's write end so the script's port line reaches
  // the parent; if execv returns, the child exits with 127.
  if (pid_ == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<std::string> args = {kPython, ORBELINE_FTPD_SCRIPT, "--root", root, "--user", user, "--password", password};
    if (anonymous) args.push_back("--anonymous");
    if (idleTimeoutS > 0) args.insert(args.end(), {"--timeout", std::to_string(idleTimeoutS)});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(kPython, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // The first line the server prints is its port; reading blocks until it is up.
  FILE* f = ::fdopen(out[0], "r");
  char line[128] = {0};
  // A first line such as "PORT 40123" sets port_ to 40123; end of stream or any other first line
  // counts as a failed start.
  bool ok = f && std::fgets(line, sizeof line, f) && std::sscanf(line, "PORT %d", &port_) == 1;
  if (f) std::fclose(f);
  if (!ok) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    throw std::runtime_error("the test FTP server did not start (is python3-pyftpdlib installed?)");
  }
}

RealFtpServer::~RealFtpServer() {
  // waitpid reaps the terminated child, so no server process outlives the object.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}
