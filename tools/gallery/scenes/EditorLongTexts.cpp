// The editor window with the longest texts its panels show, at the smallest
// window, the start size and an interface scale of 125 %: a loop of seventh
// chords in F# Phrygian Dominant (Spanish), the longest scale name in the
// piano roll's key label, with the numerals i7, bVImaj7, bIIImaj7 and v7 on
// the chord row, and an Arp edit that offers Follow to three layers; and the
// Melody layer open at the smallest window with the form "Call / response",
// the longest label of the compact form bar's form button.

#include "plugin/processor/QuorvandelProcessor.h"
#include "theory/ChordTypes.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/scenes/EditorLoopScene.h"
#include "tools/gallery/scenes/EditorScene.h"
#include "ui/shell/QuorvandelEditor.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace {

using qv::gallery::sceneNote;

constexpr int kKey = 6;       // F#
constexpr std::uint8_t kScale = 7; // Phrygian Dominant (Spanish)

// Four bars over i7 - bVImaj7 - bIIImaj7 - v7: bass in quarters, each chord
// held for its bar, arp eighths over its tones and a melody of quarters.
qv::Project minorSevenths()
{
    struct Degree {
        int root;
        qv::theory::ChordType type;
        std::array<int, 4> tones;
    };
    const std::array<Degree, 4> degrees{{{0, qv::theory::kChordMinor7, {0, 3, 7, 10}},
                                         {8, qv::theory::kChordMajor7, {0, 4, 7, 11}},
                                         {3, qv::theory::kChordMajor7, {0, 4, 7, 11}},
                                         {7, qv::theory::kChordMinor7, {0, 3, 7, 10}}}};
    qv::Project project;
    qv::SongSettings& s = project.settings;
    s.key = kKey;
    s.scale = kScale;
    s.loopBars = 4;
    std::array<qv::ClipData, qv::kNumLayers> clips;
    for (qv::ClipData& c : clips)
        c.length = 16.0;
    for (int bar = 0; bar < 4; ++bar) {
        const Degree& d = degrees[static_cast<std::size_t>(bar)];
        const int root = (kKey + d.root) % 12;
        qv::ProgressionChord chord;
        chord.root = root;
        chord.type = d.type;
        chord.startBar = bar;
        chord.lengthBars = 1.0;
        s.progression.push_back(chord);
        const double t0 = bar * 4.0;
        for (int beat = 0; beat < 4; ++beat)
            clips[qv::kBass].notes.push_back(sceneNote(t0 + beat, 0.9, 36 + root, 3, 100));
        for (const int v : d.tones)
            clips[qv::kChords].notes.push_back(sceneNote(t0, 3.9, 60 + root + v, 1, 84));
        for (int i = 0; i < 8; ++i)
            clips[qv::kArp].notes.push_back(
                sceneNote(t0 + i * 0.5, 0.4, 72 + root + d.tones[static_cast<std::size_t>(i % 4)], 2, 70));
        for (int i = 0; i < 4; ++i)
            clips[qv::kMelody].notes.push_back(
                sceneNote(t0 + i, 0.9, 72 + root + d.tones[static_cast<std::size_t>((i + bar) % 4)], 4, 96));
    }
    for (std::size_t i = 0; i < qv::kNumLayers; ++i)
        project.clips[i] = qv::makeClip(std::move(clips[i]));
    return project;
}

// The loop with an Arp edit (two notes an octave up, as the piano roll
// commits one), then the given layer open.
class LongTextsScene final : public juce::Component {
public:
    LongTextsScene(int uiScale, int openLayer, qv::Project project = minorSevenths()) : settings(uiScale)
    {
        processor.project = std::move(project);
        processor.publishLoop();
        editor.reset(dynamic_cast<qv::QuorvandelEditor*>(processor.createEditor()));
        (void)qv::gallery::scenePool();
        editor->selectLayer(qv::kArp);
        const qv::Clip& arp = *editor->qvProcessor.project.clips[qv::kArp];
        std::vector<qv::NoteEvent> notes = arp->notes;
        for (std::size_t i : {std::size_t{0}, std::size_t{1}}) {
            notes[i].pitch += 12;
            notes[i].edited = true;
        }
        editor->clipEdited(qv::LayerId::Arp, qv::replaceNotes(arp, std::move(notes)));
        editor->selectLayer(openLayer);
        editor->timerCallback(); // the idle status
        addAndMakeVisible(*editor);
    }

    void resized() override
    {
        editor->setBounds(
            getLocalBounds().toFloat().transformedBy(editor->getTransform().inverted()).toNearestInt());
    }

private:
    qv::gallery::SceneSettings settings;
    qv::QuorvandelProcessor processor;
    std::unique_ptr<qv::QuorvandelEditor> editor;
};

} // namespace

QV_GALLERY_SCENE(editorLongTexts1120, "editor_long_texts_1120", 1120, 760)
{
    return std::make_unique<LongTextsScene>(100, qv::kChords);
}
QV_GALLERY_SCENE(editorLongTexts1280, "editor_long_texts_1280", 1280, 860)
{
    return std::make_unique<LongTextsScene>(100, qv::kChords);
}
QV_GALLERY_SCENE(editorLongTexts125, "editor_long_texts_125_percent", 1600, 1075)
{
    return std::make_unique<LongTextsScene>(125, qv::kChords);
}
QV_GALLERY_SCENE(editorCallResponse1120, "editor_long_texts_melody_1120", 1120, 760)
{
    qv::Project project = minorSevenths();
    project.layerParams.melody.formPreset = qv::gen::FormPreset::CallResponse;
    return std::make_unique<LongTextsScene>(100, qv::kMelody, std::move(project));
}
