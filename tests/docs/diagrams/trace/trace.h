// The call recorder behind the designs' sequence diagrams: what it records,
// and the sixth orders it is run on, one for each design that makes it.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

namespace brewtrace {

// While it lives, standard output goes to a recorder, and every call and
// return of an instrumented function, every write to standard output, every
// flush and every freed block is recorded in the order it happens.
class Recording {
 public:
  Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  ~Recording();
};

// Keeps what one object of the traced chain answered when asked directly.
void answered(const std::type_info& type, const std::string& description,
              std::int32_t cost);

// Says that the class template of this name, which a recording shows between
// two layers, cannot be asked directly: it holds the layer of its template
// argument, asks it even where the function is that layer's base's, and
// answers as it does.
void holdsItsArgument(const char* name);

// Asks a drink both questions, outside any recording, and keeps its answers.
template <class D>
void answer(const D& drink) {
  answered(typeid(drink), drink.getDescription(), drink.getCost());
}

// What a design's kit gives each layer of its sixth order, once recorded
// (traceSixthOrder in DESIGN/kit.h): each layer to ask, and the name of each
// class template that forwards between layers.
struct Tracing {
  template <class D>
  void asked(const D& drink) {
    answer(drink);
  }
  void forwards(const char* name) { holdsItsArgument(name); }
};

// Each design's, written from kit_trace.cpp.in: its kit builds its sixth
// order (whipped cream on chocolate syrup on milk on espresso), reports it
// through the design's printOrder under a Recording, then gives each layer
// of that chain, outermost first, to a Tracing.
#define BREW_DESIGN(design) void design##SixthOrder();
#include "sixth_order_designs.inc"
#undef BREW_DESIGN

// Writes what the last recording saw, then the answers and the forwarding
// templates kept, as JSON lines that name the design, to standard output;
// then forgets them all.
void report(const char* design);

}  // namespace brewtrace
