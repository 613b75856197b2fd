// Child-process runner for the whole-program tests.
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <utility>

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
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~Fd() { reset(); }

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool open() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

std::pair<Fd, Fd> makePipe() {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
    fail("pipe2");
  }
  return {Fd(ends[0]), Fd(ends[1])};
}

// Both ends of a packet socket, which delivers each write(2) as one packet.
std::pair<Fd, Fd> makePacketSocket() {
  std::array<int, 2> ends{};
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) !=
      0) {
    fail("socketpair");
  }
  return {Fd(ends[0]), Fd(ends[1])};
}

Fd openFile(const char* path, int flags) {
  Fd fd(::open(path, flags | O_CLOEXEC));
  if (!fd.open()) {
    fail(std::string("open ") + path);
  }
  return fd;
}

// A regular file in directory that has no name, so that it goes when its
// last descriptor closes: O_TMPFILE, or where the file system has no such
// files, one made with a name that is removed at once.
Fd makeUnnamedFile(const std::string& directory) {
  if (directory.empty()) {
    throw std::invalid_argument("Output::File needs an outputFileDirectory");
  }
  Fd fd(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (fd.open()) {
    return fd;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR) {
    fail("open O_TMPFILE in " + directory);
  }
  std::string pattern = directory + "/brewtest-out-XXXXXX";
  fd.reset(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!fd.open()) {
    fail("mkostemp in " + directory);
  }
  ::unlink(pattern.c_str());
  return fd;
}

Fd duplicate(const Fd& fd) {
  Fd copy(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
  if (!copy.open()) {
    fail("fcntl");
  }
  return copy;
}

// The whole content of a regular file, read from its start.
std::string readWhole(const Fd& file) {
  std::string content;
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t got = ::pread(file.get(), buffer.data(), buffer.size(),
                                static_cast<off_t>(content.size()));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      fail("pread");
    }
    if (got == 0) {
      return content;
    }
    content.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

// A null-terminated array of C strings, as execve takes them.
class CStrings {
 public:
  explicit CStrings(std::vector<std::string> strings)
      : strings_(std::move(strings)) {
    for (std::string& entry : strings_) {
      pointers_.push_back(entry.data());
    }
    pointers_.push_back(nullptr);
  }
  CStrings(const CStrings&) = delete;
  CStrings& operator=(const CStrings&) = delete;
  ~CStrings() = default;

  [[nodiscard]] char* const* get() const { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// The child's three standard streams, and the parent's ends of them.
struct Streams {
  Fd in, out, err;      // the child's ends, placed on 0, 1 and 2
  Fd keepWriting;       // the parent's end of an endless input pipe
  Fd readOut, readErr;  // the parent's ends of captured output
  Fd outputFile;        // the file standard output goes to, if any
};

void prepareInput(Input input, Streams& streams) {
  switch (input) {
    case Input::DevNull:
      streams.in = openFile("/dev/null", O_RDONLY);
      break;
    case Input::Closed:
      break;
    case Input::EndlessPipe:
      std::tie(streams.in, streams.keepWriting) = makePipe();
      break;
  }
}

void prepareOutput(const Launch& launch, Streams& streams) {
  switch (launch.output) {
    case Output::PacketSocket:
      std::tie(streams.readOut, streams.out) = makePacketSocket();
      break;
    case Output::File:
      streams.outputFile = makeUnnamedFile(launch.outputFileDirectory);
      streams.out = duplicate(streams.outputFile);
      break;
    case Output::Pipe:
      std::tie(streams.readOut, streams.out) = makePipe();
      break;
    case Output::DevFull:
      streams.out = openFile("/dev/full", O_WRONLY);
      break;
    case Output::BrokenPipe:
      // The reading end is closed at once: the reader is gone before the
      // child starts.
      streams.out = std::move(makePipe().second);
      break;
  }
}

void prepareErrorOutput(ErrorOutput errorOutput, Streams& streams) {
  if (errorOutput == ErrorOutput::Pipe) {
    std::tie(streams.readErr, streams.err) = makePipe();
  }
}

// In the child: duplicates fd above the standard descriptors (-1 stays -1),
// so that placing one stream cannot overwrite another that sits on 0-2.
int liftInChild(int fd) {
  if (fd < 0) {
    return -1;
  }
  const int lifted = ::fcntl(fd, F_DUPFD, 3);
  if (lifted < 0) {
    ::_exit(126);
  }
  return lifted;
}

// In the child: places fd on target, or closes target when fd is negative.
void placeInChild(int fd, int target) {
  if (fd < 0) {
    ::close(target);
  } else if (::dup2(fd, target) < 0) {
    ::_exit(126);
  }
}

// In the child: sets up the standard streams and SIGPIPE, then execs. Only
// async-signal-safe calls: everything else was prepared before fork.
[[noreturn]] void execChild(const Launch& launch, const Streams& streams,
                            const CStrings& argv, const CStrings& envp) {
  const int in = liftInChild(streams.in.get());
  const int out = liftInChild(streams.out.get());
  const int err = launch.errorOutput == ErrorOutput::SameAsOutput
                      ? out
                      : liftInChild(streams.err.get());
  placeInChild(in, STDIN_FILENO);
  placeInChild(out, STDOUT_FILENO);
  placeInChild(err, STDERR_FILENO);
  ::signal(SIGPIPE, launch.ignoreSigpipe ? SIG_IGN : SIG_DFL);
  ::close_range(3, ~0U, 0);
  ::execve(argv.get()[0], argv.get(), envp.get());
  ::_exit(127);
}

// A started child and a descriptor that becomes readable when it exits.
struct Child {
  pid_t pid;
  Fd exited;
};

Child start(const Launch& launch, Streams& streams) {
  std::vector<std::string> args{launch.program};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  const CStrings argv(std::move(args));
  const CStrings envp(launch.environment);

  const pid_t pid = ::fork();
  if (pid < 0) {
    fail("fork");
  }
  if (pid == 0) {
    execChild(launch, streams, argv, envp);
  }
  // Only the child keeps its ends: the parent sees end of file when it exits.
  streams.in.reset();
  streams.out.reset();
  streams.err.reset();
  // Through syscall: glibc 2.36's <sys/pidfd.h> lacks C linkage for C++.
  Fd exited(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U)));
  if (!exited.open()) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    fail("pidfd_open");
  }
  return {pid, std::move(exited)};
}

// Reads what is ready on fd into sink, and into packets when it keeps write
// boundaries; returns false at end of file.
bool drain(int fd, std::string& sink, std::vector<std::string>* packets) {
  std::array<char, 65536> buffer{};
  const ssize_t got = ::read(fd, buffer.data(), buffer.size());
  if (got < 0) {
    return errno == EINTR || errno == EAGAIN;
  }
  if (got == 0) {
    return false;
  }
  const std::string chunk(buffer.data(), static_cast<std::size_t>(got));
  if (packets != nullptr) {
    packets->push_back(chunk);
  }
  sink += chunk;
  return true;
}

// Waits on the output pipes and on the child's exit, without a timer, until
// both pipes are at end of file and the child has exited, or time is up.
void collect(const Launch& launch, Streams& streams, const Child& child,
             Outcome& outcome) {
  const auto deadline = std::chrono::steady_clock::now() + launch.timeout;
  std::vector<pollfd> watched{{child.exited.get(), POLLIN, 0}};
  for (const Fd* fd : {&streams.readOut, &streams.readErr}) {
    if (fd->open()) {
      watched.push_back({fd->get(), POLLIN, 0});
    }
  }
  auto* packets =
      launch.output == Output::PacketSocket ? &outcome.writes : nullptr;
  while (!watched.empty()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      outcome.timedOut = true;
      return;
    }
    if (::poll(watched.data(), watched.size(), static_cast<int>(left.count())) <
        0) {
      if (errno == EINTR) {
        continue;
      }
      fail("poll");
    }
    for (std::size_t i = watched.size(); i-- > 0;) {
      const pollfd ready = watched[i];
      if (ready.revents == 0) {
        continue;
      }
      const bool isOut = ready.fd == streams.readOut.get();
      const bool open =
          ready.fd != child.exited.get() &&
          drain(ready.fd, isOut ? outcome.output : outcome.errorOutput,
                isOut ? packets : nullptr);
      if (!open) {
        watched.erase(watched.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
}

// Ends a child that overran its time, and records how the child ended.
void reap(const Child& child, Outcome& outcome) {
  if (outcome.timedOut) {
    ::kill(child.pid, SIGKILL);
  }
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0) {
    if (errno != EINTR) {
      fail("waitpid");
    }
  }
  if (WIFEXITED(status)) {
    outcome.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.signal = WTERMSIG(status);
  }
}

}  // namespace

std::vector<std::string> inheritedEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  return entries;
}

std::vector<std::string> environmentWith(
    std::vector<std::string> environment,
    const std::vector<std::string>& settings) {
  for (const std::string& setting : settings) {
    const std::size_t equals = setting.find('=');
    if (equals == std::string::npos) {
      throw std::invalid_argument("not a NAME=value setting: " + setting);
    }
    environment =
        environmentWithout(std::move(environment), {setting.substr(0, equals)});
    environment.push_back(setting);
  }
  return environment;
}

std::vector<std::string> environmentWithout(
    std::vector<std::string> environment,
    const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::erase_if(environment, [&](const std::string& entry) {
      return entry.size() > name.size() && entry.starts_with(name) &&
             entry[name.size()] == '=';
    });
  }
  return environment;
}

std::vector<std::string> inheritedEnvironmentWith(
    const std::vector<std::string>& settings) {
  return environmentWith(inheritedEnvironment(), settings);
}

Outcome run(const Launch& launch) {
  Streams streams;
  prepareInput(launch.input, streams);
  prepareOutput(launch, streams);
  prepareErrorOutput(launch.errorOutput, streams);
  const Child child = start(launch, streams);
  Outcome outcome;
  collect(launch, streams, child, outcome);
  reap(child, outcome);
  if (streams.outputFile.open()) {
    outcome.output = readWhole(streams.outputFile);
  }
  return outcome;
}

}  // namespace brewtest
