// The condiments' checks, shared by every design that has condiments: what
// each adds to the drink it is added to, and how it asks that drink.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "spy_answers.h"

namespace brewtest {

// How one design adds a condiment to a drink, and what the condiment adds;
// each design's test specialises it for each of its condiments, in namespace
// brewtest:
//   static auto add(SpyRecipe drink);        the condiment on a spy drink
//   static constexpr std::string_view text;  the words it appends
//   static constexpr std::int32_t amount;    the dollars it adds
// and then runs the checks below over them:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Condiments, CondimentTest, TheCondiments);
template <class C>
struct Condiment;

// Asks the condiment for each answer twice, the spy drink answering
// differently the second time: each request must ask the drink once, and
// only the question asked, and add the condiment's part to that very answer.
template <class C>
void expectEachRequestAsksOnce(const C& condiment, SpyAnswers& answers,
                               std::string_view text, std::int32_t amount) {
  const std::pair<const char*, std::int32_t> drinks[] = {{"First", 10},
                                                         {"Second", 20}};
  for (const auto& [drinkText, drinkCost] : drinks) {
    answers.answer(drinkText, drinkCost);
    // Appended, not `drinkText + std::string(text)`, on which GCC 12 at -O3
    // reports a false -Wrestrict inside libstdc++.
    std::string expected = drinkText;
    expected += text;
    EXPECT_EQ(condiment.getDescription(), expected);
    EXPECT_EQ(answers.takeLog(), "D") << "asked for a description";
    EXPECT_EQ(condiment.getCost(), drinkCost + amount);
    EXPECT_EQ(answers.takeLog(), "C") << "asked for a cost";
  }
}

template <class C>
class CondimentTest : public ::testing::Test {};

TYPED_TEST_SUITE_P(CondimentTest);

// A condiment with a switch (removeCinnamon) is checked again once it is
// off: it then adds nothing, and still asks its drink once per request.
TYPED_TEST_P(CondimentTest, AsksItsDrinkOncePerRequestAndOnlyTheQuestionAsked) {
  using Of = Condiment<TypeParam>;
  SpyAnswers answers("", 0);
  auto condiment = Of::add(SpyRecipe{answers});
  expectEachRequestAsksOnce(std::as_const(condiment), answers, Of::text,
                            Of::amount);
  if constexpr (requires { condiment.removeCinnamon(); }) {
    SCOPED_TRACE("switched off");
    condiment.removeCinnamon();
    expectEachRequestAsksOnce(std::as_const(condiment), answers, "", 0);
  }
}

REGISTER_TYPED_TEST_SUITE_P(CondimentTest,
                            AsksItsDrinkOncePerRequestAndOnlyTheQuestionAsked);

}  // namespace brewtest
