// The kit the page's compile links with the driver: its serve, which
// served_kit.cpp defines for the design being compiled.
#pragma once

#include "menu/answer.h"
#include "menu/steps.h"

namespace brewmenu {

// The design's kit's serve.
Answer servedByKit(const Order& order, int repetitions);

}  // namespace brewmenu
