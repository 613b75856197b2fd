// The recording module, createBrewCalls(): the calls a design's own classes
// make while a drink is built, and while it answers its description, then
// its cost, each with the value it returned and where its function is
// defined; the types that served it; and its objects with their fields. The
// designs' code in this module is built with every function's entry and exit
// hooked
// (-finstrument-functions); this file is not, so that the hooks are not
// hooked themselves.
#include <emscripten.h>
#include <emscripten/bind.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fields.h"
#include "menu/answer.h"
#include "menu/json.h"
#include "serve.h"

// The module's name section (kept by --profiling-funcs, the names
// demangled by the linker), read from the module's own bytes, once, into
// Module.brewFunctionNames: each function's name by its index.
// clang-format off
EM_JS(void, brew_read_names, (), {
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
})

// The name of the function at `entry` in the module's function table, in
// memory from malloc; "" if it has none.
EM_JS(char*, brew_function_name, (std::uintptr_t entry), {
  brew_read_names();
  var name = Module.brewFunctionNames.get(Number(wasmTable.get(entry).name)) || "";
  var size = lengthBytesUTF8(name) + 1;
  var copy = _malloc(size);
  stringToUTF8(name, copy, size);
  return copy;
})
// clang-format on

// Every function's name in the module's name section, each ended by a
// newline, in memory from malloc.
// clang-format off
EM_JS(char*, brew_function_names, (), {
  brew_read_names();
  var names = Array.from(Module.brewFunctionNames.values()).join("\n") + "\n";
  var size = lengthBytesUTF8(names) + 1;
  var copy = _malloc(size);
  stringToUTF8(names, copy, size);
  return copy;
})
// clang-format on

namespace brewweb {

using brewmenu::Answered;
using brewmenu::Phase;
using brewmenu::quoted;
using brewmenu::toJson;

namespace {

// One call of the design's own code: its function, and how many of the
// design's calls it is nested in.
struct Call {
  std::size_t depth;
  std::uintptr_t function;
};

// The most calls recorded for one drink: a diagram of more is unreadable.
constexpr std::size_t callLimit = 200;

// The calls of one phase.
struct Calls {
  std::vector<Call> calls;
  bool capped = false;
};

struct Recording {
  Phase phase = Phase::none;
  std::string_view design;
  Calls building;
  Calls asking;
  // For each function entered and not yet left: whether it is the design's.
  std::vector<bool> open;
  std::size_t depth = 0;
  // Each function's name, once looked up.
  std::unordered_map<std::uintptr_t, std::string> names;
  // Whether each function entered is the design's, for the design last
  // asked about.
  std::string designAsked;
  std::unordered_map<std::uintptr_t, bool> designs;
  bool hooking = false;  // while a hook runs
};

Recording recording;

// Marks a hook running for its lifetime.
class Hooking {
 public:
  Hooking() { recording.hooking = true; }
  Hooking(const Hooking&) = delete;
  Hooking& operator=(const Hooking&) = delete;
  ~Hooking() { recording.hooking = false; }
};

const std::string& nameOf(std::uintptr_t function) {
  auto found = recording.names.find(function);
  if (found == recording.names.end()) {
    const std::unique_ptr<char, decltype(&std::free)> name(
        brew_function_name(function), &std::free);
    found = recording.names.emplace(function, name.get()).first;
  }
  return found->second;
}

// A function's qualified name without the return type that the demangler
// writes first for a function template's specialisation: "brewvalue::
// Espresso&& std::__2::forward<brewvalue::Espresso>(...)" gives
// "std::__2::forward<brewvalue::Espresso>(...)".
std::string_view qualified(std::string_view name) {
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (depth == 0 && c == '(') {
      break;
    }
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      --depth;
    } else if (depth == 0 && c == ' ') {
      start = i + 1;
    }
  }
  return name.substr(start);
}

