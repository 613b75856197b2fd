// Names of parameterized tests, as CTest shows them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace brewtest {

// Names a value-parameterized test after its parameter as PrintTo shows it;
// the parts of a tuple are named one by one and joined with "_"
// (brewstack_Pipe).
//   INSTANTIATE_TEST_SUITE_P(Rows, SomeTest, values, brewtest::ParamName());
struct ParamName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return nameOf(info.param);
  }

 private:
  template <class Value>
  static std::string nameOf(const Value& value) {
    return ::testing::PrintToString(value);
  }
  template <class... Parts>
  static std::string nameOf(const std::tuple<Parts...>& parts) {
    return std::apply(
        [](const Parts&... part) {
          std::string name;
          const auto add = [&name](const std::string& partName) {
            if (!name.empty()) {
              name += '_';
            }
            name += partName;
          };
          (add(nameOf(part)), ...);
          return name;
        },
        parts);
  }
};

// Typed tests take no name generator: CMake's discovery (GoogleTest module,
// 3.25) names a typed test after its type, Suite.Test<Type>, only when
// GoogleTest numbers the suite's instances, and garbles the name otherwise.

}  // namespace brewtest
