/*
 * Tests the host state chunk from both sides: readStateChunk turns bytes into an optional
 * HostState, and stateChunkText writes one back, with the fingerprint, novelty memory and tempo
 * converters tested on their own. restore and expectSameState wrap the reader and a
 * member-by-member comparison for the round-trip tests. The reading cases check that malformed
 * members fall back to their start values and that numbers are clamped, truncated or rounded into
 * range. The writing cases pin the compact layout and the fixed member order. The jq cases run the
 * written text through the external jq tool, so a second parser checks it.
 */
#include "persistence/state/StateChunk.h"

#include "persistence/forms/ProjectJson.h"
#include "persistence/json/JsonReader.h"
#include "persistence/json/JsonWriter.h"

#include "tests/persistence/forms/FormTestHelpers.h"
#include "tests/persistence/json/JsonEquality.h"
#include "tests/support/JqRunner.h"
#include "tests/support/ProjectFixtures.h"
#include "tests/support/StateFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::io {
namespace {

using engine::NoveltyFingerprint;
using engine::NoveltyMemory;
using test::jsonOf;
using qv::test::sampleFingerprint;
using qv::test::sampleState;

// The restored state of a chunk that must be accepted.
HostState restore(std::string_view chunk, bool insideHost = true)
{
    std::optional<HostState> s = readStateChunk(chunk, insideHost);
    EXPECT_TRUE(s.has_value()) << chunk;
    // Falling back to a default state keeps the caller's expectations running after the failure
    // recorded above, instead of dereferencing an empty optional.
    return s ? std::move(*s) : HostState{};
}

void expectSameState(const HostState& a, const HostState& b)
{
    qv::test::expectSameProject(a.project, b.project);
    EXPECT_EQ(a.routing, b.routing);
    EXPECT_EQ(a.bend, b.bend);
    EXPECT_EQ(a.syncToHost, b.syncToHost);
    EXPECT_EQ(a.globalBpm, b.globalBpm);
    EXPECT_EQ(a.sendMmc, b.sendMmc);
    EXPECT_EQ(a.auditionToMidi, b.auditionToMidi);
    EXPECT_EQ(a.liveFollow, b.liveFollow);
    // The novelty memory is compared by its entries and its write index, so two memories that hold
    // the same slots but would write next into different slots count as different.
    EXPECT_EQ(a.noveltyMemory.entries(), b.noveltyMemory.entries());
    EXPECT_EQ(a.noveltyMemory.writeIndex(), b.noveltyMemory.writeIndex());
    EXPECT_EQ(a.role, b.role);
    EXPECT_EQ(a.group, b.group);
    EXPECT_EQ(a.part, b.part);
    EXPECT_EQ(a.hubOutputAll, b.hubOutputAll);
}

// Whether the text has a blank, tab, carriage return or line feed outside its strings.
bool hasLayoutOutsideStrings(const std::string& text)
{
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the character after it, so in "a\"b" the escaped quote does not
            // end the string early.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            return true;
        }
    }
    return false;
}

TEST(StateChunk, BytesThatAreNotAStateChunkRestoreNothing)
{
    // Each case fails a different check: empty, not an object, no or wrong format, a format that
    // differs only in case or by a trailing blank, a format that is not a string, and cut-off
    // JSON. The last string is built with an explicit length of 30 so that its leading zero byte
    // is kept; the chunk then ends before the object.
    for (const std::string chunk :
         {std::string(), std::string("null"), std::string("[]"), std::string("{}"), std::string("not json"),
          std::string(R"({"format": "Quorvandel"})"), std::string(R"({"format": "quorvandelstate"})"),
          std::string(R"({"format": "QuorvandelState "})"), std::string(R"({"format": ["QuorvandelState"]})"),
          std::string(R"({"format": "QuorvandelState")"), std::string("\0{\"format\": \"QuorvandelState\"}", 30)})
        EXPECT_FALSE(readStateChunk(chunk, true).has_value()) << chunk;
}

