// What a sysop gets from the source: a build that needs no GoogleTest, the
// install with its man page and scheduling examples, the Debian package,
// examples that systemd accepts and that run under cron's PATH, and what a
// newcomer's `make demo` installs, builds and says.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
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

// The .deb that cpack makes of a build directory in `out`, or "" (with why
// in `log`).
std::string PackageOf(const std::string& build, const std::string& out,
                      const std::vector<std::string>& env, std::string& log) {
  RunResult r = Execute({CPACK_COMMAND_PATH, "-G", "DEB", "--config", build + "/CPackConfig.cmake",
                         "-B", out},
                        env);
  log = Output(r);
  if (r.ExitCode != 0) return "";
  std::vector<std::string> debs;
  for (const std::string& name : DirectoryNames(out))
    if (name.ends_with(".deb")) debs.push_back(out + "/" + name);
  return debs.size() == 1 ? debs[0] : "";
}

// The section headers of a program, as readelf lists them.
std::string SectionsOf(const std::string& program) {
  return Execute({"readelf", "-S", "-W", program}).Stdout;
}

// Whether a program lacks what Debian strips from an installed one.
void ExpectStripped(const std::string& program) {
  SCOPED_TRACE(program);
  std::string sections = SectionsOf(program);
  ASSERT_TRUE(Contains(sections, " .text ")) << sections;
  for (const char* gone : {" .comment ", " .symtab ", " .debug_info "})
    EXPECT_FALSE(Contains(sections, gone)) << gone << " in\n" << sections;
}

void WriteScript(const std::string& path, const std::string& text) {
  WriteFile(path, "#!/bin/sh\n" + text);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
}

// An apt-get that only writes down how it was run: through sudo or not,
// DEBIAN_FRONTEND and its arguments, one line a run, into `log`.
void WriteFakeAptGet(const std::string& dir, const std::string& log, int status = 0) {
  WriteScript(dir + "/apt-get", "echo \"${VIA:-root} $DEBIAN_FRONTEND $*\" >> " + ShellQuote(log) +
                                    "\nexit " + std::to_string(status) + "\n");
}

// The value of one entry of a build directory's CMakeCache.txt; "" when it
// has none.
std::string CacheEntry(const std::string& build, const std::string& name) {
  for (const std::string& line : SplitLines(ReadFile(build + "/CMakeCache.txt"))) {
    std::size_t colon = line.find(':'), equals = line.find('=');
    if (colon != std::string::npos && equals != std::string::npos && colon < equals &&
        line.substr(0, colon) == name)
      return line.substr(equals + 1);
  }
  return "";
}

const char* const OnlyOptimised =
    "a check of what is shipped, which an optimised build (Release, RelWithDebInfo) makes";

// Configured without GoogleTest (hidden from CMake, or not asked for):
// greet, make_users and the man page, no test, /usr/local to install into,
// and CMake's lines say what is built and why, pictures included.
struct ConfigureCase {
  const char* Name;
  std::vector<std::string> Options;
  std::vector<std::string> Says;
};

void PrintTo(const ConfigureCase& c, std::ostream* os) { *os << c.Name; }

class Configure : public ::testing::TestWithParam<ConfigureCase> {};

TEST_P(Configure, BuildsNoTestsAndSaysWhy) {
  const ConfigureCase& c = GetParam();
  TempDir build;
  // The root that CMake searches for headers and libraries, for the case
  // that hides libansilove, is an empty directory.
  TempDir emptyRoot;
  std::vector<std::string> configure = {CMAKE_COMMAND_PATH, "-S", Source, "-B", build.Path,
                                        "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"};
  for (const std::string& option : c.Options)
    configure.push_back(Replaced(option, "EMPTY_ROOT", emptyRoot.Path));
  RunResult r = Execute(configure);
  ASSERT_EQ(r.ExitCode, 0) << Output(r);
  if (c.Options.empty()) {
    if (std::string(GREET_PICTURE_PACKAGE).empty()) GTEST_SKIP() << "this build found no libansilove";
    EXPECT_TRUE(Contains(r.Stdout, ", loaded only to draw one (package " GREET_PICTURE_PACKAGE ")\n"))
        << r.Stdout;
  }
  for (const std::string& said : c.Says)
    EXPECT_TRUE(Contains(r.Stdout, "\n-- " + said)) << said << " not in\n" << r.Stdout;
  EXPECT_TRUE(Contains(r.Stdout, "\n-- Building greet, greet-view, make_users and make bench's tools; "
                                 "no tests ("));

  std::string cache = ReadFile(build / "CMakeCache.txt");
  EXPECT_TRUE(Contains(cache, "\nBUILD_TESTING:BOOL=OFF\n"));
  EXPECT_TRUE(Contains(cache, "\nCMAKE_INSTALL_PREFIX:PATH=/usr/local\n"));
  std::vector<std::string> lines =
      SplitLines(Execute({CMAKE_COMMAND_PATH, "--build", build.Path, "--target", "help"}).Stdout);
  std::set<std::string> targets(lines.begin(), lines.end());
  for (const char* wanted : {"... greet", "... greet-view", "... make_users", "... man_pages"})
    EXPECT_TRUE(targets.count(wanted)) << wanted;
  for (const char* unwanted : {"... report_tests", "... test_support", "... screen_probe"})
    EXPECT_FALSE(targets.count(unwanted)) << unwanted;
}

