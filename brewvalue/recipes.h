// The recipes of brewvalue: the two base drinks and the condiments, each a
// plain value; a condiment holds the drink it is added to.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "drink.h"

namespace brewvalue {

// The innermost drink of an espresso chain. It holds nothing, so its
// answers are static; a drink asks them as it asks any recipe.
class Espresso {
 public:
  [[nodiscard]] static std::string getDescription() {
    return "Shot of espresso";
  }
  [[nodiscard]] static std::int32_t getCost() { return 3; }
};

// The innermost drink of a decaf chain, as stateless as the espresso.
class Decaf {
 public:
  [[nodiscard]] static std::string getDescription() {
    return "Cup of decaf coffee";
  }
  [[nodiscard]] static std::int32_t getCost() { return 2; }
};

// A condiment of fixed words and price, added to the drink it holds: the
// drink's own answer first, then the condiment's part appended to it (in
// place, so a chain of any depth builds its text in linear time).
class FixedCondiment {
 public:
  [[nodiscard]] std::string getDescription() const {
    std::string text = drink.getDescription();
    text += words;
    return text;
  }
  [[nodiscard]] std::int32_t getCost() const { return drink.getCost() + price; }

 protected:
  FixedCondiment(Drink wrapped, const char* text, std::int32_t amount)
      : drink(std::move(wrapped)), words(text), price(amount) {}

 private:
  Drink drink;
  const char* words;
  std::int32_t price;
};

// Adds milk: ", with milk" and 2 dollars.
class MilkDecorator final : public FixedCondiment {
 public:
  explicit MilkDecorator(Drink wrapped)
      : FixedCondiment(std::move(wrapped), ", with milk", 2) {}
};

// Adds chocolate syrup: ", with chocolate syrup" and 1 dollar.
class ChocolateSyrupDecorator final : public FixedCondiment {
 public:
  explicit ChocolateSyrupDecorator(Drink wrapped)
      : FixedCondiment(std::move(wrapped), ", with chocolate syrup", 1) {}
};

// Adds whipped cream: ", with whipped cream" and 1 dollar.
class WhippedCreamDecorator final : public FixedCondiment {
 public:
  explicit WhippedCreamDecorator(Drink wrapped)
      : FixedCondiment(std::move(wrapped), ", with whipped cream", 1) {}
};

// Adds cinnamon powder (", with cinnamon powder" and 1 dollar) unless this
// value's switch is off. The switch is part of the value: removeCinnamon
// changes this value only, copies made before keep their cinnamon, and once
// the value is made into a Drink its switch is fixed with it.
class CinnamonDecorator {
 public:
  explicit CinnamonDecorator(Drink wrapped) : drink(std::move(wrapped)) {}

  void removeCinnamon() { cinnamonRemoved = true; }

  [[nodiscard]] std::string getDescription() const {
    std::string text = drink.getDescription();
    if (!cinnamonRemoved) {
      text += ", with cinnamon powder";
    }
    return text;
  }
  [[nodiscard]] std::int32_t getCost() const {
    return cinnamonRemoved ? drink.getCost() : drink.getCost() + 1;
  }

 private:
  Drink drink;
  bool cinnamonRemoved = false;
};

}  // namespace brewvalue
