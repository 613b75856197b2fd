// Reads the description field that every beverage inherits, from outside.
#pragma once

#include <string>

#include "brewstack/beverage.h"

namespace brewtest {

// Never created: it only names the protected field, which yields a pointer
// to IBeverage's member that applies to any beverage, final classes included.
class StoredDescription : public IBeverage {
 public:
  static const std::string& of(const IBeverage& beverage) {
    return beverage.*(&StoredDescription::description);
  }
};

}  // namespace brewtest
