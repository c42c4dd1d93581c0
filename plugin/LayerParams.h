#pragma once
// Generator settings of all four layers (being filled in).

namespace qv::builder {

struct LayerParams {
};

} // namespace qv::builder
