// A temporary directory that a test works in: made on construction, made the
// current directory, and removed (with the old current directory restored)
// when the test ends.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class ScratchDir {
 public:
  ScratchDir() {
    old_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "greet-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable string, and the same string then
    // holds the real name.
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    // Leave the directory before it is removed, so the process is not left in one that no longer
    // exists.
    std::filesystem::current_path(old_);
    std::error_code ignored;
    // A test may have taken permissions away, and without them the contents could not be deleted.
    // Errors go to a variable because an exception leaving a destructor would end the process.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same directory a second time.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::filesystem::path old_;
  std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Root passes file permission checks, so a test that expects access to be refused can ask here
// first.
inline bool RunningAsRoot() { return geteuid() == 0; }
