#include "plugin/Utf8Text.h"

namespace qv {

std::string validUtf8(std::string_view text)
{
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The continuation bytes a lead byte needs, and the range its first
        // continuation byte must fall in (which rules out overlong forms,
        // surrogates and values above U+10FFFF).
        size_t need = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            out += kReplacement; // a continuation byte or a lead byte no character has
            ++i;
            continue;
        }
        size_t end = i + 1;
        size_t got = 0;
        while (got < need && end < text.size()) {
            const auto next = static_cast<unsigned char>(text[end]);
            const bool fits = got == 0 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
            if (!fits)
                break;
            ++got;
            ++end;
        }
        if (got == need)
            out.append(text.substr(i, need + 1));
        else
            out += kReplacement; // the byte that broke the sequence starts the next one
        i = end;
    }
    return out;
}

} // namespace qv
