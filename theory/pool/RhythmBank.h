#pragma once
// The rhythm bank: the pattern pool used as a source of whole-loop rhythm
// combinations. Before a compose builds its candidates, the bank draws a
// handful of stored rhythms for every free layer, scores every combination of
// one rhythm per layer against the loop plan and the groove grid, and keeps
// the best ones as bank ideas; the engine gives a share of its candidates the
// rhythms of one idea each. A rhythm idea is the other direction: the onset
// rhythm of a layer's notes, or one rhythm the editor picked for a layer,
// held as a pool-style entry. Deterministic for equal inputs and seed.

#include "compose/ComposeRecords.h"
#include "generators/GrooveGrid.h"
#include "generators/LoopPlan.h"
#include "plugin/ClipModel.h"
#include "plugin/LayerId.h"
#include "plugin/SongSettings.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolQuery.h"
#include "theory/pool/RhythmIdea.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace qv {
class Rng;
}

namespace qv::pool {

inline constexpr int32_t kMaxBankBars = 16;

// What the loop asks of a combination, per bar (bit s = sixteenth step s).
struct BankTarget {
    int32_t bars = 1; // 1..16
    std::array<double, kMaxBankBars> energy{}; // 0..1
    std::array<std::array<uint16_t, kMaxBankBars>, kNumLayers> layerMasks{}; // the grid's expected onsets
    std::array<uint16_t, kMaxBankBars> chordChanges{};  // steps where a chord begins
    std::array<uint16_t, kMaxBankBars> beforeChanges{}; // the step just before each chord change

    bool operator==(const BankTarget&) const = default;
};

// The request to a bank query.
struct BankOptions {
    int32_t perLayer = 12;  // rhythms drawn per searched layer, used clamped to 2..24
    int32_t maxResults = 24; // combinations kept, used clamped to 1..64
    std::array<bool, kNumLayers> search{};
    std::array<const PoolEntry*, kNumLayers> fixed{};   // a given rhythm for a layer not searched
    std::array<const RecentPicks*, kNumLayers> recent{}; // picks to avoid; copied, never changed
    std::array<int32_t, kNumLayers> targetDensity{-1, -1, -1, -1};     // -1: the layer's default
    std::array<int32_t, kNumLayers> targetSyncopation{-1, -1, -1, -1}; // -1: none
    int32_t threads = 1; // the compose workers' threads the query may use (the result is the same)
};

// One scored combination.
struct BankCombo {
    std::array<int32_t, kNumLayers> index{-1, -1, -1, -1}; // entry per layer, -1 when not searched
    double score = 0.0;         // 0..100
    int32_t sharedOnsets = 0;   // onsets shared by pairs of layers, over all bars and pairs

    bool operator==(const BankCombo&) const = default;
};

// The order of combinations: the higher score first; equal scores put the
// lexicographically smaller index array first.
bool comboBefore(const BankCombo& a, const BankCombo& b);

// Entry lengths that divide a loop of n bars: bit value b of 1, 2, 4, 8 for
// each b <= n dividing n; 1 when none does.
uint8_t barsMaskForLoop(int32_t bars);

BankTarget makeBankTarget(const gen::LoopPlan& plan, const engine::GrooveGrid& grid);

// Per-bar onset masks of one combination, one pointer per layer (null for an
// absent layer), each with at least target.bars entries.
using ComboMasks = std::array<const uint16_t*, kNumLayers>;

// The score 0..100 of a combination; `shared` receives the onsets shared by
// pairs of layers.
double scoreBankCombo(const BankTarget& target, const ComboMasks& masks, int32_t& shared);

// The best combinations of rhythms drawn from the pool, best first. Fast
// when the index carries its pick lists (buildScanIndex, PoolQuery.h), as
// the pool loader's index does; the result is the same without them.
std::vector<BankCombo> queryBank(const PoolIndex& index, const gen::LoopPlan& plan, const engine::GrooveGrid& grid,
                                 Rng& rng, const BankOptions& options);

// The bank ideas of one compose: fills `out` with up to `wanted` (1..64)
// combinations for the request's free layers, kept layers standing in with
// their clips' rhythms and pinned layers with their pinned rhythms, and points
// the request's bank ideas at `out` when it is not empty (else null).
void queryBankForLoop(const SongSettings& settings, const gen::LoopPlan& plan, const engine::GrooveGrid& grid,
                      engine::ComposeRequest& request, int32_t wanted, std::vector<BankCombo>& out);

// The onset rhythm of a clip's notes as an entry of the given role and bars;
// empty without notes, for bars other than 1, 2, 4 or 8, or for a bar that is
// not 4 beats long. Only onsets are set, from each note's nominal start
// rounded to the sixteenth; notes outside the bars are ignored.
std::optional<PoolEntry> entryFromNotes(const Clip& clip, int role, int32_t bars, double beatsPerBar);

// The clip's onset rhythm as an idea (not from the pool), or an empty idea.
RhythmIdea makeRhythmIdea(const Clip& clip, int role, int32_t bars, double beatsPerBar);

} // namespace qv::pool
