#pragma once
// The host state chunk: everything an instance keeps, as the host saves it
// inside its own project. One compact JSON object ("format"
// "QuorvandelState"): the project document and the settings the processor
// keeps outside the project (routing, pitch bend, tempo sync, MIDI options,
// novelty memory, the instance's role in its group).
//
// The processor's state calls are thin adapters over these functions: it
// copies its members into a HostState to write, and stores a restored
// HostState member by member.

#include "persistence/json/JsonValue.h"
#include "plugin/MidiSetup.h"
#include "plugin/NoveltyMemory.h"
#include "plugin/PartSettings.h"
#include "plugin/PluginRole.h"
#include "plugin/Project.h"
#include "plugin/RoutingState.h"

#include <optional>
#include <string>
#include <string_view>

namespace qv::io {

inline constexpr std::string_view kStateFormat = "QuorvandelState";

// Chunks longer than this are refused unread. The chunk of the largest
// project the clip limits allow takes some 86 MiB, or 110 MiB when every time
// is written with the most digits a double needs.
inline constexpr size_t kMaxStateChunkBytes = size_t{128} * 1024 * 1024;

// What the chunk holds, with the defaults a chunk without the member restores.
struct HostState {
    Project project;
    ui::RoutingState routing;   // "mix"
    engine::BendSettings bend;  // "bend"
    bool syncToHost = true;     // "tempo"
    double globalBpm = 120.0;
    bool sendMmc = false;
    bool auditionToMidi = true;
    bool liveFollow = false;
    engine::NoveltyMemory noveltyMemory;
    PluginRole role = PluginRole::Hub; // "part"
    std::string group;
    PartSettings part;
    bool hubOutputAll = true;
};

// The chunk's object, members in their fixed order.
json::Value stateToJson(const HostState& state);

// The chunk's bytes: the object's compact text, without a terminator.
std::string stateChunkText(const HostState& state);

// Restores from the chunk's bytes, which end at the first zero byte if there
// is one. Nothing (and no partial state) unless they are at most
// kMaxStateChunkBytes of JSON text, read within kMaxDocumentTreeBytes, of an
// Object whose "format" is the String "QuorvandelState"; otherwise every
// member is read with its defaults and clamps. insideHost selects the tempo
// sync of a chunk without a "tempo" object (a stand-alone application has no
// host tempo to follow).
std::optional<HostState> readStateChunk(std::string_view bytes, bool insideHost);

// As readStateChunk, from the parsed root.
std::optional<HostState> stateFromJson(const json::Value& root, bool insideHost);

// {"schema": 1, "syncToHost", "globalBpm"}, the tempo clamped to 20..300.
json::Value tempoToJson(bool syncToHost, double globalBpm);

// {"novelty": [...]}: the stored fingerprints, oldest first.
json::Value noveltyMemoryToJson(const engine::NoveltyMemory& memory);

// The memory a "noveltyMemory" object restores: its valid entries pushed in
// order, of which only the newest NoveltyMemory::kCapacity are read (walking
// back from the end, so a huge list costs no more than its newest entries).
engine::NoveltyMemory noveltyMemoryFromJson(const json::Value& value);

// One entry: "on" (four masks), "c", "cl", "p", "f", "ah", "ar", "sk"; the
// 64-bit fields as 16 lower-case hexadecimal digits.
json::Value fingerprintToJson(const engine::NoveltyFingerprint& fingerprint);

// An entry read back; nothing unless it is an Object whose "on" holds exactly
// four Strings and whose "c" is a String, all of 1 to 16 hexadecimal digits.
std::optional<engine::NoveltyFingerprint> fingerprintFromJson(const json::Value& value);

// The role whose name equals text ignoring the case of A..Z; Hub for any other text.
PluginRole roleFromName(std::string_view text);

} // namespace qv::io
