#pragma once
// Step strings of the pattern libraries: one character per grid step, "X" an
// accented hit, "x" a hit, "o" a soft hit, "-" holds the previous hit one more
// step, "." a rest step.

#include <cstddef>
#include <cstdint>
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

// The number of "X", "x" and "o" letters: the hits a one-line description
// counts.
constexpr int countHitLetters(std::string_view steps)
{
    int count = 0;
    for (const char c : steps)
        count += (c == 'X' || c == 'x' || c == 'o') ? 1 : 0;
    return count;
}

// Name of a step grid by its steps per beat: 1 "1/4", 2 "1/8", 3 "1/8T",
// 4 "1/16", 6 "1/16T", any other "1/32".
constexpr std::string_view gridName(int32_t stepsPerBeat)
{
    switch (stepsPerBeat) {
    case 1: return "1/4";
    case 2: return "1/8";
    case 3: return "1/8T";
    case 4: return "1/16";
    case 6: return "1/16T";
    default: return "1/32";
    }
}

// One hit of a step string: its step position, the steps it lasts (its own
// and the "-" steps directly following it) and its letter.
struct StepHit {
    int position = 0;
    int steps = 1;
    char letter = 'x';
};

// Walks the hits of a step string in step order, one at a time, so a caller
// can stop at the first hit it does not want. A "-" that follows no hit is
// ignored.
class StepHitCursor {
public:
    constexpr explicit StepHitCursor(std::string_view steps) : steps_(steps) {}

    constexpr bool next(StepHit& hit)
    {
        while (pos_ < steps_.size() && !isStepHit(steps_[pos_]))
            ++pos_;
        if (pos_ >= steps_.size())
            return false;
        const size_t at = pos_++;
        while (pos_ < steps_.size() && steps_[pos_] == '-')
            ++pos_;
        hit = {static_cast<int>(at), static_cast<int>(pos_ - at), steps_[at]};
        return true;
    }

private:
    std::string_view steps_;
    size_t pos_ = 0;
};

// Calls onHit(position, steps, letter) for every hit in step order (see StepHit).
template <typename OnHit>
constexpr void forEachStepHit(std::string_view steps, OnHit&& onHit)
{
    StepHitCursor cursor(steps);
    StepHit hit;
    while (cursor.next(hit))
        onHit(hit.position, hit.steps, hit.letter);
}

} // namespace qv::gen
