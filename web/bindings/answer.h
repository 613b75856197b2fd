// What a design answers for one order, and the hooks around its asking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "allocations.h"
#include "steps.h"

namespace brewweb {

// One design's answer: the drink's description and cost, or why the design
// cannot make it; what building it and asking it allocated; and a note on
// what the design did with the steps, where that needs saying.
struct Answer {
  bool made = false;
  std::string why;
  std::string description;
  std::int32_t cost = 0;
  Allocations build;
  Allocations ask;
  double checksum = 0;  // of every answer asked, so that none is left out
  std::string note;
};

// A design's way of making an order and asking it `repetitions` times, its
// description then its cost, as the order report asks. The answer holds the
// last answers; its ask allocations are those of all repetitions.
using Serve = Answer (*)(const Order& order, int repetitions);

// Each served design's, DESIGNServe, in its adapter
// tests/adapters/DESIGN_serve.cpp; served_designs.inc lists the designs.
#define BREW_DESIGN(design) \
  Answer design##Serve(const Order& order, int repetitions);
#include "served_designs.inc"
#undef BREW_DESIGN

// The answer of the design named `design` for the drink of `steps`, asked
// `repetitions` times; not made, saying why, when no design has that name or
// the steps make no drink.
Answer serve(std::string_view design, std::string_view steps, int repetitions);

// Called just before a drink is first asked and just after it was last
// asked: the recording module records the calls made in between; the
// answering module does nothing.
void askingBegins();
void askingEnds();

// Asks `drink` `repetitions` times, between the two hooks, into `answer`.
template <class Drink>
void askInto(const Drink& drink, int repetitions, Answer& answer) {
  const AllocationCount counting;
  askingBegins();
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
  askingEnds();
  answer.ask = counting.sinceStart();
  answer.made = true;
}

// The answer of a design that cannot make the drink.
Answer notMade(std::string why);

// The note on an order's `off` steps, for a design whose cinnamon can be
// switched off only while it is the outermost layer: `switched` when one
// was, `keptOn` when one was already inside another layer.
std::string switchNote(const Order& order, std::string_view switched,
                       std::string_view keptOn);

// The drinks brewtype's build holds: every drink of up to `maxCondiments`
// condiments, `types` types in all.
struct BrewtypeHolds {
  std::size_t maxCondiments;
  std::size_t types;
};
BrewtypeHolds brewtypeHolds();

// The answer as JSON: {"made": true, "description": ..., "cost": ...,
// "build": {"count": ..., "bytes": ...}, "ask": {...}, "note": ...}, or
// {"made": false, "why": ...}.
std::string toJson(const Answer& answer);

// The served designs, in order, as JSON: [{"design": ..., "title": ...,
// "about": ...}], the title and about in the words of the design's README.
std::string servedDesignsJson();

// A JSON string of `text`, quoted.
std::string quoted(std::string_view text);

}  // namespace brewweb
