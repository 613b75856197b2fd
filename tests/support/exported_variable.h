// A variable set in this process's own environment for one test.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>

namespace brewtest {

// Sets NAME=value in this process's environment (the one a child inherits)
// for as long as it lives, and then puts back what was there before.
class ExportedVariable {
 public:
  ExportedVariable(std::string name, const std::string& value)
      : name_(std::move(name)) {
    if (const char* previous = ::getenv(name_.c_str())) {
      previous_ = previous;
    }
    ::setenv(name_.c_str(), value.c_str(), /*overwrite=*/1);
  }
  ExportedVariable(const ExportedVariable&) = delete;
  ExportedVariable& operator=(const ExportedVariable&) = delete;
  ~ExportedVariable() {
    if (previous_) {
      ::setenv(name_.c_str(), previous_->c_str(), /*overwrite=*/1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace brewtest
