// A spy's answers and its log of requests, and a recipe that answers as
// they say: the test doubles that every design's tests build drinks from.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace brewtest {

// What a spy drink answers, set by the test, and the requests made of it:
// 'D' or 'C' for each description or cost asked. Optional hooks run at the
// start of each request, to look at the world at that moment.
class SpyAnswers {
 public:
  SpyAnswers(std::string text, std::int32_t cost)
      : text_(std::move(text)), cost_(cost) {}
  SpyAnswers(const SpyAnswers&) = delete;
  SpyAnswers& operator=(const SpyAnswers&) = delete;
  SpyAnswers(SpyAnswers&&) = delete;
  SpyAnswers& operator=(SpyAnswers&&) = delete;
  ~SpyAnswers() = default;

  // Sets what later requests answer.
  void answer(std::string text, std::int32_t cost) {
    text_ = std::move(text);
    cost_ = cost;
  }

  // Answers one request, and logs it: the log is the spy's, not the drink's
  // state, so a const drink may write it.
  [[nodiscard]] std::string describe() const {
    log_ += 'D';
    if (onDescription) {
      onDescription();
    }
    return text_;
  }
  [[nodiscard]] std::int32_t charge() const {
    log_ += 'C';
    if (onCost) {
      onCost();
    }
    return cost_;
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

// A plain copyable value that answers, on a const object, as its answers
// say: every design can make a drink of it.
class SpyRecipe {
 public:
  explicit SpyRecipe(const SpyAnswers& answers) : answers_(&answers) {}
  // It keeps a pointer: answers that end with the statement cannot be kept.
  explicit SpyRecipe(const SpyAnswers&& answers) = delete;

  [[nodiscard]] std::string getDescription() const {
    return answers_->describe();
  }
  [[nodiscard]] std::int32_t getCost() const { return answers_->charge(); }

 private:
  const SpyAnswers* answers_;
};

}  // namespace brewtest
