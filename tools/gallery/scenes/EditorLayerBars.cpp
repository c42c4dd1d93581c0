// The editor window over a four-bar loop in A minor on the key's first
// four-chord progression preset, each layer current in turn: the loop view's
// macro knobs, tweak row, Apply bar and quick bar as the editor refreshes them
// from the loop's parameters and tweaks, the footer bars from its energy,
// swing and humanize, and the loop title with the recognised progression.
// Spread waits for Apply on Chords and Hook on Melody; one scene has the Bass
// layer locked. Three more show the loop after footer-bar moves, a key change
// and the key lock, each with one of their held status texts.

#include "tools/gallery/Gallery.h"
#include "tools/gallery/scenes/EditorScene.h"
#include "tests/support/NoteFixtures.h"
#include "theory/ChordTypes.h"
#include "theory/ProgressionPresets.h"
#include "theory/Scales.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

using qv::LayerId;
using qv::test::note;

// One chord a bar: held chords, a bass on root and fifth, an arp over the
// chord tones and a melody on them with passing steps.
qv::Project layerBarsProject()
{
    constexpr int key = 9;
    const auto presets = qv::theory::fourChordPresetsForScale(key, qv::theory::kScaleAeolian);
    const auto chords = qv::theory::progressionChords(presets.empty() ? 0 : presets.front(), key);

    qv::ClipData bass, chord, arp, melody;
    for (auto* clip : {&bass, &chord, &arp, &melody})
        clip->length = 16.0;
    for (std::size_t bar = 0; bar < chords.size() && bar < 4; ++bar) {
        const double at = static_cast<double>(bar) * 4.0;
        // Roots from F3 up to E4, the bass two octaves below.
        const int rootPitch = 48 + (chords[bar].root >= 5 ? chords[bar].root : chords[bar].root + 12);
        const auto tones = qv::theory::slashChordNotes(rootPitch, chords[bar].type, -1);
        const int root = rootPitch - 24;
        bass.notes.push_back(note(at, 1.5, root, 3, 108));
        bass.notes.push_back(note(at + 1.5, 0.5, root, 3, 84));
        bass.notes.push_back(note(at + 2.5, 1.0, root + 7, 3, 96));
        for (const int pitch : tones)
            chord.notes.push_back(note(at, 3.75, pitch, 1, 92));
        for (int step = 0; step < 8; ++step) {
            const int tone = tones[static_cast<std::size_t>(step) % tones.size()] + 12 * (step / 4);
            arp.notes.push_back(note(at + step * 0.5, 0.45, tone, 2, 70 + step * 4));
        }
        const int top = tones.back() + 12;
        melody.notes.push_back(note(at, 0.75, top, 4, 100));
        melody.notes.push_back(note(at + 1.0, 0.5, top - 2, 4, 88));
        melody.notes.push_back(note(at + 1.5, 1.0, tones[1] + 12, 4, 94));
        melody.notes.push_back(note(at + 3.0, 0.75, tones[0] + 12, 4, 90));
    }

    qv::Project project;
    qv::SongSettings& settings = project.settings;
    settings.key = key;
    settings.scale = qv::theory::kScaleAeolian;
    settings.loopBars = 4;
    settings.swing = 58.0;
    settings.energy = 0.64;
    project.clips = {qv::makeClip(std::move(bass)), qv::makeClip(std::move(chord)), qv::makeClip(std::move(arp)),
                     qv::makeClip(std::move(melody))};

    auto& params = project.layerParams;
    params.bass.octave = -1;
    params.bass.glideMs = 80.0;
    params.chords.octave = 1;
    params.melody.formPreset = qv::gen::FormPreset::ABAC;
    params.melody.letterShape[0] = qv::gen::LetterShape{};
    params.melody.letterShape[0]->dir = qv::gen::ShapeDir::Up;
    params.melody.letterShape[0]->strength = 0.8;
    auto& tweak = params.tweak;
    tweak[qv::kBass].level = 6;
    tweak[qv::kBass].dynamics = 1.3;
    tweak[qv::kChords].gate = 0.9;
    tweak[qv::kChords].strumMs = 24.0;
    tweak[qv::kChords].strumDir = qv::editor::TweakStrumDir::Down;
    tweak[qv::kArp].gate = 0.6;
    tweak[qv::kArp].nudge = 0.1;
    tweak[qv::kMelody].humanize = 0.25;
    tweak[qv::kMelody].transpose = 2;
    return project;
}

class LayerBarsScene final : public qv::gallery::EditorScene {
public:
    explicit LayerBarsScene(LayerId current, bool bassLocked = false) : EditorScene(qv::PluginRole::Hub)
    {
        qv::Project project = layerBarsProject();
        project.settings.layerLocks[qv::kBass] = bassLocked;
        processor.project = std::move(project);
        editor->waitingKnobs[qv::kChords][1] = 1; // Spread
        editor->waitingKnobs[qv::kMelody][2] = 1; // Hook
        editor->curveLocks[1] = 1;
        editor->playStyle = static_cast<std::int32_t>(qv::gen::PlayStyle::Legato);
        editor->refreshAll();
        editor->selectLayer(qv::layerIndex(current));
        editor->timerCallback();
    }
};

// The loop after the footer's Humanize bar went to 25 % and the Swing bar to
// 40 %, then a key change to C minor and the key lock switched on: the bars,
// the key cells and the lock as the refresh shows them, and one held status
// (the longest of the lock's two: switched off again).
class FooterScene final : public qv::gallery::EditorScene {
public:
    explicit FooterScene(int status) : EditorScene(qv::PluginRole::Hub)
    {
        processor.project = layerBarsProject();
        editor->refreshAll();
        editor->footerBarMoved(2, 0.25);
        editor->footerBarMoved(1, 0.4);
        editor->changeKeyScale(0, qv::theory::kScaleAeolian);
        editor->setKeyScaleLock(true);
        if (status == 0)
            editor->footerBarMoved(2, 0.25);
        else if (status == 1)
            editor->changeKeyScale(2, qv::theory::kScaleAeolian); // on to D minor
        else
            editor->setKeyScaleLock(false);
        editor->refreshAll();
    }
};

} // namespace

QV_GALLERY_SCENE(editorFooterHumanize, "editor_footer_humanize", 1280, 860)
{
    return std::make_unique<FooterScene>(0);
}
QV_GALLERY_SCENE(editorFooterKeyChange, "editor_footer_key_change", 1280, 860)
{
    return std::make_unique<FooterScene>(1);
}
QV_GALLERY_SCENE(editorFooterKeyUnlock, "editor_footer_key_unlock", 1280, 860)
{
    return std::make_unique<FooterScene>(2);
}

QV_GALLERY_SCENE(editorLayerBarsBass, "editor_layer_bars_bass", 1280, 860)
{
    return std::make_unique<LayerBarsScene>(LayerId::Bass);
}
QV_GALLERY_SCENE(editorLayerBarsChords, "editor_layer_bars_chords", 1280, 860)
{
    return std::make_unique<LayerBarsScene>(LayerId::Chords);
}
QV_GALLERY_SCENE(editorLayerBarsArp, "editor_layer_bars_arp", 1280, 860)
{
    return std::make_unique<LayerBarsScene>(LayerId::Arp);
}
QV_GALLERY_SCENE(editorLayerBarsMelody, "editor_layer_bars_melody", 1280, 860)
{
    return std::make_unique<LayerBarsScene>(LayerId::Melody);
}
QV_GALLERY_SCENE(editorLayerBarsBassLocked, "editor_layer_bars_bass_locked", 1280, 860)
{
    return std::make_unique<LayerBarsScene>(LayerId::Bass, true);
}
