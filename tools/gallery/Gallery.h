#pragma once

// The gallery's scenes. A scene is one function that returns the component to
// paint; the gallery sizes it, paints it on the window colour with the
// editor's look-and-feel and writes <name>.png. Adding a scene is one function
// in any file of tools/gallery/scenes/ (files there are picked up by the
// build):
//
//     QV_GALLERY_SCENE(choiceButtons, "choice_button", 480, 120)
//     {
//         auto row = std::make_unique<MyRow>();   // any juce::Component
//         return row;
//     }
//
// For a sheet drawn directly, return qv::gallery::painted([](juce::Graphics& g,
// juce::Rectangle<int> area) { ... }). The interface fonts are loaded before
// any scene is made.

#include "ui/toolkit/LookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv::gallery {

using SceneFactory = std::unique_ptr<juce::Component> (*)();

struct Scene {
    std::string name;
    int width = 0;
    int height = 0;
    SceneFactory make = nullptr;
};

// Every registered scene, in registration order.
std::vector<Scene>& scenes();

struct SceneRegistration {
    SceneRegistration(const char* name, int width, int height, SceneFactory make);
};

// A component that paints with the given function over its whole area.
std::unique_ptr<juce::Component> painted(std::function<void(juce::Graphics&, juce::Rectangle<int>)> paint);

// Children placed at fixed bounds, with captions (dim, 11 px) painted at given
// points: the frame of scenes that show real components.
class Board final : public juce::Component {
public:
    // Takes the child, places and shows it; returns it.
    juce::Component& add(std::unique_ptr<juce::Component> child, juce::Rectangle<int> bounds);
    void caption(const juce::String& text, int x, int y, int w = 120);
    void paint(juce::Graphics& g) override;

private:
    std::vector<std::unique_ptr<juce::Component>> children_;
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions_;
};

// Holds a scene on the editor window's background colour, with the editor's
// look-and-feel, as the window would. The gallery paints it; tests walk it.
class SceneHost final : public juce::Component {
public:
    explicit SceneHost(std::unique_ptr<juce::Component> scene);
    ~SceneHost() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    ui::QuorvandelLookAndFeel lookAndFeel_;
    std::unique_ptr<juce::Component> scene_;
};

} // namespace qv::gallery

#define QV_GALLERY_SCENE(function, name, width, height)                                        \
    static std::unique_ptr<juce::Component> function();                                        \
    static const ::qv::gallery::SceneRegistration function##Registration{name, width, height, \
                                                                         &function};            \
    static std::unique_ptr<juce::Component> function()
