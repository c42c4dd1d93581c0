// The arp, melody and melodyPost objects read by an independent reader (jq,
// installed by tools/deps.sh), compact and pretty: the same value, with the
// members where a reader of the format looks for them.

#include "persistence/forms/ArpJson.h"
#include "persistence/forms/MelodyJson.h"
#include "persistence/forms/MelodyPostJson.h"
#include "persistence/json/JsonWriter.h"
#include "theory/patterns/MelodyRhythmLibrary.h"

#include "tests/persistence/forms/FormTestHelpers.h"
#include "tests/persistence/json/JsonEquality.h"
#include "tests/support/JqRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::io {
namespace {

using json::Value;

// Builds one document holding the three forms, with enough non-default state to exercise optional
// members, nested objects, lists and a sparse letterShape array.
Value sampleForms()
{
    gen::ArpGenParams arp;
    arp.direction = gen::ArpDirection::RandomNoRepeat;
    arp.rate = gen::ArpRate{8, gen::RateModifier::Triplet};
    arp.accentPattern = {20, -5, 0};
    arp.pattern = {gen::ArpStep{}, gen::ArpStep{false, true, 3, 0.5, 1.25, 80.0}};
    arp.patternOrder = gen::ArpDirection::Pinky;

    gen::MelodyGenParams melody = gen::MelodyGenParams::applyPattern({}, gen::melodyRhythmPresets[13]);
    melody.formPreset = gen::FormPreset::CallResponse;
    melody.formText = "AB\xC3\xA9";
    gen::LetterShape drawn;
    const std::vector<double> points{0.0, 0.5, 1.0, 0.25};
    drawn.curve = gen::ShapeCurve::fromPoints(points);
    // Only entry 2 of letterShape is set, so entry 0 is written as null, as the jq filter on
    // letterShape expects.
    melody.letterShape[2] = drawn;

    gen::MelodyPostParams post;
    post.counterInterval = gen::CounterInterval::Contrary;

    Value doc = Value::object();
    doc.set("arp", arpParamsToJson(arp));
    doc.set("melody", melodyParamsToJson(melody));
    doc.set("melodyPost", melodyPostToJson(post));
    return doc;
}

// Writes doc at the given indent, runs the jq filter on that text and returns jq's output. A
// failed run fails the test, and the label passed to runJq differs per indent.
std::string jq(const Value& doc, int indent, const std::string& filter)
{
    bool ok = false;
    const std::string output =
        qv::test::runJq(json::write(doc, indent), filter, "arp_melody_" + std::to_string(indent + 1), ok);
    EXPECT_TRUE(ok) << "jq failed (is jq installed? run tools/deps.sh): " << output;
    return output;
}

TEST(ArpMelodyJq, JqReadsTheFormsAsTheSameValueAndFindsTheirMembers)
{
    const Value doc = sampleForms();
    for (int indent : {-1, 2}) {
        const Value back = test::jsonOf(jq(doc, indent, "."));
        EXPECT_TRUE(json::testing::sameJson(doc, back, true)) << "indent " << indent; // jq's numbers are doubles
    }
    // Each filter reads values at the path where a reader of the format looks for them. The
    // expected output is one compact line ending in a newline.
    EXPECT_EQ(jq(doc, 2, "[.arp.direction, .arp.rate.denominator, .arp.rate.modifier, .arp.patternOrder]"),
              "[\"Random (no repeat)\",8,\"Triplet\",\"Pinky\"]\n");
    EXPECT_EQ(jq(doc, -1, "[.arp.accentPattern, (.arp.pattern | map(.ratchet))]"), "[[20,-5,0],[1,3]]\n");
    EXPECT_EQ(jq(doc, -1, "[.melody.schema, .melody.pattern, .melody.formPreset, (.melody.formText | length)]"),
              "[2,\"Long Short (Echo)\",\"Call / response\",3]\n");
    EXPECT_EQ(jq(doc, 2, "[.melody.letterShape[0], .melody.letterShape[2].curve]"), "[null,[0,0.5,1,0.25]]\n");
    // tripletSpice is never set in sampleForms, so 0.35 is the default that melodyPostToJson
    // writes.
    EXPECT_EQ(jq(doc, -1, "[.melodyPost.counterInterval, .melodyPost.tripletSpice]"), "[\"Contrary\",0.35]\n");
}

} // namespace
} // namespace qv::io
