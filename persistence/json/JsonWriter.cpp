/*
 * Turns a Value tree into JSON text appended to a caller's string. All output goes through an
 * Emitter that fills a 4096-byte local block and appends it to the string when full or when
 * flushed. Each public entry point makes an Emitter, writes, then flushes, so no text stays behind
 * in the block. value() recurses through arrays and objects: a negative indent gives compact text,
 * otherwise each element starts a new line indented indent × depth spaces. Strings escape quotes,
 * backslashes and control bytes, and non-finite doubles are written as null.
 */
#include "persistence/json/JsonWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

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

// Gathers the text in a local block and appends it to the output string a
// block at a time: most pieces are a few bytes, and appending each to the
// string on its own costs more than producing it.
class Emitter {
public:
    explicit Emitter(std::string& out)
        : out_(out)
    {
    }

    void put(char c)
    {
        if (used_ == kSize)
            flush();
        buf_[used_++] = c;
    }

    void put(const char* s, size_t n)
    {
        // A piece that does not fit flushes the block first; one larger than the whole block then
        // goes straight to the output, after the flushed bytes, so order is kept.
        if (n > kSize - used_) {
            flush();
            if (n > kSize) {
                out_.append(s, n);
                return;
            }
        }
        std::memcpy(buf_ + used_, s, n);
        used_ += n;
    }

    void put(std::string_view s) { put(s.data(), s.size()); }

    void spaces(size_t n)
    {
        while (n > 0) {
            if (used_ == kSize)
                flush();
            const size_t k = std::min(n, kSize - used_);
            std::memset(buf_ + used_, ' ', k);
            used_ += k;
            n -= k;
        }
    }

    // A line feed and the indentation of a pretty-printed line.
    void lineStart(int indent, int depth)
    {
        put('\n');
        spaces(size_t(indent) * size_t(depth));
    }

    template <typename T>
    void number(T v)
    {
        // The shortest round-trip form of a double is at most 24 characters.
        if (kSize - used_ < 32)
            flush();
        // to_chars returns one past its last character, so subtracting buf_ gives the new fill
        // level. With at least 32 bytes free, a 20-digit integer or any double fits.
        used_ = size_t(std::to_chars(buf_ + used_, buf_ + kSize, v).ptr - buf_);
    }

    void string(std::string_view text)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        put('"');
        size_t runStart = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const char e = kEscapes[c];
            if (e == 0)
                continue;
            // The unescaped run before this byte is copied in one piece, then the run restarts
            // after it.
            put(text.data() + runStart, i - runStart);
            runStart = i + 1;
            if (e == 'u') {
                const char u[6] = { '\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15] };
                put(u, 6);
            } else {
                const char s[2] = { '\\', e };
                put(s, 2);
            }
        }
        put(text.data() + runStart, text.size() - runStart);
        put('"');
    }

    void value(const Value& v, int indent, int depth)
    {
        const bool pretty = indent >= 0;
        switch (v.kind) {
        case Kind::Null: put("null"); return;
        case Kind::Bool: put(v.boolean ? std::string_view("true") : std::string_view("false")); return;
        case Kind::Int: number(v.integer); return;
        case Kind::UInt: number(v.unsignedInteger); return;
        case Kind::Double:
            // JSON has no NaN or infinity, so null keeps the output parsable.
            if (std::isfinite(v.number))
                number(v.number);
            else
                put("null");
            return;
        case Kind::String: string(v.text); return;
        case Kind::Array:
            // Empty containers are written as [] even when pretty, with no line break inside.
            if (v.items.empty()) {
                put("[]");
                return;
            }
            put('[');
            for (size_t i = 0; i < v.items.size(); ++i) {
                if (i > 0)
                    put(',');
                // With indent 2 at depth 0, [1,2] becomes "[", "  1,", "  2", "]" on four lines.
                if (pretty)
                    lineStart(indent, depth + 1);
                value(v.items[i], indent, depth + 1);
            }
            if (pretty)
                lineStart(indent, depth);
            put(']');
            return;
        case Kind::Object:
            if (v.keys.empty()) {
                put("{}");
                return;
            }
            put('{');
            for (size_t i = 0; i < v.keys.size(); ++i) {
                if (i > 0)
                    put(',');
                if (pretty)
                    lineStart(indent, depth + 1);
                string(v.keys[i]);
                // Pretty output puts a space after the colon; compact output does not.
                put(pretty ? std::string_view(": ") : std::string_view(":"));
                value(v.values[i], indent, depth + 1);
            }
            if (pretty)
                lineStart(indent, depth);
            put('}');
            return;
        }
    }

    void flush()
    {
        out_.append(buf_, used_);
        used_ = 0;
    }

private:
    static constexpr size_t kSize = 4096;
    std::string& out_;
    size_t used_ = 0;
    char buf_[kSize];
};

} // namespace

void writeString(std::string& out, std::string_view text)
{
    Emitter e(out);
    e.string(text);
    e.flush();
}

void writeNewline(std::string& out, int indent, int depth)
{
    // A negative indent writes nothing, matching the compact form.
    if (indent >= 0) {
        out.push_back('\n');
        out.append(size_t(indent) * size_t(depth), ' ');
    }
}

void write(const Value& value, std::string& out, int indent, int depth)
{
    Emitter e(out);
    e.value(value, indent, depth);
    e.flush();
}

std::string write(const Value& value, int indent)
{
    std::string out;
    // The root starts at depth 0, so top-level members get one indent.
    write(value, out, indent, 0);
    return out;
}

} // namespace qv::json
