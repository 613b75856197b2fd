// Child-process runner for the whole-program tests.
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Starts one child with the requested streams, reads its output until it ends or time runs out,
// and reports the result. Argument lists and descriptors are built first, then the process forks;
// the child side only rearranges descriptors and execs, while the parent drops its copies of the
// child's ends and polls the reading ends. Once those reach end of file it waits for the exit,
// under the same deadline. Fd owns each descriptor, so an exception on the way closes whatever was
// already open.
extern char** environ;

namespace brewtest {
namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  // Releasing the source before resetting makes self-move harmless: the descriptor is taken out
  // first, so reset finds -1 and closes nothing.
  Fd& operator=(Fd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~Fd() { reset(); }

  [[nodiscard]] int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Returns the reading end first, then the writing end. Close-on-exec keeps both out of the
// executed program unless dup2 places a copy on a standard descriptor.
std::pair<Fd, Fd> makePipe() {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
    fail("pipe2");
  }
  return {Fd(ends[0]), Fd(ends[1])};
}

// SOCK_SEQPACKET keeps message boundaries, so one read returns the bytes of one write instead of a
// merged stream. The two ends are interchangeable.
std::pair<Fd, Fd> makeRecordSocket() {
  std::array<int, 2> ends{};
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) !=
      0) {
    fail("socketpair");
  }
  return {Fd(ends[0]), Fd(ends[1])};
}

Fd openFile(const char* path, int flags) {
  Fd fd(::open(path, flags | O_CLOEXEC));
  if (fd.get() < 0) {
    fail(std::string("open ") + path);
  }
  return fd;
}

// Duplicates fd above the standard descriptors in the child (-1 stays -1).
int liftInChild(int fd) {
  if (fd < 0) {
    return -1;
  }
  // F_DUPFD picks the lowest free descriptor from 10 upwards, so the copy cannot land on 0-2.
  const int lifted = ::fcntl(fd, F_DUPFD, 10);
  if (lifted < 0) {
    ::_exit(126);
  }
  return lifted;
}

// Places fd on target in the child, or closes target when fd is negative.
void placeInChild(int fd, int target) {
  if (fd < 0) {
    ::close(target);
  } else if (::dup2(fd, target) < 0) {
    ::_exit(126);
  }
}

// Reads whatever is ready on fd; returns false at end of file.
bool drain(int fd, bool records, Outcome& outcome, std::string& sink) {
  std::array<char, 65536> buffer{};
  const ssize_t got = ::read(fd, buffer.data(), buffer.size());
  if (got < 0) {
    // An interrupted or not-yet-ready read keeps the descriptor watched; other errors are treated
    // like end of file.
    return errno == EINTR || errno == EAGAIN;
  }
  if (got == 0) {
    return false;
  }
  const std::string chunk(buffer.data(), static_cast<std::size_t>(got));
  if (records) {
    outcome.writes.push_back(chunk);
  }
  sink += chunk;
  return true;
}

}  // namespace

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error("cannot read " + path);
  }
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::string flushPoints(const std::vector<std::string>& writes) {
  std::string points;
  std::size_t line = 0;
  for (const std::string& write : writes) {
    for (const char c : write) {
      line += c == '\n' ? 1 : 0;
    }
    const bool midLine = !write.empty() && write.back() != '\n';
    points += std::to_string(midLine ? line + 1 : line);
    points += midLine ? "+\n" : "\n";
  }
  return points;
}

