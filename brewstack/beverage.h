// The beverage interface of the decorator chain and its two base beverages.
#pragma once

#include <cstdint>
#include <string>

// What every drink answers: its description and its cost in whole dollars.
// There is deliberately no virtual destructor: every object is destroyed
// through its concrete class by the code that created it.
class IBeverage {
 public:
  [[nodiscard]] virtual std::string getDescription() const = 0;
  [[nodiscard]] virtual std::int32_t getCost() const = 0;

 protected:
  // Filled by the base beverages only; every condiment wrapper leaves it empty.
  std::string description;
};

// The innermost drink of an espresso chain.
class Espresso final : public IBeverage {
 public:
  Espresso() { description = "Shot of espresso"; }
  Espresso(const Espresso&) = delete;
  Espresso& operator=(const Espresso&) = delete;

  [[nodiscard]] std::string getDescription() const override {
    return description;
  }
  [[nodiscard]] std::int32_t getCost() const override { return 3; }
};

// The innermost drink of a decaf chain.
class Decaf final : public IBeverage {
 public:
  Decaf() { description = "Cup of decaf coffee"; }
  Decaf(const Decaf&) = delete;
  Decaf& operator=(const Decaf&) = delete;

  [[nodiscard]] std::string getDescription() const override {
    return description;
  }
  [[nodiscard]] std::int32_t getCost() const override { return 2; }
};
