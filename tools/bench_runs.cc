// bench_runs: times two commands in pairs, for make bench.
//
//   bench_runs ROUNDS DIR COMMAND-A... -- COMMAND-B...
//
// Runs each command in DIR, standard input and output on /dev/null, ROUNDS
// times after two rounds of warm-up: one pair a round, A first in even
// rounds and B first in odd ones, so that a machine growing busier weighs on
// both alike. Prints one line of five numbers: the medians of A's and B's
// wall times in microseconds, the median of the rounds' ratios A / B, and
// the largest resident set of A and of B in kilobytes. Exits 1 when a
// command cannot be run or does not exit with 0.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Run {
  double Micros = 0;
  long PeakKilobytes = 0;
};

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

bool RunOnce(const char* dir, std::vector<char*>& argv, Run& run) {
  double start = Now();
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(dir) != 0) _exit(126);
    dup2(null, 0);
    dup2(null, 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  run.Micros = Now() - start;
  run.PeakKilobytes = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_runs: %s in %s ended with status %d\n", argv[0], dir, status);
    return false;
  }
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: bench_runs ROUNDS DIR COMMAND-A... -- COMMAND-B...\n");
    return 2;
  }
  int rounds = std::atoi(argv[1]);
  const char* dir = argv[2];
  std::vector<char*> a, b;
  int i = 3;
  for (; i < argc && std::string(argv[i]) != "--"; ++i) a.push_back(argv[i]);
  for (++i; i < argc; ++i) b.push_back(argv[i]);
  if (rounds < 1 || a.empty() || b.empty()) {
    std::fprintf(stderr, "bench_runs: ROUNDS and two commands are needed\n");
    return 2;
  }
  a.push_back(nullptr);
  b.push_back(nullptr);

  std::vector<double> timesA, timesB, ratios;
  long peakA = 0, peakB = 0;
  for (int round = -2; round < rounds; ++round) {
    Run runA, runB;
    bool ok = round % 2 == 0 ? RunOnce(dir, a, runA) && RunOnce(dir, b, runB)
                             : RunOnce(dir, b, runB) && RunOnce(dir, a, runA);
    if (!ok) return 1;
    peakA = std::max(peakA, runA.PeakKilobytes);
    peakB = std::max(peakB, runB.PeakKilobytes);
    if (round < 0) continue;
    timesA.push_back(runA.Micros);
    timesB.push_back(runB.Micros);
    ratios.push_back(runA.Micros / runB.Micros);
  }
  std::printf("%.1f %.1f %.3f %ld %ld\n", Median(timesA), Median(timesB), Median(ratios), peakA,
              peakB);
  return 0;
}
