// Runs one of the project's programs and collects what it printed and its status.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace velmora::testing {

struct ProgramRun {
  int status = -1;
  std::string output;  // standard output and standard error together
};

inline ProgramRun RunProgram(const std::string& commandLine) {
  ProgramRun run;
  // Standard error joins the pipe and standard input is empty, so a program waiting for input
  // reads end of file instead of hanging.
  FILE* pipe = popen((commandLine + " 2>&1 </dev/null").c_str(), "r");
  // If the shell can't be started, the run keeps status -1 and no output.
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    run.output.append(buffer.data(), n);
  const int raw = pclose(pipe);
  // A program ended by a signal also reports -1, since only a normal exit has a status to take.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::string text;
  // A file that can't be opened reads as empty text, just like an empty file.
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::array<char, 65536> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) text.append(buffer.data(), n);
    std::fclose(f);
  }
  return text;
}

// A scratch folder for one test, removed with it.
class ScratchDir {
 public:
  // The process id keeps parallel test programs apart, and any leftover folder of the same name is
  // removed first.
  explicit ScratchDir(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("velmora_" + name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace velmora::testing
