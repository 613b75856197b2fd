// brewvalue's kit: how it makes any drink of the menu's steps and asks it.
#pragma once

#include "menu/answer.h"
#include "menu/steps.h"

namespace brewmenu::brewvalue_kit {

// The order made in brewvalue's own way, its steps replayed in order, and asked
// `repetitions` times, its description then its cost, as the order report
// asks: the last answers, the allocations of building it and of all the
// repetitions, and, where wanted, its objects and each layer's answers.
Answer serve(const Order& order, int repetitions);

}  // namespace brewmenu::brewvalue_kit
