// The quick rows (arp and bass, with "Other (panel)" and disabled lists) and
// the four band headers with their compact bars; the Chords header with a
// progression, "Custom", disabled and squeezed.

#include "tools/gallery/Gallery.h"
#include "ui/layer_panels/BandHeaders.h"
#include "ui/layer_panels/QuickRows.h"

#include <memory>

namespace {

using namespace qv::ui;
using qv::gallery::Board;
using qv::gen::ArpDirection;
using qv::gen::ArpRate;
using qv::gen::BassStyle;
using qv::gen::RateModifier;

// Values are set before the controls are enabled or disabled; enabled defaults to true, so only
// the disabled row passes false.
std::unique_ptr<ArpQuickRow> arpRow(const ArpQuick& values, bool enabled = true)
{
    auto row = std::make_unique<ArpQuickRow>();
    row->setValues(values);
    row->setControlsEnabled(enabled);
    return row;
}

std::unique_ptr<BassQuickRow> bassRow(const BassQuick& values)
{
    auto row = std::make_unique<BassQuickRow>();
    row->setValues(values);
    return row;
}

// The bar is set as a library entry that is neither custom nor disabled; the index -1 is the one
// the melody row captions as automatic.
template <typename Header>
std::unique_ptr<Header> header(int index)
{
    auto h = std::make_unique<Header>();
    h->bar.setCurrent(index, false, true);
    return h;
}

// The bar always gets custom false, while custom applies only to the progression; enabled is
// passed to both, so a locked header greys both.
std::unique_ptr<ChordBandHeader> chordHeader(int progression, bool custom, bool enabled, int pattern)
{
    auto h = std::make_unique<ChordBandHeader>();
    h->bar.setCurrent(pattern, false, enabled);
    h->setProgression(progression, custom, enabled);
    return h;
}

} // namespace

QV_GALLERY_SCENE(quickRowsBandHeaders, "quick_rows_band_headers", 1040, 640)
{
    auto board = std::make_unique<Board>();
    int y = 4;
    // Each row puts its caption at y and the component 18 px below it, then moves y by h + 26: a
    // 34 px row advances 60 px and a 28 px row 54, which leaves an 8 px gap before the next
    // caption.
    auto row = [&](const juce::String& caption, std::unique_ptr<juce::Component> c, int width = 1000, int h = 28) {
        board->caption(caption, 20, y, 600);
        board->add(std::move(c), {20, y + 18, width, h});
        y += h + 26;
    };
    row("arp quick row: Up/Down, 1/16, 2, Medium", arpRow({ArpDirection::UpDown, ArpRate{16, RateModifier::None}, 2, 80.0}), 1000, 34);
    // The four aggregate fields are direction, rate, octaves and gate; the captions give 80.0 as
    // Medium and 80.5 as Other.
    row("arp quick row: Converge, 1/16 triplet, octaves 4, gate 80.5 (all Other)",
        arpRow({ArpDirection::Converge, ArpRate{16, RateModifier::Triplet}, 4, 80.5}), 1000, 34);
    // Default-constructed values are the ones the caption calls Auto.
    row("arp quick row: Auto, disabled", arpRow({}, false), 1000, 34);
    row("bass quick row: Walking, octave 1 (Other)", bassRow({BassStyle::Walking, 1}), 1000, 34);
    row("bass view: entry 12", header<BassBandHeader>(12));
    row("arp view: entry 100", header<ArpBandHeader>(100));
    row("melody view: automatic", header<MelodyBandHeader>(-1));
    row("chord view: progression 220, entry 40", chordHeader(220, true, true, 40));
    // Progression -1 with custom true is captioned Custom, while -1 with custom false is captioned
    // Choose....
    row("chord view: Custom, disabled (locked)", chordHeader(-1, true, false, -1));
    row("chord view 600 px: Choose...", chordHeader(-1, false, true, 3), 600);
    return board;
}
