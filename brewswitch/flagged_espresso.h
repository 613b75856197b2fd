// The flagged espresso: one class whose condiments are on/off flags.
#pragma once

#include <cstdint>
#include <string>

// An espresso with a flag per condiment it knows, fixed at construction.
// Description and cost are derived from the flags on every request.
class FlaggedEspresso {
 public:
  // Milk first, chocolate syrup second, each by read-only reference.
  // Every flag is a bool, so a call tells them apart by naming each in a
  // comment, which clang-tidy checks against the parameter's name.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
  FlaggedEspresso(const bool& milk, const bool& chocolateSyrup)
      : withMilk(milk), withChocolateSyrup(chocolateSyrup) {}

  [[nodiscard]] std::string getDescription() const {
    std::string text = "a shot of espresso";
    if (withMilk) {
      text += ", with milk";
    }
    if (withChocolateSyrup) {
      text += ", with chocolate syrup";
    }
    return text;
  }

  [[nodiscard]] std::int32_t getCost() const {
    std::int32_t cost = 3;
    if (withMilk) {
      cost += 2;
    }
    if (withChocolateSyrup) {
      cost += 1;
    }
    return cost;
  }

 private:
  bool withMilk;
  bool withChocolateSyrup;
};
