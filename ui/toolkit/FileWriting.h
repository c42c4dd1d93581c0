#pragma once

// Writing a whole file so that it is either replaced completely or left as it
// was, and the test whether a path is an ordinary file that can be read
// without blocking. Message thread only.

#include <juce_core/juce_core.h>

#include <string_view>

namespace qv::ui {

// Writes the bytes into a hidden temporary file beside the target (through
// platform().openFileSink), checking the open, every write and the final
// flush, then lets it replace the target. True on success. On any failure the
// temporary file is deleted and the target stays as it was.
bool writeFileReplacing(const juce::File& target, std::string_view bytes);

// True when the path names a regular file (symbolic links followed): not a
// folder, a FIFO, a socket or a device, whose opening could block or whose
// reading never ends.
bool isRegularFile(const juce::File& file);

} // namespace qv::ui