INSTANTIATE_TEST_SUITE_P(
    WithoutGoogleTest, Configure,
    ::testing::Values(
        ConfigureCase{"TestsAndPicturesSwitchedOff",
                      {"-DBUILD_TESTING=OFF", "-DGREET_VIEW_PNG=OFF"},
                      {"Building greet, greet-view, make_users and make bench's tools; no tests "
                       "(BUILD_TESTING=OFF)\n",
                       "greet-view: no pictures, switched off (GREET_VIEW_PNG=OFF): --png is refused\n"}},
        ConfigureCase{"NothingFound",
                      {"-DCMAKE_FIND_ROOT_PATH=EMPTY_ROOT", "-DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY",
                       "-DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY"},
                      {"Building greet, greet-view, make_users and make bench's tools; no tests "
                       "(GoogleTest not found; make check installs what the tests need)\n",
                       "greet-view: no pictures, libansilove not found (libansilove-dev): --png is "
                       "refused\n"}},
        ConfigureCase{"PicturesFound", {}, {"greet-view: pictures (--png) with "}}),
    [](const auto& info) { return std::string(info.param.Name); });

struct InstallCase {
  const char* Name;
  const char* Prefix;
};

void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.Prefix; }

class Install : public ::testing::TestWithParam<InstallCase> {};

// The modes of what was installed under `root`: every directory and program
// (bin/) 0755, every other file 0644.
void ExpectDebiansModes(const std::string& root) {
  int seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const bool program = entry.path().parent_path().filename() == "bin";
    std::ostringstream mode;
    mode << std::oct << static_cast<int>(entry.symlink_status().permissions());
    EXPECT_EQ(mode.str(), entry.is_directory() || program ? "755" : "644") << entry.path();
    ++seen;
  }
  EXPECT_GT(seen, 10);
}

// Into DESTDIR under a prefix: a greet that runs, a page that man shows,
// examples that name that greet, stripped programs, the copyright file, the
// changelog and the README; installed at umask 077, every directory it made
// still 0755, every file 0644, every program 0755.
TEST_P(Install, ProgramManPageAndExamples) {
  const InstallCase& c = GetParam();
  TempDir stage;
  const mode_t umaskBefore = umask(077);
  RunResult r = Execute({CMAKE_COMMAND_PATH, "--install", Build, "--prefix", c.Prefix},
                        EnvironmentWith({"DESTDIR=" + stage.Path}));
  umask(umaskBefore);
  ASSERT_EQ(r.ExitCode, 0) << Output(r);
  const std::string root = stage.Path + c.Prefix;
  ExpectDebiansModes(stage.Path);

  RunResult version = Execute({root + "/bin/greet", "--version"});
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_EQ(version.Stdout, "greet " GREET_VERSION " (Greeter Ver 1.01)\n");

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

  // Stripped as Debian strips a program; the build tree keeps its symbols.
  ExpectStripped(root + "/bin/greet");
  ExpectStripped(root + "/bin/greet-view");
  EXPECT_TRUE(Contains(SectionsOf(GREET_BINARY), " .symtab "));
  EXPECT_EQ(ReadFile(root + "/share/doc/greet/copyright"), ReadFile(Build + "/doc/copyright"));
  EXPECT_EQ(ReadFile(root + "/share/doc/greet/changelog.gz"), ReadFile(Build + "/doc/changelog.gz"));
  RunResult readme = Execute({"gzip", "-dc", root + "/share/doc/greet/README.md.gz"});
  EXPECT_EQ(readme.ExitCode, 0);
  EXPECT_TRUE(readme.Stdout == ReadFile(Source + "/README.md")) << "the README installed is not README.md";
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

// cpack -G DEB of the build directory, made once for the tests that follow,
// with SOURCE_DATE_EPOCH left to the package's own rule: under ctest once
// for all of them, each in a process of its own, by the fixture that
// cmake/test_package.cmake runs (GREET_TEST_PACKAGE_DIR names where).
class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (const char* made = std::getenv("GREET_TEST_PACKAGE_DIR")) {
      std::vector<std::string> debs;
      for (const std::string& name : DirectoryNames(made))
        if (name.ends_with(".deb")) debs.push_back(std::string(made) + "/" + name);
      if (debs.size() == 1) Deb = debs[0];
      else Log = std::to_string(debs.size()) + " packages in " + made + ", not one";
      return;
    }
    Out = new TempDir;
    Deb = PackageOf(Build, Out->Path, EnvironmentWith({}, {"SOURCE_DATE_EPOCH="}), Log);
  }
  static void TearDownTestSuite() {
    delete Out;
    Out = nullptr;
  }
  void SetUp() override { ASSERT_FALSE(Deb.empty()) << "cpack failed:\n" << Log; }

  static inline TempDir* Out = nullptr;
  static inline std::string Deb;
  static inline std::string Log;
};

