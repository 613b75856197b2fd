// The call recorder: -finstrument-functions hooks, a recording stream buffer
// and replaced deallocation, none of them instrumented themselves.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // dladdr
#endif
#include <cxxabi.h>
#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <streambuf>
#include <string>
#include <vector>

#include "trace.h"

// Turns one run of instrumented code into JSON lines. A Recording swaps the buffer of std::cout
// and raises a shared flag; until it ends, the profiling hooks, the stream buffer and operator
// delete append to one event array, so their order in it is the order in which things happened.
// Names stay raw addresses until report, which runs after the Recording has ended, resolves them,
// prints the events, then the answers and forwarders, and empties the state for the next design.
// NO_TRACE keeps the recorder's own functions from calling the hooks and so recording themselves.
#define NO_TRACE __attribute__((no_instrument_function))

namespace {

enum class Kind { Call, Return, Write, Flush, Free };

struct Event {
  Kind kind;
  void* function;         // Call and Return
  // Offsets rather than a pointer, with textEnd one past the last byte; both stay 0 for the other
  // kinds.
  std::size_t textBegin;  // Write: its bytes in `text`
  std::size_t textEnd;
};

struct Answer {
  std::string type;
  std::string description;
  std::int32_t cost;
};

// The recording itself: fixed arrays, since the hooks run inside the
// allocation functions and the stream buffer, and must not allocate.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
bool recording = false;
// Set once something did not fit and not cleared again: report ends the process when it finds it
// set.
bool overflowed = false;
std::array<Event, 8192> events{};
std::size_t eventCount = 0;
std::array<char, 65536> text{};
std::size_t textSize = 0;
// These two may allocate, unlike the arrays above, because they are filled outside a recording.
std::vector<Answer> answers;
std::vector<std::string> forwarders;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

NO_TRACE void add(Kind kind, void* function) {
  if (eventCount == events.size()) {
    overflowed = true;
    return;
  }
  events.at(eventCount++) = Event{kind, function, 0, 0};
}

NO_TRACE void addText(const char* bytes, std::size_t count) {
  // Bytes are taken whole or not at all: with 65530 held, 6 more fit and 7 are dropped. A full
  // event array refuses text too, even where it could join the last Write.
  if (textSize + count > text.size() || eventCount == events.size()) {
    overflowed = true;
    return;
  }
  // Consecutive writes make one Write event.
  if (eventCount == 0 || events.at(eventCount - 1).kind != Kind::Write) {
    // Starts empty at the current end of the text; the lines below extend it. Writing "ab" and
    // then "c" first thing gives one event with offsets 0 to 3.
    events.at(eventCount++) = Event{Kind::Write, nullptr, textSize, textSize};
  }
  std::memcpy(text.data() + textSize, bytes, count);
  textSize += count;
  events.at(eventCount - 1).textEnd = textSize;
}

// Takes standard output's bytes while recording: no buffer of its own, so
// each write arrives here at once and in order with the calls.
class RecordingBuffer : public std::streambuf {
 protected:
  NO_TRACE int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      const char byte = traits_type::to_char_type(c);
      addText(&byte, 1);
    }
    // Any value but eof means success, so the stream stays good even if the bytes were dropped;
    // report tells of that later.
    return traits_type::not_eof(c);
  }
  NO_TRACE std::streamsize xsputn(const char* bytes,
                                  std::streamsize count) override {
    addText(bytes, static_cast<std::size_t>(count));
    return count;
  }
  NO_TRACE int sync() override {
    add(Kind::Flush, nullptr);
    return 0;
  }
};

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
RecordingBuffer buffer;
std::streambuf* savedBuffer = nullptr;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

NO_TRACE std::string demangled(const char* name) {
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  // A name that is not a mangled C++ one, such as main, fails here and is returned as it is.
  if (status != 0 || plain == nullptr) {
    return name;
  }
  std::string result = plain;
  std::free(plain);  // NOLINT(cppcoreguidelines-no-malloc): the demangler's
  return result;
}

// The function's name, from the dynamic symbol table (-rdynamic), or "?"
// and its address for a function not in it (libc++ hides its inline ones).
NO_TRACE std::string functionName(void* function) {
  Dl_info info{};
  // dladdr finds the nearest symbol at or below the address, so without the comparison of
  // addresses a function missing from the table would take its neighbour's name.
  if (dladdr(function, &info) == 0 || info.dli_sname == nullptr ||
      info.dli_saddr != function) {
    std::array<char, 32> address{};
    std::snprintf(address.data(), address.size(), "?%p", function);
    return address.data();
  }
  return demangled(info.dli_sname);
}

