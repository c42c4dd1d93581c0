#pragma once
// Checks shared by the fuzz targets that restore a project from outside input
// (project files, host state chunks): what every restored project must hold.

#include "plugin/Project.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Stops the run with the failed condition and its line.
#define QV_FUZZ_REQUIRE(cond)                                                                      \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);               \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace qv::fuzz {

// Every value in its range: the settings and layer parameters unchanged by
// their sanitisers, each clip unchanged by the clip normalisation (so sorted)
// and within the clip form's bounds, the name within its byte limit. Writing
// the project and reading it back gives the very same document.
void checkRestoredProject(const Project& project);

// The project's document as compact text: equal texts, equal projects.
std::string projectText(const Project& project);

} // namespace qv::fuzz
