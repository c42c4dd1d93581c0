include(${CMAKE_CURRENT_LIST_DIR}/ProjectSources.cmake)
qv_add_fuzzer(project_file
    SOURCES tests/persistence/forms/fuzz/ProjectFileFuzz.cpp ${QV_FUZZ_PROJECT_SOURCES}
    DICT tests/persistence/forms/fuzz/project.dict
    SEEDS tests/persistence/forms/fuzz/seeds)
