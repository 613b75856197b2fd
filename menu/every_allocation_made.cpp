// No allocation fails on purpose: the counting operator new's default, where
// no test's failure injection replaces it.
#include "menu/allocations.h"

bool brewmenu::allocationFails() noexcept { return false; }
