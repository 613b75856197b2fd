// The served designs by name, and their answers as JSON.
#include "answer.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace brewweb {

Answer serve(std::string_view design, std::string_view steps, int repetitions) {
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
    const ReadOrder read = readSteps(steps);
    if (!read.why.empty()) {
      return notMade(read.why);
    }
    return serveIt(read.order, repetitions);
  }
  return notMade("no design is named " + quoted(design));
}

Answer notMade(std::string why) {
  Answer answer;
  answer.why = std::move(why);
  return answer;
}

std::string switchNote(const Order& order, std::string_view switched,
                       std::string_view keptOn) {
  bool anySwitched = false;
  bool anyKeptOn = false;
  for (const Layer& layer : order.layers) {
    anySwitched = anySwitched || layer.offWhileOutermost;
    anyKeptOn = anyKeptOn || (layer.offWhileInside && !layer.offWhileOutermost);
  }
  if (anySwitched && anyKeptOn) {
    return "one cinnamon " + std::string(switched) +
           "; another: " + std::string(keptOn);
  }
  if (anySwitched) {
    return std::string(switched);
  }
  if (anyKeptOn) {
    return std::string(keptOn);
  }
  return "";
}

std::string servedDesignsJson() {
  return
#include "served_designs_json.inc"
      ;
}

std::string quoted(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      std::array<char, 7> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\u%04x",
                    static_cast<unsigned>(c));
      json += escaped.data();
    } else {
      json += c;
    }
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

std::string toJson(const Answer& answer) {
  if (!answer.made) {
    return R"({"made": false, "why": )" + quoted(answer.why) + "}";
  }
  return R"({"made": true, "description": )" + quoted(answer.description) +
         R"(, "cost": )" + std::to_string(answer.cost) + R"(, "build": )" +
         toJson(answer.build) + R"(, "ask": )" + toJson(answer.ask) +
         R"(, "note": )" + quoted(answer.note) + "}";
}

}  // namespace brewweb
