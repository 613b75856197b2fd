// brewtype's kit: the drinks compiled into this build, every drink of up to
// BREWTYPE_KIT_CONDIMENTS condiments, each a type the compiler makes from the
// design's templates. An order's steps are replayed in order: each condiment
// wraps the value so far in a value of the next type, reached at run time
// through the four templates.
#include "brewtype/kit.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "brewtype/recipes.h"

namespace brewmenu::brewtype_kit {

namespace {

// The kit's parameter: every drink of up to this many condiments is
// compiled in.
#ifndef BREWTYPE_KIT_CONDIMENTS
#define BREWTYPE_KIT_CONDIMENTS 4
#endif
// The kit's other parameter: where given, the condiments of one drink in
// the steps' words ("milk,chocolate"), only the types that drink names are
// compiled in, on either base: itself and each of its beginnings.
#ifdef BREWTYPE_KIT_DRINK
constexpr std::string_view oneDrink = BREWTYPE_KIT_DRINK;
#else
constexpr std::string_view oneDrink;
#endif
constexpr bool forOneDrink = !oneDrink.empty();

// The condiments of oneDrink, in order, and how many names it has.
struct OneDrink {
  std::array<Condiment, 64> layers{};
  std::size_t count = 0;
  std::size_t names = 0;
};

constexpr OneDrink readOneDrink() {
  OneDrink read;
  std::size_t start = 0;
  while (forOneDrink && start <= oneDrink.size()) {
    const std::size_t comma =
        std::min(oneDrink.find(',', start), oneDrink.size());
    const std::string_view name = oneDrink.substr(start, comma - start);
    ++read.names;
    for (const auto& [known, condiment] : condimentNames) {
      if (known == name) {
        read.layers.at(read.count++) = condiment;
      }
    }
    start = comma + 1;
  }
  return read;
}

constexpr OneDrink only = readOneDrink();
static_assert(only.count == only.names,
              "BREWTYPE_KIT_DRINK names a condiment the menu does not have");

constexpr std::size_t maxCondiments =
    forOneDrink ? only.count : BREWTYPE_KIT_CONDIMENTS;
constexpr std::size_t condimentKinds = 4;
constexpr std::size_t bases = 2;

// A drink type's outermost condiment taken off, and how many it has.
template <class D>
struct Layers {
  static constexpr std::size_t count = 0;
};
template <template <class> class C, class Inner>
struct Layers<C<Inner>> {
  using inner = Inner;
  static constexpr std::size_t count = Layers<Inner>::count + 1;
};

// Unused in a build of the bases alone.
template <class D>
[[maybe_unused]] inline constexpr bool isCinnamon = false;
template <class D>
inline constexpr bool isCinnamon<brewtype::CinnamonDecorator<D>> = true;

// Whether the type of `condiment` around a drink of `layers` condiments is
// compiled in. Unused in a build of the bases alone.
[[maybe_unused]] constexpr bool wraps(std::size_t layers, Condiment condiment) {
  return layers < maxCondiments &&
         (!forOneDrink || only.layers.at(layers) == condiment);
}

// The number of drink types of up to `length` condiments.
constexpr std::size_t typesUpTo(std::size_t length) {
  std::size_t types = 0;
  std::size_t ofLength = bases;
  for (std::size_t i = 0; i <= length; ++i) {
    types += ofLength;
    ofLength *= condimentKinds;
  }
  return types;
}

// The type of the order's base and its first `layers` condiments, in the
// demangler's spelling, as the recording module's names carry it.
std::string typeName(const Order& order, std::size_t layers) {
  static constexpr std::array<std::string_view, condimentKinds> templates{
      "brewtype::MilkDecorator<", "brewtype::ChocolateSyrupDecorator<",
      "brewtype::WhippedCreamDecorator<", "brewtype::CinnamonDecorator<"};
  std::string name;
  for (std::size_t i = layers; i > 0; --i) {
    name += templates.at(static_cast<std::size_t>(order.layers[i - 1]));
  }
  name +=
      order.base == Base::espresso ? "brewtype::Espresso" : "brewtype::Decaf";
  for (std::size_t i = 0; i < layers; ++i) {
    name += i == 0 ? ">" : " >";
  }
  return name;
}

// What a drink's function does next.
enum class Action { wrap, off, copy, done };

// The function that asks a drink of one type, at `drink`, into `answer`,
// its calls recorded as `phase`'s.
using Ask = void (*)(const void* drink, int repetitions, Answer& answer,
                     Phase phase);

// The drink being made: its order, the steps replayed so far, what they did,
// and the copy, kept alive in the frame that made it. Only what needs a
// drink's type is compiled for each type; the rest is here, once.
class Growing {
 public:
  Growing(const Order& made, int asked, Answer& into, Building& built,
          std::string_view named, std::string_view copyNamed)
      : order(made),
        repetitions(asked),
        answer(into),
        building(built),
        type(named),
        copyType(copyNamed) {}

