#pragma once

// An editor window on a fresh processor, made by the processor as a host
// would ask for it, with the platform under the test's control. The editor
// goes before the processor.

#include "plugin/processor/QuorvandelProcessor.h"
#include "tests/support/ChangeCounter.h"
#include "tests/support/MidiLines.h"
#include "tests/support/NoteFixtures.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/UiTestSupport.h"
#include "ui/shell/ConfirmDialog.h"
#include "ui/shell/QuorvandelEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qv::test {

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        processor = std::make_unique<QuorvandelProcessor>();
        editor.reset(dynamic_cast<QuorvandelEditor*>(processor->createEditor()));
        ASSERT_NE(editor, nullptr);
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        ui::uiTypefaces() = {};
        ui::displayTypefaces() = {};
    }

    // A project whose only notes are in one layer's clip.
    static Project projectWithNotesIn(LayerId layer, double length = 4.0)
    {
        Project project;
        project.clips[static_cast<size_t>(layerIndex(layer))] = clipOf({note(0.0, 1.0, 60)}, length);
        return project;
    }

    TestPlatform platform;
    std::unique_ptr<QuorvandelProcessor> processor;
    std::unique_ptr<QuorvandelEditor> editor;
};

// The events of one processed block of 480 samples, as text.
inline std::vector<std::string> nextBlock(QuorvandelProcessor& processor)
{
    juce::AudioBuffer<float> audio(2, 480);
    juce::MidiBuffer midi;
    processor.processBlock(audio, midi);
    return midiLines(midi);
}

// The confirm dialog open over a component, or null.
inline ui::ConfirmDialog* openDialog(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* dialog = dynamic_cast<ui::ConfirmDialog*>(child))
            return dialog;
    return nullptr;
}

} // namespace qv::test
