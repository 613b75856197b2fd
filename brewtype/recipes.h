// The recipes of brewtype: the two base drinks and the condiment templates;
// a condiment holds the drink it is added to, so a drink's whole recipe is
// its type.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "drink.h"

namespace brewtype {

// The innermost drink of an espresso. It holds nothing, so its answers are
// static; a condiment asks them through its member as it asks any drink.
class Espresso {
 public:
  [[nodiscard]] static std::string getDescription() {
    return "Shot of espresso";
  }
  [[nodiscard]] static constexpr std::int32_t getCost() { return 3; }
};

// The innermost drink of a decaf, as empty as the espresso.
class Decaf {
 public:
  [[nodiscard]] static std::string getDescription() {
    return "Cup of decaf coffee";
  }
  [[nodiscard]] static constexpr std::int32_t getCost() { return 2; }
};

// Every condiment below holds the drink it is added to by value, as its only
// drink member: no pointer, no heap object, no virtual call; copying it
// copies the whole drink. Its constructor is explicit, so that a drink never
// turns into a condiment unasked. It appends its words, in place, to the text
// its drink returned, so a drink of any depth builds its description in time
// linear in its length. To wrap a condiment in one of its own kind, spell the
// type (MilkDecorator<MilkDecorator<Espresso>>{milk}): MilkDecorator{milk}
// deduces a copy of milk.

// Adds milk: ", with milk" and 2 dollars.
template <Drink D>
class MilkDecorator {
 public:
  constexpr explicit MilkDecorator(D wrapped) : drink(std::move(wrapped)) {}

  [[nodiscard]] std::string getDescription() const {
    std::string text = drink.getDescription();
    text += ", with milk";
    return text;
  }
  [[nodiscard]] constexpr std::int32_t getCost() const {
    return drink.getCost() + 2;
  }

 private:
  D drink;
};

// Adds chocolate syrup: ", with chocolate syrup" and 1 dollar.
template <Drink D>
class ChocolateSyrupDecorator {
 public:
  constexpr explicit ChocolateSyrupDecorator(D wrapped)
      : drink(std::move(wrapped)) {}

  [[nodiscard]] std::string getDescription() const {
    std::string text = drink.getDescription();
    text += ", with chocolate syrup";
    return text;
  }
  [[nodiscard]] constexpr std::int32_t getCost() const {
    return drink.getCost() + 1;
  }

 private:
  D drink;
};

// Adds whipped cream: ", with whipped cream" and 1 dollar.
template <Drink D>
class WhippedCreamDecorator {
 public:
  constexpr explicit WhippedCreamDecorator(D wrapped)
      : drink(std::move(wrapped)) {}

  [[nodiscard]] std::string getDescription() const {
    std::string text = drink.getDescription();
    text += ", with whipped cream";
    return text;
  }
  [[nodiscard]] constexpr std::int32_t getCost() const {
    return drink.getCost() + 1;
  }

 private:
  D drink;
};

// Adds cinnamon powder (", with cinnamon powder" and 1 dollar) until
// removeCinnamon is called; from then on it passes both answers through.
// The switch is part of this value: a copy made before keeps its cinnamon.
// Nothing a request reaches can reach this value, so when the switch is read
// does not matter; both answers read it after asking.
template <Drink D>
class CinnamonDecorator {
 public:
  constexpr explicit CinnamonDecorator(D wrapped) : drink(std::move(wrapped)) {}

  // Turns the condiment off for good; calling it again changes nothing.
  constexpr void removeCinnamon() { cinnamonRemoved = true; }

  [[nodiscard]] std::string getDescription() const {
    std::string text = drink.getDescription();
    if (!cinnamonRemoved) {
      text += ", with cinnamon powder";
    }
    return text;
  }
  [[nodiscard]] constexpr std::int32_t getCost() const {
    const std::int32_t cost = drink.getCost();
    return cinnamonRemoved ? cost : cost + 1;
  }

 private:
  D drink;
  bool cinnamonRemoved = false;
};

}  // namespace brewtype
