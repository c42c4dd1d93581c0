#include "persistence/json/JsonReader.h"

#include "persistence/json/SipHash.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <random>
#include <system_error>
#include <utility>

namespace qv::json {

namespace {

constexpr std::string_view kUnexpectedEnd = "unexpected end of input";
constexpr std::string_view kTooDeep = "nesting too deep";
constexpr std::string_view kUnexpectedCharacter = "unexpected character";
constexpr std::string_view kInvalidLiteral = "invalid literal";
constexpr std::string_view kBadUnicodeEscape = "bad \\u escape";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kUnterminatedString = "unterminated string";
constexpr std::string_view kControlCharacter = "control character in string";
constexpr std::string_view kBadEscape = "bad escape";
constexpr std::string_view kLoneSurrogate = "lone surrogate";
constexpr std::string_view kUnterminatedArray = "unterminated array";
constexpr std::string_view kExpectedArraySeparator = "expected ',' or ']'";
constexpr std::string_view kExpectedKey = "expected a string key";
constexpr std::string_view kExpectedColon = "expected ':'";
constexpr std::string_view kExpectedObjectSeparator = "expected ',' or '}'";
constexpr std::string_view kUnterminatedObject = "unterminated object";
constexpr std::string_view kTrailing = "trailing characters after the JSON value";
// Short enough for the string's own buffer: reporting it allocates nothing.
constexpr std::string_view kOutOfMemory = "out of memory";
constexpr std::string_view kTooLarge = "document too large";

// Objects up to this many members look for a repeated name by a plain scan;
// larger ones through a KeyIndex.
constexpr size_t kLinearMembers = 8;

// Containers gather up to this many elements on the parser's pending lists
// before they move to their own growing lists, so the pending lists stay
// small and a huge container is not held twice.
constexpr size_t kPendingLimit = 1024;

// A long array gathers its elements in blocks of this many and moves them to
// one exactly sized list when it closes, freeing each block as it goes: no
// list doubles its capacity, so while it is read the array costs its
// elements and one block more, and only its closing holds it twice.
constexpr size_t kBlockValues = 8192;

constexpr std::array<bool, 256> makePlainStringBytes()
{
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 256; ++c)
        t[c] = c != '"' && c != '\\';
    return t;
}
constexpr std::array<bool, 256> kPlainStringByte = makePlainStringBytes();

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char* skipDigits(const char* p, const char* end)
{
    while (p != end && isDigit(*p))
        ++p;
    return p;
}

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        const char b[2] = { char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F)) };
        out.append(b, 2);
    } else if (cp < 0x10000) {
        const char b[3] = { char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)),
                            char(0x80 | (cp & 0x3F)) };
        out.append(b, 3);
    } else {
        const char b[4] = { char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)),
                            char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F)) };
        out.append(b, 4);
    }
}

// Makes out a value of kind k, as Value::setKind does; inline for the common
// case of a fresh value.
inline void becomeKind(Value& out, Kind k)
{
    if (out.kind == Kind::Null && out.text.empty() && out.items.empty() && out.keys.empty())
        out.kind = k;
    else
        out.setKind(k);
}

// Whether a decimal token whose conversion was out of range is too large
// (rather than too small): its magnitude is at least 1 exactly when the
// position of its first significant digit, moved by the exponent, lies left of
// the point. The token follows the JSON grammar and is not zero.
bool magnitudeAtLeastOne(const char* p, const char* end)
{
    if (*p == '-')
        ++p;
    // lead: the decimal exponent of the first significant digit, plus one.
    while (p < end && *p == '0')
        ++p;
    const char* q = skipDigits(p, end);
    int64_t lead = q - p;
    if (q < end && *q == '.') {
        ++q;
        if (lead == 0) {
            p = q;
            while (q < end && *q == '0')
                ++q;
            lead = -(q - p);
        }
        q = skipDigits(q, end);
    }
    int64_t exponent = 0;
    if (q < end && (*q == 'e' || *q == 'E')) {
        ++q;
        const bool negative = q < end && *q == '-';
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        // Saturates far beyond any double's range and any token's length.
        constexpr int64_t kCap = int64_t(1) << 40;
        for (; q < end && isDigit(*q); ++q)
            exponent = exponent < kCap ? exponent * 10 + (*q - '0') : kCap;
        if (negative)
            exponent = -exponent;
    }
    // lead and exponent are far from overflowing: lead by the text's length,
    // exponent by kCap.
    return lead + exponent > 0;
}

