// brewtype's kit: how it makes a drink of the menu's steps, among those
// compiled into it, and asks it.
#pragma once

#include <cstddef>

#include "menu/answer.h"
#include "menu/steps.h"

namespace brewmenu::brewtype_kit {

// The order made as a value of the type its steps name, replayed in order,
// and asked `repetitions` times, its description then its cost, as the
// order report asks; not made where that type is not compiled in.
Answer serve(const Order& order, int repetitions);

// The drinks compiled in: every drink of up to `maxCondiments` condiments
// (the kit's parameter BREWTYPE_KIT_CONDIMENTS), `types` types in all.
struct Holds {
  std::size_t maxCondiments;
  std::size_t types;
};
Holds holds();

}  // namespace brewmenu::brewtype_kit
