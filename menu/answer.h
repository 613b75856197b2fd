// The kits' vocabulary: what a design's kit answers for one order, and the
// hooks around its building and asking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "menu/allocations.h"
#include "menu/steps.h"

namespace brewmenu {

// A drink's two answers, where they were asked.
struct Answered {
  std::string description;
  std::int32_t cost = 0;
  bool asked = true;
};

// An object of the drink, for the page's memory view: one the kit holds
// (`holds` says what for), or a block built on the heap (`holds` empty), at
// `offset` from the lowest block.
struct Object {
  std::uintptr_t address = 0;
  std::size_t size = 0;
  std::string type;
  std::string holds;
  std::size_t offset = 0;
  std::string fields;  // its fields and their values as JSON, where read
};

// A pointer-sized word, `at` bytes into object `from`, that holds the
// address `into` bytes into object `to`.
struct Pointer {
  std::size_t from;
  std::size_t at;
  std::size_t to;
  std::size_t into;
};

// A drink's objects and the pointers between them, with a note on what is
// left out, if anything; `named` false where the kit names none.
struct Objects {
  bool named = false;
  std::vector<Object> objects;
  std::vector<Pointer> pointers;
  std::string note;
};

// One design's answer: the drink's description and cost, or why the design
// cannot make it; what building it and asking it allocated; a note on what
// the design did with the steps, where that needs saying; the copy's
// answer, where the steps copy the drink; and, when asked for, its objects
// and each layer's own answer.
struct Answer {
  bool made = false;
  std::string why;
  std::string description;
  std::int32_t cost = 0;
  Allocations build;
  Allocations ask;
  double checksum = 0;  // of every answer asked, so that none is left out
  std::string note;
  bool copied = false;
  Answered copy;
  Objects objects;
  std::size_t size = 0;  // sizeof the drink's type, where its kit says
  // Each layer's answers, innermost first, asked of the layer itself, and
  // how many nested calls of the design's answer for one layer.
  std::vector<Answered> layers;
  std::size_t callsPerLayer = 1;
};

// What the caller of a kit wants beyond the answer.
struct Wanted {
  bool objects = false;  // each object of the drink, into Answer::objects
  bool layers = false;   // each layer's answers, into Answer::layers
  // Of those, only the outermost layers whose calls this many calls can
  // reach, when not 0: a layer further in is not asked.
  std::size_t calls = 0;
  std::size_t drinkLayers = 0;  // the base and condiments of the order
  // Where given, reads each object's fields into Object::fields while the
  // objects live: the recording module's reader of the designs' layouts.
  void (*readFields)(Objects& objects) = nullptr;
};

// What the kit being asked now wants.
Wanted wanted();

// While it lives, what the kits asked want.
class Wanting {
 public:
  explicit Wanting(Wanted want);
  Wanting(const Wanting&) = delete;
  Wanting& operator=(const Wanting&) = delete;
  ~Wanting();

 private:
  Wanted before;
};

// The part of serving a drink whose calls the recording module records.
enum class Phase { none, building, asking };

// Called as each phase begins: the recording module records the calls of
// the building and those of the asking apart; the answering module does
// nothing.
void recordCalls(Phase phase);

// Begins `phase`, telling the module; returns the phase it ends.
Phase enterPhase(Phase phase);

// Around building a drink, from construction to `done`: counts its
// allocations, records its blocks when objects are wanted, and marks the
// building's calls for the recording module.
class Building {
 public:
  Building();
  Building(const Building&) = delete;
  Building& operator=(const Building&) = delete;
  ~Building();
  Allocations done();

 private:
  AllocationCount counting;
  bool building = true;
  Phase before;
};

// Asks `drink` `repetitions` times into `answer`, its calls recorded as
// `phase`'s (none: unrecorded, as a copy's are).
template <class Drink>
void askInto(const Drink& drink, int repetitions, Answer& answer,
             Phase phase = Phase::asking) {
  const AllocationCount counting;
  const Phase before = enterPhase(phase);
  for (int i = 0; i < repetitions; ++i) {
    {
      std::string description = drink.getDescription();
      answer.checksum += static_cast<double>(description.size());
      if (i + 1 == repetitions) {
        answer.description = std::move(description);
      }
    }  // Done with the text before the cost is asked for, as a report is.
    answer.cost = drink.getCost();
    answer.checksum += answer.cost;
  }
  enterPhase(before);
  answer.ask = counting.sinceStart();
  answer.made = true;
}

// Asks the copy, its calls unrecorded, into `answer`.
template <class Drink>
void askCopy(const Drink& copy, Answer& answer) {
  answer.copied = true;
  answer.copy.description = copy.getDescription();
  answer.copy.cost = copy.getCost();
}

// When each layer's answers are wanted, asks `layer` through the design's
// own interface, its calls unrecorded, and appends its answers. Only the
// recording module (BREW_WEB_RECORDING), whose allocations nobody counts,
// wants them; the answering module carries no code for it.
template <class Layer>
void answerLayer([[maybe_unused]] const Layer& layer,
                 [[maybe_unused]] Answer& answer) {
#ifdef BREW_WEB_RECORDING
  if (!wanted().layers) {
    return;
  }
  const Wanted want = wanted();
  const std::size_t reached = want.calls / answer.callsPerLayer + 1;
  if (want.calls != 0 && answer.layers.size() + reached < want.drinkLayers) {
    answer.layers.push_back({{}, 0, false});
    return;
  }
  const Phase before = enterPhase(Phase::none);
  answer.layers.push_back({layer.getDescription(), layer.getCost()});
  enterPhase(before);
#endif
}

// The object that holds a drink, or its copy, in the serving code: where it
// is, its bytes and type, and what it holds.
struct Held {
  const void* address;
  std::size_t size;
  std::string_view type;
  std::string_view holds;
};

// When objects are wanted, writes into `answer` the objects `held`, the
// blocks recorded while the drink was built, and each pointer from one of
// them to another: a pointer-sized word of one that holds an address
// within another; with a note on what the view leaves out, if anything.
void noteObjects(Answer& answer, std::initializer_list<Held> held,
                 std::string_view note = {});

// The answer of a design that cannot make the drink.
Answer notMade(std::string why);

// A kit's way of making an order and asking it `repetitions` times.
using Serve = Answer (*)(const Order& order, int repetitions);

// The drink of `steps` made by `serve` and asked `repetitions` times, what
// is `wanted` beside; not made, saying why, where the steps make no drink.
Answer serveSteps(Serve serve, std::string_view steps, int repetitions,
                  Wanted wanted = {});

// A note on the drink's cinnamon switches: the words of what one kind of
// `off` step did, or of both, where one cinnamon met each.
std::string switchNote(bool first, std::string_view firstWords, bool second,
                       std::string_view secondWords);

}  // namespace brewmenu
