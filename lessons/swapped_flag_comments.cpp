// Lesson: flag comments that name the wrong flags.
//
// Rule: in brewswitch a flag passed to FlaggedEspresso is named by a comment,
// /*milk=*/ or /*chocolateSyrup=*/, and the name is its parameter's.
// The mistake: an espresso with chocolate syrup and no milk, its flags
// written chocolate syrup first, each comment naming what was meant. The
// constructor takes milk first, so this drink has milk and no chocolate
// syrup; it compiles, and the compilers say nothing.
// What catches it: clang-tidy, with the project's .clang-tidy: its
// bugprone-argument-comment finds each comment naming another parameter, as
// the lines above the call say. It only checks comments that are written:
// clang-tidy 14 accepts a bare true or false, since through a const bool&
// parameter it does not see the literal that asks for a comment.
// The mend (the code under BREW_MENDED): the flags in the constructor's
// order, each named by its own comment, /*milk=*/false before
// /*chocolateSyrup=*/true.
//
// Table rule: brewswitch: each flag's comment names its own parameter
// Table lesson: an espresso built with `/*chocolateSyrup=*/true` where the milk flag goes and `/*milk=*/false` where the syrup's goes: the flags swapped, and their comments with them
#include <iostream>

#include "brewswitch/flagged_espresso.h"

int main() {
#ifdef BREW_MENDED
  const FlaggedEspresso espresso(/*milk=*/false, /*chocolateSyrup=*/true);
#else
  // clang-tidy caught by: clang-tidy's `bugprone-argument-comment`, at each of the two comments
  // clang-tidy: …/lessons/swapped_flag_comments.cpp:[[#@LINE+2]]: error: argument name 'chocolateSyrup' in comment does not match parameter name 'milk' [bugprone-argument-comment,-warnings-as-errors]
  // clang-tidy: …/brewswitch/flagged_espresso.h:…: note: 'milk' declared here
  const FlaggedEspresso espresso(/*chocolateSyrup=*/true, /*milk=*/false);
#endif
  std::cout << espresso.getDescription() << '\n';
  return 0;
}