// greet in /usr/bin and the rest under /usr/share whatever the build's own
// prefix (here /usr/local), with its maintainer named and libansilove only
// recommended: greet-view loads it for a picture alone.
TEST_F(Package, DebianPackage) {
  std::string contents = Execute({"dpkg-deb", "-c", Deb}).Stdout;
  for (const char* path :
       {" ./usr/bin/greet\n", " ./usr/share/man/man1/greet.1.gz\n", " ./usr/bin/greet-view\n",
        " ./usr/share/man/man1/greet-view.1.gz\n", " ./usr/share/doc/greet/copyright\n",
        " ./usr/share/doc/greet/changelog.gz\n", " ./usr/share/doc/greet/README.md.gz\n",
        " ./usr/share/doc/greet/examples/GREET.CFG\n",
        " ./usr/share/doc/greet/examples/COLORS.CFG\n",
        " ./usr/share/doc/greet/examples/SETTINGS\n",
        " ./usr/share/doc/greet/examples/cron.d/greet\n",
        " ./usr/share/doc/greet/examples/systemd/greet.service\n",
        " ./usr/share/doc/greet/examples/systemd/greet.timer\n",
        " ./usr/share/doc/greet/examples/systemd/greet@.service\n",
        " ./usr/share/doc/greet/examples/systemd/greet@.timer\n"})
    EXPECT_TRUE(Contains(contents, path)) << path << " not in\n" << contents;
  EXPECT_FALSE(Contains(contents, "/local/")) << contents;

  EXPECT_EQ(Execute({"dpkg-deb", "-f", Deb, "Package"}).Stdout, "greet\n");
  EXPECT_EQ(Execute({"dpkg-deb", "-f", Deb, "Version"}).Stdout, GREET_VERSION "\n");
  EXPECT_TRUE(Contains(Execute({"dpkg-deb", "-f", Deb, "Maintainer"}).Stdout, "<"));
  std::string depends = Execute({"dpkg-deb", "-f", Deb, "Depends"}).Stdout;
  EXPECT_TRUE(Contains(depends, "libc6")) << depends;
  EXPECT_FALSE(Contains(depends, "ansilove")) << depends;
  std::string recommends = Execute({"dpkg-deb", "-f", Deb, "Recommends"}).Stdout;
  if (std::string(GREET_PICTURE_PACKAGE).empty())
    EXPECT_EQ(recommends, "");
  else
    EXPECT_EQ(recommends, GREET_PICTURE_PACKAGE "\n");

  TempDir unpacked;
  ASSERT_EQ(Execute({"dpkg-deb", "-x", Deb, unpacked.Path}).ExitCode, 0);
  for (const char* unit : {"greet.service", "greet@.service"})
    EXPECT_TRUE(Contains(ReadFile(unpacked / "usr/share/doc/greet/examples/systemd/" + unit),
                         "\nExecStart=/usr/bin/greet\n"))
        << unit;
  // The starting settings are the demo's, byte for byte (CR LF kept).
  for (const char* settings : {"GREET.CFG", "COLORS.CFG"})
    EXPECT_EQ(ReadFile(unpacked / "usr/share/doc/greet/examples/" + settings),
              ReadFile(Source + "/examples/demo/" + settings))
        << settings;
  EXPECT_EQ(Execute({unpacked / "usr/bin/greet", "--version"}).Stdout,
            "greet " GREET_VERSION " (Greeter Ver 1.01)\n");
  ExpectStripped(unpacked / "usr/bin/greet");
  ExpectStripped(unpacked / "usr/bin/greet-view");
}

// The copyright file says, in Debian's machine-readable form, that
// everything is under the Expat (MIT) licence, with the licence's whole
// text as LICENSE has it.
TEST_F(Package, CopyrightFileCarriesTheLicence) {
  TempDir unpacked;
  ASSERT_EQ(Execute({"dpkg-deb", "-x", Deb, unpacked.Path}).ExitCode, 0);
  const std::string copyright = ReadFile(unpacked / "usr/share/doc/greet/copyright");
  EXPECT_TRUE(copyright.starts_with(
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
      << copyright;
  const std::string files = "\nFiles: *\nCopyright: 2026 the greet developers\nLicense: Expat\n";
  std::size_t at = copyright.find(files);
  ASSERT_NE(at, std::string::npos) << copyright;

  // The field's text, each line back without its leading blank (" ." an
  // empty line), against LICENSE after its copyright line.
  std::string terms;
  for (const std::string& line : SplitLines(copyright.substr(at + files.size())))
    if (!line.empty()) terms += (line == " ." ? "" : line.substr(1)) + "\n";
  const std::string licence = ReadFile(Source + "/LICENSE");
  const std::string notice = "Copyright (c) 2026 the greet developers\n\n";
  ASSERT_TRUE(Contains(licence, notice));
  EXPECT_EQ(terms, licence.substr(licence.find(notice) + notice.size()));
}

// The changelog is Debian's format, made from CHANGELOG.md, whose newest
// version is the program's.
TEST_F(Package, ChangelogOfThisVersion) {
  std::string markdown = ReadFile(Source + "/CHANGELOG.md");
  std::size_t first = markdown.find("\n## [");
  ASSERT_NE(first, std::string::npos);
  const std::string newest = "\n## [" GREET_VERSION "] - ";
  EXPECT_EQ(markdown.substr(first, newest.size()), newest)
      << "CHANGELOG.md's newest version is not project()'s " GREET_VERSION;

  TempDir unpacked;
  ASSERT_EQ(Execute({"dpkg-deb", "-x", Deb, unpacked.Path}).ExitCode, 0);
  RunResult text = Execute({"gzip", "-dc", unpacked / "usr/share/doc/greet/changelog.gz"});
  ASSERT_EQ(text.ExitCode, 0);
  WriteFile(unpacked / "changelog", text.Stdout);
  RunResult parsed = Execute({"dpkg-parsechangelog", "-l", unpacked / "changelog", "-S", "Version"});
  EXPECT_EQ(Output(parsed), GREET_VERSION "\n");
  EXPECT_EQ(Execute({"dpkg-parsechangelog", "-l", unpacked / "changelog", "-S", "Source"}).Stdout,
            "greet\n");
  for (const std::string& line : SplitLines(text.Stdout)) EXPECT_LE(line.size(), 80u) << line;
}

// Every gzip file of the package at the highest level and with neither the
// name nor the time of what it compressed, so that it is the same bytes
// whenever it is made.
TEST_F(Package, GzipFilesCarryNoTime) {
  TempDir unpacked;
  ASSERT_EQ(Execute({"dpkg-deb", "-x", Deb, unpacked.Path}).ExitCode, 0);
  int found = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(unpacked.Path)) {
    if (entry.path().extension() != ".gz") continue;
    SCOPED_TRACE(entry.path().string());
    ++found;
    std::string bytes = ReadFile(entry.path().string());
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(bytes[3] & 0x08, 0) << "the input's name is stored";
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "a time is stored";
    EXPECT_EQ(bytes[8], 2) << "not compressed at the highest level";
  }
  EXPECT_EQ(found, 4);
}

// What the archive's header at `at` of a .deb says: the member's name, its
// mode and its size; false past the end or at bytes that are no header.
struct ArMember {
  std::string Name, Mode;
  std::size_t Size = 0;
};

bool ArMemberAt(const std::string& deb, std::size_t at, ArMember& member) {
  if (at + 60 > deb.size() || deb.compare(at + 58, 2, "`\n") != 0) return false;
  auto field = [&](std::size_t offset, std::size_t width) {
    std::string text = deb.substr(at + offset, width);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  member.Name = field(0, 16);
  member.Mode = field(40, 8);
  member.Size = std::stoul(field(48, 10));
  return true;
}

// Every entry as Debian wants it, owned by root: directories and the
// programs 0755, every other file 0644; and the archive's members 0644, as
// dpkg-deb writes them.
TEST_F(Package, ModesAreDebians) {
  int entries = 0;
  for (const std::string& line : SplitLines(Execute({"dpkg-deb", "-c", Deb}).Stdout)) {
    std::istringstream fields(line);
    std::string mode, owner, name;
    fields >> mode >> owner;
    name = line.substr(line.rfind(' ') + 1);
    SCOPED_TRACE(line);
    ++entries;
    EXPECT_EQ(owner, "root/root");
    if (name.ends_with("/")) EXPECT_EQ(mode, "drwxr-xr-x");
    else if (name.starts_with("./usr/bin/")) EXPECT_EQ(mode, "-rwxr-xr-x");
    else EXPECT_EQ(mode, "-rw-r--r--");
  }
  EXPECT_GT(entries, 10);

  const std::string bytes = ReadFile(Deb);
  ASSERT_TRUE(bytes.starts_with("!<arch>\n"));
  std::vector<std::string> names;
  ArMember member;
  for (std::size_t at = 8; ArMemberAt(bytes, at, member); at += 60 + member.Size + member.Size % 2) {
    names.push_back(member.Name);
    EXPECT_EQ(member.Mode, "100644") << member.Name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"debian-binary", "control.tar.gz", "data.tar.gz"}));
}

