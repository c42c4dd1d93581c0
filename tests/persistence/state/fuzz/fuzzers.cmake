include(${CMAKE_CURRENT_LIST_DIR}/../../forms/fuzz/ProjectSources.cmake)
qv_add_fuzzer(state_chunk
    SOURCES tests/persistence/state/fuzz/StateChunkFuzz.cpp ${QV_FUZZ_PROJECT_SOURCES}
            persistence/state/StateChunk.cpp
            plugin/Project.cpp plugin/NoveltyMemory.cpp plugin/Groups.cpp plugin/Publication.cpp
            plugin/MergedLoop.cpp plugin/PlaybackLoop.cpp plugin/MidiSetup.cpp
    DICT tests/persistence/forms/fuzz/project.dict tests/persistence/state/fuzz/state.dict
    SEEDS tests/persistence/state/fuzz/seeds)
