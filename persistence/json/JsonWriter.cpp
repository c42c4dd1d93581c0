#include "persistence/json/JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>

namespace qv::json {

namespace {

// For each byte: 0 when it is copied as is, else the letter of its short
// escape, or 'u' for the \u00XX form.
constexpr std::array<char, 256> makeEscapes()
{
    std::array<char, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[c] = 'u';
    t['"'] = '"';
    t['\\'] = '\\';
    t['\b'] = 'b';
    t['\f'] = 'f';
    t['\n'] = 'n';
    t['\r'] = 'r';
    t['\t'] = 't';
    return t;
}
constexpr std::array<char, 256> kEscapes = makeEscapes();

template <typename T>
void appendNumber(std::string& out, T v)
{
    // The shortest round-trip form of a double is at most 24 characters.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, size_t(r.ptr - buf));
}

void appendLineStart(std::string& out, int indent, int depth)
{
    out.push_back('\n');
    out.append(size_t(indent) * size_t(depth), ' ');
}

} // namespace

void writeString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const char e = kEscapes[c];
        if (e == 0)
            continue;
        out.append(text.data() + runStart, i - runStart);
        runStart = i + 1;
        if (e == 'u') {
            const char u[6] = { '\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15] };
            out.append(u, 6);
        } else {
            const char s[2] = { '\\', e };
            out.append(s, 2);
        }
    }
    out.append(text.data() + runStart, text.size() - runStart);
    out.push_back('"');
}

void writeNewline(std::string& out, int indent, int depth)
{
    if (indent >= 0)
        appendLineStart(out, indent, depth);
}

void write(const Value& value, std::string& out, int indent, int depth)
{
    const bool pretty = indent >= 0;
    switch (value.kind) {
    case Kind::Null: out.append("null"); return;
    case Kind::Bool: out.append(value.boolean ? "true" : "false"); return;
    case Kind::Int: appendNumber(out, value.integer); return;
    case Kind::UInt: appendNumber(out, value.unsignedInteger); return;
    case Kind::Double:
        if (std::isfinite(value.number))
            appendNumber(out, value.number);
        else
            out.append("null");
        return;
    case Kind::String: writeString(out, value.text); return;
    case Kind::Array:
        if (value.items.empty()) {
            out.append("[]");
            return;
        }
        out.push_back('[');
        for (size_t i = 0; i < value.items.size(); ++i) {
            if (i > 0)
                out.push_back(',');
            if (pretty)
                appendLineStart(out, indent, depth + 1);
            write(value.items[i], out, indent, depth + 1);
        }
        writeNewline(out, indent, depth);
        out.push_back(']');
        return;
    case Kind::Object:
        if (value.keys.empty()) {
            out.append("{}");
            return;
        }
        out.push_back('{');
        for (size_t i = 0; i < value.keys.size(); ++i) {
            if (i > 0)
                out.push_back(',');
            if (pretty)
                appendLineStart(out, indent, depth + 1);
            writeString(out, value.keys[i]);
            out.append(pretty ? ": " : ":");
            write(value.values[i], out, indent, depth + 1);
        }
        writeNewline(out, indent, depth);
        out.push_back('}');
        return;
    }
}

std::string write(const Value& value, int indent)
{
    std::string out;
    write(value, out, indent, 0);
    return out;
}

} // namespace qv::json