// Whether a function is the design's own: in its namespace (brewvalue,
// brewtype), or a member of a class in the global namespace, where
// brewstack's and brewswitch's classes are, each named in upper camel case
// as no other code in this module is.
bool isDesigns(std::string_view name, std::string_view design) {
  const std::string_view function = qualified(name);
  const std::string_view scope = function.substr(0, function.find("::"));
  if (scope.empty() || scope.size() == function.size()) {
    return false;
  }
  if (scope == design) {
    return true;
  }
  return scope.front() >= 'A' && scope.front() <= 'Z' &&
         scope.find_first_of(" <(") == std::string_view::npos;
}

// A member function's class and its own name: "brewtype::MilkDecorator<
// brewtype::Espresso>::getCost() const" gives "brewtype::MilkDecorator<
// brewtype::Espresso>" and "getCost() const"; the class is empty for a
// function of no class.
std::pair<std::string_view, std::string_view> classAndMember(
    std::string_view name) {
  const std::string_view function = qualified(name);
  int depth = 0;
  std::size_t cut = std::string_view::npos;
  for (std::size_t i = 0; i < function.size(); ++i) {
    const char c = function[i];
    if (depth == 0 && c == '(') {
      break;
    }
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      --depth;
    } else if (depth == 0 && c == ':' && i + 1 < function.size() &&
               function[i + 1] == ':') {
      cut = i;
    }
  }
  if (cut == std::string_view::npos) {
    return {{}, function};
  }
  return {function.substr(0, cut), function.substr(cut + 2)};
}

// The returned value of a call of `name` by the layer it belongs to: the
// description or the cost that layer answers, as JSON; null where there is
// none to give.
std::string returned(std::string_view name, std::size_t depth,
                     const Answer& answer) {
  const std::size_t layer = depth / answer.callsPerLayer;
  const std::string_view member = classAndMember(name).second;
  if (layer >= answer.layers.size()) {
    return "null";
  }
  const Answered& answered = answer.layers[answer.layers.size() - 1 - layer];
  if (!answered.asked) {
    return "null";
  }
  if (member.starts_with("getDescription(")) {
    return quoted(answered.description);
  }
  if (member.starts_with("getCost(")) {
    return std::to_string(answered.cost);
  }
  return "null";
}

// Where a function of the designs' is defined: its file, line, and the
// line itself, from the kits' debug information (function_lines.inc,
// written by function_lines.py when the module was built).
struct Defined {
  std::string_view function;  // without template arguments or return type
  std::string_view file;
  int line;
  std::string_view text;
  bool onObject;  // a member function called on an object, not a static one
};

constexpr Defined definitions[] = {
#include "function_lines.inc"
};

// A function's name as function_lines.py keys it: every template argument
// list left out, then the return type before the name.
std::string definedName(std::string_view name) {
  std::string plain;
  int depth = 0;
  for (const char c : name) {
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      --depth;
    } else if (depth == 0) {
      plain += c;
    }
  }
  const std::size_t paren = std::min(plain.find('('), plain.size());
  const std::size_t space = plain.rfind(' ', paren);
  return space == std::string::npos ? plain : plain.substr(space + 1);
}

// Where the function named `name` is defined, as JSON; null where the kits'
// debug information does not say.
std::string definedJson(std::string_view name) {
  static const auto byName = [] {
    std::unordered_map<std::string_view, const Defined*> found;
    for (const Defined& defined : definitions) {
      found.emplace(defined.function, &defined);
    }
    return found;
  }();
  const auto found = byName.find(definedName(name));
  if (found == byName.end()) {
    return "null";
  }
  const Defined& defined = *found->second;
  return R"({"file": )" + quoted(defined.file) + R"(, "line": )" +
         std::to_string(defined.line) + R"(, "text": )" + quoted(defined.text) +
         R"(, "onObject": )" + (defined.onObject ? "true" : "false") + "}";
}

