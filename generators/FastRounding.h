#pragma once
// Rounding without the library call, for the generators' inner loops: each
// gives exactly what its standard namesake gives for every double (the sign
// of a zero result included), computing the common case, a value below 2^52
// in size, from its truncation, which is exact there; others, infinities and
// NaN go to the library.

#include <bit>
#include <cmath>
#include <cstdint>

namespace qv::gen {

// std::llround / std::lround: halves away from zero.
inline long long llroundFast(double x)
{
    if (std::abs(x) < 0x1p52) {
        const auto t = static_cast<int64_t>(x);
        const double f = x - static_cast<double>(t); // exact: the part below the units
        return f >= 0.5 ? t + 1 : f <= -0.5 ? t - 1 : t;
    }
    return std::llround(x);
}

inline long lroundFast(double x)
{
    if (std::abs(x) < 0x1p52)
        return static_cast<long>(llroundFast(x));
    return std::lround(x);
}

// std::round.
inline double roundFast(double x)
{
    if (std::abs(x) < 0x1p52) {
        const double r = static_cast<double>(llroundFast(x));
        return r == 0.0 ? std::copysign(0.0, x) : r;
    }
    return std::round(x);
}

// std::floor.
inline double floorFast(double x)
{
    if (std::abs(x) < 0x1p52) {
        double t = static_cast<double>(static_cast<int64_t>(x));
        if (t > x)
            t -= 1.0;
        return t == 0.0 ? std::copysign(0.0, x) : t;
    }
    return std::floor(x);
}

// std::fmod(x, period), without the library call where a cheaper form is
// exact: a value inside [0, period) is its own remainder, and for a period
// of a power of two a value minus its whole periods is exact (dividing by a
// power of two only moves the exponent, the whole periods are truncated
// exactly, and the difference is a multiple of the value's last bit below
// the period).
inline double fmodFast(double x, double period)
{
    if (x >= 0.0 && period > 0.0) {
        if (x < period)
            return x;
        constexpr uint64_t kMantissa = (uint64_t{1} << 52) - 1;
        const double whole = x / period;
        if ((std::bit_cast<uint64_t>(period) & kMantissa) == 0 && whole < 0x1p62)
            return x - static_cast<double>(static_cast<int64_t>(whole)) * period;
    }
    return std::fmod(x, period);
}

} // namespace qv::gen
