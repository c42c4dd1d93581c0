#pragma once
// A test program that includes this header's companion source counts every
// global operator new: code that must not allocate runs inside an
// AllocationWindow and the test reads the count.

#include "plugin/ClipModel.h"

namespace qv::test {

// Counts the allocations made while it is alive.
class AllocationWindow {
public:
    AllocationWindow();
    ~AllocationWindow();
    long count() const;
};

// A dense one-bar loop that reaches every playback path: more sounding notes
// than the pending store holds, notes outliving the loop (retriggers), muted
// notes, bends and controllers.
ClipData denseClip();

} // namespace qv::test
