// What a sysop gets from the source: a build that needs no GoogleTest, the
// install with its man page and scheduling examples, the Debian package, and
// examples that systemd accepts and that run under cron's PATH.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pane_text.h"
#include "tests/support/process.h"
#include "tests/support/shell_quote.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string Source = GREET_SOURCE_DIR;
const std::string Build = GREET_BUILD_DIR;

RunResult Execute(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  Command c;
  c.Args = args;
  c.Env = env;
  return RunProcess(c);
}

std::string Output(const RunResult& r) { return r.Stdout + r.Stderr; }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The lines of a file that are neither comments nor empty.
std::vector<std::string> Entries(const std::string& path) {
  std::vector<std::string> entries;
  for (const std::string& line : SplitLines(ReadFile(path)))
    if (!line.empty() && line[0] != '#') entries.push_back(line);
  return entries;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// Configured with GoogleTest hidden from CMake, asked for no tests or left to
// find that it has none: greet, make_users and the man page, no test, and
// /usr/local to install into.
TEST(Build, WithoutGoogleTest) {
  for (bool asked : {true, false}) {
    SCOPED_TRACE(asked ? "BUILD_TESTING=OFF" : "BUILD_TESTING left unset");
    TempDir build;
    std::vector<std::string> configure = {CMAKE_COMMAND_PATH, "-S", Source, "-B", build.Path,
                                          "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"};
    if (asked) configure.push_back("-DBUILD_TESTING=OFF");
    RunResult r = Execute(configure);
    ASSERT_EQ(r.ExitCode, 0) << Output(r);
    std::string cache = ReadFile(build / "CMakeCache.txt");
    EXPECT_TRUE(Contains(cache, "\nBUILD_TESTING:BOOL=OFF\n"));
    EXPECT_TRUE(Contains(cache, "\nCMAKE_INSTALL_PREFIX:PATH=/usr/local\n"));
    std::vector<std::string> lines =
        SplitLines(Execute({CMAKE_COMMAND_PATH, "--build", build.Path, "--target", "help"}).Stdout);
    std::set<std::string> targets(lines.begin(), lines.end());
    for (const char* wanted : {"... greet", "... make_users", "... man_pages"})
      EXPECT_TRUE(targets.count(wanted)) << wanted;
    for (const char* unwanted : {"... report_tests", "... test_support", "... screen_probe"})
      EXPECT_FALSE(targets.count(unwanted)) << unwanted;
  }
}

struct InstallCase {
  const char* Name;
  const char* Prefix;
};

void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.Prefix; }

class Install : public ::testing::TestWithParam<InstallCase> {};

