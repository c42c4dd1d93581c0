#pragma once
// Helpers of the MIDI file tests: a plain decoder of the writer's tracks (which
// never use running status), files in a scratch folder, and the independent
// reader and writer in mido_tool.py run through Debian's python3.

#include "plugin/ClipModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qv::test {

using Bytes = std::vector<uint8_t>;

// A normalised clip of these notes, bend points and controller points.
inline Clip clipWith(std::vector<NoteEvent> notes, std::vector<BendPoint> bends = {},
                     std::vector<CcPoint> ccs = {}, double length = 4.0)
{
    ClipData d;
    d.length = length;
    d.notes = std::move(notes);
    d.bends = std::move(bends);
    d.ccs = std::move(ccs);
    return makeClip(std::move(d));
}

// One event of a written track: absolute tick and its bytes (status included).
struct TrackEvent {
    uint64_t tick = 0;
    Bytes bytes;
    bool operator==(const TrackEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TrackEvent& e)
{
    os << "{" << e.tick << ":";
    for (uint8_t b : e.bytes) {
        static const char* hex = "0123456789ABCDEF";
        os << " " << hex[b >> 4] << hex[b & 15];
    }
    return os << "}";
}

inline uint32_t readBE32At(const Bytes& b, size_t pos)
{
    return uint32_t(b[pos]) << 24 | uint32_t(b[pos + 1]) << 16 | uint32_t(b[pos + 2]) << 8 | b[pos + 3];
}

// The events of track chunk `index` of a file, end of track included. Assumes
// a well-formed file with a status byte on every event.
inline std::vector<TrackEvent> trackEvents(const Bytes& file, size_t index)
{
    size_t pos = 14;
    for (size_t i = 0; i < index; ++i)
        pos += 8 + readBE32At(file, pos + 4);
    const size_t end = pos + 8 + readBE32At(file, pos + 4);
    pos += 8;
    auto varLen = [&] {
        uint64_t v = 0;
        uint8_t c;
        do {
            c = file[pos++];
            v = v << 7 | (c & 0x7F);
        } while (c & 0x80);
        return v;
    };
    std::vector<TrackEvent> out;
    uint64_t tick = 0;
    while (pos < end) {
        tick += varLen();
        const size_t first = pos;
        const uint8_t status = file[pos++];
        if (status == 0xFF) {
            ++pos;
            const uint64_t n = varLen();
            pos += n;
        } else {
            pos += (status >> 4) == 0xC || (status >> 4) == 0xD ? 1 : 2;
        }
        out.push_back({tick, Bytes(file.begin() + std::ptrdiff_t(first), file.begin() + std::ptrdiff_t(pos))});
    }
    return out;
}

inline size_t trackChunkCount(const Bytes& file)
{
    return size_t(file[10]) << 8 | file[11];
}

// A fresh folder under the system's temporary folder, removed with the object.
struct ScratchDir {
    std::filesystem::path path;
    explicit ScratchDir(const std::string& tag)
        : path(std::filesystem::temp_directory_path()
               / ("qv_midi_" + tag + "_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
};

inline void writeBytes(const std::filesystem::path& p, const Bytes& b)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

inline Bytes readBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Debian's interpreter, the one its python3-mido package installs into.
inline constexpr const char* kDebianPython = "/usr/bin/python3";

inline bool haveDebianPython()
{
    return ::access(kDebianPython, X_OK) == 0;
}

// Runs mido_tool.py with the arguments; its standard output and error, and
// whether it exited with 0.
struct ToolRun {
    std::string output;
    bool ok = false;
};

inline ToolRun runMidoTool(const std::string& args)
{
    // Appended piece by piece: GCC 12 takes the temporaries of a chain of
    // string additions, inlined at low optimisation, for out-of-bounds copies.
    std::string cmd = kDebianPython;
    cmd += " '" QV_SOURCE_DIR "/tests/persistence/midi/mido_tool.py' ";
    cmd += args;
    cmd += " 2>&1";
    ToolRun run;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (p == nullptr)
        return run;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        run.output.append(buf, n);
    run.ok = ::pclose(p) == 0;
    return run;
}

// A test whose files mido_tool.py writes (its command "write" or "import")
// into a scratch folder before each test; skipped without Debian's python3.
class MidoFilesTest : public ::testing::Test {
protected:
    MidoFilesTest(const char* command, const std::string& tag) : command_(command), dir(tag) {}

    void SetUp() override
    {
        if (!haveDebianPython())
            GTEST_SKIP() << "no " << kDebianPython;
        const ToolRun run = runMidoTool(std::string(command_) + " '" + dir.path.string() + "'");
        ASSERT_TRUE(run.ok) << run.output;
    }

private:
    const char* command_;

protected:
    ScratchDir dir;
};

} // namespace qv::test