// The process's secret hash key, so that no text can be prepared to make
// member names collide. The parse result never depends on it.
struct HashKey {
    uint64_t k0 = 0x243F6A8885A308D3ull;
    uint64_t k1 = 0x13198A2E03707344ull;

    HashKey()
    {
        try {
            std::random_device rd;
            k0 ^= (uint64_t(rd()) << 32) | rd();
            k1 ^= (uint64_t(rd()) << 32) | rd();
        } catch (...) {
            // No entropy source: keep the fixed key mixed with an address.
            k0 ^= uint64_t(reinterpret_cast<uintptr_t>(this));
        }
    }
};

const HashKey& hashKey()
{
    static const HashKey key;
    return key;
}

// Finds a repeated member name of one large object in expected constant time
// by open addressing over the member positions.
class KeyIndex {
public:
    static constexpr size_t npos = std::numeric_limits<size_t>::max();

    // names[0, count) are the object's distinct member names so far. Answers
    // the position of the one equal to name, or npos after recording name as
    // member count.
    size_t findOrAdd(const std::string* names, size_t count, const std::string& name)
    {
        // The first use takes in the members read so far.
        while (hashes_.size() < count)
            record(hashOf(names[hashes_.size()]));
        const uint64_t h = hashOf(name);
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask; slots_[i] != 0; i = (i + 1) & mask) {
            const size_t m = slots_[i] - 1;
            if (hashes_[m] == h && names[m] == name)
                return m;
        }
        record(h);
        return npos;
    }

private:
    static uint64_t hashOf(const std::string& s)
    {
        const HashKey& k = hashKey();
        return sipHash24(k.k0, k.k1, s.data(), s.size());
    }

    void record(uint64_t h)
    {
        hashes_.push_back(h);
        if (slots_.size() < 2 * hashes_.size()) {
            // Keep the table at most half full.
            size_t size = 64;
            while (size < 4 * hashes_.size())
                size *= 2;
            slots_.assign(size, 0);
            for (size_t m = 0; m < hashes_.size(); ++m)
                place(m);
        } else {
            place(hashes_.size() - 1);
        }
    }

    void place(size_t m)
    {
        const size_t mask = slots_.size() - 1;
        size_t i = hashes_[m] & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = uint32_t(m + 1);
    }

    // Member positions fit in 32 bits: 2^32 members would take over 500 GB
    // of values.
    std::vector<uint64_t> hashes_; // by member position
    std::vector<uint32_t> slots_;  // member position + 1, or 0 when free
};

// Moves the tail of a pending list, from base on, to the end of dest.
template <typename T>
void moveTail(std::vector<T>& pending, size_t base, std::vector<T>& dest)
{
    const auto first = pending.begin() + std::ptrdiff_t(base);
    dest.insert(dest.end(), std::make_move_iterator(first), std::make_move_iterator(pending.end()));
    pending.erase(first, pending.end());
}

} // namespace

size_t treeBytes(const std::string& text)
{
    // A text that fits the string's own buffer keeps its capacity at the
    // empty string's.
    const size_t inPlace = std::string().capacity();
    return text.capacity() > inPlace ? text.capacity() + 1 : 0;
}

Parser::Parser(const char* text_, size_t length_, size_t treeBudget_)
    : text(text_)
    , length(length_)
    , treeBudget(treeBudget_)
{
}

bool Parser::charge(size_t bytes)
{
    if (bytes > treeBudget - treeUsed)
        return fail(kTooLarge);
    treeUsed += bytes;
    return true;
}

bool Parser::fail(std::string_view message)
{
    if (error.empty())
        error = message;
    return false;
}

void Parser::skipWhitespace()
{
    size_t p = position;
    while (p < length && isWhitespace(text[p]))
        ++p;
    position = p;
}

