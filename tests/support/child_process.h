// Runs a program in a child process with chosen standard streams and
// collects what it wrote, how it ended and whether it finished in time.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace brewtest {

// What the child's standard input is.
enum class Input {
  DevNull,      // /dev/null: immediate end of file
  Closed,       // descriptor 0 not open
  EndlessPipe,  // a pipe that is never written to and never closed
};

// What the child's standard output is.
enum class Output {
  PacketSocket,  // a packet socket: each write(2) arrives as its own packet
  File,          // a regular file, read back after the child has ended
  Pipe,          // an ordinary pipe
  DevFull,       // /dev/full: every write fails with ENOSPC
  BrokenPipe,    // a pipe whose reading end was closed before the child started
};

// What the child's standard error is.
enum class ErrorOutput {
  Pipe,          // captured on a pipe of its own
  Closed,        // descriptor 2 not open
  SameAsOutput,  // the very descriptor of standard output, as `2>&1` makes it
};

// This process's environment, as NAME=value entries.
std::vector<std::string> inheritedEnvironment();

// The environment with each NAME=value setting in place of every entry of
// that name, or added where there is none: a child given it finds each name
// once, with the value set here. Of two settings of one name, the later wins.
// Throws std::invalid_argument for a setting without '='.
std::vector<std::string> environmentWith(
    std::vector<std::string> environment,
    const std::vector<std::string>& settings);

// The environment without any entry of the given names.
std::vector<std::string> environmentWithout(
    std::vector<std::string> environment,
    const std::vector<std::string>& names);

// This process's environment with the given settings in place of its own.
std::vector<std::string> inheritedEnvironmentWith(
    const std::vector<std::string>& settings);

struct Launch {
  std::string program{};
  std::vector<std::string> args{};  // after argv[0], which is the program path
  std::vector<std::string> environment = inheritedEnvironment();  // the whole
  Input input = Input::DevNull;
  Output output = Output::PacketSocket;
  // Where Output::File makes its unnamed file; that output needs one. The
  // tests pass testing::TempDir().
  std::string outputFileDirectory{};
  ErrorOutput errorOutput = ErrorOutput::Pipe;
  bool ignoreSigpipe = false;
  std::chrono::milliseconds timeout{20000};
};

struct Outcome {
  bool timedOut = false;
  std::optional<int> exitStatus;    // set when the child exited
  std::optional<int> signal;        // set when a signal ended it
  std::vector<std::string> writes;  // with Output::PacketSocket, each write(2)
  std::string output;               // everything written to standard output
  std::string errorOutput;          // what standard error's own pipe received
};

// Starts the program as Launch describes and waits for it, killing it when the
// timeout passes. Throws std::runtime_error when the child cannot be set up,
// and std::invalid_argument for Output::File without a directory.
Outcome run(const Launch& launch);

}  // namespace brewtest
