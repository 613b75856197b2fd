// The floor for brewswitch: the same two lines, each flushed, through
// std::cout, and nothing else.
#include <iostream>

int main() {
  std::cout << "a shot of espresso, with milk, with chocolate syrup\n"
            << std::flush;
  std::cout << "The cost of the drink is: 6\n" << std::flush;
  return 0;
}