// The package made again at umask 002, 022 and 077 is the same bytes as
// the one made for these tests: nothing of it comes from the builder's
// umask (a umask of 002 once gave directories of 0775 and members of 0664),
// so that lintian's verdict on that one (LintianFindsNothing) holds for all.
TEST_F(Package, SameBytesAtAnyUmask) {
  const std::string made = ReadFile(Deb);
  for (mode_t mask : {mode_t(002), mode_t(022), mode_t(077)}) {
    SCOPED_TRACE("umask 0" + std::to_string(mask / 8) + std::to_string(mask % 8));
    TempDir out;
    std::string log;
    const mode_t umaskBefore = umask(mask);
    std::string deb = PackageOf(Build, out.Path, EnvironmentWith({}, {"SOURCE_DATE_EPOCH="}), log);
    umask(umaskBefore);
    ASSERT_FALSE(deb.empty()) << log;
    EXPECT_TRUE(ReadFile(deb) == made) << "the packages differ:\n"
                                       << Execute({"dpkg-deb", "-c", deb}).Stdout << "against\n"
                                       << Execute({"dpkg-deb", "-c", Deb}).Stdout;
  }
}

// The time of every file: SOURCE_DATE_EPOCH when the builder set it, else
// the time of the last commit.
TEST_F(Package, FilesCarryTheSourcesTime) {
  RunResult commit = Execute({"git", "-C", Source, "log", "-1", "--format=%ct"});
  if (commit.ExitCode != 0) GTEST_SKIP() << "the sources are no git checkout: " << Output(commit);
  TempDir out;
  std::string log;
  std::string given = PackageOf(Build, out.Path, EnvironmentWith({"SOURCE_DATE_EPOCH=1234567890"}), log);
  ASSERT_FALSE(given.empty()) << log;

  const std::vector<std::pair<std::string, long long>> packages = {
      {Deb, std::stoll(commit.Stdout)}, {given, 1234567890LL}};
  for (const auto& [deb, time] : packages) {
    SCOPED_TRACE(time);
    TempDir unpacked;
    ASSERT_EQ(Execute({"dpkg-deb", "-x", deb, unpacked.Path}).ExitCode, 0);
    for (const char* file : {"usr/bin/greet", "usr/share/doc/greet/changelog.gz"}) {
      struct stat st;
      ASSERT_EQ(lstat((unpacked / file).c_str(), &st), 0) << file;
      EXPECT_EQ(st.st_mtime, time) << file;
    }
  }
}

// lintian, as strict as it goes, finds nothing to say.
TEST_F(Package, LintianFindsNothing) {
  if (!GREET_OPTIMISED_BUILD) GTEST_SKIP() << OnlyOptimised;
  RunResult r = Execute({"lintian", "--display-info", "--pedantic", "--fail-on",
                         "error,warning,info,pedantic", Deb});
  EXPECT_EQ(r.ExitCode, 0) << Output(r);
  EXPECT_EQ(r.Stdout, "");
}

