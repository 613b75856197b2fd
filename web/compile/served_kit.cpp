// The design's kit named to the driver: compiled in the page with
// BREW_KIT_HEADER, the kit's header ("brewstack/kit.h"), and BREW_KIT, its
// namespace in brewmenu (brewstack_kit).
#include "web/compile/served_kit.h"

#include BREW_KIT_HEADER

brewmenu::Answer brewmenu::servedByKit(const Order& order, int repetitions) {
  return BREW_KIT::serve(order, repetitions);
}
