#pragma once
// The rows of the per-layer strips, rails and routing panel, top to bottom.

namespace qv::test::rows {

inline constexpr int bass = 0, chords = 1, arp = 2, melody = 3;

} // namespace qv::test::rows
