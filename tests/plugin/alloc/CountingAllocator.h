#pragma once
// A test program that includes this header's companion source counts the
// global operator new calls of the thread under test: code that must not
// allocate runs inside an AllocationWindow on that thread and the test reads
// the count. Other threads' allocations are not counted.

#include "plugin/ClipModel.h"

namespace qv::test {

// Counts the allocations the constructing thread makes while the window is
// alive; create, read and destroy it on that one thread.
class AllocationWindow {
public:
    AllocationWindow();
    ~AllocationWindow();
    AllocationWindow(const AllocationWindow&) = delete;
    AllocationWindow& operator=(const AllocationWindow&) = delete;
    long count() const;
};

// A dense one-bar loop that reaches every playback path: more sounding notes
// than the pending store holds, notes outliving the loop (retriggers), muted
// notes, bends and controllers.
ClipData denseClip();

} // namespace qv::test
