// qv_poolgen <block file>: writes the embedded pattern pool's block.

#include "tools/poolgen/PoolGenerator.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // The one argument is the output path; any other count exits with 2, apart from the 1 of a
    // failed build or write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: qv_poolgen <block file>\n");
        return 2;
    }
    const std::vector<uint8_t> block = qv::poolgen::generatePoolBlock();
    // Empty means the generated pool did not serialize to exactly kPoolBlockSize bytes.
    if (block.empty()) {
        std::fprintf(stderr, "qv_poolgen: the records do not make a block of %llu bytes\n",
                     static_cast<unsigned long long>(qv::poolgen::kPoolBlockSize));
        return 1;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    // A failed fclose also counts, since buffered bytes are flushed there.
    if (f == nullptr || std::fwrite(block.data(), 1, block.size(), f) != block.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "qv_poolgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
