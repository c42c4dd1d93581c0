// qv_gallery <folder> [scene...]: paints every scene (or the named ones) into
// <folder>/<scene>.png, offscreen, and lists what it wrote.

#include "tools/gallery/Gallery.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/LookAndFeel.h"
#include "ui/toolkit/Palette.h"

#include <algorithm>
#include <cstdio>

namespace qv::gallery {

std::vector<Scene>& scenes()
{
    static std::vector<Scene> all;
    return all;
}

SceneRegistration::SceneRegistration(const char* name, int width, int height, SceneFactory make)
{
    scenes().push_back({name, width, height, make});
}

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
        setOpaque(false);
    }

    void paint(juce::Graphics& g) override { paintFunction_(g, getLocalBounds()); }

private:
    std::function<void(juce::Graphics&, juce::Rectangle<int>)> paintFunction_;
};

// Holds a scene on the editor window's background colour, with the editor's
// look-and-feel, as the window would.
class SceneHost final : public juce::Component {
public:
    explicit SceneHost(std::unique_ptr<juce::Component> scene) : scene_(std::move(scene))
    {
        setOpaque(true);
        setLookAndFeel(&lookAndFeel_);
        addAndMakeVisible(*scene_);
    }

    ~SceneHost() override
    {
        scene_.reset();
        setLookAndFeel(nullptr);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF050507u)); }
    void resized() override { scene_->setBounds(getLocalBounds()); }

private:
    ui::QuorvandelLookAndFeel lookAndFeel_;
    std::unique_ptr<juce::Component> scene_;
};

bool writePng(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream(image, out);
}

int run(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: qv_gallery <folder> [scene...]\n");
        return 2;
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.createDirectory()) {
        std::fprintf(stderr, "qv_gallery: cannot create %s\n", argv[1]);
        return 1;
    }

    auto all = scenes();
    std::sort(all.begin(), all.end(), [](const Scene& a, const Scene& b) { return a.name < b.name; });
    std::vector<Scene> chosen;
    for (int i = 2; i < argc; ++i) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const Scene& s) { return s.name == argv[i]; });
        if (it == all.end()) {
            std::fprintf(stderr, "qv_gallery: no scene named %s\n", argv[i]);
            return 1;
        }
        chosen.push_back(*it);
    }
    if (argc == 2)
        chosen = all;

    ui::loadUiTypefaces();
    ui::loadDisplayTypefaces();

    int failures = 0;
    for (const auto& scene : chosen) {
        SceneHost host(scene.make());
        host.setBounds(0, 0, scene.width, scene.height);
        const auto image = host.createComponentSnapshot(host.getLocalBounds(), true, 1.0f);
        const auto file = folder.getChildFile(juce::String(scene.name) + ".png");
        if (writePng(image, file)) {
            std::printf("%s\n", file.getFullPathName().toRawUTF8());
        } else {
            std::fprintf(stderr, "qv_gallery: cannot write %s\n", file.getFullPathName().toRawUTF8());
            ++failures;
        }
    }
    // Release the faces while the framework is still up.
    ui::uiTypefaces().fill(nullptr);
    ui::displayTypefaces().fill(nullptr);
    return failures == 0 ? 0 : 1;
}

} // namespace

std::unique_ptr<juce::Component> painted(std::function<void(juce::Graphics&, juce::Rectangle<int>)> paint)
{
    return std::make_unique<PaintedComponent>(std::move(paint));
}

} // namespace qv::gallery

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    return qv::gallery::run(argc, argv);
}
