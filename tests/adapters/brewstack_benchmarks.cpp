// brewstack's benchmarks: its drink of each depth, an espresso under
// wrappers that the drink owns.
#include <memory>
#include <string_view>
#include <utility>

#include "benchmarks.h"
#include "brewstack/beverage.h"
#include "brewstack/condiments.h"

namespace {

// A brewstack espresso under wrappers that it owns, each allocated on its own
// as the program allocates them: every layer owns the layer it wraps.
class StackDrink {
 public:
  explicit StackDrink(int depth) : top(std::make_unique<Owned<Espresso>>()) {
    for (int level = 0; level < depth; ++level) {
      switch (level % 4) {
        case 0:
          top = std::make_unique<Owned<MilkDecorator>>(std::move(top));
          break;
        case 1:
          top =
              std::make_unique<Owned<ChocolateSyrupDecorator>>(std::move(top));
          break;
        case 2:
          top = std::make_unique<Owned<WhippedCreamDecorator>>(std::move(top));
          break;
        default:
          top = std::make_unique<Owned<CinnamonDecorator>>(std::move(top));
          break;
      }
    }
  }

  [[nodiscard]] const IBeverage& operator*() const { return top->beverage(); }

 private:
  // One beverage of the chain, destroyed as its own class (IBeverage has no
  // virtual destructor), with the layers under it.
  class Layer {
   public:
    Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    virtual ~Layer() = default;
    [[nodiscard]] virtual IBeverage& beverage() = 0;
  };

  // A beverage of class B around the layer below it, if any.
  template <class B>
  class Owned final : public Layer {
   public:
    Owned() = default;
    explicit Owned(std::unique_ptr<Layer> wrapped)
        : below(std::move(wrapped)), made(&below->beverage()) {}
    [[nodiscard]] IBeverage& beverage() override { return made; }

   private:
    std::unique_ptr<Layer> below;
    B made;
  };

  std::unique_ptr<Layer> top;
};

struct Brewstack {
  using exponents = std::make_integer_sequence<int, 13>;
  template <int Depth>
  static StackDrink make() {
    return StackDrink(Depth);
  }
};

}  // namespace

void brewbench::brewstackBenchmarks(std::string_view name) {
  registerDesign<Brewstack>(name);
}
