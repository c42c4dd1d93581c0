#pragma once
// Byte-limited texts (a typed form, a project name) are cut on a character
// boundary, so a cut never leaves half of a UTF-8 sequence behind; texts from
// outside (files, the host, other instances) are made valid UTF-8 before the
// interface shows them.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// The longest prefix of text of at most maxBytes bytes that does not end
// inside a UTF-8 character: when the byte just past the limit continues a
// character (10xxxxxx), the cut moves back to that character's lead byte.
// Plain ASCII is cut at exactly maxBytes. Bytes that form no character (a run
// of continuation bytes with no lead byte within 3 bytes) are cut at maxBytes.
constexpr std::string_view utf8Prefix(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    const auto isContinuation = [&](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u; };
    size_t cut = maxBytes;
    for (size_t back = 0; back < 3 && cut > 0 && isContinuation(cut); ++back)
        --cut;
    if (static_cast<unsigned char>(text[cut]) < 0xC0u)
        cut = maxBytes; // no lead byte there: not a character to keep whole
    return text.substr(0, cut);
}

// The text as well-formed UTF-8: every ill-formed sequence (a stray
// continuation byte, a lead byte that cannot start a character, a sequence cut
// short, an overlong form, a surrogate, a code point above U+10FFFF) becomes
// one U+FFFD per maximal ill-formed part, as Unicode recommends. NUL bytes also
// become U+FFFD, so a text never ends early. Valid text comes back unchanged.
std::string validUtf8(std::string_view text);

} // namespace qv
