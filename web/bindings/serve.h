// The served designs by name, each answering through its kit.
#pragma once

#include <string>
#include <string_view>

#include "menu/answer.h"

namespace brewweb {

using brewmenu::Answer;
using brewmenu::Wanted;

// The answer of the design named `design` for the drink of `steps`, asked
// `repetitions` times; not made, saying why, when no design has that name or
// the steps make no drink.
Answer serve(std::string_view design, std::string_view steps, int repetitions,
             Wanted wanted = {});

// The served designs, in order, as JSON: [{"design": ..., "title": ...,
// "about": ...}], the title and about in the words of the design's README.
std::string servedDesignsJson();

}  // namespace brewweb
