// A test double for the beverage interface that logs every request.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "brewstack/beverage.h"

namespace brewtest {

// Answers with whatever the test sets and appends 'D' or 'C' to its log for
// each getDescription or getCost call, so a test sees exactly how a wrapper
// or the order report used it. Optional hooks run at the start of each
// getDescription or getCost call, to look at or act on the world at that
// moment.
class SpyBeverage final : public IBeverage {
 public:
  SpyBeverage(std::string text, std::int32_t cost)
      : text_(std::move(text)), cost_(cost) {}
  SpyBeverage(const SpyBeverage&) = delete;
  SpyBeverage& operator=(const SpyBeverage&) = delete;

  [[nodiscard]] std::string getDescription() const override {
    log_ += 'D';
    if (onDescription) {
      onDescription();
    }
    return text_;
  }
  [[nodiscard]] std::int32_t getCost() const override {
    log_ += 'C';
    if (onCost) {
      onCost();
    }
    return cost_;
  }

  void answer(std::string text, std::int32_t cost) {
    text_ = std::move(text);
    cost_ = cost;
  }
  // The requests so far, oldest first; reading it clears it.
  std::string takeLog() { return std::exchange(log_, {}); }

  std::function<void()> onDescription;
  std::function<void()> onCost;

 private:
  std::string text_;
  std::int32_t cost_;
  mutable std::string log_;
};

}  // namespace brewtest