TEST(StateChunk, ChunkOverTheSizeLimitIsRefusedUnread)
{
    // A valid chunk followed by blanks up to the limit restores; one byte
    // more is refused before anything is parsed, a zero byte early included.
    const std::string chunk = R"({"format":"QuorvandelState","sendMmc":true})";
    // Padding of blanks brings the chunk to exactly kMaxStateChunkBytes, the largest size that is
    // still read.
    std::string padded = chunk + std::string(kMaxStateChunkBytes - chunk.size(), ' ');
    EXPECT_TRUE(restore(padded).sendMmc);
    padded += ' ';
    EXPECT_FALSE(readStateChunk(padded, true).has_value());
    // Putting a zero byte right after the object would cut the chunk back to a valid size if it
    // were honoured first. Refusal therefore shows that the size is checked on all the bytes
    // before the zero-byte cut.
    padded[chunk.size()] = '\0';
    EXPECT_FALSE(readStateChunk(padded, true).has_value());
}

TEST(StateChunk, ProjectNameWithInvalidUtf8IsRestoredAndWrittenAsValidText)
{
    const HostState s = restore("{\"format\":\"QuorvandelState\",\"project\":{\"format\":\"Quorvandel\","
                                "\"name\":\"Take \xFE\xC3 two\"}}");
    // Each of the two bytes that are not valid UTF-8 becomes its own three-byte replacement
    // character, and the rest of the name is kept.
    EXPECT_EQ(s.project.name, "Take \xEF\xBF\xBD\xEF\xBF\xBD two");
    bool ok = false;
    // runJq feeds the written chunk to jq with the given filter; ok tells whether jq ran, and the
    // output keeps jq's JSON quotes and trailing newline.
    const std::string name = qv::test::runJq(stateChunkText(s), ".project.name", "state_chunk_name", ok);
    ASSERT_TRUE(ok) << name;
    EXPECT_EQ(name, "\"Take \xEF\xBF\xBD\xEF\xBF\xBD two\"\n");
}

TEST(StateChunk, FormatAloneRestoresEveryDefault)
{
    for (const bool insideHost : {true, false}) {
        const HostState s = restore(R"({"format": "QuorvandelState"})", insideHost);
        HostState expected;
        // Only syncToHost depends on insideHost here; every other member must equal a
        // default-constructed HostState.
        expected.syncToHost = insideHost; // without "tempo", sync follows where the instance runs
        expectSameState(s, expected);
        EXPECT_EQ(s.routing.channel, (LayerChannels{3, 1, 2, 4}));
        EXPECT_EQ(s.bend, (engine::BendSettings{false, 15, 12.0, 2.0}));
        EXPECT_EQ(s.globalBpm, 120.0);
        EXPECT_EQ(s.noveltyMemory.size(), 0);
        EXPECT_EQ(s.role, PluginRole::Hub);
        EXPECT_EQ(s.group, "");
        EXPECT_EQ(s.part, (PartSettings{false, 0, 100}));
    }
}

TEST(StateChunk, BytesEndAtTheFirstZeroByte)
{
    // Everything after the first zero byte is dropped before parsing, so trailing bytes that are
    // not JSON do not cause a rejection.
    const std::string chunk = std::string(R"({"format":"QuorvandelState","sendMmc":true})") + '\0' + "\x01\x02 private";
    EXPECT_TRUE(restore(chunk).sendMmc);
}

TEST(StateChunk, ProjectOfAnotherFormatLeavesTheDefaultProject)
{
    const std::string project = json::write(projectToJson(qv::test::sampleProject()), -1);
    qv::test::expectSameProject(restore(R"({"format":"QuorvandelState","project":)" + project + "}").project,
                                qv::test::sampleProject());
    // A project member in another format, or one that is not an object, is replaced by an empty
    // Project while the chunk as a whole is still restored.
    for (const std::string& other : {std::string(R"({"format": "Other", "name": "x"})"), std::string("[]")})
        qv::test::expectSameProject(restore(R"({"format":"QuorvandelState","project":)" + other + "}").project,
                                    Project{});
}

