// composecheck: composes one loop from song settings and a seed, prints the
// critic report, loop score and novelty result, and writes the loop as a
// project file and as a Standard MIDI File (and, on request, as a host state
// chunk for hostcheck's load).
//
//   composecheck [--settings FILE] [--key N] [--scale N] [--time N/D] [--bars N]
//                [--tempo BPM] [--keep-key] [--off LAYER]... [--seed N] [--name TEXT]
//                [--out FOLDER] [--state FILE]
//
// The settings file holds the song settings' saved form; flags given after it
// override its values; --keep-key keeps the key and scale (the song's lock). The files go into FOLDER (default "."): "<name>.qvproj"
// and the MIDI file under the name midiFileName gives it.

#include "persistence/forms/JsonRules.h"
#include "tools/composecheck/ComposeCheck.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int usage(const std::string& message)
{
    std::cerr << "composecheck: " << message << "\n"
              << "usage: composecheck [--settings FILE] [--key N] [--scale N] [--time N/D] [--bars N] [--tempo BPM]\n"
              << "                    [--off LAYER]... [--seed N] [--name TEXT] [--out FOLDER] [--state FILE]\n";
    return 2;
}

bool writeFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream file(path, std::ios::binary);
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    file.close();
    if (!file) {
        std::cerr << "composecheck: could not write " << path << "\n";
        return false;
    }
    return true;
}

bool parseInt(const std::string& text, long long& value)
{
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0';
}

} // namespace

int main(int argc, char** argv)
{
    using namespace qv;
    tools::ComposeCheckInput input;
    std::string outFolder = ".";
    std::string statePath;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h")
            return usage("composes one loop"), 0;
        if (flag == "--keep-key") {
            input.settings.keyScaleLock = true;
            continue;
        }
        if (i + 1 >= argc)
            return usage("missing value after " + flag);
        const std::string value = argv[++i];
        long long number = 0;
        if (flag == "--settings") {
            std::ifstream file(value, std::ios::binary);
            if (!file)
                return usage("cannot read " + value);
            std::stringstream text;
            text << file.rdbuf();
            std::string error;
            if (!tools::settingsFromJsonText(text.str(), input.settings, error))
                return usage(value + ": " + error);
        } else if (flag == "--key" && parseInt(value, number)) {
            input.settings.key = static_cast<int32_t>(number);
        } else if (flag == "--scale" && parseInt(value, number) && number >= 0 && number < theory::kScaleCount) {
            input.settings.scale = static_cast<uint8_t>(number);
        } else if (flag == "--bars" && parseInt(value, number)) {
            input.settings.loopBars = static_cast<int32_t>(number);
        } else if (flag == "--tempo") {
            char* end = nullptr;
            input.settings.tempo = std::strtod(value.c_str(), &end);
            if (end == value.c_str() || *end != '\0')
                return usage("bad tempo " + value);
        } else if (flag == "--time") {
            long long n = 0;
            long long d = 0;
            const size_t slash = value.find('/');
            if (slash == std::string::npos || !parseInt(value.substr(0, slash), n) ||
                !parseInt(value.substr(slash + 1), d))
                return usage("bad time signature " + value);
            input.settings.numerator = static_cast<int32_t>(n);
            input.settings.denominator = static_cast<int32_t>(d);
        } else if (flag == "--off") {
            bool found = false;
            for (size_t layer = 0; layer < kNumLayers; ++layer)
                if (io::kLayerKeys[layer] == value) {
                    input.settings.off[layer] = true;
                    found = true;
                }
            if (!found)
                return usage("unknown layer " + value);
        } else if (flag == "--seed" && parseInt(value, number)) {
            input.seed = static_cast<uint32_t>(number);
        } else if (flag == "--name") {
            input.name = value;
        } else if (flag == "--out") {
            outFolder = value;
        } else if (flag == "--state") {
            statePath = value;
        } else {
            return usage("bad argument " + flag + " " + value);
        }
    }

    input.pool = tools::embeddedPool();
    if (!input.pool) {
        std::cerr << "composecheck: the embedded pattern pool did not load\n";
        return 1;
    }
    const tools::ComposeCheckOutput out = tools::composeCheck(input);
    std::cout << out.report;
    const std::string projectPath = outFolder + "/" + input.name + ".qvproj";
    if (!writeFile(projectPath, out.projectText.data(), out.projectText.size()) ||
        !writeFile(outFolder + "/" + out.midiName, out.midi.data(), out.midi.size()))
        return 1;
    std::cout << "project " << projectPath << "\n";
    if (!statePath.empty()) {
        if (!writeFile(statePath, out.stateChunk.data(), out.stateChunk.size()))
            return 1;
        std::cout << "state " << statePath << "\n";
    }
    return 0;
}