NO_TRACE std::string json(const std::string& value) {
  std::string quoted = "\"";
  for (const char c : value) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04x",
                    static_cast<unsigned>(c));
      quoted += escape.data();
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

extern "C" {

NO_TRACE void __cyg_profile_func_enter(void* function, void* /*site*/) {
  if (recording) {
    add(Kind::Call, function);
  }
}

NO_TRACE void __cyg_profile_func_exit(void* function, void* /*site*/) {
  if (recording) {
    add(Kind::Return, function);
  }
}

}  // extern "C"

// Allocation as usual, and each block freed while recording is recorded.
NO_TRACE void* operator new(std::size_t size) {
  // malloc(0) may return null, which would look like exhausted memory, so at least one byte is
  // requested.
  void* block = std::malloc(size == 0 ? 1 : size);  // NOLINT
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}
NO_TRACE void* operator new[](std::size_t size) { return operator new(size); }
NO_TRACE void operator delete(void* block) noexcept {
  // Deleting null frees nothing and leaves no event. The other forms of delete all come through
  // here, so each block is recorded once.
  if (recording && block != nullptr) {
    add(Kind::Free, nullptr);
  }
  std::free(block);  // NOLINT(cppcoreguidelines-no-malloc)
}
NO_TRACE void operator delete[](void* block) noexcept {
  operator delete(block);
}
NO_TRACE void operator delete(void* block, std::size_t /*size*/) noexcept {
  operator delete(block);
}
NO_TRACE void operator delete[](void* block, std::size_t /*size*/) noexcept {
  operator delete(block);
}

namespace brewtrace {

NO_TRACE Recording::Recording() {
  // Sends bytes still pending to the real output before the switch, so they are neither recorded
  // nor lost.
  std::cout.flush();
  // There is one place for the old buffer, so Recordings must not nest: an inner one would
  // overwrite it with the recording buffer.
  savedBuffer = std::cout.rdbuf(&buffer);
  recording = true;
}

NO_TRACE Recording::~Recording() {
  // Cleared first, so that nothing done while restoring the stream is recorded.
  recording = false;
  std::cout.rdbuf(savedBuffer);
}

NO_TRACE void answered(const std::type_info& type,
                       const std::string& description, std::int32_t cost) {
  // Must run outside a Recording: growth of the vector frees its old block, which would show up as
  // a Free event.
  answers.push_back(Answer{demangled(type.name()), description, cost});
}

NO_TRACE void holdsItsArgument(const char* name) {
  forwarders.emplace_back(name);
}

NO_TRACE void report(const char* design) {
  // Checked before anything is printed, so that a truncated recording never passes for a whole
  // one.
  if (overflowed) {
    std::fprintf(stderr, "brew_trace: the recording of %s overflowed\n",
                 design);
    std::exit(1);  // NOLINT(concurrency-mt-unsafe): one thread
  }
  // Left open on purpose: each line adds its own fields and the closing brace.
  const std::string prefix = std::string("{\"design\": ") + json(design);
  for (std::size_t i = 0; i < eventCount; ++i) {
    const Event& event = events.at(i);
    std::string line = prefix;
    switch (event.kind) {
      case Kind::Call:
        line += ", \"event\": \"call\", \"function\": " +
                json(functionName(event.function));
        break;
      case Kind::Return:
        line += ", \"event\": \"return\", \"function\": " +
                json(functionName(event.function));
        break;
      case Kind::Write:
        line += ", \"event\": \"write\", \"text\": " +
                json(std::string(text.data() + event.textBegin,
                                 event.textEnd - event.textBegin));
        break;
      case Kind::Flush:
        line += ", \"event\": \"flush\"";
        break;
      case Kind::Free:
        line += ", \"event\": \"free\"";
        break;
    }
    std::cout << line << "}\n";
  }
  for (const Answer& answer : answers) {
    std::cout << prefix
              << ", \"event\": \"answer\", \"type\": " << json(answer.type)
              << ", \"description\": " << json(answer.description)
              << ", \"cost\": " << answer.cost << "}\n";
  }
  for (const std::string& name : forwarders) {
    std::cout << prefix
              << ", \"event\": \"forwarder\", \"name\": " << json(name)
              << "}\n";
  }
  // Resetting the counts is enough, since entries beyond them are not read.
  eventCount = 0;
  textSize = 0;
  answers.clear();
  forwarders.clear();
}

}  // namespace brewtrace
