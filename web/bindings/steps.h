// A drink as the page gives it: comma-separated steps, read into an order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brewweb {

enum class Base { espresso, decaf };
enum class Condiment { milk, chocolate, whip, cinnamon };

// One condiment wrapped around the drink so far, and whether a later `off`
// step switched it off: while it was the outermost layer, or once other
// layers had been wrapped around it.
struct Layer {
  Condiment condiment;
  bool offWhileOutermost = false;
  bool offWhileInside = false;
};

// A drink to make: its base, then its layers, innermost first.
struct Order {
  Base base = Base::espresso;
  std::vector<Layer> layers;
};

// The most layers an order may have: enough for any drink a learner
// composes, and few enough that every design answers at once.
inline constexpr std::size_t maxLayers = 1000;

// An order read from steps, or why the steps make none.
struct ReadOrder {
  Order order;
  std::string why;  // empty when the steps make an order
};

// Reads "espresso,milk,cinnamon,off": a base first, then any of milk,
// chocolate, whip, cinnamon and off (which switches off the most recent
// cinnamon layer, once).
ReadOrder readSteps(std::string_view steps);

}  // namespace brewweb