// Both programs as Debian hardens its own: fortified calls, stack
// protector, read-only relocations bound at load time, PIE. (Debian 12's C
// start-up files lack the control-flow notes, so that check is left out.)
TEST_F(Package, ProgramsHardened) {
  if (!GREET_OPTIMISED_BUILD) GTEST_SKIP() << OnlyOptimised;
  TempDir unpacked;
  ASSERT_EQ(Execute({"dpkg-deb", "-x", Deb, unpacked.Path}).ExitCode, 0);
  for (const char* program : {"usr/bin/greet", "usr/bin/greet-view"}) {
    RunResult r = Execute({"hardening-check", "--nocfprotection", unpacked / program});
    EXPECT_EQ(r.ExitCode, 0) << Output(r);
  }
}

// Without libansilove installed, greet-view --png refuses the option with
// one line that names the package that brings it, and writes nothing.
TEST(Pictures, WithoutTheLibraryTheMessageNamesItsPackage) {
  TempDir dir;
  WriteFile(dir / "bulletin.bbs", "@0E@Hello\r\n");
  Command c;
  c.Args = {GREET_VIEW_BINARY, "--png", "-o", dir / "bulletin.png", dir / "bulletin.bbs"};
  c.Env = EnvironmentWith({"LD_PRELOAD=" HIDE_LIBRARY_SHIM, "HIDE_LIBRARY=" GREET_PICTURE_SONAME,
                           "ASAN_OPTIONS=" + ChildAsanOptions()});
  RunResult r = RunProcess(c);
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.Stdout, "");
  if (std::string(GREET_PICTURE_PACKAGE).empty())
    EXPECT_EQ(r.Stderr, "greet-view: --png: this greet-view was built without libansilove "
                        "(libansilove-dev)\n");
  else
    EXPECT_EQ(r.Stderr, "greet-view: --png: cannot load " GREET_PICTURE_SONAME
                        ": cannot open shared object file: No such file or directory; install the " GREET_PICTURE_PACKAGE
                        " package for pictures\n");
  EXPECT_FALSE(FileExists(dir / "bulletin.png"));
}

// The systemd examples: the service and its timer, and the template of both
// for a run directory that the instance names.
const char* const Units[] = {"greet.service", "greet.timer", "greet@.service", "greet@.timer"};

std::set<std::string> SettingsOf(const std::string& unit) {
  std::vector<std::string> entries = Entries(Source + "/examples/systemd/" + unit);
  return std::set<std::string>(entries.begin(), entries.end());
}

// Both services run greet once as the BBS's account, with standard output
// thrown away and standard error left to the journal, in a sandbox that
// allows what greet's work needs and nothing more: the run directory (the
// template's from its instance) the only one written.
TEST(Schedules, TheServicesRunGreetSandboxed) {
  for (const char* service : {"greet.service", "greet@.service"}) {
    SCOPED_TRACE(service);
    const std::set<std::string> settings = SettingsOf(service);
    for (const char* wanted :
         {"Type=oneshot", "ExecStart=/usr/local/bin/greet", "StandardInput=null", "StandardOutput=null",
          "ProtectSystem=strict", "PrivateTmp=yes", "PrivateDevices=yes", "PrivateNetwork=yes",
          "NoNewPrivileges=yes", "CapabilityBoundingSet=", "RestrictAddressFamilies=none",
          "SystemCallFilter=@system-service", "SystemCallErrorNumber=EPERM",
          "SystemCallArchitectures=native", "MemoryDenyWriteExecute=yes", "ProtectProc=invisible",
          "UMask=0022"})
      EXPECT_TRUE(settings.count(wanted)) << wanted;
    std::string user, dir, writable;
    for (const std::string& setting : settings) {
      EXPECT_FALSE(setting.starts_with("StandardError=")) << setting;
      if (setting.starts_with("User=")) user = setting.substr(5);
      if (setting.starts_with("WorkingDirectory=")) dir = setting.substr(17);
      if (setting.starts_with("ReadWritePaths=")) writable = setting.substr(15);
    }
    EXPECT_FALSE(user.empty() || user == "root") << user;
    EXPECT_FALSE(dir.empty());
    EXPECT_EQ(writable, dir);
  }
  EXPECT_TRUE(SettingsOf("greet@.service").count("WorkingDirectory=%f"));
  for (const char* timer : {"greet.timer", "greet@.timer"})
    EXPECT_TRUE(SettingsOf(timer).count("Persistent=true")) << timer;
}

// Copies of the units as a sysop installs them, but for ExecStart, which
// names the built greet (theirs is not installed here), and the man page
// that Documentation= names, which systemd-analyze looks up.
struct InstalledUnits {
  TempDir Dir;
  InstalledUnits() {
    for (const char* unit : Units)
      WriteFile(Dir / unit, Replaced(ReadFile(Source + "/examples/systemd/" + unit),
                                     "ExecStart=/usr/local/bin/greet", "ExecStart=" GREET_BINARY));
    MakeDirs(Dir / "man/man1");
    std::filesystem::copy_file(Build + "/man/greet.1.gz", Dir / "man/man1/greet.1.gz");
  }
};

// The units pass systemd's own check, the template's instance for /srv/bbs
// as well; nothing to say about any of them.
TEST(Schedules, SystemdAcceptsTheUnits) {
  if (ProgramPath("systemd-analyze").empty()) GTEST_SKIP() << "systemd-analyze is not installed";
  InstalledUnits units;
  std::vector<std::string> verify = {"systemd-analyze", "verify"};
  for (const char* unit : Units) verify.push_back(units.Dir / unit);
  verify.push_back(units.Dir / "greet@srv-bbs.service");
  verify.push_back(units.Dir / "greet@srv-bbs.timer");
  RunResult r = Execute(verify, EnvironmentWith({"MANPATH=" + units.Dir / "man"}));
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(Output(r), "");
}

