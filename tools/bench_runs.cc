// bench_runs: times commands side by side in rounds, for make bench.
//
//   bench_runs ROUNDS DIR COMMAND-A... [-- COMMAND-B...]...
//
// Runs each command once a round in DIR, standard input and output on
// /dev/null, ROUNDS rounds after two of warm-up, the order turned by one
// each round so that a machine growing busier weighs on all alike. Prints
// one line: for each command the median of its wall times in microseconds
// and its largest resident set in kilobytes, then, for each command after
// the first, the median over the rounds of the first one's time divided by
// its time. Exits 1 when a command cannot be run or does not exit with 0.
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
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_runs ROUNDS DIR COMMAND-A... [-- COMMAND-B...]...\n");
    return 2;
  }
  int rounds = std::atoi(argv[1]);
  const char* dir = argv[2];
  std::vector<std::vector<char*>> commands(1);
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "--")
      commands.emplace_back();
    else
      commands.back().push_back(argv[i]);
  }
  for (auto& c : commands) {
    if (c.empty()) {
      std::fprintf(stderr, "bench_runs: an empty command\n");
      return 2;
    }
    c.push_back(nullptr);
  }
  if (rounds < 1) return 2;

  std::size_t n = commands.size();
  std::vector<std::vector<double>> times(n), ratios(n);
  std::vector<long> peaks(n, 0);
  for (int round = -2; round < rounds; ++round) {
    std::vector<Run> runs(n);
    for (std::size_t k = 0; k < n; ++k) {
      std::size_t c = (k + std::size_t(round + 2)) % n;
      if (!RunOnce(dir, commands[c], runs[c])) return 1;
    }
    if (round < 0) continue;
    for (std::size_t c = 0; c < n; ++c) {
      times[c].push_back(runs[c].Micros);
      peaks[c] = std::max(peaks[c], runs[c].PeakKilobytes);
      if (c > 0) ratios[c].push_back(runs[0].Micros / runs[c].Micros);
    }
  }
  for (std::size_t c = 0; c < n; ++c) std::printf("%.1f %ld ", Median(times[c]), peaks[c]);
  for (std::size_t c = 1; c < n; ++c) std::printf("%.3f ", Median(ratios[c]));
  std::printf("\n");
  return 0;
}