Outcome run(const Launch& launch) {
  // Everything the child needs is prepared before fork: it only places
  // descriptors and execs.
  std::vector<std::string> envStrings;
  if (launch.environment) {
    envStrings = *launch.environment;
  } else {
    for (char** entry = environ; *entry != nullptr; ++entry) {
      envStrings.emplace_back(*entry);
    }
    for (const auto& [name, value] : launch.extraEnvironment) {
      envStrings.push_back(name + "=" + value);
    }
  }
  // The pointers refer into envStrings, which must therefore stay unchanged until execve. The list
  // ends in a null pointer, as execve requires; argv below is built the same way.
  std::vector<char*> envp;
  for (std::string& entry : envStrings) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{launch.program};
  argStrings.insert(argStrings.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> argv;
  for (std::string& arg : argStrings) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);

  Fd childIn;
  Fd keepWriting;  // the parent's end of an endless input pipe
  // A descriptor left at -1, as for Closed, makes placeInChild close the target instead of filling
  // it.
  switch (launch.input) {
    case Input::DevNull:
      childIn = openFile("/dev/null", O_RDONLY);
      break;
    case Input::Closed:
      break;
    case Input::EndlessPipe: {
      auto [readEnd, writeEnd] = makePipe();
      childIn = std::move(readEnd);
      // Held until run returns, so the child's reads block rather than meet end of file.
      keepWriting = std::move(writeEnd);
      break;
    }
  }

  Fd childOut;
  Fd readOut;  // the parent's end, when output is captured while running
  std::string outputPath;
  switch (launch.output) {
    case Output::Records: {
      auto [parentEnd, childEnd] = makeRecordSocket();
      readOut = std::move(parentEnd);
      childOut = std::move(childEnd);
      break;
    }
    case Output::File: {
      std::string pattern = "/tmp/brewtest-out-XXXXXX";
      // mkostemp replaces the X's in place, so pattern holds the real path afterwards.
      const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
      if (fd < 0) {
        fail("mkostemp");
      }
      childOut = Fd(fd);
      outputPath = pattern;
      break;
    }
    case Output::Pipe: {
      auto [readEnd, writeEnd] = makePipe();
      readOut = std::move(readEnd);
      childOut = std::move(writeEnd);
      break;
    }
    case Output::DevFull:
      childOut = openFile("/dev/full", O_WRONLY);
      break;
    case Output::Closed:
      break;
    case Output::ReadOnly:
      childOut = openFile("/dev/null", O_RDONLY);
      break;
    case Output::BrokenPipe: {
      auto [readEnd, writeEnd] = makePipe();
      readEnd.reset();  // the reader is gone before the child starts
      childOut = std::move(writeEnd);
      break;
    }
  }

  Fd childErr;
  Fd readErr;
  if (launch.errorOutput == ErrorOutput::Pipe) {
    auto [readEnd, writeEnd] = makePipe();
    readErr = std::move(readEnd);
    childErr = std::move(writeEnd);
  }

  const pid_t pid = ::fork();
  if (pid < 0) {
    fail("fork");
  }
  if (pid == 0) {
    // Lift the descriptors clear of 0-2 first: when the parent runs without
    // standard streams, one of them may itself be 0, 1 or 2.
    const int in = liftInChild(childIn.get());
    const int out = liftInChild(childOut.get());
    const int err = liftInChild(childErr.get());
    // Placing starts only after all three are lifted; otherwise filling 0 could overwrite a
    // descriptor still needed for 1 or 2.
    placeInChild(in, 0);
    placeInChild(out, 1);
    placeInChild(err, 2);
    ::signal(SIGPIPE, launch.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    ::syscall(SYS_close_range, 3U, ~0U, 0U);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // The parent must give up its copies of the writing ends: while one stays open, the reading ends
  // never report end of file and the loop below would run into the timeout.
  childIn.reset();
  childOut.reset();
  childErr.reset();

  Outcome outcome;
  // One deadline covers both reading and waiting for the exit.
  const auto deadline = std::chrono::steady_clock::now() + launch.timeout;
  const bool records = launch.output == Output::Records;
  std::vector<pollfd> watched;
  if (readOut.get() >= 0) {
    watched.push_back({readOut.get(), POLLIN, 0});
  }
  if (readErr.get() >= 0) {
    watched.push_back({readErr.get(), POLLIN, 0});
  }
  while (!watched.empty() && !outcome.timedOut) {
    // The cast drops fractions, so with less than a millisecond left the count is 0 and the run
    // counts as timed out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      outcome.timedOut = true;
      break;
    }
    const int ready =
        ::poll(watched.data(), watched.size(), static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) {
      fail("poll");
    }
    // Walks backwards so that erasing an entry does not shift those still to be visited.
    for (std::size_t i = watched.size(); i-- > 0;) {
      // A hang-up without data also sets revents; the read then returns 0 and the entry is
      // dropped.
      if (watched[i].revents == 0) {
        continue;
      }
      const bool isOut = watched[i].fd == readOut.get();
      std::string& sink = isOut ? outcome.output : outcome.errorOutput;
      if (!drain(watched[i].fd, isOut && records, outcome, sink)) {
        watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }

  int status = 0;
  // End of file on the streams doesn't prove the child has exited, since it may close them and run
  // on. Hence the non-blocking wait, repeated every millisecond up to the deadline.
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      break;
    }
    if (done < 0 && errno != EINTR) {
      fail("waitpid");
    }
    // Checked after waitpid, so a child that has already ended is reaped with its own status and
    // not killed.
    if (outcome.timedOut || std::chrono::steady_clock::now() >= deadline) {
      outcome.timedOut = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFEXITED(status)) {
    outcome.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
  // Only Output::File sets a path. Reading waits until here because the child has been reaped by
  // now.
  if (!outputPath.empty()) {
    outcome.output = readFile(outputPath);
    ::unlink(outputPath.c_str());
  }
  return outcome;
}

}  // namespace brewtest
