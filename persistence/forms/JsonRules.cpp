/*
 * Implements the shared member-reading rules and the name writer: each reader checks the member's
 * kind, converts it or keeps the fallback, and clamps through the range type.
 */
#include "persistence/forms/JsonRules.h"

namespace qv::io {

int64_t readInt64(const json::Value& member, int64_t fallback)
{
    return member.isNumber() ? member.asInt64(fallback) : fallback;
}

int32_t readInt(const json::Value& member, int32_t fallback, gen::IntRange range)
{
    return range.clamp(readInt64(member, fallback));
}

double readReal(const json::Value& member, double fallback, gen::RealRange range)
{
    // The clamp applies to the fallback too, so an out-of-range fallback is pulled into the range.
    return range.clamp(member.asDouble(fallback));
}

double readAutoReal(const json::Value& member, double fallback, gen::RealRange range)
{
    return range.clampAuto(member.asDouble(fallback));
}

bool readFlag(const json::Value& member, bool fallback)
{
    // A Number such as 1 or a String such as "true" keeps the fallback.
    return member.kind == json::Kind::Bool ? member.boolean : fallback;
}

std::optional<bool> readOptionalFlag(const json::Value& member)
{
    if (member.kind != json::Kind::Bool)
        return std::nullopt;
    return member.boolean;
}

std::optional<double> readOptionalReal(const json::Value& member, gen::RealRange range)
{
    if (!member.isNumber())
        return std::nullopt;
    return range.clamp(member.asDouble(0.0));
}

int32_t readEnumCode(const json::Value& member, NameTable names, int32_t fallback)
{
    if (member.kind == json::Kind::String) {
        // The search stops at the first match, so a name listed twice reads as its lowest code.
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == member.text)
                return static_cast<int32_t>(i);
        return fallback;
    }
    if (member.isNumber()) {
        // With a table of four names, codes 0..3 pass; 4 or -1 gives the fallback, and 2.6 rounds
        // to 3.
        const int64_t code = member.asInt64(-1);
        if (code >= 0 && code < static_cast<int64_t>(names.size()))
            return static_cast<int32_t>(code);
    }
    return fallback;
}

json::Value nameValue(NameTable names, int64_t code, int32_t fallbackCode)
{
    if (code >= 0 && code < static_cast<int64_t>(names.size()))
        return json::Value(names[static_cast<size_t>(code)]);
    // fallbackCode is not checked, so callers must pass a code inside the table.
    return json::Value(names[static_cast<size_t>(fallbackCode)]);
}

} // namespace qv::io