bool Parser::matchLiteral(std::string_view literal)
{
    if (length - position < literal.size() || std::memcmp(text + position, literal.data(), literal.size()) != 0)
        return false;
    position += literal.size();
    return true;
}

bool Parser::parseValue(Value& out, int depth)
{
    if (depth > kMaxDepth)
        return fail(kTooDeep);
    if (position >= length)
        return fail(kUnexpectedEnd);
    if (!charge(sizeof(Value)))
        return false;
    const char c = text[position];
    switch (c) {
    case '"':
        becomeKind(out, Kind::String);
        return parseString(out.text) && charge(treeBytes(out.text));
    case '[': return parseArray(out, depth);
    case '{': return parseObject(out, depth);
    case 't':
        if (!matchLiteral("true"))
            return fail(kInvalidLiteral);
        becomeKind(out, Kind::Bool);
        out.boolean = true;
        return true;
    case 'f':
        if (!matchLiteral("false"))
            return fail(kInvalidLiteral);
        becomeKind(out, Kind::Bool);
        out.boolean = false;
        return true;
    case 'n':
        if (!matchLiteral("null"))
            return fail(kInvalidLiteral);
        becomeKind(out, Kind::Null);
        return true;
    default:
        if (c == '-' || isDigit(c))
            return parseNumber(out);
        return fail(kUnexpectedCharacter);
    }
}

bool Parser::parseNumber(Value& out)
{
    // Scanned with local pointers: stores through out could otherwise make
    // the compiler reload the members at every byte.
    const char* const first = text + position;
    const char* const end = text + length;
    const char* p = first;
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    if (p == end || !isDigit(*p)) {
        position = size_t(p - text);
        return fail(kInvalidNumber);
    }
    const char* const digits = p;
    if (*p == '0')
        ++p;
    else
        p = skipDigits(p, end);
    const char* const digitsEnd = p;
    bool integral = true;
    if (p != end && *p == '.') {
        integral = false;
        ++p;
        if (p == end || !isDigit(*p)) {
            position = size_t(p - text);
            return fail(kInvalidNumber);
        }
        p = skipDigits(p, end);
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        integral = false;
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (p == end || !isDigit(*p)) {
            position = size_t(p - text);
            return fail(kInvalidNumber);
        }
        p = skipDigits(p, end);
    }
    position = size_t(p - text);

    // Up to 19 digits always fit in 64 bits; a 20th may or may not.
    const size_t digitCount = size_t(digitsEnd - digits);
    if (integral && digitCount <= 20) {
        uint64_t magnitude = 0;
        for (const char* q = digits; q != digitsEnd && q - digits < 19; ++q)
            magnitude = magnitude * 10 + uint64_t(*q - '0');
        bool fits = true;
        if (digitCount == 20) {
            constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
            const uint64_t last = uint64_t(digits[19] - '0');
            fits = magnitude < kMax / 10 || (magnitude == kMax / 10 && last <= kMax % 10);
            magnitude = magnitude * 10 + last;
        }
        constexpr uint64_t kSignedLimit = uint64_t(1) << 63;
        if (fits && !negative && magnitude >= kSignedLimit) {
            becomeKind(out, Kind::UInt);
            out.unsignedInteger = magnitude;
            return true;
        }
        if (fits && (!negative || magnitude <= kSignedLimit)) {
            becomeKind(out, Kind::Int);
            // -2^63 itself: negating in unsigned arithmetic avoids overflow.
            out.integer = int64_t(negative ? 0 - magnitude : magnitude);
            return true;
        }
        // Too large for 64 bits: read as a double below.
    }

    double d = 0.0;
    const auto [used, ec] = std::from_chars(first, p, d);
    if (ec == std::errc::result_out_of_range) {
        // Too large gives the largest finite double; too small a zero (an
        // underflow is not an overflow). Both keep the token's sign.
        d = magnitudeAtLeastOne(first, p) ? std::numeric_limits<double>::max() : 0.0;
        if (negative)
            d = -d;
    } else if (ec != std::errc() || used != p) {
        return fail(kInvalidNumber);
    }
    becomeKind(out, Kind::Double);
    out.number = d;
    return true;
}

