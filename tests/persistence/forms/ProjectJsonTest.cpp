/*
 * Checks the project document and the file text built on it. projectToJson writes format, schema,
 * name, settings, layer parameters and the clips of layers that have one, keyed by layer name.
 * projectFromJson demands the exact format string, then replaces the whole project, reading
 * members of the wrong kind as absent, cutting and repairing the name and sanitising the settings.
 * projectFileText and projectFromFileText wrap this as CRLF text, skip a leading byte order mark
 * and whitespace, and report a status and byte offset. jq reads the saved text to show other tools
 * accept it.
 */
#include "persistence/forms/ProjectJson.h"

#include "persistence/forms/ClipJson.h"
#include "persistence/forms/LayerParamsJson.h"
#include "persistence/forms/SongSettingsJson.h"
#include "persistence/json/JsonWriter.h"

#include "tests/persistence/forms/FormTestHelpers.h"
#include "tests/persistence/json/JsonEquality.h"
#include "tests/support/JqRunner.h"
#include "tests/support/ProjectFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::io {
namespace {

using qv::test::expectSameProject;
using qv::test::sampleProject;
using test::jsonOf;

// Indices into Project::clips, in the layer order the clip keys use: Bass, Chords, Arp, Melody.
constexpr size_t kBass = 0;
constexpr size_t kChords = 1;
constexpr size_t kArp = 2;
constexpr size_t kMelody = 3;

// Whether text is well-formed UTF-8 (no sequence cut short).
bool wholeUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: below 0x80 one byte, 0xC0 to 0xDF two, 0xE0 to
        // 0xEF three, 0xF0 and up four; a continuation byte (0x80 to 0xBF) in lead position gives
        // 0 and fails. For "\xE2\x82\xAC", 0xE2 gives 3.
        const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        // A sequence that would run past the end of the text counts as cut short.
        if (n == 0 || i + n > text.size())
            return false;
        // Each following byte must be a continuation byte, its top two bits being 10.
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

TEST(ProjectJson, WritesTheDocumentInOrder)
{
    const Project p = sampleProject();
    const json::Value v = projectToJson(p);
    // v.keys keeps members in insertion order, so this pins the written order, not just the set of
    // keys.
    EXPECT_EQ(v.keys, (std::vector<std::string>{"format", "schema", "name", "state", "layerParams", "clips"}));
    EXPECT_EQ(v.get("format").text, "Quorvandel");
    EXPECT_EQ(v.get("schema").kind, json::Kind::Int);
    EXPECT_EQ(v.get("schema").integer, 1);
    EXPECT_EQ(v.get("name").text, p.name);
    EXPECT_TRUE(json::testing::sameJson(v.get("state"), songSettingsToJson(p.settings)));
    EXPECT_TRUE(json::testing::sameJson(v.get("layerParams"), layerParamsToJson(p.layerParams)));
    // Only the layers with a clip, in layer order.
    const json::Value& clips = v.get("clips");
    EXPECT_EQ(clips.keys, (std::vector<std::string>{"Bass", "Melody"}));
    EXPECT_TRUE(json::testing::sameJson(clips.get("Melody"), clipToJson(*p.clips[kMelody])));

    // A project with no clips still writes clips as an empty object rather than leaving it out.
    EXPECT_EQ(json::write(projectToJson(Project{}).get("clips"), -1), "{}");
}

TEST(ProjectJson, DocumentWithOnlyTheFormatIsAnEmptyDefaultProject)
{
    Project p = sampleProject();
    ASSERT_TRUE(projectFromJson(jsonOf(R"({"format": "Quorvandel"})"), p));
    // Every part of the sample project is reset, so a read replaces the project rather than
    // merging into it.
    expectSameProject(p, Project{});
    // Members of the wrong kind are read as absent.
    p = sampleProject();
    ASSERT_TRUE(projectFromJson(
        jsonOf(R"({"format": "Quorvandel", "schema": "x", "name": 7, "state": [], "layerParams": 5, "clips": []})"), p));
    expectSameProject(p, Project{});
}

TEST(ProjectJson, DocumentOfAnotherFormatIsRejectedAndTheProjectKept)
{
    const Project start = sampleProject();
    // A non-object, a missing format, a format of another kind, and a string differing in case,
    // spacing or length are all refused, and each sample value must survive.
    for (const char* text : {"null", "[]", "\"Quorvandel\"", "{}", R"({"format": 1})", R"({"format": "quorvandel"})",
                             R"({"format": "Quorvandel "})", R"({"format": "QuorvandelState"})",
                             R"({"format": ["Quorvandel"]})", R"({"name": "x", "schema": 1})"}) {
        Project p = sampleProject();
        EXPECT_FALSE(projectFromJson(jsonOf(text), p)) << text;
        expectSameProject(p, start, text);
    }
}

TEST(ProjectJson, NameIsCutToOneHundredTwentyBytesOnACharacterBoundary)
{
    struct Case {
        std::string name;
        size_t bytes; // kept on writing and on reading
    };
    std::string twoByte;
    for (int i = 0; i < 100; ++i)
        twoByte += "\xC3\xA9"; // é
    const std::vector<Case> cases{
        {std::string(200, 'n'), 120},
        {std::string(120, 'n'), 120},
        {twoByte, 120},        // 60 characters
        {"a" + twoByte, 119},  // the 60th é would end at byte 121
        {std::string(118, 'a') + "\xE2\x82\xAC" + "b", 118}, // € across the limit
        {"", 0},
    };
    // The cut applies both when writing and when reading, so each case is checked on both sides,
    // and the written text must stay well-formed UTF-8.
    for (const Case& c : cases) {
        Project p;
        p.name = c.name;
        const json::Value written = projectToJson(p);
        EXPECT_EQ(written.get("name").text, c.name.substr(0, c.bytes));
        EXPECT_TRUE(wholeUtf8(written.get("name").text));

        json::Value doc = jsonOf(R"({"format": "Quorvandel"})");
        // The name goes into the document uncut, bypassing projectToJson, so the read must cut it
        // on its own.
        doc.set("name", std::string_view(c.name));
        Project back;
        ASSERT_TRUE(projectFromJson(doc, back));
        EXPECT_EQ(back.name, c.name.substr(0, c.bytes));
    }
}

TEST(ProjectJson, NameReadIsMadeValidUtf8)
{
    // Each ill-formed part becomes U+FFFD (EF BF BD); the result is cut to
    // 120 bytes on a character boundary like any name.
    const std::string replacement = "\xEF\xBF\xBD";
    std::string replacements;
    for (int i = 0; i < 40; ++i)
        replacements += replacement;
    struct Case {
        std::string name;
        std::string read;
    };
    // The length argument of 8 keeps the zero byte, which is replaced like any ill-formed byte; in
    // the last case the replacement would need bytes 120 to 122, so it is dropped and 119 bytes
    // remain.
    const std::vector<Case> cases{
        {"Bad\xC3\x28name\xFF", "Bad" + replacement + "(name" + replacement},
        {std::string("nul\0byte", 8), "nul" + replacement + "byte"},
        {"\xED\xA0\x80", replacement + replacement + replacement}, // a surrogate, byte by byte
        {std::string(120, '\xFF'), replacements},                  // 40 characters fill 120 bytes
        {std::string(119, 'a') + "\x80", std::string(119, 'a')},    // U+FFFD would end past 120
    };
    for (const Case& c : cases) {
        json::Value doc = jsonOf(R"({"format": "Quorvandel"})");
        doc.set("name", std::string_view(c.name));
        Project back;
        ASSERT_TRUE(projectFromJson(doc, back));
        EXPECT_EQ(back.name, c.read);
    }
}

TEST(ProjectJson, ClipsAreReadByLayerName)
{
    const Clip bass = *sampleProject().clips[kBass];
    // Drums names no layer, an array is not a clip, and lowercase bass matches no layer, so the
    // Bass slot ends empty although the sample had a clip there; Melody takes the Bass clip's
    // data.
    json::Value clips = json::Value::object();
    clips.set("Drums", clipToJson(bass));
    clips.set("Chords", json::Value::array());
    clips.set("Arp", json::Value::object()); // an empty clip object is a clip
    clips.set("bass", clipToJson(bass));     // names are case-sensitive
    clips.set("Melody", clipToJson(bass));
    json::Value doc = jsonOf(R"({"format": "Quorvandel"})");
    doc.set("clips", std::move(clips));

    Project p = sampleProject();
    ASSERT_TRUE(projectFromJson(doc, p));
    EXPECT_FALSE(p.clips[kBass].has_value());
    EXPECT_FALSE(p.clips[kChords].has_value());
    ASSERT_TRUE(p.clips[kArp].has_value());
    EXPECT_EQ(p.clips[kArp]->data(), ClipData{});
    ASSERT_TRUE(p.clips[kMelody].has_value());
    EXPECT_EQ(p.clips[kMelody]->data(), bass.data());
}

TEST(ProjectJson, WriteThenReadGivesTheSameProject)
{
    const Project p = sampleProject();
    // -1 gives compact text and 2 two-space indents; both must read back to an equal project.
    for (int indent : {-1, 2}) {
        Project back;
        ASSERT_TRUE(projectFromJson(test::throughText(projectToJson(p), indent), back));
        expectSameProject(back, p, "indent " + std::to_string(indent));
    }
}

TEST(ProjectJson, SettingsComeBackSanitised)
{
    Project p = sampleProject();
    // The read applies sanitizeSongSettings, so these settings come back as that function returns
    // them, and the inequality shows it changed at least one of them.
    p.settings.tempo = 1000.0;
    p.settings.loopBars = 5;
    Project back;
    ASSERT_TRUE(projectFromJson(test::throughText(projectToJson(p)), back));
    EXPECT_EQ(back.settings, sanitizeSongSettings(p.settings));
    EXPECT_NE(back.settings, p.settings);
}

// ---------------------------------------------------------------------------
// Project files

TEST(ProjectFile, TextIsPrettyWithTwoSpacesAndCarriageReturnLineFeeds)
{
    const Project p = sampleProject();
    const std::string text = projectFileText(p);
    // rfind from position 0 only matches at the start, so this is a prefix test: two-space
    // indents, CRLF breaks and the members in written order.
    EXPECT_EQ(text.rfind("{\r\n  \"format\": \"Quorvandel\",\r\n  \"schema\": 1,\r\n  \"name\": ", 0), 0u);
    // The text ends at the closing brace, with no line break after it.
    EXPECT_EQ(text.back(), '}');
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            ASSERT_EQ(text[i - 1], '\r') << "lone line feed at " << i;
    // Dropping every carriage return must give exactly the two-space writer output, so the file
    // differs from it only in line endings.
    std::string lf = text;
    std::erase(lf, '\r');
    EXPECT_EQ(lf, json::write(projectToJson(p), 2));
}

TEST(ProjectFile, OpensAfterAByteOrderMarkAndLeadingWhitespace)
{
    const Project p = sampleProject();
    const std::string text = projectFileText(p);
    for (const std::string& prefix : {std::string(), std::string("\xEF\xBB\xBF"), std::string(" \t\r\n "),
                                      std::string("\xEF\xBB\xBF\r\n")}) {
        Project back = Project{};
        // A name unlike the sample's, so a read that failed to replace it would show.
        back.name = "old";
        // The CRLF after the document is trailing whitespace and must be accepted.
        const ProjectOpenResult r = projectFromFileText(prefix + text + "\r\n", back);
        EXPECT_EQ(r.status, ProjectOpenStatus::Opened) << r.error;
        EXPECT_TRUE(r.error.empty());
        expectSameProject(back, p, "prefix of " + std::to_string(prefix.size()) + " bytes");
    }
}

TEST(ProjectFile, TextThatIsNotAProjectLeavesTheProjectUntouched)
{
    struct Case {
        std::string text;
        ProjectOpenStatus status;
        size_t offset;
    };
    // Offsets count bytes of the whole text, mark included. A parse error points at the offending
    // byte: 27 is the brace after the stray comma (3 mark bytes plus 24), 25 the stray x, 9 the
    // end of the cut text. A mark and two spaces stop at 5, and the object with the wrong format
    // at 24, each the end of its text.
    const std::vector<Case> cases{
        {"", ProjectOpenStatus::NotAProject, 0},
        {"\xEF\xBB\xBF  ", ProjectOpenStatus::NotAProject, 5},
        {"[{\"format\": \"Quorvandel\"}]", ProjectOpenStatus::NotAProject, 0},
        {"\"Quorvandel\"", ProjectOpenStatus::NotAProject, 0},
        {" \xEF\xBB\xBF{\"format\": \"Quorvandel\"}", ProjectOpenStatus::NotAProject, 1}, // a mark only at the start
        {"{\"format\": \"quorvandel\"}", ProjectOpenStatus::NotAProject, 24},
        {"\xEF\xBB\xBF{\"format\": \"Quorvandel\",}", ProjectOpenStatus::NotJson, 27},
        {"{\"format\": \"Quorvandel\"} x", ProjectOpenStatus::NotJson, 25},
        {"{\"format\"", ProjectOpenStatus::NotJson, 9},
    };
    const Project start = sampleProject();
    for (const Case& c : cases) {
        Project p = sampleProject();
        const ProjectOpenResult r = projectFromFileText(c.text, p);
        EXPECT_EQ(r.status, c.status) << c.text;
        EXPECT_EQ(r.offset, c.offset) << c.text;
        // Only a parse failure carries an error message; every other status leaves it empty.
        EXPECT_EQ(r.error.empty(), c.status != ProjectOpenStatus::NotJson) << c.text << ": " << r.error;
        expectSameProject(p, start, c.text);
    }
}

TEST(ProjectFile, TextOverTheSizeLimitIsNotReadAndLeavesTheProjectUntouched)
{
    const std::string document = R"({"format": "Quorvandel"})";
    // A valid document padded with spaces to one byte over kMaxProjectFileBytes; it is refused
    // with offset 0 despite being valid.
    std::string text(static_cast<size_t>(kMaxProjectFileBytes) + 1, ' ');
    text.replace(0, document.size(), document);
    Project p = sampleProject();
    const ProjectOpenResult r = projectFromFileText(text, p);
    EXPECT_EQ(r.status, ProjectOpenStatus::NotAProject);
    EXPECT_EQ(r.offset, 0u);
    expectSameProject(p, sampleProject(), "over the limit");
}

TEST(ProjectFile, NameWithInvalidUtf8IsSavedAsTextJqReads)
{
    // A name of a foreign file: read, saved, and read by jq as the repaired name.
    json::Value doc = jsonOf(R"({"format": "Quorvandel"})");
    // Reading turns the ill-formed bytes into three replacement characters, and the saved file
    // carries them as valid UTF-8 that jq prints back.
    doc.set("name", std::string_view("Mix \xC0\xAF v2\xF5"));
    Project p;
    ASSERT_TRUE(projectFromJson(doc, p));
    bool ok = false;
    const std::string out = qv::test::runJq(projectFileText(p), ".name", "project_file_name", ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_EQ(out, "\"Mix \xEF\xBF\xBD\xEF\xBF\xBD v2\xEF\xBF\xBD\"\n");
}

TEST(ProjectFile, JqReadsTheSavedText)
{
    const Project p = sampleProject();
    const std::string text = projectFileText(p);
    bool ok = false;
    const std::string out = qv::test::runJq(text, ".", "project_file", ok);
    // runJq sets ok false when jq fails, and the message says jq may need installing.
    ASSERT_TRUE(ok) << "jq failed (is jq installed? run tools/deps.sh): " << out;
    EXPECT_TRUE(json::testing::sameJson(jsonOf(out), projectToJson(p), true));

    // The query pulls single members out of the saved text; keys_unsorted keeps the clip keys in
    // written order, and the other expected values are those of sampleProject.
    const std::string found = qv::test::runJq(
        text, "[.format, .schema, (.name | length), (.clips | keys_unsorted), (.clips.Melody.notes | length), "
              ".layerParams.tweak.Bass.level, .state.tempo]",
        "project_file_members", ok);
    ASSERT_TRUE(ok) << found;
    EXPECT_EQ(found, "[\"Quorvandel\",1,15,[\"Bass\",\"Melody\"],2,-7,98.5]\n");
}

} // namespace
} // namespace qv::io
