// Runs a program in a child process with chosen standard streams and
// collects what it wrote, how it ended and whether it finished in time.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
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
  Records,     // a packet socket: every write(2) arrives as its own record
  File,        // a regular file, read back after the child has ended
  Pipe,        // an ordinary pipe
  DevFull,     // /dev/full: every write fails with ENOSPC
  Closed,      // descriptor 1 not open
  ReadOnly,    // /dev/null opened for reading only
  BrokenPipe,  // a pipe whose reading end was closed before the child started
};

// What the child's standard error is.
enum class ErrorOutput {
  Pipe,    // captured
  Closed,  // descriptor 2 not open
};

struct Launch {
  std::string program{};
  std::vector<std::string> args{};  // after argv[0], which is the program path
  // Replaces the whole environment when set; otherwise the child inherits it.
  std::optional<std::vector<std::string>> environment{};
  // Added to the inherited environment (ignored when environment is set).
  std::vector<std::pair<std::string, std::string>> extraEnvironment{};
  Input input = Input::DevNull;
  Output output = Output::Records;
  ErrorOutput errorOutput = ErrorOutput::Pipe;
  bool ignoreSigpipe = false;
  std::chrono::milliseconds timeout{20000};
};

struct Outcome {
  bool timedOut = false;
  std::optional<int> exitStatus;    // set when the child exited
  std::optional<int> signal;        // set when a signal ended it
  std::vector<std::string> writes;  // with Output::Records, one per write(2)
  std::string output;               // everything written to standard output
  std::string errorOutput;          // everything written to standard error
};

// Starts the program as Launch describes and waits for it, killing it when the
// timeout passes. Throws std::runtime_error when the child cannot be set up.
Outcome run(const Launch& launch);

// The whole content of a file; throws std::runtime_error if it cannot be read.
std::string readFile(const std::string& path);

// The line numbers (from 1) at which each write ends, one per line, with "+"
// after a number when the write ends inside that line: the flush points.
std::string flushPoints(const std::vector<std::string>& writes);

}  // namespace brewtest