TEST(StateChunk, MixReadsEachElementOrItsStartValue)
{
    struct Case {
        const char* mix;
        LayerChannels channels;
        std::array<bool, kNumLayers> mute;
        std::array<bool, kNumLayers> solo;
    };
    // The start channels are {3, 1, 2, 4}. In the first case 0 clamps to 1, 17 to 16, 2.9
    // truncates to 2, and "x" keeps 4. In the second, -2.9 ends at 1 and 1e300 at 16, 15.99
    // truncates to 15, and the missing fourth keeps 4. Only real booleans count for mute and solo:
    // 1 and "true" read as false, and a fifth value is ignored. An object or array in place of the
    // expected type leaves the start values.
    const std::vector<Case> cases{
        {R"({"channels": [0, 17, 2.9, "x"]})", {1, 16, 2, 4}, {}, {}},
        {R"({"channels": [-2.9, 1e300, 15.99]})", {1, 16, 15, 4}, {}, {}},
        {R"({"channels": {"0": 5}, "mute": [true, 1, "true", true, true], "solo": [false, true]})",
         {3, 1, 2, 4}, {true, false, false, true}, {false, true, false, false}},
        {R"([5, 6, 7, 8])", {3, 1, 2, 4}, {}, {}},
    };
    for (const Case& c : cases) {
        const HostState s = restore(std::string(R"({"format":"QuorvandelState","mix":)") + c.mix + "}");
        EXPECT_EQ(s.routing.channel, c.channels) << c.mix;
        EXPECT_EQ(s.routing.mute, c.mute) << c.mix;
        EXPECT_EQ(s.routing.solo, c.solo) << c.mix;
    }
}

TEST(StateChunk, SettingsAreClampedAndTruncated)
{
    auto read = [](const std::string& members) {
        return restore(R"({"format":"QuorvandelState",)" + members + "}");
    };
    // mpeMembers is clamped to 1..15 and truncated, so 7.9 gives 7. A non-boolean "mpe" stays
    // false, and the two bend ranges are taken as given without clamping.
    EXPECT_EQ(read(R"("bend": {"mpeMembers": 0})").bend.mpeMembers, 1);
    EXPECT_EQ(read(R"("bend": {"mpeMembers": 40})").bend.mpeMembers, 15);
    EXPECT_EQ(read(R"("bend": {"mpeMembers": 7.9, "mpe": true})").bend, (engine::BendSettings{true, 7, 12.0, 2.0}));
    EXPECT_EQ(read(R"("bend": {"bassRange": -3, "otherRange": 96.5, "mpe": 1})").bend,
              (engine::BendSettings{false, 15, -3.0, 96.5}));

    struct TempoCase {
        const char* tempo;
        bool sync;
        double bpm;
    };
    // Tempo is clamped to 20..300, and a string is ignored in favour of 120. Once a tempo object
    // is present, a missing or non-boolean syncToHost reads as true even standalone.
    for (const TempoCase& c : std::vector<TempoCase>{{R"({"globalBpm": 1000})", true, 300.0},
                                                     {R"({"globalBpm": 10, "syncToHost": false})", false, 20.0},
                                                     {R"({"globalBpm": "90", "syncToHost": 0})", true, 120.0},
                                                     {R"({"globalBpm": 133.5})", true, 133.5}}) {
        // A stand-alone instance: the "tempo" object decides, not the default.
        const HostState s = restore(std::string(R"({"format":"QuorvandelState","tempo":)") + c.tempo + "}", false);
        EXPECT_EQ(s.syncToHost, c.sync) << c.tempo;
        EXPECT_EQ(s.globalBpm, c.bpm) << c.tempo;
    }

    const HostState options = read(R"("sendMmc": true, "auditionToMidi": false, "liveFollow": "yes")");
    EXPECT_TRUE(options.sendMmc);
    EXPECT_FALSE(options.auditionToMidi);
    EXPECT_FALSE(options.liveFollow);
    // A non-boolean option keeps its default: here 0 leaves auditionToMidi true, and above "yes"
    // leaves liveFollow false.
    EXPECT_TRUE(read(R"("auditionToMidi": 0)").auditionToMidi);

    struct PartCase {
        const char* part;
        PartSettings settings;
        bool hubOutputAll;
    };
    // Octave truncates toward zero and is clamped to -3..3, so -2.9 gives -2. velocityPct is
    // clamped to 10..200, and a string keeps 100. Non-boolean mute or hubOutputAll values keep
    // their defaults, false and true.
    for (const PartCase& c : std::vector<PartCase>{
             {R"({"octave": 2.9, "velocityPct": 5})", {false, 2, 10}, true},
             {R"({"octave": -7, "velocityPct": 250.7, "mute": true})", {true, -3, 200}, true},
             {R"({"octave": -2.9, "velocityPct": "150", "hubOutputAll": false})", {false, -2, 100}, false},
             {R"({"mute": 1, "hubOutputAll": "no"})", {false, 0, 100}, true}}) {
        const HostState s = read(std::string(R"("part":)") + c.part);
        EXPECT_EQ(s.part, c.settings) << c.part;
        EXPECT_EQ(s.hubOutputAll, c.hubOutputAll) << c.part;
    }
}

