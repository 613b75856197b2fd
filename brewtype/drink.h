// The drink concept of brewtype: what every drink, base or condiment, answers.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>

namespace brewtype {

// A drink answers two questions on a const object: its description, as a
// std::string it hands over, and its cost in whole dollars, as a
// std::int32_t. Both types are required exactly, so that every condiment
// appends to a std::string of its own and adds to a std::int32_t, whatever
// it wraps.
template <class T>
concept Drink = requires(const T& drink) {
  { drink.getDescription() } -> std::same_as<std::string>;
  { drink.getCost() } -> std::same_as<std::int32_t>;
};

}  // namespace brewtype
