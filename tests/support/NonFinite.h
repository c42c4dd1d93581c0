#pragma once
// Non-finite values for the tests of inputs that must be rejected or
// sanitised.

#include <limits>

namespace qv::test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace qv::test
