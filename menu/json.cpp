// Answers, objects and read orders written as JSON.
#include "menu/json.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace brewmenu {

// Runs of plain characters are copied whole and only what stands between them is escaped: a"b
// appends a, then \", then b. Empty text skips the loop and gives just the two quotes.
std::string quoted(std::string_view text) {
  std::string json;
  json.reserve(text.size() + 2);
  json += '"';
  // Each run of characters that need no escape appended at once: a
  // description of a thousand layers is long.
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at != end) {
    const char* plain = at;
    // The cast matters where char is signed: a UTF-8 byte from 0x80 up would be negative there and
    // be taken for a control character. As it is, such bytes pass through unchanged.
    while (plain != end && *plain != '"' && *plain != '\\' &&
           static_cast<unsigned char>(*plain) >= 0x20) {
      ++plain;
    }
    json.append(at, static_cast<std::size_t>(plain - at));
    // The run reached the end of the text, so there is no character at `plain` to read.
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

std::string toJson(const Object& object) {
  std::string json = R"({"type": )" + quoted(object.type) + R"(, "size": )" +
                     std::to_string(object.size);
  // An object that holds nothing by name is reported on the heap with its offset; one that does is
  // on the stack, and its offset is left out.
  if (object.holds.empty()) {
    json += R"(, "where": "heap", "offset": )" + std::to_string(object.offset);
  } else {
    json += R"(, "where": "stack", "holds": )" + quoted(object.holds);
  }
  if (!object.fields.empty()) {
    // Inserted as it stands, unlike the type and `holds`, so `fields` must already be valid JSON.
    json += R"(, "fields": )" + object.fields;
  }
  json += "}";
  return json;
}

std::string toJson(const Pointer& pointer) {
  return R"({"from": )" + std::to_string(pointer.from) + R"(, "at": )" +
         std::to_string(pointer.at) + R"(, "to": )" +
         std::to_string(pointer.to) + R"(, "into": )" +
         std::to_string(pointer.into) + "}";
}

// The elements, each written by toJson, as a JSON array.
template <class Element>
std::string arrayJson(const std::vector<Element>& elements) {
  std::string json = "[";
  for (const Element& element : elements) {
    // A size of 1 means only the bracket is written, so the first element gets no comma before it.
    json += (json.size() == 1 ? "" : ", ") + toJson(element);
  }
  return json + "]";
}

}  // namespace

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

std::string objectsJson(std::string_view design, const Answer& answer) {
  if (!answer.made) {
    return toJson(answer);
  }
  // The drink is still made here: null tells a kit that names no objects from one whose list is
  // merely empty.
  if (!answer.objects.named) {
    return R"({"made": true, "objects": null, "why": )" +
           quoted(std::string(design) + "'s kit names no objects") + "}";
  }
  return R"({"made": true, "objects": )" + arrayJson(answer.objects.objects) +
         R"(, "pointers": )" + arrayJson(answer.objects.pointers) +
         R"(, "note": )" + quoted(answer.objects.note) + "}";
}

std::string toJson(const ReadOrder& read) {
  // A non-empty `why` alone marks a refusal. Otherwise the count includes layers switched off:
  // espresso,cinnamon,off gives 1.
  if (!read.why.empty()) {
    return R"({"made": false, "why": )" + quoted(read.why) + "}";
  }
  return R"({"made": true, "layers": )" +
         std::to_string(read.order.layers.size()) + "}";
}

}  // namespace brewmenu
