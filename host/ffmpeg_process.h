// ffmpeg as a child process of velmora. It runs in a process group of its
// own, so that the terminal's Ctrl+C reaches velmora alone (which then
// finishes the video from what was shown), and its messages go to an unnamed
// file, so that a failure becomes one line of velmora's, never a stray file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace host {

// Where ffmpeg is on the PATH, or empty when it is not installed.
std::string FindFfmpeg();

// Runs `ffmpeg args...` to its end with nothing on its input; its standard
// output, or nothing when it could not run or failed.
std::optional<std::string> FfmpegOutput(const std::string& ffmpeg,
                                        const std::vector<std::string>& args);

class FfmpegProcess {
 public:
  // Starts `ffmpeg args...`; with `pipedInput` its standard input is fed by
  // Write, else it reads nothing. Throws std::runtime_error when it cannot start.
  FfmpegProcess(const std::string& ffmpeg, const std::vector<std::string>& args, bool pipedInput);
  // A process still running is killed: nobody wants what it makes.
  ~FfmpegProcess();
  FfmpegProcess(const FfmpegProcess&) = delete;
  FfmpegProcess& operator=(const FfmpegProcess&) = delete;

  // All of `data` to its input; false when it takes no more (it ended or failed).
  bool Write(const void* data, size_t size);
  // Ends its input and waits for it: empty when it ended well, else what went
  // wrong (its last message, or the signal that ended it).
  std::string Finish();

 private:
  pid_t pid_ = -1;
  int input_ = -1;     // our end of its standard input; -1: none or closed
  int messages_ = -1;  // its standard error, an unnamed file
};

}  // namespace host