// Into DESTDIR under a prefix: a greet that runs, a page that man shows, and
// examples that name that greet.
TEST_P(Install, ProgramManPageAndExamples) {
  const InstallCase& c = GetParam();
  TempDir stage;
  RunResult r = Execute({CMAKE_COMMAND_PATH, "--install", Build, "--prefix", c.Prefix},
                        EnvironmentWith({"DESTDIR=" + stage.Path}));
  ASSERT_EQ(r.ExitCode, 0) << Output(r);
  const std::string root = stage.Path + c.Prefix;

  RunResult version = Execute({root + "/bin/greet", "--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Stdout, "greet " GREET_VERSION "\n");

  RunResult page = Execute({"man", "-l", root + "/share/man/man1/greet.1.gz"},
                           EnvironmentWith({"MANPAGER=cat", "PAGER=cat", "MANWIDTH=80"}));
  EXPECT_EQ(page.ExitCode, 0) << Output(page);
  EXPECT_TRUE(Contains(page.Stdout, "greet - write a BBS's bulletin of new callers")) << page.Stdout;
  EXPECT_TRUE(Contains(page.Stdout, "EXIT STATUS"));

  const std::string examples = root + "/share/doc/greet/examples";
  const std::string greet = std::string(c.Prefix) + "/bin/greet";
  EXPECT_TRUE(Contains(ReadFile(examples + "/systemd/greet.service"), "\nExecStart=" + greet + "\n"));
  EXPECT_TRUE(Contains(ReadFile(examples + "/cron.d/greet"), " && " + greet + " > greet.log"));
  EXPECT_TRUE(FileExists(examples + "/systemd/greet.timer"));
}

INSTANTIATE_TEST_SUITE_P(Prefixes, Install,
                         ::testing::Values(InstallCase{"Default", "/usr/local"},
                                           InstallCase{"Usr", "/usr"},
                                           InstallCase{"Opt", "/opt/greet"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Every man page of man/ is clean under both checkers.
TEST(ManPages, CleanUnderGroffAndMandoc) {
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Source + "/man")) {
    std::string page = entry.path().string();
    SCOPED_TRACE(page);
    ++pages;
    RunResult groff = Execute({"groff", "-ww", "-z", "-man", page});
    EXPECT_EQ(groff.ExitCode, 0);
    EXPECT_EQ(Output(groff), "");
    RunResult mandoc = Execute({"mandoc", "-Tlint", page});
    EXPECT_EQ(mandoc.ExitCode, 0);
    EXPECT_EQ(Output(mandoc), "");
  }
  EXPECT_GT(pages, 0);
}

// cpack -G DEB in the build directory: greet in /usr/bin and the rest under
// /usr/share whatever the build's own prefix (here /usr/local), with its
// maintainer and dependencies named.
TEST(Package, DebianPackage) {
  TempDir out;
  RunResult r = Execute({CPACK_COMMAND_PATH, "-G", "DEB", "--config", Build + "/CPackConfig.cmake",
                         "-B", out.Path});
  ASSERT_EQ(r.ExitCode, 0) << Output(r);
  std::vector<std::string> debs;
  for (const auto& entry : std::filesystem::directory_iterator(out.Path))
    if (entry.path().extension() == ".deb") debs.push_back(entry.path().string());
  ASSERT_EQ(debs.size(), 1u);
  const std::string& deb = debs[0];

  std::string contents = Execute({"dpkg-deb", "-c", deb}).Stdout;
  for (const char* path :
       {" ./usr/bin/greet\n", " ./usr/share/man/man1/greet.1.gz\n", " ./usr/bin/greet-view\n",
        " ./usr/share/man/man1/greet-view.1.gz\n",
        " ./usr/share/doc/greet/examples/cron.d/greet\n",
        " ./usr/share/doc/greet/examples/systemd/greet.service\n",
        " ./usr/share/doc/greet/examples/systemd/greet.timer\n"})
    EXPECT_TRUE(Contains(contents, path)) << path << " not in\n" << contents;
  EXPECT_FALSE(Contains(contents, "/local/")) << contents;

  EXPECT_EQ(Execute({"dpkg-deb", "-f", deb, "Package"}).Stdout, "greet\n");
  EXPECT_EQ(Execute({"dpkg-deb", "-f", deb, "Version"}).Stdout, GREET_VERSION "\n");
  EXPECT_TRUE(Contains(Execute({"dpkg-deb", "-f", deb, "Maintainer"}).Stdout, "<"));
  std::string depends = Execute({"dpkg-deb", "-f", deb, "Depends"}).Stdout;
  EXPECT_TRUE(Contains(depends, "libc6")) << depends;
  EXPECT_TRUE(Contains(depends, "libansilove1")) << depends;

  TempDir unpacked;
  ASSERT_EQ(Execute({"dpkg-deb", "-x", deb, unpacked.Path}).ExitCode, 0);
  EXPECT_TRUE(Contains(ReadFile(unpacked / "usr/share/doc/greet/examples/systemd/greet.service"),
                       "\nExecStart=/usr/bin/greet\n"));
  EXPECT_EQ(Execute({unpacked / "usr/bin/greet", "--version"}).Stdout, "greet " GREET_VERSION "\n");
}

// The committed units, as a sysop installs them, pass systemd's own check;
// the copy checked names the built greet, since theirs is not installed here.
TEST(Schedules, SystemdAcceptsTheServiceAndTimer) {
  const std::string service = ReadFile(Source + "/examples/systemd/greet.service");
  const std::string timer = ReadFile(Source + "/examples/systemd/greet.timer");
  std::vector<std::string> entries = Entries(Source + "/examples/systemd/greet.service");
  std::set<std::string> settings(entries.begin(), entries.end());
  for (const char* wanted : {"Type=oneshot", "StandardInput=null", "StandardOutput=journal",
                             "ExecStart=/usr/local/bin/greet"})
    EXPECT_TRUE(settings.count(wanted)) << wanted;
  EXPECT_TRUE(Contains(service, "\nWorkingDirectory=/"));
  EXPECT_TRUE(Contains(service, "\nUser="));
  EXPECT_FALSE(settings.count("User=root"));
  EXPECT_TRUE(Contains(timer, "\nPersistent=true\n"));

  TempDir dir;
  WriteFile(dir / "greet.service",
            Replaced(service, "ExecStart=/usr/local/bin/greet", "ExecStart=" GREET_BINARY));
  WriteFile(dir / "greet.timer", timer);
  // Documentation=man:greet(1) is looked up too.
  MakeDirs(dir / "man/man1");
  std::filesystem::copy_file(Build + "/man/greet.1.gz", dir / "man/man1/greet.1.gz");
  RunResult r = Execute({"systemd-analyze", "verify", dir / "greet.service", dir / "greet.timer"},
                        EnvironmentWith({"MANPATH=" + dir / "man"}));
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(Output(r), "");
}

// The cron.d entry (the README's nightly line, as a BBS account) in a run
// directory, with nothing but cron's environment: it runs, keeps the screen in
// greet.log, and a failure says so on standard error, which cron mails.
TEST(Schedules, TheCronEntryRunsUnderCronsPath) {
  std::vector<std::string> entries = Entries(Source + "/examples/cron.d/greet");
  ASSERT_EQ(entries.size(), 1u);
  std::vector<std::string> fields;
  std::size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    std::size_t end = entries[0].find(' ', at);
    ASSERT_NE(end, std::string::npos);
    fields.push_back(entries[0].substr(at, end - at));
    at = end + 1;
  }
  const std::string command = entries[0].substr(at);
  EXPECT_NE(fields[5], "root");
  EXPECT_TRUE(Contains(ReadFile(Source + "/README.md"), "\n    " + command + "\n"))
      << "the README's nightly line is not the cron entry's command: " << command;

  TempDir run;
  std::filesystem::copy_file(Source + "/examples/demo/GREET.CFG", run / "GREET.CFG");
  std::filesystem::copy_file(Source + "/examples/demo/COLORS.CFG", run / "COLORS.CFG");
  MakeDirs(run / "DATA");
  ASSERT_EQ(Execute({MAKE_USERS_BINARY, run / "DATA/ALLUSERS.DAT", "-", "Pat|Lakeview|Ny|||0"}).ExitCode,
            0);
  const std::string here = Replaced(Replaced(command, "/home/sysop/greet", ShellQuote(run.Path)),
                                    "/usr/local/bin/greet", ShellQuote(GREET_BINARY));
  const std::vector<std::string> cron = {"/usr/bin/env", "-i", "PATH=/usr/bin:/bin", "/bin/sh",
                                         "-c", here};

  RunResult good = Execute(cron);
  EXPECT_EQ(good.ExitCode, 0);
  EXPECT_EQ(Output(good), "");
  EXPECT_TRUE(Contains(ReadFile(run / "NEWUSERS.BBS"), "@PAUSE@"));
  EXPECT_TRUE(Contains(ReadFile(run / "greet.log"), "Reading Configuration"));

  std::filesystem::remove(run / "DATA/ALLUSERS.DAT");
  RunResult failed = Execute(cron);
  EXPECT_EQ(failed.Stdout, "");
  EXPECT_EQ(failed.Stderr, "greet failed: exit 2\n");
  EXPECT_TRUE(Contains(ReadFile(run / "greet.log"), "Runtime error 002 at "));
}

}  // namespace