bool Parser::parseHex4(uint32_t& out)
{
    out = 0;
    for (int i = 0; i < 4; ++i) {
        if (position >= length)
            return fail(kBadUnicodeEscape);
        const int h = hexDigit(text[position]);
        if (h < 0)
            return fail(kBadUnicodeEscape);
        out = out * 16 + uint32_t(h);
        ++position;
    }
    return true;
}

bool Parser::parseString(std::string& out)
{
    out.clear();
    ++position; // the opening quote
    for (;;) {
        const size_t runStart = position;
        size_t p = runStart;
        while (p < length && kPlainStringByte[static_cast<unsigned char>(text[p])])
            ++p;
        position = p;
        out.append(text + runStart, p - runStart);
        if (position >= length)
            return fail(kUnterminatedString);
        const char c = text[position];
        if (c == '"') {
            ++position;
            return true;
        }
        if (c != '\\')
            return fail(kControlCharacter);
        ++position;
        if (position >= length)
            return fail(kUnterminatedString);
        const char e = text[position];
        switch (e) {
        case '"': out.push_back('"'); break;
        case '/': out.push_back('/'); break;
        case '\\': out.push_back('\\'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
            ++position;
            uint32_t unit = 0;
            if (!parseHex4(unit))
                return false;
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                return fail(kLoneSurrogate);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (length - position < 2 || text[position] != '\\' || text[position + 1] != 'u')
                    return fail(kLoneSurrogate);
                position += 2;
                uint32_t low = 0;
                if (!parseHex4(low))
                    return false;
                if (low < 0xDC00 || low > 0xDFFF)
                    return fail(kLoneSurrogate);
                unit = 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00);
            }
            appendUtf8(out, unit);
            continue; // position already past the escape
        }
        default: return fail(kBadEscape);
        }
        ++position;
    }
}

bool Parser::parsePendingValue(int depth)
{
    // A container pushes its own elements onto the pending list while it is
    // read, so it is read aside and moved in; a scalar is read in place.
    if (position < length && (text[position] == '[' || text[position] == '{')) {
        Value container;
        if (!parseValue(container, depth))
            return false;
        pendingValues_.push_back(std::move(container));
        return true;
    }
    return parseValue(pendingValues_.emplace_back(), depth);
}

bool Parser::parseArray(Value& out, int depth)
{
    ++position; // '['
    skipWhitespace();
    out = Value::array();
    if (position < length && text[position] == ']') {
        ++position;
        return true;
    }
    // Elements gather on the pending list and move to an exactly sized list
    // at the end; a long array moves to blocks of its own early and is read
    // into them.
    const size_t base = pendingValues_.size();
    std::vector<std::vector<Value>> blocks;
    for (;;) {
        skipWhitespace();
        if (!blocks.empty()) {
            if (blocks.back().size() == kBlockValues)
                blocks.emplace_back().reserve(kBlockValues);
            // Nothing else touches this block meanwhile: read in place.
            if (!parseValue(blocks.back().emplace_back(), depth + 1))
                return false;
        } else {
            if (!parsePendingValue(depth + 1))
                return false;
            if (pendingValues_.size() - base >= kPendingLimit) {
                blocks.emplace_back().reserve(kBlockValues);
                moveTail(pendingValues_, base, blocks.back());
            }
        }
        skipWhitespace();
        if (position >= length)
            return fail(kUnterminatedArray);
        const char c = text[position];
        if (c == ',') {
            ++position;
            continue;
        }
        if (c != ']')
            return fail(kExpectedArraySeparator);
        ++position;
        break;
    }
    if (blocks.empty()) {
        moveTail(pendingValues_, base, out.items);
        return true;
    }
    size_t total = 0;
    for (const std::vector<Value>& block : blocks)
        total += block.size();
    // While the blocks move in, the list is held beside them: the budget
    // holds both, and gets the blocks back once they are freed.
    if (!charge(total * sizeof(Value)))
        return false;
    out.items.reserve(total);
    for (std::vector<Value>& block : blocks) {
        out.items.insert(out.items.end(), std::make_move_iterator(block.begin()),
                         std::make_move_iterator(block.end()));
        std::vector<Value>().swap(block);
    }
    treeUsed -= total * sizeof(Value);
    return true;
}