// systemd-analyze rates each service's exposure 2.0 or better (0 is the
// safest, 10 the service without a sandbox) from the unit file alone.
TEST(Schedules, TheServicesRateTwoOrBetter) {
  if (ProgramPath("systemd-analyze").empty()) GTEST_SKIP() << "systemd-analyze is not installed";
  InstalledUnits units;
  for (const char* service : {"greet.service", "greet@srv-bbs.service"}) {
    SCOPED_TRACE(service);
    RunResult r = Execute({"systemd-analyze", "security", "--offline=yes", "--threshold=20",
                           units.Dir / service});
    EXPECT_EQ(r.ExitCode, 0) << Output(r);
    const std::string said = "Overall exposure level for " + std::string(service) + ": ";
    std::size_t at = r.Stdout.find(said);
    ASSERT_NE(at, std::string::npos) << Output(r);
    EXPECT_LE(std::stod(r.Stdout.substr(at + said.size())), 2.0) << r.Stdout.substr(at);
  }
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

  // The mail is greet's own line: the file, why, and the bulletin kept.
  std::filesystem::remove(run / "DATA/ALLUSERS.DAT");
  RunResult failed = Execute(cron);
  EXPECT_EQ(failed.ExitCode, 2);
  EXPECT_EQ(failed.Stdout, "");
  EXPECT_EQ(failed.Stderr, "greet: " + run.Path +
                               "/DATA/ALLUSERS.DAT: No such file or directory (run-time error "
                               "002); yesterday's bulletin " + run.Path + "/NEWUSERS.BBS was kept\n");
  EXPECT_TRUE(Contains(ReadFile(run / "greet.log"), "Runtime error 002 at "));
}

// A command line that a scheduler runs, and where it was found.
struct Scheduled {
  std::string Where;
  std::string Command;
};

