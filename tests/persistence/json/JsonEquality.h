#pragma once
// Whether two JSON values mean the same: equal structure, member names and
// text byte for byte, integers equal exactly, and a Double equal to the other
// number taken as a double (2.0 written as 2 reads back as the Int 2). With
// numbersAsDoubles every pair of numbers is compared as doubles, as readers
// that hold every number as a double see them.

#include "persistence/json/JsonValue.h"

#include <cstddef>

namespace qv::json::testing {

inline bool sameNumber(const Value& a, const Value& b, bool numbersAsDoubles)
{
    if (numbersAsDoubles || a.kind == Kind::Double || b.kind == Kind::Double)
        return a.asDouble(0.0) == b.asDouble(0.0);
    const bool aNegative = a.kind == Kind::Int && a.integer < 0;
    const bool bNegative = b.kind == Kind::Int && b.integer < 0;
    if (aNegative || bNegative)
        return aNegative && bNegative && a.integer == b.integer;
    const uint64_t x = a.kind == Kind::Int ? uint64_t(a.integer) : a.unsignedInteger;
    const uint64_t y = b.kind == Kind::Int ? uint64_t(b.integer) : b.unsignedInteger;
    return x == y;
}

inline bool sameJson(const Value& a, const Value& b, bool numbersAsDoubles = false)
{
    if (a.isNumber() && b.isNumber())
        return sameNumber(a, b, numbersAsDoubles);
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Kind::Null: return true;
    case Kind::Bool: return a.boolean == b.boolean;
    case Kind::String: return a.text == b.text;
    case Kind::Array:
        if (a.items.size() != b.items.size())
            return false;
        for (size_t i = 0; i < a.items.size(); ++i)
            if (!sameJson(a.items[i], b.items[i], numbersAsDoubles))
                return false;
        return true;
    case Kind::Object:
        if (a.keys != b.keys || a.values.size() != b.values.size())
            return false;
        for (size_t i = 0; i < a.values.size(); ++i)
            if (!sameJson(a.values[i], b.values[i], numbersAsDoubles))
                return false;
        return true;
    default: return false;
    }
}

} // namespace qv::json::testing