bool Parser::parseObject(Value& out, int depth)
{
    ++position; // '{'
    skipWhitespace();
    out = Value::object();
    if (position < length && text[position] == '}') {
        ++position;
        return true;
    }
    // Members gather as array elements do (see parseArray).
    const size_t keyBase = pendingKeys_.size();
    const size_t valueBase = pendingValues_.size();
    bool own = false;
    KeyIndex index;
    for (;;) {
        skipWhitespace();
        if (position >= length || text[position] != '"')
            return fail(kExpectedKey);
        std::string name;
        if (!parseString(name) || !charge(sizeof(std::string) + treeBytes(name)))
            return false;
        skipWhitespace();
        if (position >= length || text[position] != ':')
            return fail(kExpectedColon);
        ++position;
        skipWhitespace();
        // The value goes where a new member's value belongs; a repeated name
        // then moves it over the earlier value, which keeps its position.
        // A growing list of a large object takes its new capacity from the
        // budget before it grows (its members are counted again as read).
        if (own && out.values.size() == out.values.capacity()
            && !charge(out.values.capacity() * (sizeof(Value) + sizeof(std::string))))
            return false;
        if (own ? !parseValue(out.values.emplace_back(), depth + 1) : !parsePendingValue(depth + 1))
            return false;
        std::vector<Value>& valueList = own ? out.values : pendingValues_;
        std::string* names = own ? out.keys.data() : pendingKeys_.data() + keyBase;
        Value* values = own ? out.values.data() : pendingValues_.data() + valueBase;
        const size_t count = own ? out.keys.size() : pendingKeys_.size() - keyBase;
        size_t earlier = KeyIndex::npos;
        if (count < kLinearMembers) {
            for (size_t i = 0; i < count; ++i) {
                if (names[i] == name) {
                    earlier = i;
                    break;
                }
            }
        } else {
            earlier = index.findOrAdd(names, count, name);
        }
        if (earlier != KeyIndex::npos) {
            values[earlier] = std::move(valueList.back());
            valueList.pop_back();
        } else if (own) {
            out.keys.push_back(std::move(name));
        } else {
            pendingKeys_.push_back(std::move(name));
            if (count + 1 >= kPendingLimit) {
                out.keys.reserve(2 * kPendingLimit);
                out.values.reserve(2 * kPendingLimit);
                moveTail(pendingKeys_, keyBase, out.keys);
                moveTail(pendingValues_, valueBase, out.values);
                own = true;
            }
        }

        skipWhitespace();
        if (position >= length)
            return fail(kUnterminatedObject);
        const char c = text[position];
        if (c == ',') {
            ++position;
            continue;
        }
        if (c != '}')
            return fail(kExpectedObjectSeparator);
        ++position;
        break;
    }
    if (!own) {
        moveTail(pendingKeys_, keyBase, out.keys);
        moveTail(pendingValues_, valueBase, out.values);
    }
    return true;
}

ParseResult parse(const char* text, size_t length, size_t treeBudget)
{
    ParseResult result;
    Parser parser(text, length, treeBudget);
    try {
        parser.skipWhitespace();
        if (parser.parseValue(result.value, 0)) {
            parser.skipWhitespace();
            if (parser.position >= length) {
                result.ok = true;
                result.offset = length;
                return result;
            }
            parser.fail(kTrailing);
        }
    } catch (const std::bad_alloc&) {
        // A text of many tiny values needs some 70 bytes of values per byte,
        // so a large hostile one can exhaust memory. Reported like any other
        // failure: the partial value is dropped below, the parser's lists
        // when it goes.
        parser.error = kOutOfMemory;
    }
    result.value = Value();
    result.error = std::move(parser.error);
    result.offset = parser.position;
    return result;
}

ParseResult parse(std::string_view text, size_t treeBudget)
{
    return parse(text.data(), text.size(), treeBudget);
}

} // namespace qv::json
