// The floor for brewstack: the same bytes, flushed at the same points,
// through std::cout, and nothing else.
#include <iostream>

int main() {
  // Each piece ends where brewstack flushes.
  static const char* const pieces[] = {
      "Welcome to Brimwell Coffee!\n",
      "You ordered: Cup of decaf coffee\n",
      "cost of the drink is: $2\n\n"
      "You ordered: Cup of decaf coffee, with whipped cream\n",
      "cost of the drink is: $3\n\n"
      "You ordered: Shot of espresso\n",
      "cost of the drink is: $3\n\n"
      "You ordered: Shot of espresso, with milk\n",
      "cost of the drink is: $5\n\n"
      "You ordered: Shot of espresso, with milk, with chocolate syrup\n",
      "cost of the drink is: $6\n\n"
      "You ordered: Shot of espresso, with milk, with chocolate syrup, with "
      "whipped cream\n",
      "cost of the drink is: $7\n\n"
      "You ordered: Shot of espresso, with milk, with chocolate syrup, with "
      "whipped cream\n",
  };
  for (const char* piece : pieces) {
    std::cout << piece << std::flush;
  }
  std::cout << "cost of the drink is: $7\n\n";  // delivered at exit
  return 0;
}