TEST(StateChunk, RoleIsReadByNameIgnoringCaseAndGroupAsText)
{
    struct Case {
        const char* part;
        PluginRole role;
        const char* group;
    };
    // Role names match ignoring case but otherwise exactly, so a trailing blank, an unknown name,
    // a number or an empty string gives Hub. The group is kept verbatim with its blanks, and a
    // non-string group reads as empty.
    for (const Case& c : std::vector<Case>{
             {R"({"role": "chords", "group": "Band"})", PluginRole::Chords, "Band"},
             {R"({"role": "CHORDS"})", PluginRole::Chords, ""},
             {R"({"role": "mElOdY", "group": "  spaced  "})", PluginRole::Melody, "  spaced  "},
             {R"({"role": "Arp"})", PluginRole::Arp, ""},
             {R"({"role": "bass "})", PluginRole::Hub, ""},
             {R"({"role": "Keys", "group": 4})", PluginRole::Hub, ""},
             {R"({"role": 2})", PluginRole::Hub, ""},
             {R"({"role": ""})", PluginRole::Hub, ""}}) {
        const HostState s = restore(std::string(R"({"format":"QuorvandelState","part":)") + c.part + "}");
        EXPECT_EQ(s.role, c.role) << c.part;
        EXPECT_EQ(s.group, c.group) << c.part;
    }
    // A name that starts with a two-byte UTF-8 letter is not matched to Arp by the
    // case-insensitive comparison.
    EXPECT_EQ(roleFromName("\xC3\x84rp"), PluginRole::Hub);
}

