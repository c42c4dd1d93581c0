// The embedded pattern pool made ready in a fresh process, first touch of the
// block and of the index memory included: the parse alone, and the process-
// wide loader from its start to the first poll that hands out the index (the
// parse then runs on the loader's task thread, as in the plug-in).
// Counters: the child's minor page faults during the measurement, its
// resident memory growth in MB (the block's pages it reads included) and
// the pool memory mapped for the index in MB.

#include "bench/FreshProcess.h"
#include "theory/pool/EmbeddedPool.h"
#include "theory/pool/PoolFormat.h"
#include "theory/pool/PoolLoader.h"
#include "theory/pool/PoolMemory.h"

#include <fstream>
#include <thread>

namespace {

using qv::bench::now;
using qv::bench::pageFaults;

// Resident set of this process in MB.
double residentMB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

double mappedMB()
{
    return double(qv::pool::mappedPoolMemory()) / 1e6;
}

int child(const std::string& what)
{
    const qv::pool::EmbeddedBlock block = qv::pool::embeddedPoolData();
    const long faults = pageFaults();
    const double memory = residentMB();
    const double start = now();
    if (what == "parse") {
        auto result = qv::pool::parsePool(block.data, block.size);
        const double seconds = now() - start;
        if (result.first != qv::pool::ReadStatus::Ok)
            return 1;
        qv::bench::printFigures({seconds, double(pageFaults() - faults), residentMB() - memory, mappedMB()});
        return 0;
    }
    if (what == "loader") {
        const qv::pool::PoolIndex* index = nullptr;
        qv::engine::PoolLoader::instance();
        while ((index = qv::engine::PoolLoader::poll()) == nullptr
               && qv::engine::PoolLoader::instance().state() == qv::engine::PoolLoader::State::Loading)
            std::this_thread::yield();
        const double seconds = now() - start;
        if (index == nullptr)
            return 1;
        qv::bench::printFigures({seconds, double(pageFaults() - faults), residentMB() - memory, mappedMB()});
        return 0;
    }
    return 2;
}

void BM_ColdParse(benchmark::State& state)
{
    qv::bench::measureFresh(state, "parse", {"faults", "MB", "mapped_MB"});
}
BENCHMARK(BM_ColdParse)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_ColdLoaderStartToReady(benchmark::State& state)
{
    qv::bench::measureFresh(state, "loader", {"faults", "MB", "mapped_MB"});
}
BENCHMARK(BM_ColdLoaderStartToReady)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return qv::bench::benchmarkMain(argc, argv, child);
}
