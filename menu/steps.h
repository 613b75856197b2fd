// The menu: the bases, the condiments and the steps of a drink, the
// parser of a drink's steps, and the seven orders every program reports.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brewmenu {

enum class Base { espresso, decaf };
enum class Condiment { milk, chocolate, whip, cinnamon, caramel };

// Each condiment by the name its step gives it.
inline constexpr std::array<std::pair<std::string_view, Condiment>, 5>
    condimentNames{{
        {"milk", Condiment::milk},
        {"chocolate", Condiment::chocolate},
        {"whip", Condiment::whip},
        {"cinnamon", Condiment::cinnamon},
        {"caramel", Condiment::caramel},
    }};

// One step after the base: a condiment wrapped around the drink so far; the
// most recent cinnamon layer switched off; or the drink so far copied, the
// later steps then applying to the original.
struct Step {
  enum class Kind { add, off, copy };
  Kind kind = Kind::add;
  Condiment condiment = Condiment::milk;  // the one added
  std::size_t layer = 0;        // the cinnamon switched off, innermost 0
  std::size_t layersSoFar = 0;  // layers in the drink when the step comes
};

// A drink to make: its base, then its steps in the learner's order; its
// layers are the condiments of its `add` steps, innermost first.
struct Order {
  Base base = Base::espresso;
  std::vector<Step> steps;
  std::vector<Condiment> layers;
  bool copied = false;
};

// The most layers an order may have: enough for any drink a learner
// composes, and few enough that every design answers at once.
inline constexpr std::size_t maxLayers = 1000;

// An order read from steps, or why the steps make none.
struct ReadOrder {
  Order order;
  std::string why;  // empty when the steps make an order
};

// The seven orders every design's program reports, in order, as steps.
inline constexpr std::array<std::string_view, 7> sevenOrders{
    "decaf",
    "decaf,whip",
    "espresso",
    "espresso,milk",
    "espresso,milk,chocolate",
    "espresso,milk,chocolate,whip",
    "espresso,milk,chocolate,whip,cinnamon,off",
};

// Reads "espresso,milk,cinnamon,copy,off": a base first, then any of milk,
// chocolate, whip, cinnamon, caramel, off (which switches off the most
// recent cinnamon layer, once) and copy (once).
ReadOrder readSteps(std::string_view steps);

// Whether the order has a layer of `condiment`: a design without it refuses
// the drink.
bool hasLayer(const Order& order, Condiment condiment);

}  // namespace brewmenu
