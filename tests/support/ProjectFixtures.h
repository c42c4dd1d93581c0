#pragma once
// A comparison of two projects field by field, for the project document and
// state chunk tests, beside the sample project they mostly compare.

#include "persistence/forms/LayerParamsJson.h"
#include "persistence/json/JsonWriter.h"
#include "plugin/Project.h"

#include "tests/support/SampleProject.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::test {

// The layer parameters as their written text: equal texts mean equal stored fields.
inline std::string layerParamsText(const builder::LayerParams& params)
{
    return json::write(io::layerParamsToJson(params), -1);
}

inline void expectSameProject(const Project& a, const Project& b, const std::string& where = {})
{
    EXPECT_EQ(a.name, b.name) << where;
    EXPECT_EQ(a.settings, b.settings) << where;
    EXPECT_EQ(layerParamsText(a.layerParams), layerParamsText(b.layerParams)) << where;
    for (size_t layer = 0; layer < a.clips.size(); ++layer) {
        ASSERT_EQ(a.clips[layer].has_value(), b.clips[layer].has_value()) << where << " layer " << layer;
        if (a.clips[layer]) {
            EXPECT_EQ(a.clips[layer]->data(), b.clips[layer]->data()) << where << " layer " << layer;
        }
    }
}

} // namespace qv::test
