// The served designs by name, found through served_designs.inc.
#include "serve.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "menu/json.h"
#include "served_kits.h"

namespace brewweb {

Answer serve(std::string_view design, std::string_view steps, int repetitions,
             Wanted wanted) {
  // An entry BREW_DESIGN(brewstack) becomes the pair "brewstack" and
  // &brewmenu::brewstack_kit::serve, so a listed name must match its kit's namespace or the build
  // fails.
  static constexpr std::array designs{
#define BREW_DESIGN(design)                     \
  std::pair<std::string_view, brewmenu::Serve>{ \
      #design, &brewmenu::design##_kit::serve},
#include "served_designs.inc"
#undef BREW_DESIGN
  };
  for (const auto& [name, serveIt] : designs) {
    if (name == design) {
      return brewmenu::serveSteps(serveIt, steps, repetitions, wanted);
    }
  }
  // Reached when no entry equals the name exactly, case included; the steps are then never read.
  return brewmenu::notMade("no design is named " + brewmenu::quoted(design));
}

std::string servedDesignsJson() {
  // The included text is the returned expression itself, so it must hold no semicolon of its own.
  return
#include "served_designs_json.inc"
      ;
}

}  // namespace brewweb
