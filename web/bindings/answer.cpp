// The served designs by name, and their answers as JSON.
#include "answer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brewweb {

namespace {

// The current request and phase are kept for the whole module, so code called from serve can read
// them without being handed them. One serve at a time is assumed, since a nested one would
// overwrite and then clear them.
Wanted wantedNow;
Phase phaseNow = Phase::none;

}  // namespace

Wanted wanted() { return wantedNow; }

// Gives back the phase it replaces so that the caller can restore it, as Building does. The phase
// is stored before recordCalls is told of it.
Phase enterPhase(Phase phase) {
  const Phase before = phaseNow;
  phaseNow = phase;
  recordCalls(phase);
  return before;
}

Answer serve(std::string_view design, std::string_view steps, int repetitions,
             Wanted wanted) {
  static constexpr std::array designs{
#define BREW_DESIGN(design) \
  std::pair<std::string_view, Serve>{#design, &design##Serve},
#include "served_designs.inc"
#undef BREW_DESIGN
  };
  for (const auto& [name, serveIt] : designs) {
    if (name != design) {
      continue;
    }
    // Steps are read only once the name has matched, so an unknown design is reported even if its
    // steps are bad too.
    const ReadOrder read = readSteps(steps);
    if (!read.why.empty()) {
      return notMade(read.why);
    }
    wantedNow = wanted;
    // Set after the copy above, which would overwrite it. It is one more than the order's layers:
    // three layers give 4.
    wantedNow.drinkLayers = read.order.layers.size() + 1;
    Answer answer = serveIt(read.order, repetitions);
    // Cleared so that nothing outside this serve still sees its request.
    wantedNow = {};
    return answer;
  }
  return notMade("no design is named " + quoted(design));
}

Answer notMade(std::string why) {
  Answer answer;
  answer.why = std::move(why);
  return answer;
}

Building::Building() : before(enterPhase(Phase::building)) {
  recordBlocks(wanted().objects);
}

// Restores the phase if the scope is left before done() was called. The flag prevents a second
// restore, which could put an old phase over a newer one.
Building::~Building() {
  if (building) {
    done();
  }
}

Allocations Building::done() {
  building = false;
  enterPhase(before);
  recordBlocks(false);
  return counting.sinceStart();
}

namespace {

// An object of the drink: held by the serving code, or a block it built.
struct Object {
  std::uintptr_t address;
  std::size_t size;
  std::string_view type;
  std::string_view holds;  // empty for a block
};

std::string objectJson(const Object& object, std::uintptr_t lowest) {
  std::string json = R"({"type": )" + quoted(object.type) + R"(, "size": )" +
                     std::to_string(object.size);
  // Offsets count from the lowest block, so they don't depend on where the heap lies: a block at
  // 4112 with the lowest at 4096 gets 16.
  if (object.holds.empty()) {
    json += R"(, "where": "heap", "offset": )" +
            std::to_string(object.address - lowest) + "}";
  } else {
    json += R"(, "where": "stack", "holds": )" + quoted(object.holds) + "}";
  }
  return json;
}

}  // namespace

// Must run while the held objects and their blocks still exist, because it reads their raw memory.
// Held objects come first, then blocks, and the pointers' "from" and "to" are positions in that
// combined list.
void noteObjects(Answer& answer, std::initializer_list<Held> held,
                 std::string_view note) {
  if (!wanted().objects) {
    return;
  }
  const Blocks blocks = recordedBlocks();
  std::vector<Object> objects;
  objects.reserve(held.size() + blocks.count);
  for (const Held& one : held) {
    objects.push_back({reinterpret_cast<std::uintptr_t>(one.address), one.size,
                       one.type, one.holds});
  }
  std::uintptr_t lowest = 0;
  for (std::size_t i = 0; i < blocks.count; ++i) {
    const Block& block = blocks.first[i];
    objects.push_back({block.address, block.size, block.name, {}});
    // The first block sets the minimum; comparing with the initial 0 would leave it at 0.
    lowest = i == 0 ? block.address : std::min(lowest, block.address);
  }
  std::string json = R"({"objects": [)";
  std::string pointers;
  for (std::size_t from = 0; from < objects.size(); ++from) {
    const Object& object = objects[from];
    json += (from == 0 ? "" : ", ") + objectJson(object, lowest);
    // Steps by whole words from the object's start. With 4-byte pointers, a 12-byte object is read
    // at 0, 4 and 8, and a tail shorter than a word is skipped.
    for (std::size_t at = 0; at + sizeof(std::uintptr_t) <= object.size;
         at += sizeof(std::uintptr_t)) {
      std::uintptr_t word = 0;
      std::memcpy(&word, reinterpret_cast<const void*>(object.address + at),
                  sizeof word);
      for (std::size_t to = 0; to < objects.size(); ++to) {
        const Object& target = objects[to];
        // A word counts as a pointer by its value alone, if it lies within another object. For a
        // target at 100 of size 16, the word 108 gives "into" 8, while 116 is already outside.
        // Pointers into the object itself are left out.
        if (to != from && word >= target.address &&
            word < target.address + target.size) {
          pointers += (pointers.empty() ? "" : ", ");
          pointers += R"({"from": )" + std::to_string(from) + R"(, "at": )" +
                      std::to_string(at) + R"(, "to": )" + std::to_string(to) +
                      R"(, "into": )" + std::to_string(word - target.address) +
                      "}";
        }
      }
    }
  }
  answer.objects = json + R"(], "pointers": [)" + pointers + R"(], "note": )" +
                   quoted(note) + "}";
}

std::string objectsJson(std::string_view design, const Answer& answer) {
  if (!answer.made) {
    return toJson(answer);
  }
  if (answer.objects.empty()) {
    return R"({"made": true, "objects": null, "why": )" +
           quoted(std::string(design) + "'s adapter names no objects") + "}";
  }
  // Drops the opening brace that noteObjects wrote, so that "made" can go in front of the members
  // already there.
  return R"({"made": true, )" + answer.objects.substr(1);
}

std::string servedDesignsJson() {
  return
#include "served_designs_json.inc"
      ;
}

std::string switchNote(bool first, std::string_view firstWords, bool second,
                       std::string_view secondWords) {
  // With "removed" and "kept", both flags give "one cinnamon removed; another: kept". A single
  // flag gives its words alone, and neither gives an empty text.
  if (first && second) {
    return "one cinnamon " + std::string(firstWords) +
           "; another: " + std::string(secondWords);
  }
  return std::string(first ? firstWords : second ? secondWords : "");
}

std::string quoted(std::string_view text) {
  std::string json;
  json.reserve(text.size() + 2);
  json += '"';
  // Each run of characters that need no escape appended at once, found with
  // plain pointers: in the recording module every function called here is
  // hooked, and a description of a thousand layers is long.
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at != end) {
    const char* plain = at;
    // The cast keeps UTF-8 bytes of 0x80 and above in the plain run; as signed chars they would be
    // negative and be taken for control characters.
    while (plain != end && *plain != '"' && *plain != '\\' &&
           static_cast<unsigned char>(*plain) >= 0x20) {
      ++plain;
    }
    json.append(at, static_cast<std::size_t>(plain - at));
    // The text ended with a plain run, so there is no character left to escape or to read.
    if (plain == end) {
      break;
    }
    const char c = *plain;
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else {
      std::array<char, 7> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\u%04x",
                    static_cast<unsigned>(c));
      json += escaped.data();
    }
    at = plain + 1;
  }
  json += '"';
  return json;
}

namespace {

std::string toJson(const Allocations& allocations) {
  return R"({"count": )" + std::to_string(allocations.count) +
         R"(, "bytes": )" + std::to_string(allocations.bytes) + "}";
}

}  // namespace

// An answer that was not made carries only its reason. The checksum and the objects are not
// written here, and "copy" is null unless a copy was made.
std::string toJson(const Answer& answer) {
  if (!answer.made) {
    return R"({"made": false, "why": )" + quoted(answer.why) + "}";
  }
  return R"({"made": true, "description": )" + quoted(answer.description) +
         R"(, "cost": )" + std::to_string(answer.cost) + R"(, "build": )" +
         toJson(answer.build) + R"(, "ask": )" + toJson(answer.ask) +
         R"(, "note": )" + quoted(answer.note) + R"(, "copy": )" +
         (answer.copied
              ? R"({"description": )" + quoted(answer.copy.description) +
                    R"(, "cost": )" + std::to_string(answer.copy.cost) + "}"
              : std::string("null")) +
         "}";
}

}  // namespace brewweb
