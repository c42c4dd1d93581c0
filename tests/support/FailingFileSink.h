#pragma once

// A file sink (ui::FileSink) that writes through the framework's real one and
// fails at one chosen step: the open (the file is created all the same), one
// write (half of its bytes reach the file) or the final flush. For tests of
// writers that must leave their target alone when a write goes wrong; install
// it with TestPlatform::fileSinks.

#include "ui/toolkit/Platform.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace qv::test {

enum class SinkFailure { None, Open, Write, Flush };

class FailingFileSink : public ui::FileSink {
public:
    // `failingWrite` counts the writes from 1.
    FailingFileSink(const juce::File& file, SinkFailure failAt, int failingWriteNumber = 1)
        : real(ui::Platform().openFileSink(file)), failure(failAt), failingWrite(failingWriteNumber)
    {
    }

    bool openedOk() override { return real->openedOk() && failure != SinkFailure::Open; }
    bool write(const void* data, size_t bytes) override
    {
        if (failure == SinkFailure::Write && ++writes == failingWrite) {
            real->write(data, bytes / 2);
            return false;
        }
        return real->write(data, bytes);
    }
    bool flush() override { return real->flush() && failure != SinkFailure::Flush; }

private:
    std::unique_ptr<ui::FileSink> real;
    SinkFailure failure;
    int failingWrite;
    int writes = 0;
};

} // namespace qv::test
