# The interface fonts: the five static TrueType faces stored under
# resources/fonts/ (their sources and hashes are in the README there), embedded
# through the framework's binary-data compiler as qv::fontdata::ComfortaaRegular_ttf
# and so on. Nothing is fetched or made at configure or build time.

set(QV_FONT_FILES
    Comfortaa-Regular.ttf Comfortaa-Medium.ttf Comfortaa-SemiBold.ttf
    Doto-Bold.ttf Doto-Medium.ttf)
list(TRANSFORM QV_FONT_FILES PREPEND "${CMAKE_SOURCE_DIR}/resources/fonts/" OUTPUT_VARIABLE QV_FONT_PATHS)

juce_add_binary_data(qv_font_data
    NAMESPACE qv::fontdata
    HEADER_NAME QvFontData.h
    SOURCES ${QV_FONT_PATHS})
set_target_properties(qv_font_data PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
