// Whole files as bytes, for setting up and checking what a test's programs
// read and write.
#pragma once

#include <string>
#include <vector>

// Throws when the file cannot be written.
void WriteFile(const std::string& path, const std::string& bytes);
// "<missing PATH>" when the file cannot be read, so that it never equals an
// expected content, an empty one included.
std::string ReadFile(const std::string& path);
// "" when the file cannot be read.
std::string ReadFileOrEmpty(const std::string& path);
bool FileExists(const std::string& path);
// Creates the directory and its parents.
void MakeDirs(const std::string& path);
// The names in a directory, sorted; none when it cannot be read.
std::vector<std::string> DirectoryNames(const std::string& path);
