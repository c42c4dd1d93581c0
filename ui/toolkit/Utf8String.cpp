#include "ui/toolkit/Utf8String.h"

#include "plugin/Utf8Text.h"

#include <limits>
#include <string>

namespace qv::ui {

juce::String stringFromUtf8(std::string_view bytes)
{
    const std::string valid = validUtf8(bytes);
    // The framework counts bytes in an int; a longer text is cut on a character boundary.
    const std::string_view fitting = utf8Prefix(valid, static_cast<size_t>(std::numeric_limits<int>::max()));
    return juce::String::fromUTF8(fitting.data(), static_cast<int>(fitting.size()));
}

} // namespace qv::ui
