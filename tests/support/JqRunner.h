#pragma once
// Runs jq (installed by tools/deps.sh), an independent JSON reader, over a
// JSON text or file, for tests that check what the writers produce.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {

// Runs jq -c with a filter (a fixed text of the test, quoted as it stands)
// over the file and answers its output; ok is false when jq fails or rejects
// the text.
inline std::string runJqOnFile(const std::string& path, const std::string& filter, bool& ok)
{
    const std::string command = "jq -c '" + filter + "' '" + path + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    ok = pipe != nullptr;
    if (!pipe)
        return output;
    char buf[4096];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        output.append(buf, n);
    const int status = pclose(pipe);
    ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return output;
}

// As runJqOnFile over the text, written to a temporary file named after tag
// and this process (test programs run side by side).
inline std::string runJq(const std::string& text, const std::string& filter, const std::string& tag, bool& ok)
{
    const std::string path = ::testing::TempDir() + "qv_jq_" + tag + "_" + std::to_string(getpid()) + ".json";
    {
        std::ofstream file(path, std::ios::binary);
        file << text;
    }
    std::string output = runJqOnFile(path, filter, ok);
    std::remove(path.c_str());
    return output;
}

} // namespace qv::test
