// The recording module, createBrewCalls(): the calls a design's own classes
// make while a drink answers its description, then its cost. The designs'
// code in this module is built with every function's entry and exit hooked
// (-finstrument-functions); this file is not, so that the hooks are not
// hooked themselves.
#include <emscripten.h>
#include <emscripten/bind.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "answer.h"

// The name of the function at `entry` in the module's function table,
// from the module's name section (kept by --profiling-funcs, the names
// demangled by the linker), in memory from malloc; "" if it has none.
// The section is read from the module's own bytes, once.
// clang-format off
EM_JS(char*, brew_function_name, (std::uintptr_t entry), {
  if (!Module.brewFunctionNames) {
    var bytes = getBinary(wasmBinaryFile);
    var names = new Map();
    var at = 8;
    var number = function() {
      var value = 0;
      var shift = 0;
      var byte;
      do {
        byte = bytes[at++];
        value += (byte & 0x7f) * Math.pow(2, shift);
        shift += 7;
      } while (byte & 0x80);
      return value;
    };
    var text = function(length) {
      var read = UTF8ArrayToString(bytes, at, length);
      at += length;
      return read;
    };
    while (at < bytes.length) {
      var id = bytes[at++];
      var end = number();
      end += at;
      if (id === 0 && text(number()) === "name") {
        while (at < end) {
          var kind = bytes[at++];
          var kindEnd = number();
          kindEnd += at;
          if (kind === 1) {
            for (var count = number(); count > 0; --count) {
              var index = number();
              names.set(index, text(number()));
            }
          }
          at = kindEnd;
        }
      }
      at = end;
    }
    Module.brewFunctionNames = names;
  }
  var name = Module.brewFunctionNames.get(Number(wasmTable.get(entry).name)) || "";
  var size = lengthBytesUTF8(name) + 1;
  var copy = _malloc(size);
  stringToUTF8(name, copy, size);
  return copy;
})
// clang-format on

namespace brewweb {

namespace {

// One call of the design's own code: its function, and how many of the
// design's calls it is nested in.
struct Call {
  std::size_t depth;
  std::uintptr_t function;
};

// The most calls recorded for one drink: a diagram of more is unreadable.
constexpr std::size_t callLimit = 200;

struct Recording {
  bool on = false;
  std::string_view design;
  std::vector<Call> calls;
  bool capped = false;
  // For each function entered and not yet left: whether it is the design's.
  std::vector<bool> open;
  std::size_t depth = 0;
  // Each function's name, once looked up.
  std::unordered_map<std::uintptr_t, std::string> names;
};

Recording recording;

const std::string& nameOf(std::uintptr_t function) {
  auto found = recording.names.find(function);
  if (found == recording.names.end()) {
    const std::unique_ptr<char, decltype(&std::free)> name(
        brew_function_name(function), &std::free);
    found = recording.names.emplace(function, name.get()).first;
  }
  return found->second;
}

// Whether a function is the design's own: in its namespace (brewvalue,
// brewtype), or a member of a class in the global namespace, where
// brewstack's and brewswitch's classes are, each named in upper camel case
// as no other code in this module is.
bool isDesigns(std::string_view name, std::string_view design) {
  const std::string_view scope = name.substr(0, name.find("::"));
  if (scope.empty() || scope.size() == name.size()) {
    return false;
  }
  if (scope == design) {
    return true;
  }
  return scope.front() >= 'A' && scope.front() <= 'Z' &&
         scope.find_first_of(" <(") == std::string_view::npos;
}

std::string callsJson() {
  std::string json = R"({"made": true, "calls": [)";
  const char* separator = "";
  for (const Call& call : recording.calls) {
    json += separator;
    json += R"({"depth": )" + std::to_string(call.depth) + R"(, "name": )" +
            quoted(nameOf(call.function)) + "}";
    separator = ", ";
  }
  json += R"(], "capped": )";
  json += recording.capped ? "true" : "false";
  json += R"(, "limit": )" + std::to_string(callLimit) + "}";
  return json;
}

// The calls of the design's own classes while the drink answers, or why
// it is not made, as JSON.
std::string calls(const std::string& design, const std::string& steps) {
  recording.design = design;
  recording.calls.clear();
  recording.capped = false;
  const Answer answer = serve(design, steps, 1);
  return answer.made ? callsJson() : toJson(answer);
}

}  // namespace

void askingBegins() {
  recording.open.clear();
  recording.depth = 0;
  recording.on = true;
}

void askingEnds() { recording.on = false; }

}  // namespace brewweb

extern "C" {

// Entered: a hooked function, called from somewhere.
void __cyg_profile_func_enter(void* function, void* /*callSite*/) {
  using brewweb::recording;
  if (!recording.on) {
    return;
  }
  const auto address = reinterpret_cast<std::uintptr_t>(function);
  const bool designs =
      brewweb::isDesigns(brewweb::nameOf(address), recording.design);
  recording.open.push_back(designs);
  if (!designs) {
    return;
  }
  if (recording.calls.size() < brewweb::callLimit) {
    recording.calls.push_back({recording.depth, address});
  } else {
    recording.capped = true;
  }
  ++recording.depth;
}

// Left: the function last entered.
void __cyg_profile_func_exit(void* /*function*/, void* /*callSite*/) {
  using brewweb::recording;
  if (!recording.on || recording.open.empty()) {
    return;
  }
  if (recording.open.back()) {
    --recording.depth;
  }
  recording.open.pop_back();
}

// The call site a hooked function hands its hooks, which these do not use.
// Emscripten's own finds it in a JavaScript stack trace, at every call,
// and only with -sUSE_OFFSET_CONVERTER; defined here, it costs nothing.
void* emscripten_return_address(int /*level*/) { return nullptr; }
}

EMSCRIPTEN_BINDINGS(brew_calls) {
  emscripten::function("calls", &brewweb::calls);
  emscripten::function("designs", &brewweb::servedDesignsJson);
}
