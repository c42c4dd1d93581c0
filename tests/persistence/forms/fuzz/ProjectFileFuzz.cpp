// Fuzz target for opening a project file: the text is read into the sample
// project, away from the defaults everywhere. A text that does not open must leave that project
// untouched (the very same clips, not just equal ones) and say why: the
// parser's message for text that is not JSON, nothing for a document that is
// not a project. One that opens must give a project that passes the project's
// own sanitisers and saves as a file that opens again to the same project.

#include "persistence/forms/ProjectJson.h"

#include "tests/persistence/forms/fuzz/ProjectChecks.h"
#include "tests/support/SampleProject.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Project project = test::sampleProject();
    const Project before = project;
    const std::string beforeText = fuzz::projectText(before);

    const io::ProjectOpenResult r = io::projectFromFileText(text, project);
    QV_FUZZ_REQUIRE(r.offset <= size);
    if (r.status != io::ProjectOpenStatus::Opened) {
        QV_FUZZ_REQUIRE(r.status == io::ProjectOpenStatus::NotJson ? !r.error.empty() : r.error.empty());
        QV_FUZZ_REQUIRE(fuzz::projectText(project) == beforeText);
        for (size_t layer = 0; layer < kNumLayers; ++layer)
            QV_FUZZ_REQUIRE(project.clips[layer].has_value() == before.clips[layer].has_value()
                            && (!project.clips[layer] || project.clips[layer]->sharesDataWith(*before.clips[layer])));
        return 0;
    }
    QV_FUZZ_REQUIRE(r.error.empty());
    fuzz::checkRestoredProject(project);

    // Saved as a file, it opens again to the same project.
    const std::string saved = io::projectFileText(project);
    Project reopened = test::sampleProject();
    QV_FUZZ_REQUIRE(io::projectFromFileText(saved, reopened).status == io::ProjectOpenStatus::Opened);
    QV_FUZZ_REQUIRE(fuzz::projectText(reopened) == fuzz::projectText(project));
    return 0;
}
