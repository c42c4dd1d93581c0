#include "compose/ComposeRecords.h"

#include "theory/pool/RhythmBank.h"

#include <algorithm>
#include <cmath>

namespace qv::engine {

namespace {

// Non-negative remainder, for indices of any sign.
int32_t wrapIndex(int32_t index, int32_t count)
{
    const int32_t r = index % count;
    return r < 0 ? r + count : r;
}

} // namespace

int32_t ComposeRequest::candidatesPerRound() const
{
    return std::clamp(candidates, 1, kMaxCandidates);
}

bool ComposeRequest::usesBankIdea(int32_t index) const
{
    if (pool == nullptr || bankIdeas == nullptr || bankIdeas->empty())
        return false;
    // A share that is not a number counts as the default 1.0, every candidate.
    const double share = std::isnan(bankShare) ? 1.0 : std::clamp(bankShare, 0.0, 1.0);
    return wrapIndex(index, 4) < std::lround(share * 4.0);
}

const pool::BankCombo* ComposeRequest::bankIdeaFor(int32_t index) const
{
    if (!usesBankIdea(index))
        return nullptr;
    const auto count = static_cast<int32_t>(std::min<size_t>(bankIdeas->size(), INT32_MAX));
    return &(*bankIdeas)[static_cast<size_t>(wrapIndex(index, count))];
}

} // namespace qv::engine
