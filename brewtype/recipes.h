// The recipes of brewtype: the two base drinks and the four condiment
// templates; a condiment holds the drink it is added to, so a drink's whole
// recipe is its type.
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
// drink member: there is no pointer, no heap object and no virtual call, and
// copying a condiment copies the whole drink. Its constructor is explicit, so
// a drink never turns into a condiment unasked: the two arms of
// `flag ? MilkDecorator<Espresso>{Espresso{}} : Espresso{}` are different
// types with no conversion between them, and the expression does not compile;
// which recipe a drink has is decided when it is compiled.
// getDescription appends the condiment's words, in place, to the text its
// drink returned and returns that same text, so a drink of any depth builds
// its description in time linear in its length.
// Class template argument deduction: `MilkDecorator{milk}`, with `milk` a
// MilkDecorator<Espresso>, deduces a copy of `milk`, not milk added twice
// (the copy deduction candidate is preferred); to wrap a condiment in one of
// its own kind, spell the type, as in
// MilkDecorator<MilkDecorator<Espresso>>{milk}.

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
// The switch is part of this value: removeCinnamon changes this value only,
// and a copy made before keeps its cinnamon.
// When the switch is read does not matter here. brewstack's wrapper reads
// it before asking the drink it points to, since a request travels through
// pointers to objects that might reach back and turn it off meanwhile.
// brewvalue's reads it after asking in getDescription and before in getCost
// (the condition of its ?: comes first), which is sound there too: a drink
// owns its recipe, and no other object points into it. Here the drink is a
// member held by value and asked through const member functions, and the drinks
// made here hold nothing but values nested inside them: nothing the request
// reaches can reach this value, so the switch reads the same before and
// after. Both answers read it after asking, as the text is built.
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