std::string callsJson(const Calls& calls, const Answer* answer) {
  std::string json = "[";
  const char* separator = "";
  for (const Call& call : calls.calls) {
    const std::string& name = nameOf(call.function);
    json += separator;
    json += R"({"depth": )" + std::to_string(call.depth) + R"(, "name": )" +
            quoted(name) + R"(, "defined": )" + definedJson(name);
    if (answer != nullptr) {
      json += R"(, "returns": )" + returned(name, call.depth, *answer);
    }
    json += "}";
    separator = ", ";
  }
  return json + "]";
}

// The calls of the design's own classes while the drink answers, each with
// the value it returned, and those while it was built, or why it is not
// made, as JSON.
std::string calls(const std::string& design, const std::string& steps) {
  recording.design = design;
  recording.building = {};
  recording.asking = {};
  const Answer answer =
      serve(design, steps, 1, Wanted{false, true, callLimit, 0});
  if (!answer.made) {
    return toJson(answer);
  }
  return R"({"made": true, "calls": )" +
         callsJson(recording.asking,
                   answer.layers.empty() ? nullptr : &answer) +
         R"(, "capped": )" + (recording.asking.capped ? "true" : "false") +
         R"(, "build": )" + callsJson(recording.building, nullptr) +
         R"(, "buildCapped": )" +
         (recording.building.capped ? "true" : "false") + R"(, "limit": )" +
         std::to_string(callLimit) + "}";
}

// Each class of a design's, with its member functions in this module.
using Classes = std::map<std::string, std::vector<std::string>, std::less<>>;

// A design's classes in the module: those of its namespace, or, for a
// design in the global namespace, every class there, which all such
// designs share.
struct ModuleClasses {
  Classes classes;
  bool shared = false;
};

const ModuleClasses& classesOf(std::string_view design) {
  static std::map<std::string, ModuleClasses, std::less<>> designs;
  auto found = designs.find(design);
  if (found != designs.end()) {
    return found->second;
  }
  static const std::string all = [] {
    const std::unique_ptr<char, decltype(&std::free)> names(
        brew_function_names(), &std::free);
    return std::string(names.get());
  }();
  ModuleClasses inModule;
  for (const bool global : {false, true}) {
    for (std::size_t start = 0; start < all.size();) {
      const std::size_t end = all.find('\n', start);
      const std::string_view name(all.data() + start, end - start);
      start = end + 1;
      const auto [owner, member] = classAndMember(name);
      const bool inNamespace = owner.starts_with(design) &&
                               owner.substr(design.size()).starts_with("::");
      if (owner.empty() || !isDesigns(name, design) || inNamespace == global) {
        continue;
      }
      // One name for each function: the linker tells apart two functions
      // of one demangled name (a destructor's variants) by a suffix ".N".
      std::string_view own = member;
      const std::size_t dot = own.find_last_of('.');
      if (dot != std::string_view::npos &&
          own.find_first_not_of("0123456789", dot + 1) ==
              std::string_view::npos) {
        own = own.substr(0, dot);
      }
      std::vector<std::string>& functions =
          inModule.classes[std::string(owner)];
      if (std::find(functions.begin(), functions.end(), own) ==
          functions.end()) {
        functions.emplace_back(own);
      }
    }
    if (!inModule.classes.empty()) {
      inModule.shared = global;
      break;
    }
  }
  return designs.emplace(std::string(design), std::move(inModule))
      .first->second;
}

std::string namesJson(const std::vector<std::string>& names) {
  std::string json = "[";
  for (const std::string& name : names) {
    json += (json.size() > 1 ? ", " : "") + quoted(name);
  }
  return json + "]";
}

