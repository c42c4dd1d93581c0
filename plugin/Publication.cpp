/*
 * Routes each publication by role: a Part role takes the Part path alone, while the Hub gathers
 * its layers, stores a group snapshot and publishes its merged loop.
 */
#include "plugin/Publication.h"

namespace qv::engine {

void publishLoop(const Project& project, const PlaybackSettings& settings, double effectiveTempo,
                 GroupMembership& membership, LoopPublisher& publisher)
{
    if (isPartRole(membership.role())) {
        publishPartLoop(settings.part, membership, publisher);
        return;
    }
    const LoopLayers layers = gatherLoopLayers(project, settings.routing);
    // The same gathered layers feed both the group's snapshot and the Hub's own loop.
    membership.publishSnapshot(layers, project.settings, effectiveTempo);
    publisher.publish(buildHubPlaybackLoop(layers, settings.routing.channel, settings.bend, settings.hubOutputAll));
}

void publishPartLoop(const PartSettings& part, GroupMembership& membership, LoopPublisher& publisher)
{
    publisher.publish(membership.buildPartLoop(part));
}

} // namespace qv::engine
