#pragma once

// Writing a whole file so that it is either replaced completely or left as it
// was, reading a small file without blocking on what is not a file, and the
// test whether a path is an ordinary file. Message thread only.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::ui {

// Writes the bytes into a hidden temporary file beside the target (through
// platform().openFileSink), continuing short writes until every byte went
// out, checks the temporary file's size, syncs it to the disk and only then
// renames it over the target. A target that is a symbolic link is resolved
// first: the file it points at is replaced and the link stays. True on
// success. On any failure (an error, a write that takes nothing, a size that
// does not match) the temporary file is deleted and the target stays as it
// was.
bool writeFileReplacing(const juce::File& target, std::string_view bytes);

// True when the path names a regular file (symbolic links followed): not a
// folder, a FIFO, a socket or a device, whose opening could block or whose
// reading never ends.
bool isRegularFile(const juce::File& file);

// A file read whole, when it is small enough to be what it should be.
struct SmallFile {
    enum class Status {
        Read,    // `bytes` holds the whole file
        Missing, // nothing by that name
        Refused, // not a regular file, larger than allowed, or unreadable
    };
    Status status = Status::Missing;
    std::string bytes;
};

// Reads the file (symbolic links followed) when it is a regular file of at
// most `maxBytes` bytes. It is opened so that a FIFO or a device never blocks
// the caller, and what is opened is checked, not what the name pointed at a
// moment before.
SmallFile readSmallFile(const juce::File& file, std::size_t maxBytes);

} // namespace qv::ui