TEST(StateChunk, NoveltyEntriesAreWrittenAsHexAndMalformedOnesDropped)
{
    NoveltyFingerprint f = sampleFingerprint(0xAB);
    const json::Value entry = fingerprintToJson(f);
    // Each 64-bit value is written as sixteen lowercase hex digits, zero-padded; the small integer
    // fields are written as plain numbers.
    EXPECT_EQ(json::write(entry, -1),
              R"({"on":["00000000000000ab","000000000000ab00","ffffffffffffff54","0000000000000000"],)"
              R"("c":"af0e4ee806c0e207","cl":6,"p":20,"f":3,"ah":"000000ab00000000","ar":"00000000000000ab","sk":11})");
    EXPECT_EQ(fingerprintFromJson(entry), f);

    const std::string on = R"("on": ["1", "aBcDeF", "0000000000000000", "FFFFFFFFFFFFFFFF"])";
    NoveltyFingerprint relaxed;
    relaxed.onsets = {1, 0xABCDEF, 0, ~0ull};
    relaxed.contour = 0x12;
    struct Case {
        std::string entry;
        bool kept;
    };
    // The reader is looser than the writer: one to sixteen hex digits in either case. Exactly four
    // onsets and a hex string "c" are required. Wrong count, seventeen digits, an empty string, a
    // number or a 0x prefix drops the entry.
    const std::vector<Case> cases{
        {"{" + on + R"(, "c": "12"})", true},
        {"{" + on + R"(, "c": "12", "ah": "xyz", "ar": 5, "cl": "3"})", true}, // bad optional fields read as defaults
        {R"({"on": ["1", "2", "3"], "c": "12"})", false},
        {R"({"on": ["1", "2", "3", "4", "5"], "c": "12"})", false},
        {R"({"on": ["1", "2", "3", "12345678901234567"], "c": "12"})", false},
        {R"({"on": ["1", "2", "3", ""], "c": "12"})", false},
        {R"({"on": ["1", "2", "3", 4], "c": "12"})", false},
        {R"({"on": ["1", "2", "3", "0x4"], "c": "12"})", false},
        {"{" + on + R"(, "c": "1g"})", false},
        {"{" + on + R"(, "c": 18})", false},
        {"{" + on + "}", false},
        {R"(["1", "2", "3", "4"])", false},
    };
    for (const Case& c : cases) {
        const std::optional<NoveltyFingerprint> read = fingerprintFromJson(jsonOf(c.entry));
        ASSERT_EQ(read.has_value(), c.kept) << c.entry;
        if (read)
            EXPECT_EQ(*read, relaxed) << c.entry;
    }

    struct Clamp {
        const char* members;
        int32_t contourLength, progression, archetype, keptMask;
    };
    // Unlike the part settings, fractions here round to nearest (2.5 to 3, 5.5 to 6). Ranges are
    // cl 0..32, p -1..100000, f 0..6 and sk 0..15, and 1e30 clamps to 15.
    for (const Clamp& c : std::vector<Clamp>{{R"("cl": 40, "p": -5, "f": 9, "sk": 16)", 32, -1, 6, 15},
                                             {R"("cl": -1, "p": 200000, "f": -3, "sk": -1)", 0, 100000, 0, 0},
                                             {R"("cl": 2.5, "p": 7.4, "f": 5.5, "sk": 1e30)", 3, 7, 6, 15}}) {
        const auto read = fingerprintFromJson(jsonOf("{" + on + R"(, "c": "12", )" + c.members + "}"));
        ASSERT_TRUE(read.has_value()) << c.members;
        EXPECT_EQ(read->contourLength, c.contourLength) << c.members;
        EXPECT_EQ(read->progression, c.progression) << c.members;
        EXPECT_EQ(read->archetype, c.archetype) << c.members;
        EXPECT_EQ(read->keptMask, c.keptMask) << c.members;
    }
}

TEST(StateChunk, NoveltyMemoryKeepsTheNewestValidEntriesOldestFirst)
{
    // 300 valid entries with invalid ones among them, the newest at the end.
    json::Value list = json::Value::array();
    for (uint64_t n = 0; n < 300; ++n) {
        list.push(fingerprintToJson(sampleFingerprint(n)));
        // The invalid entries go in after n = 0, 50, ..., 250, six in all, so their positions test
        // that skipping does not shift the kept order.
        if (n % 50 == 0)
            list.push(jsonOf(R"({"on": [], "c": "1"})"));
    }
    json::Value object = json::Value::object();
    object.set("novelty", std::move(list));
    const NoveltyMemory memory = noveltyMemoryFromJson(object);

    // The same as pushing every valid entry in order.
    NoveltyMemory pushed;
    for (uint64_t n = 0; n < 300; ++n)
        pushed.push(sampleFingerprint(n));
    // The capacity of 256 keeps the newest entries. newestSlot(0) is entry 299, so newestSlot(i)
    // must hold 299 - i.
    ASSERT_EQ(memory.size(), 256);
    for (int32_t i = 0; i < 256; ++i)
        EXPECT_EQ(memory.entries()[memory.newestSlot(i)], sampleFingerprint(299 - i)) << i;

    // Written again: oldest first, from the oldest of the 256 kept; a memory
    // that wrapped round writes the same list.
    const json::Value written = noveltyMemoryToJson(memory);
    ASSERT_EQ(written.get("novelty").items.size(), 256u);
    EXPECT_EQ(json::write(written, -1), json::write(noveltyMemoryToJson(pushed), -1));
    // 300 valid entries minus 256 kept leaves entry 44 as the oldest, and it is written first.
    EXPECT_EQ(fingerprintFromJson(written.get("novelty").items.front()), sampleFingerprint(44));
    EXPECT_EQ(fingerprintFromJson(written.get("novelty").items.back()), sampleFingerprint(299));

    // A non-array list, an array of non-entries, or a root without "novelty" each read as an empty
    // memory.
    for (const char* none : {R"({"novelty": {}})", R"({"novelty": [1, "x", null]})", "[]", "{}"})
        EXPECT_EQ(noveltyMemoryFromJson(jsonOf(none)).size(), 0) << none;
}

