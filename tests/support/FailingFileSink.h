#pragma once

// A file sink (ui::FileSink) that writes through the platform's real one and
// misbehaves as a full disk or a broken device would, for tests of writers
// that must leave their target alone when a write goes wrong; install it with
// TestPlatform::fileSinks.
//
// One failing step, counted from 1 for writes:
//   Open    the open fails (the file is created all the same);
//   Write   that write puts half of its bytes in the file and reports an
//           error;
//   Silent  that write puts half of its bytes in the file and reports all of
//           them written (what a stream that hides a short write does);
//   Sync    the final sync fails.
// And two limits of the disk, with or without a failing step:
//   room      bytes the disk takes in all: the write that reaches it comes
//             up short, every later one takes nothing (an error);
//   mostPerWrite  each write takes at most this many bytes and reports so,
//             which a writer must continue.

#include "ui/toolkit/Platform.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>

namespace qv::test {

enum class SinkFailure { None, Open, Write, Silent, Sync };

class FailingFileSink : public ui::FileSink {
public:
    static constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();

    FailingFileSink(const juce::File& file, SinkFailure failAt, int failingWriteNumber = 1)
        : real(ui::Platform().openFileSink(file)), failure(failAt), failingWrite(failingWriteNumber)
    {
    }

    bool openedOk() override { return real->openedOk() && failure != SinkFailure::Open; }
    size_t write(const void* data, size_t bytes) override
    {
        ++writes;
        if ((failure == SinkFailure::Write || failure == SinkFailure::Silent) && writes == failingWrite) {
            writeAll(data, bytes / 2);
            return failure == SinkFailure::Silent ? bytes : 0;
        }
        const size_t taken = std::min({bytes, room - used, mostPerWrite});
        if (taken == 0)
            return 0;
        writeAll(data, taken);
        used += taken;
        return taken;
    }
    bool sync() override { return real->sync() && failure != SinkFailure::Sync; }

    size_t room = kUnlimited;
    size_t mostPerWrite = kUnlimited;
    int writes = 0; // the writes asked for so far

private:
    void writeAll(const void* data, size_t bytes)
    {
        for (size_t at = 0; at < bytes;) {
            const size_t n = real->write(static_cast<const char*>(data) + at, bytes - at);
            if (n == 0)
                return;
            at += n;
        }
    }

    std::unique_ptr<ui::FileSink> real;
    SinkFailure failure;
    int failingWrite;
    size_t used = 0;
};

} // namespace qv::test
