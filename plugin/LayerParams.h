#pragma once
// All generator settings of a loop: one parameter record per layer generator,
// the melody post-processing settings and one tweak per layer. Part of the
// project document.

#include "plugin/ArpParams.h"
#include "plugin/BassParams.h"
#include "plugin/ChordParams.h"
#include "plugin/LayerTweak.h"
#include "plugin/MelodyParams.h"
#include "plugin/MelodyPostParams.h"

namespace qv::builder {

struct LayerParams {
    gen::BassGenParams bass;
    gen::ChordGenParams chords;
    gen::ArpGenParams arp;
    gen::MelodyGenParams melody;
    gen::MelodyPostParams melodyPost;
    editor::LayerTweaks tweak; // in LayerId order

    // Every record and tweak through its own sanitiser.
    LayerParams sanitized() const;
};

} // namespace qv::builder
