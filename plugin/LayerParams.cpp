/*
 * Builds a sanitised copy field by field: each generator record and each layer tweak goes through
 * its own sanitiser.
 */
#include "plugin/LayerParams.h"

namespace qv::builder {

LayerParams LayerParams::sanitized() const
{
    LayerParams p;
    p.bass = bass.sanitized();
    p.chords = chords.sanitized();
    p.arp = arp.sanitized();
    p.melody = melody.sanitized();
    p.melodyPost = melodyPost.sanitized();
    for (size_t i = 0; i < tweak.size(); ++i)
        p.tweak[i] = tweak[i].sanitized();
    return p;
}

} // namespace qv::builder
