/*
 * Saves the working directory before changing it and restores it on destruction, where a failure
 * is swallowed because a destructor must not throw.
 */
#include "tests/support/current_dir.h"

#include <filesystem>
#include <system_error>

InDirectory::InDirectory(const std::string& dir) {
  Previous = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
}

InDirectory::~InDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(Previous, ignored);
}
