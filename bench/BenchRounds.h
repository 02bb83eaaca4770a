#pragma once
// What every benchmark here shares: named contenders run in interleaved rounds (the order turned
// by one each round, each run after an untimed preparation), their median and best, lines that
// end with a ratio and its goal, other programs run as peers, the disk synced, the peak memory.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

inline double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Median and best of a set of measurements; best is the lowest unless higher is better.
struct Figure {
  double median = 0, best = 0;
};
inline Figure figureOf(const std::vector<double>& v, bool higherIsBetter = false) {
  Figure f;
  if (v.empty()) return f;
  f.median = median(v);
  f.best = higherIsBetter ? *std::max_element(v.begin(), v.end()) : *std::min_element(v.begin(), v.end());
  return f;
}

// Contenders, each a timed run between an untimed preparation and an untimed check, run in
// interleaved rounds.
class Rounds {
 public:
  void add(const std::string& name, std::function<void()> run, std::function<void()> prepare = {},
           std::function<void()> check = {}) {
    addTimed(
        name,
        [run = std::move(run)] {
          const auto t0 = std::chrono::steady_clock::now();
          run();
          return secondsSince(t0);
        },
        std::move(prepare), std::move(check));
  }
  // A contender that times itself: `run` returns its seconds (from a press to the last byte, say).
  void addTimed(const std::string& name, std::function<double()> run, std::function<void()> prepare = {},
                std::function<void()> check = {}) {
    // BENCH_ONLY=name,name runs only those (a diagnosis; the lines of the others are then empty).
    if (const char* only = std::getenv("BENCH_ONLY"))
      if (("," + std::string(only) + ",").find("," + name + ",") == std::string::npos) {
        seconds_[name];
        return;
      }
    contenders_.push_back({name, std::move(run), std::move(prepare), std::move(check)});
  }
  // Round r runs every contender once, starting with contender r mod n, so slow drifts of the
  // machine fall on all of them alike; odd rounds go backwards, so no contender always follows
  // the same one (what a run leaves behind, freed page cache say, can slow the next).
  void run(int rounds) {
    const size_t n = contenders_.size();
    for (int r = 0; r < rounds; ++r)
      for (size_t i = 0; i < n; ++i) {
        const size_t k = r % 2 ? size_t(r) + n - i : size_t(r) + i;
        Contender& c = contenders_[k % n];
        if (c.prepare) c.prepare();
        seconds_[c.name].push_back(c.run());
        if (std::getenv("BENCH_VERBOSE")) std::fprintf(stderr, "round %d %-10s %.3f s\n", r, c.name.c_str(), seconds_[c.name].back());
        if (c.check) c.check();
      }
  }
  const std::vector<double>& seconds(const std::string& name) const { return seconds_.at(name); }
  // Rate figures: `work` units per second, median and best of the rounds.
  Figure rate(const std::string& name, double work) const {
    std::vector<double> r;
    for (double s : seconds(name)) r.push_back(work / s);
    return figureOf(r, true);
  }

 private:
  struct Contender {
    std::string name;
    std::function<double()> run;
    std::function<void()> prepare, check;
  };
  std::vector<Contender> contenders_;
  std::map<std::string, std::vector<double>> seconds_;
};

// "(goal >= 0.80: met)"; `atLeast` false means the ratio must stay below the goal.
inline std::string goalText(double ratio, double goal, bool atLeast = true) {
  char buf[64];
  const bool met = atLeast ? ratio >= goal : ratio < goal;
  std::snprintf(buf, sizeof buf, "(goal %s %.2f: %s)", atLeast ? ">=" : "<", goal, met ? "met" : "NOT MET");
  return buf;
}

// One figure line: label, median and best in `unit`, then the ratio and its goal text.
inline void printLine(const std::string& label, const Figure& f, const char* unit, const std::string& ratioLabel,
                      double ratio, const std::string& goal) {
  std::printf("  %-34s median %9.1f %-6s best %9.1f %-6s %s %.3f %s\n", label.c_str(), f.median, unit, f.best, unit,
              ratioLabel.c_str(), ratio, goal.c_str());
  std::fflush(stdout);
}

// True when `program` is found on PATH.
inline bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "";
  size_t i = 0;
  while (i <= all.size()) {
    size_t j = all.find(':', i);
    if (j == std::string::npos) j = all.size();
    const std::string p = all.substr(i, j - i) + "/" + program;
    if (::access(p.c_str(), X_OK) == 0) return true;
    i = j + 1;
  }
  return false;
}

// Runs a peer program and waits for it; raises when it cannot start or does not end with 0.
// Its standard output goes to /dev/null, its errors stay visible.
inline void runProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int err = ::posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (err != 0) throw std::runtime_error("cannot start " + args[0] + " (run bench/install-peers.sh)");
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
}

// Every file system's dirty data written out, so no round pays for the one before it.
inline void syncDisk() { ::sync(); }

// The peak resident memory of this process, from the last reset on (kB); the reset needs
// /proc/self/clear_refs, without it the peak counts from the start of the process.
inline bool resetPeakRss() {
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
  f.flush();
  return bool(f);
}
inline long peakRssKb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

}  // namespace bench
