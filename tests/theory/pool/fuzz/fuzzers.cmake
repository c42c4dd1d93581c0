qv_add_fuzzer(pool_parse
    SOURCES tests/theory/pool/fuzz/PoolParseFuzz.cpp
            theory/pool/PoolFormat.cpp theory/pool/PoolWriter.cpp theory/pool/Crc32.cpp
            theory/pool/DegreeList.cpp theory/pool/PoolMemory.cpp theory/pool/PoolPlatform.cpp
    DICT tests/theory/pool/fuzz/pool.dict
    SEEDS tests/theory/pool/fuzz/seeds)
