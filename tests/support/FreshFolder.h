#pragma once

// A new, empty folder of the caller's alone in the temporary-files folder:
// mkdtemp picks the name and makes the folder in one step, so programs
// running side by side never share one (looking for a free name first and
// making it after could).

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <stdlib.h>
#include <string>

namespace qv::test {

inline juce::File makeFreshFolder(const char* prefix)
{
    const juce::File temp = juce::File::getSpecialLocation(juce::File::tempDirectory);
    std::string path = temp.getChildFile(juce::String(prefix) + "_XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp(path.data()) == nullptr)
        throw std::runtime_error(std::string("no temporary folder for ") + prefix);
    return juce::File(path);
}

} // namespace qv::test
