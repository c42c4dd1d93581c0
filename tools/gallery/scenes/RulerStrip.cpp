// The ruler strip over the piano roll, 900 x 56 each: four chord blocks in C
// major (tonic, subdominant, dominant, no chord) with the second selected
// (its resize grip) and the third playing under the playhead, a loop over the
// first two bars and a block drop's insertion bar; the same row zoomed out so
// that blocks drop their numerals and then all text; the empty editable row
// with its hint; the row of another layer (read-only); no clip open.

#include "editing/ChordBlock.h"
#include "theory/ChordTypes.h"
#include "theory/Scales.h"
#include "tools/gallery/Gallery.h"
#include "ui/clip_editor/RulerStrip.h"

#include <memory>
#include <vector>

namespace {

using namespace qv::ui;
using qv::editor::ChordBlock;

ChordBlock rulerSceneBlock(double start, double length, int root, qv::theory::ChordType type, bool known = true)
{
    ChordBlock b;
    b.start = start;
    b.length = length;
    b.root = root;
    b.type = type;
    b.known = known;
    return b;
}

std::vector<ChordBlock> rulerSceneBlocks()
{
    return {rulerSceneBlock(0, 2, 0, qv::theory::kChordMajor), rulerSceneBlock(2, 2, 5, qv::theory::kChordMajor7),
            rulerSceneBlock(4, 2, 7, qv::theory::kChordDominant7), rulerSceneBlock(6, 1, 0, 0, false)};
}

std::unique_ptr<RulerStrip> rulerScene(double pixelsPerBeat, bool active, bool readOnly,
                                       std::vector<ChordBlock> blocks)
{
    auto ruler = std::make_unique<RulerStrip>();
    ruler->setSize(900, 56);
    ruler->view.width = 900.0;
    ruler->view.pixelsPerBeat = pixelsPerBeat;
    ruler->view.contentBeats = 8.0;
    ruler->scale = qv::theory::kScaleIonian;
    ruler->setChordRowActive(active);
    ruler->chordRowReadOnly = readOnly;
    ruler->clipLength = 8.0;
    ruler->blocks = std::move(blocks);
    return ruler;
}

} // namespace

QV_GALLERY_SCENE(rulerStrip, "ruler_strip", 916, 460)
{
    auto board = std::make_unique<qv::gallery::Board>();
    board->caption("Chords open: a selected block with its grip, the playing block, a loop, an insertion bar", 8, 2,
                   900);
    auto full = rulerScene(96.0, true, false, rulerSceneBlocks());
    full->selection = {1};
    full->selectionAnchor = 1;
    full->playhead = 4.6;
    full->loop = {true, 0.0, 8.0};
    full->dropTarget = {4, 2, 3, 0}; // block 0 moved before the block without a chord
    board->add(std::move(full), {8, 20, 900, 56});

    board->caption("zoomed out: symbols only, then no text", 8, 82, 900);
    auto narrow = rulerScene(30.0, true, false, rulerSceneBlocks());
    narrow->blocks.push_back(rulerSceneBlock(7, 0.5, 9, qv::theory::kChordMinor));
    board->add(std::move(narrow), {8, 100, 900, 56});

    board->caption("Chords open, no chords yet", 8, 162, 900);
    board->add(rulerScene(96.0, true, false, {}), {8, 180, 900, 56});

    board->caption("another layer open: the chords shown, not editable", 8, 242, 900);
    auto readOnly = rulerScene(96.0, true, true, rulerSceneBlocks());
    readOnly->playhead = 1.5;
    board->add(std::move(readOnly), {8, 260, 900, 56});

    board->caption("no clip open", 8, 322, 900);
    auto none = rulerScene(48.0, false, false, {});
    none->loop = {true, 8.0, 12.0};
    board->add(std::move(none), {8, 340, 900, 56});
    return board;
}
