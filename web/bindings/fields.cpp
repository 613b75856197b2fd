// The fields of a drink's objects, from the designs' record layouts that
// em++ printed when the module was built (record_layouts.inc, written by
// record_layouts.py), each read from the object's memory.
#include "fields.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "menu/json.h"

namespace brewweb {

namespace {

using brewmenu::Object;
using brewmenu::Objects;
using brewmenu::quoted;

// What a line of a layout is: a class and its size, or one of its direct
// members, by what it holds.
enum class Kind {
  record,
  vptr,
  base,
  layer,
  pointer,
  owner,
  text,
  flag,
  number,
  other
};

// One line of a layout: a class's size (Kind::record, `at` its size), or a
// member of it at offset `at`.
struct Line {
  std::string_view record;
  std::size_t at;
  std::string_view name;
  std::string_view type;
  Kind kind;
};

constexpr Line layouts[] = {
#include "record_layouts.inc"
};

constexpr std::string_view kindName(Kind kind) {
  constexpr std::string_view names[] = {"record",  "vptr",  "base", "layer",
                                        "pointer", "owner", "text", "flag",
                                        "number",  "other"};
  return names[static_cast<std::size_t>(kind)];
}

// Each class's lines: its size's, then its members'.
struct Range {
  std::size_t first;
  std::size_t end;
};

const std::unordered_map<std::string_view, Range>& records() {
  static const auto found = [] {
    std::unordered_map<std::string_view, Range> ranges;
    for (std::size_t i = 0; i < std::size(layouts); ++i) {
      if (layouts[i].kind == Kind::record) {
        ranges[layouts[i].record] = {i, i + 1};
      } else {
        ranges[layouts[i].record].end = i + 1;
      }
    }
    return ranges;
  }();
  return found;
}

// The number of the object that holds `address`, or -1.
long objectAt(const Objects& objects, std::uintptr_t address) {
  for (std::size_t i = 0; i < objects.objects.size(); ++i) {
    const Object& object = objects.objects[i];
    if (address >= object.address && address < object.address + object.size) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

std::uintptr_t wordAt(std::uintptr_t address) {
  std::uintptr_t word = 0;
  std::memcpy(&word, reinterpret_cast<const void*>(address), sizeof word);
  return word;
}

std::string hex(std::uintptr_t word) {
  constexpr std::string_view digits = "0123456789abcdef";
  std::string text;
  for (int shift = 28; shift >= 0; shift -= 4) {
    text += digits[(word >> shift) & 0xfU];
  }
  return "0x" + text;
}

// Writes the fields of an object: what each holds, the objects it points
// to by their numbers.
class Reader {
 public:
  Reader(const Objects& all, const Object& object)
      : objects(all), self(object) {}

  // The fields of a value of `type` at `at` bytes into the object.
  void record(std::string_view type, std::size_t at, int depth) {
    const auto found = records().find(type);
    if (found == records().end()) {
      return;
    }
    for (std::size_t i = found->second.first + 1; i < found->second.end; ++i) {
      const Line& line = layouts[i];
      const std::size_t offset = at + line.at;
      const auto inner = records().find(line.type);
      const std::size_t size =
          inner == records().end() ? 0 : layouts[inner->second.first].at;
      switch (line.kind) {
        case Kind::base:
        case Kind::layer:
          field(offset, depth, line, size, {});
          record(line.type, offset, depth + 1);
          break;
        default:
          field(offset, depth, line, size, value(line.kind, offset));
          break;
      }
    }
  }

  // A pointer-sized object that holds a pointer, or owns what it points to,
  // as a field of its own.
  void pointer(std::string_view type, Kind kind) {
    field(0, 0, {type, 0, "", type, kind}, sizeof(void*), value(kind, 0));
  }

  std::string json() const { return "[" + written + "]"; }

 private:
  // A field's value as JSON: its words, and the object it points to.
  std::string value(Kind kind, std::size_t offset) {
    const std::uintptr_t address = self.address + offset;
    switch (kind) {
      case Kind::vptr:
        return quoted("the table of " + self.type + "'s virtual functions");
      case Kind::pointer:
      case Kind::owner: {
        const std::uintptr_t word = wordAt(address);
        return quoted(word == 0 ? std::string("null") : hex(word)) +
               pointsTo(word);
      }
      case Kind::text: {
        const auto& text = *reinterpret_cast<const std::string*>(address);
        const auto data = reinterpret_cast<std::uintptr_t>(text.data());
        const bool inside =
            data >= address && data < address + sizeof(std::string);
        return quoted(text) + R"(, "textWhere": )" +
               quoted(inside ? "inside the string" : "on the heap") +
               (inside ? "" : pointsTo(data));
      }
      case Kind::flag: {
        bool flag = false;
        std::memcpy(&flag, reinterpret_cast<const void*>(address), 1);
        return flag ? R"("true")" : R"("false")";
      }
      case Kind::number: {
        std::int32_t number = 0;
        std::memcpy(&number, reinterpret_cast<const void*>(address),
                    sizeof number);
        return quoted(std::to_string(number));
      }
      default:
        return "null";
    }
  }

  std::string pointsTo(std::uintptr_t word) const {
    const long to = objectAt(objects, word);
    return to < 0 ? std::string() : R"(, "to": )" + std::to_string(to);
  }

  void field(std::size_t at, int depth, const Line& line, std::size_t size,
             const std::string& value) {
    written += written.empty() ? "" : ", ";
    written += R"({"at": )" + std::to_string(at) + R"(, "depth": )" +
               std::to_string(depth) + R"(, "kind": )" +
               quoted(kindName(line.kind)) + R"(, "name": )" +
               quoted(line.name) + R"(, "type": )" + quoted(line.type);
    if (size != 0) {
      written += R"(, "size": )" + std::to_string(size);
    }
    if (!value.empty()) {
      written += R"(, "value": )" + value;
    }
    written += "}";
  }

  const Objects& objects;
  const Object& self;
  std::string written;
};

}  // namespace

void readFields(Objects& objects) {
  for (Object& object : objects.objects) {
    Reader reader(objects, object);
    if (object.size == sizeof(void*) && object.type.ends_with('*')) {
      reader.pointer(object.type, Kind::pointer);
    } else if (object.size == sizeof(void*) &&
               object.type.starts_with("std::unique_ptr<")) {
      reader.pointer(object.type, Kind::owner);
    } else {
      reader.record(object.type, 0, 0);
    }
    const std::string json = reader.json();
    if (json != "[]") {
      object.fields = json;
    }
  }
}

}  // namespace brewweb
