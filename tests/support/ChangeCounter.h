#pragma once
// Counts the change messages a broadcaster delivers.

#include <juce_events/juce_events.h>

namespace qv::test {

struct ChangeCounter : juce::ChangeListener {
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

} // namespace qv::test
