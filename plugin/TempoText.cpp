/*
 * Turns the text typed into the BPM box into a tempo. It trims white space and strips one trailing
 * "bpm" in any case. It then rejects empty text or text over 16 characters, reads a comma as the
 * decimal point, and needs std::from_chars to consume the whole string.
 */
#include "plugin/TempoText.h"

#include "plugin/MusicalTime.h"

#include <charconv>
#include <cmath>
#include <string>

namespace qv {
namespace {

constexpr std::string_view kWhite = " \t\n\r";

std::string_view trimTrailing(std::string_view s)
{
    const auto end = s.find_last_not_of(kWhite);
    // Text made only of white space gives an empty view, which the caller rejects.
    return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

std::string_view trim(std::string_view s)
{
    const auto begin = s.find_first_not_of(kWhite);
    return begin == std::string_view::npos ? std::string_view{} : trimTrailing(s.substr(begin));
}

bool endsWithBpm(std::string_view s)
{
    if (s.size() < 3)
        return false;
    const std::string_view tail = s.substr(s.size() - 3);
    // ASCII-only lowering, independent of the locale.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(tail[0]) == 'b' && lower(tail[1]) == 'p' && lower(tail[2]) == 'm';
}

} // namespace

std::optional<double> parseTempoText(std::string_view text)
{
    std::string_view s = trim(text);
    if (endsWithBpm(s))
        s = trimTrailing(s.substr(0, s.size() - 3));
    // Plain "bpm" leaves nothing and gives no tempo.
    if (s.empty() || s.size() > 16)
        return std::nullopt;

    std::string number(s);
    for (char& c : number)
        if (c == ',')
            c = '.';

    double value = 0.0;
    const char* last = number.data() + number.size();
    const auto [end, ec] = std::from_chars(number.data(), last, value, std::chars_format::general);
    // A partial parse fails here, for example "120x" or "1.2.3", where parsing stops before the
    // end.
    if (ec != std::errc{} || end != last)
        return std::nullopt;
    // Rejects "inf", "nan", zero and negatives; "1,5" passes here as 1.5 and is then clamped up by
    // clampTempo.
    if (!std::isfinite(value) || !(value > 0.0))
        return std::nullopt;
    return clampTempo(value);
}

} // namespace qv
