// The gallery's scene registry and the frames its scenes are painted in,
// shared by the gallery program and the tests that walk its scenes.

#include "tools/gallery/Gallery.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/Palette.h"

namespace qv::gallery {

std::vector<Scene>& scenes()
{
    // A function-local static is built on first call, so registrations running from other files'
    // static initialisers find it ready whatever order the units initialise in.
    static std::vector<Scene> all;
    return all;
}

// Runs during static initialisation for each QV_GALLERY_SCENE; names are not checked, so two
// scenes with one name are both kept.
SceneRegistration::SceneRegistration(const char* name, int width, int height, SceneFactory make)
{
    scenes().push_back({name, width, height, make});
}

// The board owns the child, so the returned reference stays valid for the board's lifetime.
juce::Component& Board::add(std::unique_ptr<juce::Component> child, juce::Rectangle<int> bounds)
{
    child->setBounds(bounds);
    addAndMakeVisible(*child);
    children_.push_back(std::move(child));
    return *children_.back();
}

void Board::caption(const juce::String& text, int x, int y, int w)
{
    captions_.push_back({text, {x, y, w, 16}});
}

// Captions are painted by the board itself, so they sit under its children; text too wide for its
// area is cut short with an ellipsis.
void Board::paint(juce::Graphics& g)
{
    g.setFont(ui::uiFont(11.0f, false));
    g.setColour(juce::Colour(ui::palette::dimText));
    for (const auto& [text, area] : captions_)
        g.drawText(text, area, juce::Justification::centredLeft, true);
}

namespace {

class PaintedComponent final : public juce::Component {
public:
    explicit PaintedComponent(std::function<void(juce::Graphics&, juce::Rectangle<int>)> paintFunction)
        : paintFunction_(std::move(paintFunction))
    {
        // Not opaque, so the host's background shows wherever the paint function draws nothing.
        setOpaque(false);
    }

    void paint(juce::Graphics& g) override { paintFunction_(g, getLocalBounds()); }

private:
    std::function<void(juce::Graphics&, juce::Rectangle<int>)> paintFunction_;
};

} // namespace

SceneHost::SceneHost(std::unique_ptr<juce::Component> scene) : scene_(std::move(scene))
{
    setOpaque(true);
    setLookAndFeel(&lookAndFeel_);
    addAndMakeVisible(*scene_);
}

SceneHost::~SceneHost()
{
    // The scene goes first while the look-and-feel member it uses is still alive; only then is the
    // host detached from it, before the member itself is destroyed.
    scene_.reset();
    setLookAndFeel(nullptr);
}

void SceneHost::paint(juce::Graphics& g)
{
    // Fills the whole area, which keeps the setOpaque(true) promise made in the constructor.
    g.fillAll(juce::Colour(0xFF050507u));
}

void SceneHost::resized()
{
    scene_->setBounds(getLocalBounds());
}

std::unique_ptr<juce::Component> painted(std::function<void(juce::Graphics&, juce::Rectangle<int>)> paint)
{
    return std::make_unique<PaintedComponent>(std::move(paint));
}

} // namespace qv::gallery