// A cron line's command: the five time fields and the account dropped.
std::string CronCommand(const std::string& entry) {
  std::size_t at = 0;
  for (int i = 0; i < 6 && at != std::string::npos; ++i) {
    at = entry.find(' ', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? "" : entry.substr(at);
}

// A line of an example is a scheduler's when it is a cron entry, a unit's
// ExecStart, keeps greet's screen in greet.log or writes the web pages.
void TakeIfScheduled(std::vector<Scheduled>& lines, const std::string& where, std::string line) {
  if (line.rfind("ExecStart=", 0) == 0) line = line.substr(10);
  else if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) line = CronCommand(line);
  else if (!Contains(line, "greet.log") && !Contains(line, "/var/www/")) return;
  if (!line.empty()) lines.push_back({where, line});
}

std::vector<Scheduled> ScheduledLines() {
  std::vector<Scheduled> lines;
  // The README's code lines (indented by four); "&&" at a line's end goes on.
  std::string pending;
  for (const std::string& line : SplitLines(ReadFile(Source + "/README.md"))) {
    if (line.rfind("    ", 0) != 0 || line.find_first_not_of(' ') == std::string::npos) {
      pending.clear();
      continue;
    }
    std::string code = line.substr(line.find_first_not_of(' '));
    pending += pending.empty() ? code : " " + code;
    if (pending.size() >= 2 && pending.compare(pending.size() - 2, 2, "&&") == 0) continue;
    TakeIfScheduled(lines, "README.md", pending);
    pending.clear();
  }
  // The man pages' examples, between .EX and .EE, unescaped.
  for (const char* page : {"/man/greet.1", "/man/greet-view.1"}) {
    bool inExample = false;
    for (std::string line : SplitLines(ReadFile(Source + page))) {
      if (line == ".EX" || line == ".EE") {
        inExample = line == ".EX";
        continue;
      }
      if (!inExample) continue;
      line = Replaced(Replaced(line, "\\-", "-"), "\\e", "\\");
      TakeIfScheduled(lines, page + 1, line);
    }
  }
  for (const std::string& entry : Entries(Source + "/examples/cron.d/greet"))
    TakeIfScheduled(lines, "examples/cron.d/greet", entry);
  for (const char* unit : {"greet.service", "greet@.service"})
    for (const std::string& entry : Entries(Source + "/examples/systemd/" + unit))
      if (entry.rfind("ExecStart=", 0) == 0)
        TakeIfScheduled(lines, std::string("examples/systemd/") + unit, entry);
  return lines;
}

// Every command line that the README, the man pages and the examples give a
// scheduler names greet and greet-view by the path of the default install,
// never by a bare name that cron's PATH would not find; and each runs with
// nothing but cron's environment, with the programs installed (in a DESTDIR
// staging tree) under the default prefix, the paths of that tree, the run
// directory and the web directory put in for /usr/local, /home/sysop/greet
// and /var/www/bbs. Standard error is left to the scheduler: nothing there
// when the run succeeds.
TEST(Schedules, EveryScheduledCommandLineNamesTheInstalledProgramsAndRuns) {
  std::vector<Scheduled> lines = ScheduledLines();
  std::set<std::string> where;
  for (const Scheduled& s : lines) where.insert(s.Where);
  EXPECT_EQ(where, (std::set<std::string>{"README.md", "man/greet.1", "man/greet-view.1",
                                          "examples/cron.d/greet",
                                          "examples/systemd/greet.service",
                                          "examples/systemd/greet@.service"}));

  TempDir stage;
  RunResult installed = Execute({CMAKE_COMMAND_PATH, "--install", Build, "--prefix", "/usr/local"},
                                EnvironmentWith({"DESTDIR=" + stage.Path}));
  ASSERT_EQ(installed.ExitCode, 0) << Output(installed);
  TempDir run, www;
  std::filesystem::copy_file(Source + "/examples/demo/GREET.CFG", run / "GREET.CFG");
  std::filesystem::copy_file(Source + "/examples/demo/COLORS.CFG", run / "COLORS.CFG");
  MakeDirs(run / "DATA");
  ASSERT_EQ(Execute({MAKE_USERS_BINARY, run / "DATA/ALLUSERS.DAT", "-", "Pat|Lakeview|Ny|||0"}).ExitCode,
            0);

  for (const Scheduled& s : lines) {
    SCOPED_TRACE(s.Where + ": " + s.Command);
    std::string words = s.Command;
    for (char& c : words)
      if (c == '&' || c == '|' || c == ';' || c == '>' || c == '(' || c == ')') c = ' ';
    bool named = false;
    std::istringstream split(words);
    for (std::string word; split >> word;) {
      EXPECT_NE(word, "greet") << "greet by a bare name";
      EXPECT_NE(word, "greet-view") << "greet-view by a bare name";
      named = named || word == "/usr/local/bin/greet" || word == "/usr/local/bin/greet-view";
    }
    EXPECT_TRUE(named);

    std::string here = Replaced(Replaced(Replaced(s.Command, "/usr/local/", stage.Path + "/usr/local/"),
                                         "/home/sysop/greet", ShellQuote(run.Path)),
                                "/var/www/bbs", ShellQuote(www.Path));
    RunResult r = Execute({"/usr/bin/env", "-i", "PATH=/usr/bin:/bin", "/bin/sh", "-c",
                           "cd " + ShellQuote(run.Path) + " && " + here});
    EXPECT_EQ(r.ExitCode, 0) << Output(r);
    EXPECT_EQ(r.Stderr, "");
  }
  EXPECT_TRUE(Contains(ReadFile(run / "NEWUSERS.BBS"), "@PAUSE@"));
  EXPECT_TRUE(Contains(ReadFile(www / "newcallers.html"), "</html>"));
  EXPECT_TRUE(FileExists(www / "bulletin.png"));
}

// tools/install_packages.sh on a list, for `make demo`: nothing when all is
// there; else apt-get update, then an install of the missing packages only,
// as root or through sudo -n; else one line that says what to run. Who runs
// it (id), sudo and apt-get are stand-ins on a PATH of their own.
enum class Sudo { None, Works, AsksForAPassword };

struct InstallerCase {
  const char* Name;
  const char* List;
  const char* Uid;
  Sudo SudoIs;
  int AptGetStatus;
  int ExitCode;
  const char* Stdout;
  const char* Stderr;
  const char* Log;
};

void PrintTo(const InstallerCase& c, std::ostream* os) { *os << c.Name; }

class Installer : public ::testing::TestWithParam<InstallerCase> {};

const char* const TwoMissing =
    "coreutils greet-test-missing-a  # what needs them\n\n# a comment line\ngreet-test-missing-b\n";
const char* const InstallingThem =
    "Installing the missing packages: greet-test-missing-a greet-test-missing-b\n";
const char* const HowToInstallThem =
    "make demo needs these Debian packages: greet-test-missing-a greet-test-missing-b; install them "
    "with: sudo apt-get update && sudo apt-get install greet-test-missing-a greet-test-missing-b\n";

TEST_P(Installer, InstallsOnlyWhatIsMissing) {
  const InstallerCase& c = GetParam();
  TempDir dir;
  const std::string bin = dir / "bin";
  MakeDirs(bin);
  for (const char* tool : {"sed", "tr", "grep", "dirname", "dpkg-query", "env", "true"}) {
    std::string real = ProgramPath(tool);
    if (real.empty()) GTEST_SKIP() << tool << " is not installed";
    std::filesystem::create_symlink(real, bin + "/" + tool);
  }
  WriteScript(bin + "/id", std::string("echo ") + c.Uid + "\n");
  if (c.SudoIs == Sudo::Works)
    WriteScript(bin + "/sudo", "[ \"$1\" = -n ] || exit 1\nshift\nexport VIA=sudo\nexec \"$@\"\n");
  if (c.SudoIs == Sudo::AsksForAPassword) WriteScript(bin + "/sudo", "exit 1\n");
  WriteFakeAptGet(bin, dir / "apt.log", c.AptGetStatus);
  WriteFile(dir / "list.txt", c.List);

  RunResult r = Execute({Source + "/tools/install_packages.sh", dir / "list.txt", "make demo"},
                        {"PATH=" + bin});
  EXPECT_EQ(r.ExitCode, c.ExitCode);
  EXPECT_EQ(r.Stdout, c.Stdout);
  EXPECT_EQ(r.Stderr, c.Stderr);
  EXPECT_EQ(ReadFileOrEmpty(dir / "apt.log"), c.Log);
}

INSTANTIATE_TEST_SUITE_P(
    DemoPackages, Installer,
    ::testing::Values(
        InstallerCase{"NothingMissing", "coreutils dpkg\n", "1000", Sudo::None, 0, 0, "", "", ""},
        InstallerCase{"AsRoot", TwoMissing, "0", Sudo::None, 0, 0, InstallingThem, "",
                      "root noninteractive update\n"
                      "root noninteractive install -y greet-test-missing-a greet-test-missing-b\n"},
        InstallerCase{"ThroughSudo", TwoMissing, "1000", Sudo::Works, 0, 0, InstallingThem, "",
                      "sudo noninteractive update\n"
                      "sudo noninteractive install -y greet-test-missing-a greet-test-missing-b\n"},
        InstallerCase{"SudoAsksForAPassword", TwoMissing, "1000", Sudo::AsksForAPassword, 0, 1, "",
                      HowToInstallThem, ""},
        InstallerCase{"NoSudo", TwoMissing, "1000", Sudo::None, 0, 1, "", HowToInstallThem, ""},
        InstallerCase{"AptGetFails", TwoMissing, "0", Sudo::None, 100, 100, InstallingThem, "",
                      "root noninteractive update\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A newcomer's clone (the sources as they stand, in a directory of their
// own) with a package of the demo's list that this machine lacks:
// `make demo` installs that package first, builds greet, greet-view and
// make_users and no test, says no more than CMake's progress and the demo,
// and the package of that build is the same bytes as this build's. One
// test, since the build is the slow part.
TEST(NewcomersClone, MakeDemoInstallsBuildsOnlyItsProgramsAndRuns) {
  if (!GREET_OPTIMISED_BUILD)
    GTEST_SKIP() << "make demo builds optimised programs of its own; the optimised build runs this";
  RunResult files = Execute({"git", "-C", Source, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"});
  if (files.ExitCode != 0) GTEST_SKIP() << "the sources are no git checkout: " << Output(files);
  TempDir dir;
  const std::string clone = dir / "greet";
  std::size_t copied = 0;
  for (std::size_t at = 0, end; (end = files.Stdout.find('\0', at)) != std::string::npos; at = end + 1) {
    const std::string name = files.Stdout.substr(at, end - at);
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(Source + "/" + name)))
      continue;
    std::filesystem::create_directories(std::filesystem::path(clone + "/" + name).parent_path());
    std::filesystem::copy_file(Source + "/" + name, clone + "/" + name);
    ++copied;
  }
  ASSERT_GT(copied, 0u);
  WriteFile(clone + "/tools/demo_packages.txt",
            ReadFile(clone + "/tools/demo_packages.txt") + "greet-test-missing\n");
  const std::string fakes = dir / "fakes";
  MakeDirs(fakes);
  WriteFakeAptGet(fakes, dir / "apt.log");
  WriteScript(fakes + "/id", "echo 0\n");

  // As typed in a shell of its own: no make above it; four jobs.
  Command make;
  make.Args = {"make", "demo", "JOBS=4"};
  make.Dir = clone;
  make.Env = EnvironmentWith({"PATH=" + fakes + ":" + std::getenv("PATH")},
                             {"MAKEFLAGS=", "MAKELEVEL=", "MFLAGS="});
  RunResult demo = RunProcess(make);
  ASSERT_EQ(demo.ExitCode, 0) << Output(demo);

  EXPECT_EQ(ReadFileOrEmpty(dir / "apt.log"),
            "root noninteractive update\nroot noninteractive install -y greet-test-missing\n");
  EXPECT_TRUE(demo.Stdout.starts_with("Installing the missing packages: greet-test-missing\n"))
      << demo.Stdout;

  std::set<std::string> programs;
  for (const std::string& name : DirectoryNames(clone + "/build")) {
    std::filesystem::path path = clone + "/build/" + name;
    if (std::filesystem::is_regular_file(path) &&
        (std::filesystem::status(path).permissions() & std::filesystem::perms::owner_exec) !=
            std::filesystem::perms::none)
      programs.insert(name);
  }
  EXPECT_EQ(programs, (std::set<std::string>{"greet", "greet-view", "make_users"}));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(clone + "/build"))
    EXPECT_FALSE(entry.path().extension() == ".o" &&
                 Contains(entry.path().string(), "/tests/"))
        << "a test source was compiled: " << entry.path();

  for (const std::string& line : SplitLines(Output(demo)))
    EXPECT_FALSE(Contains(line, "Entering directory") || Contains(line, "Leaving directory") ||
                 line.starts_with("make"))
        << line;
  EXPECT_TRUE(Contains(demo.Stdout, "\ngreet ended with exit code 0. ")) << demo.Stdout;

  // The same package from both builds, where they were configured alike.
  for (const char* entry : {"CMAKE_BUILD_TYPE", "CMAKE_CXX_COMPILER", "CMAKE_CXX_FLAGS",
                            "CMAKE_CXX_FLAGS_RELWITHDEBINFO", "CMAKE_EXE_LINKER_FLAGS",
                            "GREET_VIEW_PNG", "ANSILOVE_LIBRARY"})
    if (CacheEntry(Build, entry) != CacheEntry(clone + "/build", entry))
      GTEST_SKIP() << "this build differs from make demo's in " << entry << ": "
                   << CacheEntry(Build, entry) << " against " << CacheEntry(clone + "/build", entry);
  // cpack builds everything first: without the tests, that is the rest of
  // what the package holds and make bench's three small tools.
  RunResult reconfigure = Execute(
      {CMAKE_COMMAND_PATH, "-S", clone, "-B", clone + "/build", "-DBUILD_TESTING=OFF",
       "-DGREET_PACKAGE_MAINTAINER=" + CacheEntry(Build, "GREET_PACKAGE_MAINTAINER"),
       "-DGREET_PACKAGE_HOMEPAGE=" + CacheEntry(Build, "GREET_PACKAGE_HOMEPAGE")});
  ASSERT_EQ(reconfigure.ExitCode, 0) << Output(reconfigure);
  const std::vector<std::string> sameTime = EnvironmentWith({"SOURCE_DATE_EPOCH=1798000000"});
  TempDir ours, theirs;
  std::string log;
  std::string mine = PackageOf(Build, ours.Path, sameTime, log);
  ASSERT_FALSE(mine.empty()) << log;
  std::string clones = PackageOf(clone + "/build", theirs.Path, sameTime, log);
  ASSERT_FALSE(clones.empty()) << log;
  EXPECT_TRUE(ReadFile(mine) == ReadFile(clones))
      << "the packages differ; their files:\n"
      << Execute({"dpkg-deb", "-I", mine, "md5sums"}).Stdout << "against\n"
      << Execute({"dpkg-deb", "-I", clones, "md5sums"}).Stdout;
}

}  // namespace