TEST(StateChunk, WrittenChunkIsCompactJsonInTheFixedOrder)
{
    const HostState s = sampleState();
    const std::string text = stateChunkText(s);
    EXPECT_FALSE(hasLayoutOutsideStrings(text));
    EXPECT_EQ(text.back(), '}');
    // No zero byte may appear, since the reader would stop at it and lose the rest.
    EXPECT_EQ(text.find('\0'), std::string::npos);

    const json::Value root = jsonOf(text);
    EXPECT_EQ(root.keys, (std::vector<std::string>{"format", "schema", "project", "mix", "bend", "tempo", "sendMmc",
                                                   "auditionToMidi", "liveFollow", "noveltyMemory", "part"}));
    EXPECT_EQ(root.get("format").text, "QuorvandelState");
    EXPECT_EQ(root.get("schema").integer, 1);
    EXPECT_TRUE(json::testing::sameJson(root.get("project"), projectToJson(s.project)));
    EXPECT_EQ(json::write(root.get("mix"), -1),
              R"({"channels":[7,1,16,4],"mute":[false,true,false,false],"solo":[false,false,false,true]})");
    EXPECT_EQ(json::write(root.get("bend"), -1), R"({"mpe":true,"mpeMembers":7,"bassRange":24,"otherRange":0.5})");
    EXPECT_EQ(json::write(root.get("tempo"), -1), R"({"schema":1,"syncToHost":false,"globalBpm":87.25})");
    EXPECT_EQ(json::write(root.get("part"), -1),
              R"({"role":"Arp","group":"Late set","mute":true,"octave":-2,"velocityPct":150,"hubOutputAll":false})");
    EXPECT_EQ(root.get("noveltyMemory").keys, std::vector<std::string>{"novelty"});

    // Tempo is clamped on writing too, and a whole-number bpm is written without a fraction, here
    // 300.
    EXPECT_EQ(json::write(tempoToJson(true, 1000.0), -1), R"({"schema":1,"syncToHost":true,"globalBpm":300})");
    HostState outside;
    // A role value outside the enum is written as "Hub", so the chunk never names an unknown role.
    outside.role = static_cast<PluginRole>(9);
    EXPECT_EQ(jsonOf(stateChunkText(outside)).get("part").get("role").text, "Hub");
}

TEST(StateChunk, WriteThenRestoreGivesTheSameState)
{
    const HostState s = sampleState();
    const std::string text = stateChunkText(s);
    // Reading standalone still matches, because the written chunk always carries a tempo object
    // that decides syncToHost.
    const HostState back = restore(text, false);
    expectSameState(back, s);
    // Writing the restored state must reproduce the text byte for byte, not just an equal
    // structure.
    EXPECT_EQ(stateChunkText(back), text);
}

TEST(StateChunk, JqReadsTheChunk)
{
    const std::string text = stateChunkText(sampleState());
    bool ok = false;
    const std::string out = qv::test::runJq(text, ".", "state_chunk", ok);
    ASSERT_TRUE(ok) << "jq failed (is jq installed? run tools/deps.sh): " << out;
    EXPECT_TRUE(json::testing::sameJson(jsonOf(out), jsonOf(text), true));
    const std::string found = qv::test::runJq(
        text, "[.format, .project.format, .mix.channels[2], .tempo.globalBpm, (.noveltyMemory.novelty | length), "
              ".noveltyMemory.novelty[0].on[0], .part.role]",
        "state_chunk_members", ok);
    ASSERT_TRUE(ok) << found;
    // The sample state holds five novelty entries, and jq sees each onset as a sixteen-digit hex
    // string, not a number.
    EXPECT_EQ(found, "[\"QuorvandelState\",\"Quorvandel\",16,87.25,5,\"0000000000000001\",\"Arp\"]\n");
}

} // namespace
} // namespace qv::io
