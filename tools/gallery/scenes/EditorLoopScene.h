#pragma once

// The editor window over a loop of four layers, for the scenes of the loop
// operations: a processor holding the loop and the editor it makes, filling
// the scene, with the operations run on the editor before it is shown.

#include "plugin/processor/QuorvandelProcessor.h"
#include "theory/ChordTypes.h"
#include "tools/gallery/scenes/EditorScene.h"
#include "ui/shell/QuorvandelEditor.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace qv::gallery {

inline qv::NoteEvent sceneNote(double start, double length, int pitch, int channel, int velocity)
{
    qv::NoteEvent n;
    n.start = start;
    n.length = length;
    n.pitch = pitch;
    n.channel = channel;
    n.velocity = velocity;
    return n;
}

// Four bars in C major over I-vi-IV-V: bass in eighths, a chord on every
// beat, arp sixteenths and a melody of eighths and quarters.
inline qv::Project sceneLoop()
{
    constexpr std::array<int, 4> roots{0, 9, 5, 7};
    constexpr std::array<bool, 4> minor{false, true, false, false};
    qv::Project project;
    qv::SongSettings& s = project.settings;
    s.loopBars = 4;
    std::array<qv::ClipData, qv::kNumLayers> clips;
    for (qv::ClipData& c : clips)
        c.length = 16.0;
    for (int bar = 0; bar < 4; ++bar) {
        const int root = roots[static_cast<std::size_t>(bar)];
        const int third = minor[static_cast<std::size_t>(bar)] ? 3 : 4;
        qv::ProgressionChord chord;
        chord.root = root;
        chord.type = minor[static_cast<std::size_t>(bar)] ? qv::theory::kChordMinor : qv::theory::kChordMajor;
        chord.startBar = bar;
        chord.lengthBars = 1.0;
        s.progression.push_back(chord);
        const double t0 = bar * 4.0;
        for (int i = 0; i < 8; ++i)
            clips[qv::kBass].notes.push_back(sceneNote(t0 + i * 0.5, 0.45, 36 + root + (i % 2 == 1 ? 12 : 0), 3, 100));
        for (int beat = 0; beat < 4; ++beat)
            for (const int v : {0, third, 7})
                clips[qv::kChords].notes.push_back(sceneNote(t0 + beat, 0.9, 60 + root + v, 1, 84));
        const std::array<int, 4> tones{0, third, 7, 12};
        for (int i = 0; i < 16; ++i)
            clips[qv::kArp].notes.push_back(
                sceneNote(t0 + i * 0.25, 0.2, 72 + root + tones[static_cast<std::size_t>(i % 4)], 2, 70));
        constexpr std::array<double, 6> starts{0.0, 0.5, 1.0, 2.0, 2.5, 3.0};
        constexpr std::array<int, 6> steps{12, 14, 16, 19, 16, 14};
        for (std::size_t i = 0; i < starts.size(); ++i)
            clips[qv::kMelody].notes.push_back(
                sceneNote(t0 + starts[i], i == 2 ? 0.9 : 0.45, 60 + root % 5 + steps[i], 4, 96));
    }
    for (std::size_t i = 0; i < qv::kNumLayers; ++i)
        project.clips[i] = qv::makeClip(std::move(clips[i]));
    return project;
}

// A processor holding the scene's loop and the editor it makes, filling the
// scene; `prepare` runs the operations on the editor before it is shown.
class LoopOperationScene final : public juce::Component {
public:
    template <typename Prepare>
    LoopOperationScene(qv::Project project, Prepare prepare)
    {
        processor.project = std::move(project);
        processor.publishLoop();
        editor.reset(dynamic_cast<qv::QuorvandelEditor*>(processor.createEditor()));
        prepare(*editor);
        addAndMakeVisible(*editor);
    }

    void resized() override { editor->setBounds(getLocalBounds()); }

private:
    qv::gallery::SceneSettings settings{100};
    qv::QuorvandelProcessor processor;
    std::unique_ptr<qv::QuorvandelEditor> editor;
};

// The change message that a commit sends, handled at once (the gallery runs
// no message loop).
inline void handleChange(qv::QuorvandelEditor& editor)
{
    editor.changeListenerCallback(nullptr);
}

} // namespace qv::gallery