  // What the next step asks of the drink so far: `off` only where its
  // cinnamon is the outermost value, the one a switch can reach. Not
  // inlined, as none of these is, into each type's function.
  [[gnu::noinline]] Action next();
  // The condiment to wrap the drink in, after `wrap`.
  [[nodiscard]] Condiment condiment() const { return wrapping; }

  // The copy of `size` bytes at `copy`, asked, unrecorded as every kit's
  // copy is, through `asking`.
  [[gnu::noinline]] void copied(const void* copy, std::size_t size, Ask asking);

  // The drink made, of `size` bytes at `drink`: its objects noted, then it
  // and its copy asked.
  [[gnu::noinline]] void finish(const void* drink, std::size_t size,
                                Ask asking);

  Answer& into() { return answer; }

  // What the steps did, for the note.
  [[nodiscard]] std::string note() const;

 private:
  const Order& order;
  int repetitions;
  Answer& answer;
  Building& building;
  std::string_view type;
  std::string_view copyType;
  std::size_t at = 0;
  Condiment wrapping = Condiment::milk;
  bool switchedOff = false;
  bool keptOn = false;
  const void* copyAt = nullptr;
  std::size_t copySize = 0;
  Ask askCopy = nullptr;
};

Action Growing::next() {
  while (at < order.steps.size()) {
    const Step& step = order.steps[at++];
    switch (step.kind) {
      case Step::Kind::add:
        wrapping = step.condiment;
        return Action::wrap;
      case Step::Kind::off:
        if (step.layer + 1 == step.layersSoFar) {
          switchedOff = true;
          return Action::off;
        }
        keptOn = true;
        break;
      case Step::Kind::copy:
        return Action::copy;
    }
  }
  return Action::done;
}

void Growing::copied(const void* copy, std::size_t size, Ask asking) {
  copyAt = copy;
  copySize = size;
  askCopy = asking;
}

void Growing::finish(const void* drink, std::size_t size, Ask asking) {
  answer.build = building.done();
  answer.size = size;
  if (copyAt == nullptr) {
    noteObjects(answer, {{drink, size, type, "the drink"}});
  } else {
    noteObjects(answer, {{drink, size, type, "the drink"},
                         {copyAt, copySize, copyType, "the copy"}});
  }
  asking(drink, repetitions, answer, Phase::asking);
  if (copyAt != nullptr) {
    Answer copy;
    askCopy(copyAt, 1, copy, Phase::none);
    answer.copied = true;
    answer.copy = {std::move(copy.description), copy.cost};
  }
}

std::string Growing::note() const {
  std::string note = switchNote(
      switchedOff,
      "switched off while the outermost value, before it was wrapped", keptOn,
      "the cinnamon was already held inside another layer's value, where "
      "nothing reaches its switch: it stayed on");
  if (copyAt != nullptr) {
    note += note.empty() ? "" : "; ";
    note +=
        "the copy is a value of its own, of the type of the drink when it "
        "was copied: later steps change the original only";
  }
  return note;
}

// The asking of a drink of type D, compiled once for the drink and its
// copy, whose calls are not recorded: the views show the drink's calls, as
// every design's.
template <class D>
void ask(const void* drink, int repetitions, Answer& answer, Phase phase) {
  askInto(*static_cast<const D*>(drink), repetitions, answer, phase);
}

// Each type's own function, not inlined into the one before: inlined, the
// four types that follow each would be compiled into it, and theirs into
// them. It replays the steps left on the drink so far, of type D: a
// cinnamon switched off while it is the outermost value; a copy kept in
// this frame while the rest is made in the next.
template <class D>
[[gnu::noinline]] void grow(D drink, Growing& growing) {
  for (;;) {
    switch (growing.next()) {
      case Action::wrap:
        if constexpr (Layers<D>::count < maxCondiments) {
          answerLayer(drink, growing.into());
          switch (growing.condiment()) {
            case Condiment::milk:
              if constexpr (wraps(Layers<D>::count, Condiment::milk)) {
                grow(brewtype::MilkDecorator<D>{drink}, growing);
              }
              return;
            case Condiment::chocolate:
              if constexpr (wraps(Layers<D>::count, Condiment::chocolate)) {
                grow(brewtype::ChocolateSyrupDecorator<D>{drink}, growing);
              }
              return;
            case Condiment::whip:
              if constexpr (wraps(Layers<D>::count, Condiment::whip)) {
                grow(brewtype::WhippedCreamDecorator<D>{drink}, growing);
              }
              return;
            case Condiment::caramel:  // refused by serve
            case Condiment::cinnamon:
              if constexpr (wraps(Layers<D>::count, Condiment::cinnamon)) {
                grow(brewtype::CinnamonDecorator<D>{drink}, growing);
              }
              return;
          }
        }
        return;
      case Action::off:
        if constexpr (isCinnamon<D>) {
          drink.removeCinnamon();
        }
        break;
      case Action::copy: {
        const D copy = drink;
        growing.copied(&copy, sizeof copy, &ask<D>);
        grow(drink, growing);
        return;
      }
      case Action::done:
        answerLayer(drink, growing.into());
        growing.finish(&drink, sizeof drink, &ask<D>);
        return;
    }
  }
}

}  // namespace

Holds holds() {
  return {maxCondiments,
          forOneDrink ? bases * (only.count + 1) : typesUpTo(maxCondiments)};
}

Answer serve(const Order& order, int repetitions) {
  if (hasLayer(order, Condiment::caramel)) {
    return notMade(
        "brewtype has no caramel: a drink is a type made of its templates, "
        "and none of recipes.h adds caramel");
  }
  if constexpr (forOneDrink) {
    for (std::size_t i = 0; i < order.layers.size(); ++i) {
      if (i >= only.count || order.layers[i] != only.layers.at(i)) {
        return notMade(
            "brewtype's drinks are types, fixed when they are compiled, and "
            "this build holds only " +
            std::string(oneDrink) +
            " and its beginnings, on espresso or decaf");
      }
    }
  }
  if (order.layers.size() > maxCondiments) {
    return notMade(
        "brewtype's drinks are types, fixed when they are compiled, and this "
        "build holds every drink of up to " +
        std::to_string(maxCondiments) + " condiments (" +
        std::to_string(typesUpTo(maxCondiments)) + " types); this one has " +
        std::to_string(order.layers.size()));
  }
  std::size_t copiedLayers = 0;
  for (const Step& step : order.steps) {
    if (step.kind == Step::Kind::copy) {
      copiedLayers = step.layersSoFar;
    }
  }
  const std::string type = typeName(order, order.layers.size());
  const std::string copyType = typeName(order, copiedLayers);
  Answer answer;
  {
    Building building;
    Growing growing{order, repetitions, answer, building, type, copyType};
    if (order.base == Base::espresso) {
      grow(brewtype::Espresso{}, growing);
    } else {
      grow(brewtype::Decaf{}, growing);
    }
    answer.note = growing.note();
  }
  return answer;
}

}  // namespace brewmenu::brewtype_kit
