# The interface fonts, made when the build is configured:
# 1. the variable Comfortaa and Doto fonts come from their npm packages, pinned
#    by version and checked against the SHA-256 below before anything reads
#    them (a tarball already in QV_FONT_PACKAGE_DIR with the right hash is used
#    as it is, so a machine without the registry can place them there);
# 2. tools/fonts/make_fonts.py instantiates the five static faces with
#    fontTools (Debian python3-fonttools and python3-brotli);
# 3. qv_font_data embeds them through the framework's binary-data compiler,
#    as qv::fontdata::ComfortaaRegular_ttf and so on.
# The faces cover the packages' "latin" subset (Basic Latin, Latin-1,
# punctuation, the euro sign and a few symbols).

set(QV_FONT_DIR "${CMAKE_BINARY_DIR}/fonts")
set(QV_FONT_PACKAGE_DIR "${QV_FONT_DIR}/packages" CACHE PATH
    "Folder of the pinned npm font tarballs (downloaded when missing)")
set(QV_FONT_SCRIPT "${CMAKE_SOURCE_DIR}/tools/fonts/make_fonts.py")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QV_FONT_SCRIPT}")

# qv_font_package(<var> NAME <npm name> VERSION <version> SHA256 <hash>):
# sets <var> to the verified tarball, downloading it from the npm registry
# when it is missing. CMake checks the hash before the file is kept.
function(qv_font_package out)
    cmake_parse_arguments(ARG "" "NAME;VERSION;SHA256" "" ${ARGN})
    string(REGEX REPLACE "^@" "" file "${ARG_NAME}")
    string(REPLACE "/" "-" file "${file}")
    set(tarball "${QV_FONT_PACKAGE_DIR}/${file}-${ARG_VERSION}.tgz")
    if(EXISTS "${tarball}")
        file(SHA256 "${tarball}" hash)
    endif()
    if(NOT EXISTS "${tarball}" OR NOT hash STREQUAL ARG_SHA256)
        get_filename_component(base "${ARG_NAME}" NAME)
        set(url "https://registry.npmjs.org/${ARG_NAME}/-/${base}-${ARG_VERSION}.tgz")
        file(MAKE_DIRECTORY "${QV_FONT_PACKAGE_DIR}")
        file(REMOVE "${tarball}")
        message(STATUS "Fetching ${url}")
        file(DOWNLOAD "${url}" "${tarball}"
            EXPECTED_HASH SHA256=${ARG_SHA256}
            TLS_VERIFY ON
            STATUS status)
        list(GET status 0 code)
        if(NOT code EQUAL 0)
            file(REMOVE "${tarball}")
            list(GET status 1 reason)
            message(FATAL_ERROR "Could not fetch ${ARG_NAME}@${ARG_VERSION}: ${reason} "
                "(or place ${tarball} by hand)")
        endif()
    endif()
    set(${out} "${tarball}" PARENT_SCOPE)
endfunction()

qv_font_package(QV_COMFORTAA_PACKAGE NAME @fontsource-variable/comfortaa VERSION 5.3.0
    SHA256 55ff9a8c9934b7d93c72182588e24aa496f32ca43e5a8582fc04305a8008900b)
qv_font_package(QV_DOTO_PACKAGE NAME @fontsource-variable/doto VERSION 5.3.0
    SHA256 01da0c6b8681f59931ce5f5a6eae4ab6a6450262fb405fc90864d9d7077c6f96)

set(QV_FONT_FILES
    Comfortaa-Regular.ttf Comfortaa-Medium.ttf Comfortaa-SemiBold.ttf
    Doto-Bold.ttf Doto-Medium.ttf)
list(TRANSFORM QV_FONT_FILES PREPEND "${QV_FONT_DIR}/ttf/" OUTPUT_VARIABLE QV_FONT_PATHS)

# The faces are made again when the packages or the script change.
file(SHA256 "${QV_FONT_SCRIPT}" script_hash)
file(SHA256 "${QV_COMFORTAA_PACKAGE}" comfortaa_hash)
file(SHA256 "${QV_DOTO_PACKAGE}" doto_hash)
set(stamp_text "${script_hash} ${comfortaa_hash} ${doto_hash}")
set(stamp "${QV_FONT_DIR}/ttf/stamp")
set(up_to_date TRUE)
if(EXISTS "${stamp}")
    file(READ "${stamp}" old_stamp)
    if(NOT old_stamp STREQUAL stamp_text)
        set(up_to_date FALSE)
    endif()
else()
    set(up_to_date FALSE)
endif()
foreach(path IN LISTS QV_FONT_PATHS)
    if(NOT EXISTS "${path}")
        set(up_to_date FALSE)
    endif()
endforeach()

if(NOT up_to_date)
    # The first python3 that has fontTools with WOFF2 support (Debian's packages
    # serve /usr/bin/python3, which need not be first on the PATH).
    set(QV_FONT_PYTHON "")
    find_program(QV_SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
    find_program(QV_PATH_PYTHON3 python3)
    foreach(candidate IN ITEMS "${QV_SYSTEM_PYTHON3}" "${QV_PATH_PYTHON3}")
        if(candidate AND NOT QV_FONT_PYTHON)
            execute_process(COMMAND "${candidate}" -c "import fontTools.varLib.instancer, brotli"
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
            if(result EQUAL 0)
                set(QV_FONT_PYTHON "${candidate}")
            endif()
        endif()
    endforeach()
    if(NOT QV_FONT_PYTHON)
        message(FATAL_ERROR "No python3 with fontTools and brotli: install python3-fonttools "
            "and python3-brotli (tools/deps.sh)")
    endif()

    set(src "${QV_FONT_DIR}/src")
    file(REMOVE_RECURSE "${src}")
    file(ARCHIVE_EXTRACT INPUT "${QV_COMFORTAA_PACKAGE}" DESTINATION "${src}/comfortaa"
        PATTERNS package/files/comfortaa-latin-wght-normal.woff2)
    file(ARCHIVE_EXTRACT INPUT "${QV_DOTO_PACKAGE}" DESTINATION "${src}/doto"
        PATTERNS package/files/doto-latin-wght-normal.woff2)
    message(STATUS "Making the interface fonts")
    file(REMOVE "${stamp}")
    execute_process(
        COMMAND "${QV_FONT_PYTHON}" "${QV_FONT_SCRIPT}"
            --comfortaa "${src}/comfortaa/package/files/comfortaa-latin-wght-normal.woff2"
            --doto "${src}/doto/package/files/doto-latin-wght-normal.woff2"
            --out "${QV_FONT_DIR}/ttf"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "tools/fonts/make_fonts.py failed")
    endif()
    file(WRITE "${stamp}" "${stamp_text}")
endif()

juce_add_binary_data(qv_font_data
    NAMESPACE qv::fontdata
    HEADER_NAME QvFontData.h
    SOURCES ${QV_FONT_PATHS})
set_target_properties(qv_font_data PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
