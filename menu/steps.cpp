// Reading the page's steps into an order, kept in the learner's order.
#include "menu/steps.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brewmenu {

namespace {

std::optional<Base> baseNamed(std::string_view step) {
  if (step == "espresso") {
    return Base::espresso;
  }
  if (step == "decaf") {
    return Base::decaf;
  }
  return std::nullopt;
}

std::optional<Condiment> condimentNamed(std::string_view step) {
  // The match is exact: a capital letter or a space around the name finds nothing.
  for (const auto& [name, condiment] : condimentNames) {
    if (step == name) {
      return condiment;
    }
  }
  return std::nullopt;
}

// The order is left empty, so nothing of the steps read before the refusal reaches the caller.
ReadOrder refused(std::string why) { return ReadOrder{{}, std::move(why)}; }

}  // namespace

ReadOrder readSteps(std::string_view steps) {
  ReadOrder read;
  // Index of the most recent cinnamon layer, if any.
  std::optional<std::size_t> cinnamon;
  // Whether that layer is switched off already.
  bool latestOff = false;
  std::size_t number = 0;
  std::size_t start = 0;
  // With <=, an empty piece at the end is still read as a step: "espresso," is refused at its
  // empty step 2, and empty input at step 1. After the last piece `start` is one past the size,
  // which ends the loop.
  while (start <= steps.size()) {
    const std::size_t comma = steps.find(',', start);
    const std::size_t end =
        comma == std::string_view::npos ? steps.size() : comma;
    const std::string_view step = steps.substr(start, end - start);
    start = end + 1;
    ++number;
    // Quotes at most 20 characters of the step, so that a long one cannot swell the message.
    const auto shown = [&] {
      return "step " + std::to_string(number) + " (\"" +
             std::string(step.substr(0, 20)) + "\")";
    };
    if (number == 1) {
      const std::optional<Base> base = baseNamed(step);
      if (!base) {
        return refused(shown() +
                       " is not a base: a drink starts with espresso "
                       "or decaf");
      }
      read.order.base = *base;
    } else if (baseNamed(step)) {
      return refused(shown() + " is a base: only the first step is one");
    } else if (step == "off") {
      if (!cinnamon) {
        return refused(shown() +
                       " switches cinnamon off, and there is none "
                       "yet");
      }
      // Only the latest cinnamon is tracked, so cinnamon,cinnamon,off,off is refused although the
      // first is still on. A copy in between changes nothing here.
      if (latestOff) {
        return refused(shown() +
                       " switches cinnamon off, and the latest is off "
                       "already");
      }
      latestOff = true;
      // In espresso,milk,cinnamon,off the step gets layer 1, the cinnamon's index, and 2 layers so
      // far. The layer itself stays in `layers`.
      read.order.steps.push_back({Step::Kind::off, Condiment::cinnamon,
                                  *cinnamon, read.order.layers.size()});
    } else if (step == "copy") {
      if (read.order.copied) {
        return refused(shown() +
                       " copies the drink again: a drink is copied once");
      }
      read.order.copied = true;
      read.order.steps.push_back(
          {Step::Kind::copy, Condiment::milk, 0, read.order.layers.size()});
    } else if (const std::optional<Condiment> condiment =
                   condimentNamed(step)) {
      // Checked before adding, so layer 1000 is accepted and the next refused. This bounds the
      // other steps too: each cinnamon allows one off, and the drink one copy.
      if (read.order.layers.size() == maxLayers) {
        return refused("more than " + std::to_string(maxLayers) +
                       " layers: the page's limit");
      }
      if (*condiment == Condiment::cinnamon) {
        // The size before the push below is the index this layer is about to get. A new cinnamon
        // starts switched on, so another off may follow.
        cinnamon = read.order.layers.size();
        latestOff = false;
      }
      // Recorded before the layer is pushed, so `layersSoFar` counts only the layers beneath it: 0
      // for the first condiment.
      read.order.steps.push_back(
          {Step::Kind::add, *condiment, 0, read.order.layers.size()});
      read.order.layers.push_back(*condiment);
    } else {
      return refused(shown() +
                     " is none of espresso, decaf, milk, chocolate, "
                     "whip, cinnamon, caramel, off, copy");
    }
  }
  return read;
}

// A cinnamon layer that was switched off still counts, since off never removes it from `layers`.
bool hasLayer(const Order& order, Condiment condiment) {
  return std::find(order.layers.begin(), order.layers.end(), condiment) !=
         order.layers.end();
}

}  // namespace brewmenu
