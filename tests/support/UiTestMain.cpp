// The main of every interface test program: one framework GUI initialiser
// (message manager, desktop, fonts) lives for the whole run, on the main
// thread, which is the message thread of the tests. Compose runs are serial
// unless a test asks for threads in its request.

#include "compose/ComposeWorkers.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace {

juce::JUCEApplicationBase* noApplication()
{
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    qv::engine::setComposeThreadDefault(1);
    testing::InitGoogleTest(&argc, argv);
    // The framework sets up the X connection of a stand-alone program (thread
    // support, and error handlers that ignore the errors a bare virtual display
    // without window manager produces) only when an application factory is
    // set; a plug-in gets these from its host. The factory is never called.
    juce::JUCEApplicationBase::createInstance = &noApplication;
    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
