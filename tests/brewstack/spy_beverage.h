// A test double for the beverage interface that logs every request.
#pragma once

#include <cstdint>
#include <string>

#include "brewstack/beverage.h"
#include "spy_answers.h"

namespace brewtest {

// A beverage that answers whatever the test sets and logs 'D' or 'C' for
// each getDescription or getCost call, with hooks at the start of each
// (SpyAnswers), so a test sees exactly how a wrapper or the order report
// used it.
class SpyBeverage final : public IBeverage, public SpyAnswers {
 public:
  using SpyAnswers::SpyAnswers;

  [[nodiscard]] std::string getDescription() const override {
    return describe();
  }
  [[nodiscard]] std::int32_t getCost() const override { return charge(); }
};

}  // namespace brewtest
