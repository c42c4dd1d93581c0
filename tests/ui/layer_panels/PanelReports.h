#pragma once

// Counts and keeps what a settings panel reports through its onChange.

#include <type_traits>

namespace qv::test {

template <typename Panel>
struct Reported {
    using Record = std::remove_cvref_t<decltype(Panel::params)>;

    explicit Reported(Panel& panel)
    {
        panel.onChange = [this](const Record& p) {
            ++count;
            last = p;
        };
    }
    int count = 0;
    Record last;
};

} // namespace qv::test
