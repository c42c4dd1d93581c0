#pragma once
// Measurements that need a fresh process (first touch of the module's data
// and of new heap memory, one-time start-up work): the benchmark program
// starts itself again with a flag, the child measures once and prints its
// figures, and the benchmark reads them back. Linux only, like the benchmarks.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace qv::bench {

// Seconds on the steady clock.
inline double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Minor page faults of this process so far.
inline long pageFaults()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_minflt;
}

// Runs this program again with `flag` as its only argument and returns the
// numbers the child printed (whitespace-separated), or nothing when it failed.
inline std::optional<std::vector<double>> runFresh(const char* flag)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0)
        return std::nullopt;
    self[n] = '\0';

    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {self, const_cast<char*>(flag), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }

    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof(buffer))) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;

    std::vector<double> values;
    const char* p = text.c_str();
    char* end = nullptr;
    for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
        values.push_back(v);
        p = end;
    }
    return values;
}

// Prints the child's figures for runFresh.
inline void printFigures(const std::vector<double>& values)
{
    for (double v : values)
        std::printf("%.9g\n", v);
    std::fflush(stdout);
}

// main() for a program whose benchmarks use runFresh: with one argument that
// starts with "--fresh=" it runs `child` with the rest of that argument (the
// child prints its figures and returns the exit code), else the registered
// benchmarks.
template <typename Child>
int benchmarkMain(int argc, char** argv, Child child)
{
    const std::string prefix = "--fresh=";
    if (argc == 2 && std::string(argv[1]).rfind(prefix, 0) == 0)
        return child(std::string(argv[1]).substr(prefix.size()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// One benchmark iteration measured in a fresh child ("--fresh=<name>"): the
// child's first figure is the time in seconds, the others are averaged into
// the named counters.
inline void measureFresh(benchmark::State& state, const std::string& name, const std::vector<std::string>& counters)
{
    std::vector<double> sums(counters.size(), 0.0);
    for (auto _ : state) {
        const auto figures = runFresh(("--fresh=" + name).c_str());
        if (!figures || figures->size() < 1 + counters.size()) {
            state.SkipWithError("the child process failed");
            break;
        }
        state.SetIterationTime((*figures)[0]);
        for (size_t i = 0; i < counters.size(); ++i)
            sums[i] += (*figures)[i + 1];
    }
    for (size_t i = 0; i < counters.size(); ++i)
        state.counters[counters[i]] = benchmark::Counter(sums[i], benchmark::Counter::kAvgIterations);
}

} // namespace qv::bench
