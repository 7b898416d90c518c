#include "greet_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "platform/console.h"
#include "platform/runtime.h"

extern char** environ;

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "greet-report-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  Path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may leave a read-only directory behind.
  std::filesystem::permissions(Path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(Path, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing " + path + ">";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

void MakeDirs(const std::string& path) { std::filesystem::create_directories(path); }

static std::string SlurpAndRemove(const std::string& path) {
  std::string s = ReadFile(path);
  unlink(path.c_str());
  return s;
}

RunResult RunInDir(const std::string& dir, const std::vector<std::string>& args) {
  // Outside the run directory, so that its listing holds only the run's files.
  TempDir capture;
  std::string outPath = capture / "stdout", errPath = capture / "stderr";

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with("TZ=") || v.starts_with("ASAN_OPTIONS=") || v.starts_with("FAKETIME"))
      continue;
    env.emplace_back(v);
  }
  env.push_back("TZ=UTC");
  const char* asan = std::getenv("ASAN_OPTIONS");
  // faketime preloads itself ahead of the sanitizer's run-time.
  env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                "verify_asan_link_order=0");

  std::vector<std::string> argv = {"faketime", FakeNow};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv, cenv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  for (auto& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execvpe("faketime", cargv.data(), cenv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  RunResult r;
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.Stdout = SlurpAndRemove(outPath);
  r.Stderr = SlurpAndRemove(errPath);
  return r;
}

RunResult RunGreet(const std::string& dir) { return RunInDir(dir, {GREET_BINARY}); }

void MakeUsers(const std::string& path, const std::vector<std::string>& lines) {
  std::vector<std::string> args = {MAKE_USERS_BINARY, path};
  args.insert(args.end(), lines.begin(), lines.end());
  RunResult r = RunInDir(".", args);
  if (r.ExitCode != 0) throw std::runtime_error("make_users failed: " + r.Stderr);
}

std::string ConfigLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

void RunDir::WriteConfig() const {
  WriteFile(*this / "GREET.CFG", ConfigLines({"Sysop Name", Title1, "Board Name", BbsDirectory,
                                              DisplayName, Days, CallerChoice, OriginChoice,
                                              Title2}));
}

void RunDir::WriteColours() const { WriteFile(*this / "COLORS.CFG", ConfigLines(Colours)); }

void RunDir::WriteUsers(const std::vector<std::string>& lines) const {
  MakeDirs(*this / "BBS/DATA");
  MakeUsers(UsersPath(), lines);
}

std::string Pad(const std::string& s, std::size_t width) {
  return s.size() >= width ? s.substr(0, width) : s + std::string(width - s.size(), ' ');
}

std::string PlainListLine(const std::string& caller, const std::string& origin,
                          const std::string& date) {
  return "  " + Pad(caller, 21) + " From " + Pad(origin, 21) + " First Called on " + date +
         "    \r\n";
}

std::string ClosingLine(int count, int days, const std::string& summaryColour) {
  return summaryColour + "               There Have Been " + std::to_string(count) +
         " New Callers In The Last " + std::to_string(days) + " Days\r\n";
}

std::string Centred(const std::string& s, std::size_t width) {
  std::size_t front = (width - s.size()) / 2;
  return std::string(front, ' ') + s + std::string(width - s.size() - front, ' ');
}

std::string DisplayFileFor(const std::string& title1, const std::string& title2,
                           const std::string& listLines) {
  const std::string top = " @10@\xDA" + std::string(73, '\xC4') + "@19@\xB7@0F@\r\n";
  const std::string bottom = " @10@\xD4@19@" + std::string(73, '\xCD') + "\xBC@0F@\r\n";
  return "@07@@CLS@@0F@\r\n" + top + " @10@\xB3@1D@" + title1 + "@19@\xBA@0F@\r\n" +
         " @10@\xB3@1C@" + title2 + "@19@\xBA@0F@\r\n" + bottom + "\r\n" + listLines + "\r\n" +
         top +
         " @10@\xB3@1A@       Greeter Ver 1.01 - @1D@By Quillmere Systems (555) 010-0100/0199"
         "       @19@\xBA@0F@\r\n" +
         bottom + "@PAUSE@\r\n";
}

static void (*StageToRun)() = nullptr;

int RunStage(void (*stage)()) {
  StageToRun = stage;
  return RunProgram([] {
    ConsoleStartup();
    StageToRun();
  });
}

InDirectory::InDirectory(const std::string& dir) {
  Previous = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
}

InDirectory::~InDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(Previous, ignored);
}
