/*
 * Builds a run directory's inputs, runs a program there under a pinned date and spells out the
 * bytes a test expects back. Every faketime run made here goes through RunUnderFakeTime, the
 * database writer's as well as greet's, so both count days from the same today. The Prepared
 * functions write the settings before the database and hand back the directory they were given.
 * The expected texts are put together by hand rather than by greet's own code, so a change in its
 * output shows up as a difference.
 */
#include "greet_run.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "platform/base/runtime.h"
#include "platform/io/console.h"
#include "tests/support/child_env.h"
#include "tests/support/program_run.h"

Command FakeTimeCommand(const std::string& dir, const std::vector<std::string>& args,
                        bool unprivileged) {
  Command c;
  c.Unprivileged = unprivileged;
  c.Args = {"faketime", FakeNow};
  c.Args.insert(c.Args.end(), args.begin(), args.end());
  c.Dir = dir;
  c.Env = PinnedEnvironment();
  return c;
}

RunResult RunInDir(const std::string& dir, const std::vector<std::string>& args,
                   bool unprivileged) {
  return RunUnderFakeTime(FakeTimeCommand(dir, args, unprivileged));
}

// Exit code 1 alone proves nothing, as the wrapped program may end with it too; the wrapper's own
// message must be there as well.
bool FakeTimeRefused(const RunResult& r) {
  return r.ExitCode == 1 && (r.Stderr.find("faketime: sem_open: ") != std::string::npos ||
                             r.Stderr.find("faketime: shm_open: ") != std::string::npos);
}

RunResult RunUnderFakeTime(const Command& c) {
  RunResult r = RunProcess(c);
  // At most 21 runs in all. If the last is refused too, its result is returned as it is, and the
  // caller's checks see the refusal.
  for (int again = 0; again < 20 && FakeTimeRefused(r); ++again) r = RunProcess(c);
  return r;
}

// The loop has no limit, unlike RunUnderFakeTime's. The redirection is appended to the text, so it
// covers only the last command in it, which has to be the faketime one. The closing (exit $rc)
// sets the status in a subshell, so the calling shell goes on.
std::string RetriedUnderFakeTime(const std::string& command) {
  // The command's standard error waits in a file until it has run for good.
  return "refused=\"${TMPDIR:-/tmp}/greet-faketime.$$\"; while :; do " + command +
         " 2>\"$refused\"; rc=$?; [ $rc -eq 1 ] && grep -qs 'faketime: s[eh]m_open: ' "
         "\"$refused\" || break; done; cat \"$refused\" >&2; rm -f \"$refused\"; (exit $rc)";
}

RunResult RunGreet(const std::string& dir) { return RunInDir(dir, {GREET_BINARY}); }

void MakeUsers(const std::string& path, const std::vector<std::string>& lines) {
  std::vector<std::string> args = {MAKE_USERS_BINARY, path};
  args.insert(args.end(), lines.begin(), lines.end());
  // Run in ".", so a relative path means the test's own current directory.
  RunResult r = RunInDir(".", args);
  if (r.ExitCode != 0) throw std::runtime_error("make_users failed: " + r.Stderr);
}

std::string ConfigLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

void RunDir::WriteConfig() const {
  // Position alone gives a line its meaning: BbsDirectory must stay fourth, DisplayName fifth and
  // Days sixth.
  WriteFile(*this / "GREET.CFG", ConfigLines({"Sysop Name", Title1, "Board Name", BbsDirectory,
                                              DisplayName, Days, CallerChoice, OriginChoice,
                                              Title2}));
}

void RunDir::WriteColours() const { WriteFile(*this / "COLORS.CFG", ConfigLines(Colours)); }

void RunDir::WriteUsers(const std::vector<std::string>& lines) const {
  // The directories come first, since the database is written inside them.
  MakeDirs(*this / "BBS/DATA");
  MakeUsers(UsersPath(), lines);
}

RunDir& PreparedWithPat(RunDir& dir) {
  dir.WriteConfig();
  dir.WriteColours();
  // With Days at 7, Old's 30 days fall outside the window, hence PatList's count of 1.
  dir.WriteUsers({"-", "Pat|Lakeview|Ny|||0", "Old|C|S|||30"});
  return dir;
}

RunDir& PreparedWithTwentyCallers(RunDir& dir) {
  dir.WriteConfig();
  dir.WriteColours();
  std::vector<std::string> users = {"-"};
  // Each list line is 81 bytes with its CR LF, so twenty take 1,620.
  for (int i = 0; i < 20; ++i) users.push_back("Caller " + std::to_string(i) + "|Town|ST|||1");
  dir.WriteUsers(users);
  WriteFile(dir / "NEWUSERS.BBS", "yesterday's bulletin");
  return dir;
}

const std::string PatList =
    "  Pat                   From LAKEVIEW, NY          First Called on 03/10/24    \r\n"
    "\r\n"
    "               There Have Been 1 New Callers In The Last 7 Days\r\n";

void NoConfig(RunDir& dir) { std::filesystem::remove(dir / "GREET.CFG"); }
// Mode 0 does not stop root, so a test needs an unprivileged run to see the refusal.
void ConfigUnreadable(RunDir& dir) { chmod((dir / "GREET.CFG").c_str(), 0); }

std::string Leftovers(const std::string& dir) {
  std::string found;
  for (const std::string& entry : DirectoryNames(dir))
    if (entry.rfind(".greet-", 0) == 0) found += entry + " ";
  return found;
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
  // An odd blank goes behind: "Welcome aboard" (14) in 73 leaves 59, 29 in front and 30 after. The
  // sizes are unsigned, so s must not be longer than width.
  std::size_t front = (width - s.size()) / 2;
  return std::string(front, ' ') + s + std::string(width - s.size() - front, ' ');
}

std::string DisplayFileFor(const std::string& title1, const std::string& title2,
                           const std::string& listLines) {
  const std::string top = " @10@\xDA" + std::string(73, '\xC4') + "@19@\xB7@0F@\r\n";
  const std::string bottom = " @10@\xD4@19@" + std::string(73, '\xCD') + "\xBC@0F@\r\n";
  // The titles go in unpadded, and listLines must already end with its closing line.
  return "@07@@CLS@@0F@\r\n" + top + " @10@\xB3@1D@" + title1 + "@19@\xBA@0F@\r\n" +
         " @10@\xB3@1C@" + title2 + "@19@\xBA@0F@\r\n" + bottom + "\r\n" + listLines + "\r\n" +
         top +
         " @10@\xB3@1A@       Greeter Ver 1.01 - @1D@By Quillmere Systems (555) 010-0100/0199"
         "       @19@\xBA@0F@\r\n" +
         bottom + "@PAUSE@\r\n";
}

std::string DefaultDisplayFileFor(const std::string& listLines) {
  return DisplayFileFor(Centred(DefaultTitle1, 73), Centred(DefaultTitle2, 73), listLines);
}

int RunStage(void (*stage)()) {
  // ConsoleStartup runs inside the program too, so an exit during it also comes back as the code.
  return RunAsProgram([stage] {
    ConsoleStartup();
    stage();
  });
}
