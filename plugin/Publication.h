#pragma once
// Publishing the loop: everything the processor does after the loop or a
// setting that shapes playback changed. A Hub stores a snapshot into its group
// and hands its merged loop to the audio thread; a Part builds its loop from
// the group's snapshot instead.

#include "plugin/Groups.h"
#include "plugin/LayerRules.h"
#include "plugin/MergedLoop.h"
#include "plugin/MidiSetup.h"
#include "plugin/PartSettings.h"
#include "plugin/PlaybackLoop.h"
#include "plugin/Project.h"
#include "plugin/RoutingState.h"

namespace qv::engine {

// The settings outside the project that shape playback.
struct PlaybackSettings {
    ui::RoutingState routing;
    BendSettings bend;
    bool hubOutputAll = true;
    PartSettings part;
};

// Publishes after any change: the Part path for a Part role, otherwise the
// Hub's snapshot (when the group should get one) and its merged loop.
// effectiveTempo is the tempo the audio thread last used.
void publishLoop(const Project& project, const PlaybackSettings& settings, double effectiveTempo,
                 GroupMembership& membership, LoopPublisher& publisher);

// The Part path alone: the layer from the group's snapshot, handed over.
void publishPartLoop(const PartSettings& part, GroupMembership& membership, LoopPublisher& publisher);

} // namespace qv::engine
