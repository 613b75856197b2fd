// The condiment wrappers: each is a beverage that wraps another one. Each
// condiment appends its words, in place, to the text its wrapped beverage
// returned and returns that same text, so a chain of any depth builds its
// description in time linear in its length.
#pragma once

#include <cstdint>
#include <string>

#include "beverage.h"

// Wraps a beverage it does not own and passes both answers through unchanged.
// The wrapped beverage must be alive whenever the wrapper is asked anything;
// destroying the wrapper never touches it.
class BeverageDecorator : public IBeverage {
 public:
  explicit BeverageDecorator(IBeverage* wrapped) : beverage(wrapped) {}
  BeverageDecorator(const BeverageDecorator&) = delete;
  BeverageDecorator& operator=(const BeverageDecorator&) = delete;

  [[nodiscard]] std::string getDescription() const override {
    return beverage->getDescription();
  }
  [[nodiscard]] std::int32_t getCost() const override {
    return beverage->getCost();
  }

 protected:
  IBeverage* beverage;
};

// Adds milk: ", with milk" and 2 dollars.
class MilkDecorator final : public BeverageDecorator {
 public:
  explicit MilkDecorator(IBeverage* wrapped) : BeverageDecorator(wrapped) {}

  [[nodiscard]] std::string getDescription() const override {
    std::string text = beverage->getDescription();
    text += ", with milk";
    return text;
  }
  [[nodiscard]] std::int32_t getCost() const override {
    return beverage->getCost() + 2;
  }
};

// Adds chocolate syrup: ", with chocolate syrup" and 1 dollar.
class ChocolateSyrupDecorator final : public BeverageDecorator {
 public:
  explicit ChocolateSyrupDecorator(IBeverage* wrapped)
      : BeverageDecorator(wrapped) {}

  [[nodiscard]] std::string getDescription() const override {
    std::string text = beverage->getDescription();
    text += ", with chocolate syrup";
    return text;
  }
  [[nodiscard]] std::int32_t getCost() const override {
    return beverage->getCost() + 1;
  }
};

// Adds whipped cream: ", with whipped cream" and 1 dollar.
class WhippedCreamDecorator final : public BeverageDecorator {
 public:
  explicit WhippedCreamDecorator(IBeverage* wrapped)
      : BeverageDecorator(wrapped) {}

  [[nodiscard]] std::string getDescription() const override {
    std::string text = beverage->getDescription();
    text += ", with whipped cream";
    return text;
  }
  [[nodiscard]] std::int32_t getCost() const override {
    return beverage->getCost() + 1;
  }
};

// Adds cinnamon powder (", with cinnamon powder" and 1 dollar) until
// removeCinnamon is called; from then on it passes both answers through.
class CinnamonDecorator final : public BeverageDecorator {
 public:
  explicit CinnamonDecorator(IBeverage* wrapped) : BeverageDecorator(wrapped) {}

  // Turns the condiment off for good; calling it again changes nothing.
  void removeCinnamon() { cinnamonRemoved = true; }

  // Both read the switch before asking the wrapped beverage: the answer is
  // the one for the switch as it stood when the request came in, even if
  // something the request reaches further down turns it off meanwhile.
  [[nodiscard]] std::string getDescription() const override {
    const bool removed = cinnamonRemoved;
    std::string text = beverage->getDescription();
    if (!removed) {
      text += ", with cinnamon powder";
    }
    return text;
  }
  [[nodiscard]] std::int32_t getCost() const override {
    const bool removed = cinnamonRemoved;
    const std::int32_t cost = beverage->getCost();
    return removed ? cost : cost + 1;
  }

 private:
  bool cinnamonRemoved = false;
};
