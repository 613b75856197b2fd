// brewswitch's kit: the one drink it knows, an espresso with milk and
// chocolate syrup, each switched on or off, made on the heap through
// make_unique as its program does.
#include "brewswitch/kit.h"

#include <memory>
#include <string>

#include "brewswitch/flagged_espresso.h"

namespace brewmenu::brewswitch_kit {

// Settles every step into flags before anything is built: each refusal returns from the checks
// above the Building block, so a refused order never constructs a FlaggedEspresso.
Answer serve(const Order& order, int repetitions) {
  const char* const only =
      "brewswitch makes only an espresso with milk and chocolate syrup, each "
      "on or off, once: ";
  if (order.base != Base::espresso) {
    return notMade(std::string(only) + "it has no decaf");
  }
  bool milk = false;
  bool chocolateSyrup = false;
  // Starts true so that an order without milk, or with milk alone, adds no remark about order to
  // the note.
  bool milkFirst = true;
  bool copied = false;
  for (const Step& step : order.steps) {
    // A copy step only sets a flag and skips the condiment switch; a second copy step changes
    // nothing, so at most one copy is made.
    if (step.kind == Step::Kind::copy) {
      copied = true;
      continue;
    }
    if (copied) {
      return notMade(std::string(only) +
                     "its flags are fixed when it is made, so nothing is "
                     "added to it once it is copied");
    }
    switch (step.condiment) {
      case Condiment::milk:
        if (milk) {
          return notMade(std::string(only) + "it cannot add milk twice");
        }
        milk = true;
        // Chocolate then milk finds chocolateSyrup already true and gives false; milk then
        // chocolate gives true, and the later chocolate step leaves it so.
        milkFirst = !chocolateSyrup;
        break;
      case Condiment::chocolate:
        if (chocolateSyrup) {
          return notMade(std::string(only) +
                         "it cannot add chocolate syrup twice");
        }
        chocolateSyrup = true;
        break;
      case Condiment::whip:
        return notMade(std::string(only) + "it has no whipped cream");
      case Condiment::cinnamon:
        return notMade(std::string(only) + "it has no cinnamon powder");
      case Condiment::caramel:
        return notMade(std::string(only) + "it has no caramel");
    }
  }
  Answer answer;
  // Both pointers are declared outside the Building block because the drinks must outlive it: they
  // are asked after the build has been closed.
  std::unique_ptr<FlaggedEspresso> espresso;
  std::unique_ptr<FlaggedEspresso> copy;
  {
    Building building;
    {
      const Naming naming{"FlaggedEspresso"};
      // Built first, then copied to the heap by make_unique, as its program
      // builds it; its flags are all known by then, as its constructor needs
      // them.
      const FlaggedEspresso made(milk, chocolateSyrup);
      espresso = std::make_unique<FlaggedEspresso>(made);
      // Copied from the finished drink into an allocation of its own, inside the same Building, so
      // done() comes after both objects exist.
      if (copied) {
        copy = std::make_unique<FlaggedEspresso>(*espresso);
      }
    }
    answer.build = building.done();
  }
  answerLayer(*espresso, answer);
  if (copied) {
    // The objects noted are the unique_ptr handles in this frame, with the handles' own addresses
    // and sizes, not the FlaggedEspresso each one owns.
    noteObjects(answer, {{&espresso, sizeof espresso,
                          "std::unique_ptr<FlaggedEspresso>", "the drink"},
                         {&copy, sizeof copy,
                          "std::unique_ptr<FlaggedEspresso>", "the copy"}});
  } else {
    noteObjects(answer, {{&espresso, sizeof espresso,
                          "std::unique_ptr<FlaggedEspresso>", "the drink"}});
  }
  askInto(*espresso, repetitions, answer);
  if (copied) {
    askCopy(*copy, answer);
  }
  std::string note =
      "its flags are fixed when it is made, so it reads every step first, "
      "then makes the one espresso";
  // Only chocolate before milk gets here, since getDescription tests the milk flag first whatever
  // the order's steps were.
  if (!milkFirst) {
    note += "; its flags keep no order: it names the milk first";
  }
  if (copied) {
    note += "; the copy is a second FlaggedEspresso, copied from the first";
  }
  answer.note = note;
  return answer;
}

}  // namespace brewmenu::brewswitch_kit
