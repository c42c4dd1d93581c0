# qv_collect_sources(<var> DIRS <dir>... [EXCLUDE <regex>...] [GLOB <pattern>])
# Collects the files matching the pattern (default *.cpp) below the given
# source folders. New files are picked up at the next build without editing
# any list.
function(qv_collect_sources out)
    cmake_parse_arguments(ARG "" "GLOB" "DIRS;EXCLUDE" ${ARGN})
    if(NOT ARG_GLOB)
        set(ARG_GLOB "*.cpp")
    endif()
    set(result "")
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/${ARG_GLOB}")
        list(APPEND result ${found})
    endforeach()
    foreach(pattern IN LISTS ARG_EXCLUDE)
        list(FILTER result EXCLUDE REGEX "${pattern}")
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# qv_header_check(<target> <header>...)
# An object library, built with everything else, whose one generated unit
# includes every given header side by side: two headers that declare one name
# twice fail the build here, before any source needs both. The unit is only
# rewritten when the list of headers changes. Link the target to whatever
# gives the headers their include folders.
function(qv_header_check target)
    set(headers ${ARGN})
    list(REMOVE_DUPLICATES headers)
    list(SORT headers)
    set(content "// Generated at configure time: every header of the list, side by side.\n")
    foreach(header IN LISTS headers)
        file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${header}")
        string(APPEND content "#include \"${rel}\"\n")
    endforeach()
    set(unit "${CMAKE_BINARY_DIR}/generated/${target}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "${content}" @ONLY)
    add_library(${target} OBJECT "${unit}")
    # A function declared again in a second header is legal C++ but still a
    # second home for one name.
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Werror=redundant-decls)
    endif()
endfunction()

# qv_unity_build(<target>)
# Compiles the target's sources in batches (see QV_UNITY in CMakeLists.txt).
function(qv_unity_build target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${QV_UNITY} UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH})
    # Every source is an included file of its batch, so GCC's warning about
    # types of one file's anonymous namespace used in another type of that
    # same file, meant for headers, would fire for sources.
    if(QV_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()
