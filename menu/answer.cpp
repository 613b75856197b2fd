// The kits' hooks: what the kit asked wants, the phases of serving a drink,
// and a drink's objects found in memory.
#include "menu/answer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace brewmenu {

namespace {

// Two variables carry the context of the drink being served, so a kit takes only the order and the
// repetitions. serveSteps sets the wants around its call of the kit; Building and askInto switch
// the phase around construction and asking. Each change is undone by restoring the saved earlier
// value, so these scopes must nest. noteObjects reads the drink's own memory, so it has to run
// while the drink is alive.
Wanted wantedNow;
Phase phaseNow = Phase::none;

}  // namespace

Wanted wanted() { return wantedNow; }

Wanting::Wanting(Wanted want) : before(wantedNow) { wantedNow = want; }

Wanting::~Wanting() { wantedNow = before; }

Phase enterPhase(Phase phase) {
  const Phase before = phaseNow;
  phaseNow = phase;
  recordCalls(phase);
  return before;
}

Answer notMade(std::string why) {
  Answer answer;
  answer.why = std::move(why);
  return answer;
}

Answer serveSteps(Serve serve, std::string_view steps, int repetitions,
                  Wanted wanted) {
  const ReadOrder read = readSteps(steps);
  if (!read.why.empty()) {
    return notMade(read.why);
  }
  // The base is not among the layers, hence the one added: two condiments give 3. This overwrites
  // whatever count the caller passed.
  wanted.drinkLayers = read.order.layers.size() + 1;
  const Wanting wanting{wanted};
  return serve(read.order, repetitions);
}

Building::Building() : before(enterPhase(Phase::building)) {
  recordBlocks(wanted().objects);
}

// Ends the phase and the recording when building is left early, as by an exception; after `done`
// the flag is false and nothing runs twice.
Building::~Building() {
  if (building) {
    done();
  }
}

Allocations Building::done() {
  building = false;
  enterPhase(before);
  // Stopping keeps the recorded blocks, which noteObjects reads afterwards.
  recordBlocks(false);
  return counting.sinceStart();
}

void noteObjects(Answer& answer, std::initializer_list<Held> held,
                 std::string_view note) {
  if (!wanted().objects) {
    return;
  }
  const Blocks blocks = recordedBlocks();
  Objects& found = answer.objects;
  found.named = true;
  found.note = note;
  found.objects.reserve(held.size() + blocks.count);
  for (const Held& one : held) {
    found.objects.push_back({reinterpret_cast<std::uintptr_t>(one.address),
                             one.size,
                             std::string(one.type),
                             std::string(one.holds),
                             0,
                             {}});
  }
  // Offsets count from the lowest address, not the first allocation: blocks at 4160 and 4096 get
  // 64 and 0.
  std::uintptr_t lowest = 0;
  for (std::size_t i = 0; i < blocks.count; ++i) {
    lowest = i == 0 ? blocks.first[i].address
                    : std::min(lowest, blocks.first[i].address);
  }
  for (std::size_t i = 0; i < blocks.count; ++i) {
    const Block& block = blocks.first[i];
    found.objects.push_back({block.address,
                             block.size,
                             std::string(block.name),
                             {},
                             block.address - lowest,
                             {}});
  }
  const std::vector<Object>& objects = found.objects;
  for (std::size_t from = 0; from < objects.size(); ++from) {
    const Object& object = objects[from];
    // Adding on the left keeps the unsigned sizes from wrapping when an object is smaller than a
    // word; a shorter tail is skipped.
    for (std::size_t at = 0; at + sizeof(std::uintptr_t) <= object.size;
         at += sizeof(std::uintptr_t)) {
      std::uintptr_t word = 0;
      std::memcpy(&word, reinterpret_cast<const void*>(object.address + at),
                  sizeof word);
      for (std::size_t to = 0; to < objects.size(); ++to) {
        const Object& target = objects[to];
        // The end is exclusive, and an object's pointers into itself are left out.
        if (to != from && word >= target.address &&
            word < target.address + target.size) {
          found.pointers.push_back({from, at, to, word - target.address});
        }
      }
    }
  }
  if (wanted().readFields != nullptr) {
    wanted().readFields(found);
  }
}

std::string switchNote(bool first, std::string_view firstWords, bool second,
                       std::string_view secondWords) {
  if (first && second) {
    return "one cinnamon " + std::string(firstWords) +
           "; another: " + std::string(secondWords);
  }
  // With neither switch the note is empty.
  return std::string(first ? firstWords : second ? secondWords : "");
}

}  // namespace brewmenu
