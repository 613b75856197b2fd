// A drink as a value: any recipe, owned by the drink and copied with it.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace brewvalue {

// What a drink can be made from: a copyable value that answers the two
// questions of every drink on a const object, with exactly these types. A
// drink copies its recipe whenever it is copied, so a recipe that cannot be
// copied is refused here, not deep inside the drink.
template <class T>
concept Recipe = std::copy_constructible<T> && requires(const T& recipe) {
  { recipe.getDescription() } -> std::same_as<std::string>;
  { recipe.getCost() } -> std::same_as<std::int32_t>;
};

class Drink;

// Anything but a Drink itself, which is copied or moved instead of wrapped.
template <class T>
concept OtherThanDrink = !std::same_as<std::remove_cvref_t<T>, Drink>;

// Holds one recipe of any type and answers for it. Copying a drink copies
// its whole recipe, so a copy is independent of its original: changing or
// destroying one leaves the other as it was. There is nothing to keep alive
// and no destruction order; the recipe's type is erased behind a small
// interface that only this class sees.
// A moved-from drink is empty: it holds no recipe. Copying an empty drink
// gives an empty drink, assigning one makes the target empty, and an empty
// drink may be assigned to or destroyed. Asking it for its description or
// cost is not allowed: a drink that is asked must hold a recipe.
class Drink {
 public:
  // OtherThanDrink is asked first: Recipe<Drink> asks whether a Drink can be
  // copied, which looks at this constructor and would ask Recipe<Drink> again.
  template <class R>
  requires OtherThanDrink<R> && Recipe<R>
  explicit Drink(R recipe)
      : self(std::make_unique<Model<R>>(std::move(recipe))) {}

  Drink(const Drink& other) : self(cloneOf(other)) {}
  Drink(Drink&& other) noexcept = default;
  // The copy is complete before this drink changes: a failed copy leaves it.
  Drink& operator=(const Drink& other) {
    if (this != &other) {
      self = cloneOf(other);
    }
    return *this;
  }
  Drink& operator=(Drink&& other) noexcept = default;
  ~Drink() = default;

  [[nodiscard]] std::string getDescription() const {
    return self->getDescription();
  }
  [[nodiscard]] std::int32_t getCost() const { return self->getCost(); }

 private:
  // The erased recipe: its two answers, and a copy of itself.
  class IRecipe {
   public:
    IRecipe() = default;
    IRecipe(const IRecipe&) = delete;
    IRecipe& operator=(const IRecipe&) = delete;
    // Owned through this interface by the drink, so destroyed through it.
    virtual ~IRecipe() = default;

    [[nodiscard]] virtual std::unique_ptr<IRecipe> clone() const = 0;
    [[nodiscard]] virtual std::string getDescription() const = 0;
    [[nodiscard]] virtual std::int32_t getCost() const = 0;
  };

  // One recipe of type R behind the erased interface.
  template <Recipe R>
  class Model final : public IRecipe {
   public:
    explicit Model(R made) : recipe(std::move(made)) {}

    [[nodiscard]] std::unique_ptr<IRecipe> clone() const override {
      return std::make_unique<Model>(recipe);
    }
    [[nodiscard]] std::string getDescription() const override {
      return recipe.getDescription();
    }
    [[nodiscard]] std::int32_t getCost() const override {
      return recipe.getCost();
    }

   private:
    R recipe;
  };

  // A copy of the other drink's recipe, or none if that drink is empty.
  static std::unique_ptr<IRecipe> cloneOf(const Drink& other) {
    return other.self ? other.self->clone() : nullptr;
  }

  std::unique_ptr<IRecipe> self;
};

}  // namespace brewvalue
