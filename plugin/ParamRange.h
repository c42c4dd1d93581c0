#pragma once
// Value ranges of the stored fields of the layer parameter records. Each record
// lists its ranges in one table next to it; the record's sanitiser and the file
// readers both clamp through those tables.

#include <cmath>
#include <cstdint>
#include <optional>

namespace qv::gen {

// Inclusive integer range. Clamps 64-bit input, so a reader can clamp a wide
// value before narrowing it.
struct IntRange {
    int32_t lo;
    int32_t hi;

    constexpr int32_t clamp(int64_t v) const
    {
        return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v);
    }
    // For fields where -1 means automatic: a negative value is -1, any other is clamped.
    constexpr int32_t clampAuto(int64_t v) const { return v < 0 ? -1 : clamp(v); }
    constexpr bool contains(int64_t v) const { return v >= lo && v <= hi; }
};

// Inclusive real range. clamp passes NaN through unchanged: callers replace
// non-finite values first (finiteOr).
struct RealRange {
    double lo;
    double hi;

    constexpr double clamp(double v) const { return v < lo ? lo : v > hi ? hi : v; }
    // For fields where -1 means automatic: any negative value is exactly -1, any
    // other is clamped, so a value between 0 and lo rises to lo.
    constexpr double clampAuto(double v) const { return v < 0.0 ? -1.0 : clamp(v); }
};

inline double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// Sanitiser steps shared by the records: a non-finite value gives the field's
// default, then the range applies.
inline double sanitizeReal(double v, RealRange r, double dflt)
{
    return r.clamp(finiteOr(v, dflt));
}

inline double sanitizeAutoReal(double v, RealRange r)
{
    return std::isfinite(v) ? r.clampAuto(v) : -1.0;
}

inline std::optional<double> sanitizeOptionalReal(std::optional<double> v, RealRange r)
{
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return r.clamp(*v);
}

// Ranges several records share.
inline constexpr IntRange kChannelRange{1, 16};
inline constexpr IntRange kVelocityRange{1, 127};
inline constexpr IntRange kVelocityJitterRange{0, 40};
inline constexpr IntRange kBarsRange{0, 256};
inline constexpr IntRange kNoteRange{0, 127};
inline constexpr RealRange kUnitRange{0.0, 1.0};
inline constexpr RealRange kSwingRange{50.0, 75.0};
// Lists read from a file keep at most this many elements.
inline constexpr int32_t kMaxStoredListItems = 64;

// Note values 1/n with n one of 1, 2, 4, 8, 16, 32, 64, 128.
constexpr bool isNoteDenominator(int64_t n)
{
    return n >= 1 && n <= 128 && (n & (n - 1)) == 0;
}

} // namespace qv::gen