// The types that made and answered the drink: each class whose functions
// were called to build it and ask it, with every member function the
// compiler made for it in this module; and the design's classes in the
// whole module, listed where they are few, "shared" where the design is in
// the global namespace, whose classes all such designs share.
std::string types(const std::string& design, const std::string& steps) {
  recording.design = design;
  recording.building = {};
  recording.asking = {};
  const Answer answer = serve(design, steps, 1);
  if (!answer.made) {
    return toJson(answer);
  }
  const ModuleClasses& inModule = classesOf(design);
  const Classes& classes = inModule.classes;
  std::vector<std::string> used;
  std::string drink;
  for (const Calls* calls : {&recording.building, &recording.asking}) {
    for (const Call& call : calls->calls) {
      const std::string_view owner =
          classAndMember(nameOf(call.function)).first;
      if (calls == &recording.asking && call.depth == 0 && drink.empty()) {
        drink = owner;
      }
      if (!owner.empty() &&
          std::find(used.begin(), used.end(), owner) == used.end()) {
        used.emplace_back(owner);
      }
    }
  }
  std::string json =
      R"({"made": true, "drink": )" + quoted(drink) + R"(, "size": )" +
      (answer.size == 0 ? std::string("null") : std::to_string(answer.size)) +
      R"(, "classes": [)";
  const char* separator = "";
  for (const std::string& name : used) {
    const auto found = classes.find(name);
    json += separator;
    json += R"({"name": )" + quoted(name) + R"(, "functions": )" +
            namesJson(found == classes.end() ? std::vector<std::string>{}
                                             : found->second) +
            "}";
    separator = ", ";
  }
  constexpr std::size_t listed = 32;
  std::vector<std::string> all;
  if (classes.size() <= listed) {
    for (const auto& [name, functions] : classes) {
      all.push_back(name);
    }
  }
  json += R"(], "shared": )" + std::string(inModule.shared ? "true" : "false") +
          R"(, "inModule": )" + std::to_string(classes.size()) +
          R"(, "moduleClasses": )" +
          (classes.size() <= listed ? namesJson(all) : std::string("null")) +
          "}";
  return json;
}

// Each object of the drink, with its fields and their values, and each
// pointer between them, as JSON. No call is recorded meanwhile: the
// recording's own allocations would be among the drink's blocks.
std::string objects(const std::string& design, const std::string& steps) {
  const Hooking quiet;
  Wanted want{true, false};
  want.readFields = &readFields;
  return brewmenu::objectsJson(design, serve(design, steps, 1, want));
}

}  // namespace

}  // namespace brewweb

void brewmenu::recordCalls(Phase phase) {
  using brewweb::recording;
  recording.open.clear();
  recording.depth = 0;
  recording.phase = phase;
}

extern "C" {

// Entered: a hooked function, called from somewhere. The hooks' own calls
// reach hooked functions too, where the linker kept a hooked copy of an
// inline function of the standard library: those are not recorded.
void __cyg_profile_func_enter(void* function, void* /*callSite*/) {
  using brewweb::recording;
  if (recording.phase == brewweb::Phase::none || recording.hooking) {
    return;
  }
  const brewweb::Hooking hooking;
  const auto address = reinterpret_cast<std::uintptr_t>(function);
  if (recording.designAsked != recording.design) {
    recording.designs.clear();
    recording.designAsked = recording.design;
  }
  auto known = recording.designs.find(address);
  if (known == recording.designs.end()) {
    known = recording.designs
                .emplace(address, brewweb::isDesigns(brewweb::nameOf(address),
                                                     recording.design))
                .first;
  }
  const bool designs = known->second;
  recording.open.push_back(designs);
  if (!designs) {
    return;
  }
  brewweb::Calls& calls = recording.phase == brewweb::Phase::building
                              ? recording.building
                              : recording.asking;
  if (calls.calls.size() < brewweb::callLimit) {
    calls.calls.push_back({recording.depth, address});
  } else {
    calls.capped = true;
  }
  ++recording.depth;
}

// Left: the function last entered.
void __cyg_profile_func_exit(void* /*function*/, void* /*callSite*/) {
  using brewweb::recording;
  if (recording.phase == brewweb::Phase::none || recording.hooking ||
      recording.open.empty()) {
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
  emscripten::function("types", &brewweb::types);
  emscripten::function("objects", &brewweb::objects);
}
