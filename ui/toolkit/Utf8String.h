#pragma once

// The one way text from outside the program (project and clip names, file
// names, group names, texts read from files) becomes a juce::String: made
// valid UTF-8 first, so malformed bytes show as U+FFFD instead of tripping
// the framework's own checks.

#include <juce_core/juce_core.h>

#include <string_view>

namespace qv::ui {

// The bytes as UTF-8 text; ill-formed sequences and NUL bytes each become
// U+FFFD (qv::validUtf8).
juce::String stringFromUtf8(std::string_view bytes);

} // namespace qv::ui
