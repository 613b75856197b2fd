// A test double for the beverage interface that logs every request.
#pragma once

#include <cstdint>
#include <string>

#include "brewstack/beverage.h"
#include "spy_answers.h"

namespace brewtest {

// A beverage that answers as its spy recipe does, each request logged in the
// recipe's answers, so a test sees exactly how a wrapper or the order report
// used it.
class SpyBeverage final : public IBeverage {
 public:
  explicit SpyBeverage(SpyRecipe answering) : recipe(answering) {}

  [[nodiscard]] std::string getDescription() const override {
    return recipe.getDescription();
  }
  [[nodiscard]] std::int32_t getCost() const override {
    return recipe.getCost();
  }

 private:
  SpyRecipe recipe;
};

}  // namespace brewtest
