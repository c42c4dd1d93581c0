#pragma once
// Step strings of the pattern libraries: one character per grid step, "X" an
// accented hit, "x" a hit, "o" a soft hit, "-" holds the previous hit one more
// step, "." a rest step.

#include <cstddef>
#include <string_view>

namespace qv::gen {

constexpr bool isStepHit(char c)
{
    return c != '-' && c != '.';
}

// Velocity factor of a hit character: accented 1.15, soft 0.7, any other 1.0.
constexpr double stepHitAccent(char c)
{
    return c == 'X' ? 1.15 : c == 'o' ? 0.7 : 1.0;
}

// Calls onHit(position, steps, letter) for every hit in step order, where
// steps counts the hit's own step and the "-" steps directly following it. A
// "-" that follows no hit is ignored.
template <typename OnHit>
constexpr void forEachStepHit(std::string_view steps, OnHit&& onHit)
{
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!isStepHit(steps[i]))
            continue;
        size_t held = 1;
        while (i + held < steps.size() && steps[i + held] == '-')
            ++held;
        onHit(static_cast<int>(i), static_cast<int>(held), steps[i]);
    }
}

} // namespace qv::gen
