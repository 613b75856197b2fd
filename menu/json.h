// An answer, its objects and a read order as the page receives them: JSON,
// written here alone.
#pragma once

#include <string>
#include <string_view>

#include "menu/answer.h"
#include "menu/steps.h"

namespace brewmenu {

// A JSON string of `text`, quoted.
std::string quoted(std::string_view text);

// The answer as JSON: {"made": true, "description": ..., "cost": ...,
// "build": {"count": ..., "bytes": ...}, "ask": {...}, "note": ...,
// "copy": {"description": ..., "cost": ...} or null}, or
// {"made": false, "why": ...}.
std::string toJson(const Answer& answer);

// The objects as JSON: {"made": true, "objects": [...], "pointers": [...],
// "note": ...}, "objects" null and "why" saying so where `design`'s kit
// names none; as toJson where the drink is not made.
std::string objectsJson(std::string_view design, const Answer& answer);

// Whether the steps make a drink: {"made": true, "layers": N}, or
// {"made": false, "why": ...}.
std::string toJson(const ReadOrder& read);

}  // namespace brewmenu
