#pragma once
// The lookup rule shared by the pattern libraries: which row do the current
// parameters reproduce? A pattern bar passes the row it showed last as the
// hint, so it keeps its choice even when an earlier row has the same content.

namespace qv::gen {

// The hint when it is a row index below count and matches(hint) holds, else
// the lowest matching index, else -1.
template <typename Matches>
int findPatternWithHint(int count, int hint, Matches&& matches)
{
    if (hint >= 0 && hint < count && matches(hint))
        return hint;
    for (int i = 0; i < count; ++i)
        if (i != hint && matches(i))
            return i;
    return -1;
}

} // namespace qv::gen
