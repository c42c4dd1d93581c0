// qv_gallery <folder> [scene...]: paints every scene (or the named ones) into
// <folder>/<scene>.png, offscreen, and lists what it wrote.

#include "tools/gallery/Gallery.h"
#include "ui/toolkit/Fonts.h"

#include <algorithm>
#include <cstdio>

namespace qv::gallery {

namespace {

bool writePng(const juce::Image& image, const juce::File& file)
{
    // FileOutputStream writes after any existing content, so an old PNG is deleted first to be
    // replaced rather than appended to.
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
    // A relative folder is resolved against the working directory, and an existing folder counts
    // as created.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.createDirectory()) {
        std::fprintf(stderr, "qv_gallery: cannot create %s\n", argv[1]);
        return 1;
    }

    // A copy, so sorting by name leaves the registry's order untouched.
    auto all = scenes();
    std::sort(all.begin(), all.end(), [](const Scene& a, const Scene& b) { return a.name < b.name; });
    std::vector<Scene> chosen;
    // Named scenes are painted in command-line order, and a name given twice is painted twice. An
    // unknown name stops the run before anything is painted.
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
        // Each scene gets a fresh host, destroyed at the end of its iteration. The snapshot below
        // is width by height pixels at scale 1, children included.
        SceneHost host(scene.make());
        host.setBounds(0, 0, scene.width, scene.height);
        const auto image = host.createComponentSnapshot(host.getLocalBounds(), true, 1.0f);
        const auto file = folder.getChildFile(juce::String(scene.name) + ".png");
        if (writePng(image, file)) {
            std::printf("%s\n", file.getFullPathName().toRawUTF8());
        } else {
            std::fprintf(stderr, "qv_gallery: cannot write %s\n", file.getFullPathName().toRawUTF8());
            // A failed write is counted and the loop goes on with the remaining scenes. The exit
            // code is 1 if any write failed.
            ++failures;
        }
    }
    // Release the faces while the framework is still up.
    ui::uiTypefaces().fill(nullptr);
    ui::displayTypefaces().fill(nullptr);
    return failures == 0 ? 0 : 1;
}

} // namespace

} // namespace qv::gallery

int main(int argc, char** argv)
{
    // The framework must stay initialised until run returns, since every component and typeface is
    // released inside it.
    const juce::ScopedJuceInitialiser_GUI framework;
    return qv::gallery::run(argc, argv);
}
