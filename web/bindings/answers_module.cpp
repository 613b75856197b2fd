// The answering module, createBrewAnswers(): each design's answer for a
// drink given as steps, with what building and asking it allocated, and the
// objects it built.
#include <emscripten/bind.h>

#include <string>

#include "brewtype/kit.h"
#include "menu/json.h"
#include "menu/steps.h"
#include "serve.h"

// This module records no calls.
void brewmenu::recordCalls(Phase /*phase*/) {}

namespace brewweb {

namespace {

using brewmenu::quoted;

// The design's answer, or why there is none, as JSON.
std::string answer(const std::string& design, const std::string& steps) {
  return brewmenu::toJson(serve(design, steps, 1));
}

// Makes the drink once and asks it `repetitions` times; a checksum of the
// answers, or -1 if the design does not make the drink.
double ask(const std::string& design, const std::string& steps,
           int repetitions) {
  const Answer answer = serve(design, steps, repetitions);
  return answer.made ? answer.checksum : -1;
}

// Whether the steps make a drink, as every design reads them: its layers,
// or why not, as JSON. The page checks its controls and its address by it.
std::string readJson(const std::string& steps) {
  return brewmenu::toJson(brewmenu::readSteps(steps));
}

// Each object of the drink and each pointer between them, as JSON.
std::string objects(const std::string& design, const std::string& steps) {
  return brewmenu::objectsJson(design,
                               serve(design, steps, 1, Wanted{true, false}));
}

int maxLayersAccepted() { return static_cast<int>(brewmenu::maxLayers); }

std::string brewtypeHoldsJson() {
  const brewmenu::brewtype_kit::Holds holds = brewmenu::brewtype_kit::holds();
  return R"({"maxCondiments": )" + std::to_string(holds.maxCondiments) +
         R"(, "types": )" + std::to_string(holds.types) + R"(, "note": )" +
         quoted("every drink of up to " + std::to_string(holds.maxCondiments) +
                " condiments, each a type the compiler made from brewtype's "
                "templates, is compiled into this page; brewtype makes no "
                "other drink, since its drinks are fixed when compiled") +
         "}";
}

}  // namespace

}  // namespace brewweb

EMSCRIPTEN_BINDINGS(brew_answers) {
  emscripten::function("answer", &brewweb::answer);
  emscripten::function("ask", &brewweb::ask);
  emscripten::function("read", &brewweb::readJson);
  emscripten::function("designs", &brewweb::servedDesignsJson);
  emscripten::function("objects", &brewweb::objects);
  emscripten::function("maxLayers", &brewweb::maxLayersAccepted);
  emscripten::function("brewtypeHolds", &brewweb::brewtypeHoldsJson);
}
