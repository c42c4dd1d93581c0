#pragma once
// Name tables of the parameter enumerations. The names are the saved form of
// each code, so the file readers and writers look them up both ways here.
// Every enumeration specialises EnumNames with its names in code order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace qv {

template <typename E>
struct EnumNames; // specialised next to each enumeration: static constexpr std::array names

template <typename E>
constexpr size_t enumCount()
{
    return EnumNames<E>::names.size();
}

template <typename E>
constexpr int32_t enumCode(E value)
{
    return static_cast<int32_t>(static_cast<std::underlying_type_t<E>>(value));
}

// The value of a numeric code, or none when the code is outside the table.
template <typename E>
constexpr std::optional<E> enumFromCode(int64_t code)
{
    if (code < 0 || code >= static_cast<int64_t>(enumCount<E>()))
        return std::nullopt;
    return static_cast<E>(code);
}

// The value whose name equals the text byte for byte (case-sensitive); the
// first match in code order wins.
template <typename E>
constexpr std::optional<E> enumFromName(std::string_view name)
{
    const auto& names = EnumNames<E>::names;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<E>(i);
    return std::nullopt;
}

// The saved name of a value; empty for a code outside the table.
template <typename E>
constexpr std::string_view enumName(E value)
{
    const auto code = enumCode(value);
    if (code < 0 || static_cast<size_t>(code) >= enumCount<E>())
        return {};
    return EnumNames<E>::names[static_cast<size_t>(code)];
}

template <typename E>
constexpr bool isKnownEnum(E value)
{
    return enumFromCode<E>(enumCode(value)).has_value();
}

// The value itself when its code is in the table, else the fallback.
template <typename E>
constexpr E knownEnumOr(E value, E fallback)
{
    return isKnownEnum(value) ? value : fallback;
}

// An optional enumeration holding a code outside the table becomes empty.
template <typename E>
constexpr std::optional<E> knownEnumOrNone(std::optional<E> value)
{
    if (value && !isKnownEnum(*value))
        return std::nullopt;
    return value;
}

} // namespace qv
