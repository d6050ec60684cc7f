#include "host/ffmpeg_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace host {
namespace {

// What a child needs to start: its arguments as C strings, its descriptors,
// its own process group and the default signal dispositions (velmora ignores
// SIGPIPE, which a child would otherwise inherit).
class Spawn {
 public:
  Spawn() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM}) sigaddset(&defaults, signal);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setpgroup(&attributes_, 0);
    posix_spawnattr_setflags(
        &attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~Spawn() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  Spawn(const Spawn&) = delete;
  Spawn& operator=(const Spawn&) = delete;

  void Descriptor(int from, int to) { posix_spawn_file_actions_adddup2(&actions_, from, to); }
  void NullInput() { posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0); }

  // The child's id, or -1 (errno set) when it could not start.
  pid_t Start(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error =
        posix_spawn(&pid, program.c_str(), &actions_, &attributes_, argv.data(), environ);
    if (error != 0) {
      errno = error;
      return -1;
    }
    return pid;
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// A file with no name, for a child's messages: nothing is left behind, however the run ends.
int UnnamedFile() {
  char name[] = "/tmp/velmora-ffmpeg-XXXXXX";
  const int fd = mkostemp(name, O_CLOEXEC);
  if (fd >= 0) unlink(name);
  return fd;
}

std::string LastLine(int fd) {
  std::string text;
  char buffer[4096];
  off_t at = 0;
  for (ssize_t n = 0; (n = pread(fd, buffer, sizeof buffer, at)) > 0; at += n) {
    text.append(buffer, static_cast<size_t>(n));
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  const size_t start = text.find_last_of("\r\n");
  return start == std::string::npos ? text : text.substr(start + 1);
}

}  // namespace

std::string FindFfmpeg() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    std::string candidate = folder + "/ffmpeg";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::optional<std::string> FfmpegOutput(const std::string& ffmpeg,
                                        const std::vector<std::string>& args) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  Spawn spawn;
  spawn.NullInput();
  spawn.Descriptor(out[1], 1);
  const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (quiet >= 0) spawn.Descriptor(quiet, 2);
  const pid_t pid = spawn.Start(ffmpeg, args);
  close(out[1]);
  if (quiet >= 0) close(quiet);
  std::string text;
  if (pid > 0) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
  }
  close(out[0]);
  if (pid <= 0) return std::nullopt;
  const int status = WaitFor(pid);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

FfmpegProcess::FfmpegProcess(const std::string& ffmpeg, const std::vector<std::string>& args,
                             bool pipedInput) {
  Spawn spawn;
  int in[2] = {-1, -1};
  if (pipedInput) {
    if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
    spawn.Descriptor(in[0], 0);
  } else {
    spawn.NullInput();
  }
  messages_ = UnnamedFile();
  if (messages_ >= 0) spawn.Descriptor(messages_, 2);
  pid_ = spawn.Start(ffmpeg, args);
  const int error = errno;
  if (pipedInput) close(in[0]);
  input_ = in[1];
  if (pid_ < 0) {
    if (input_ >= 0) close(input_);
    if (messages_ >= 0) close(messages_);
    throw std::runtime_error(std::string("cannot start ffmpeg: ") + std::strerror(error));
  }
}

FfmpegProcess::~FfmpegProcess() {
  if (input_ >= 0) close(input_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    WaitFor(pid_);
  }
  if (messages_ >= 0) close(messages_);
}

bool FfmpegProcess::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(input_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // EPIPE: it ended
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string FfmpegProcess::Finish() {
  if (input_ >= 0) close(input_);
  input_ = -1;
  const int status = WaitFor(pid_);
  pid_ = -1;
  const std::string said = messages_ >= 0 ? LastLine(messages_) : std::string();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  std::string why;
  if (WIFSIGNALED(status)) {
    const char* name = sigabbrev_np(WTERMSIG(status));
    why = name != nullptr ? std::string("ffmpeg was killed by SIG") + name
                          : "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status));
  } else if (WIFEXITED(status)) {
    why = "ffmpeg failed (status " + std::to_string(WEXITSTATUS(status)) + ")";
  } else {
    why = "ffmpeg could not be waited for";
  }
  return said.empty() ? why : why + ": " + said;
}

}  // namespace host
