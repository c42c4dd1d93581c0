# qv_juce: the framework's modules compiled once, as one static library that
# the plug-in, the UI library, the UI tests, the gallery and hostcheck all
# link. The framework's module targets are interface libraries whose sources
# compile into whatever links them, so only this library links them;
# everything else links qv_juce and gets the modules' include folders and
# definitions from it.

add_library(qv_juce STATIC)
# The framework's recommended configuration flags only repeat the build type's
# optimisation level (-O3 in Release); they stay private here, or they would
# come after, and override, the lower level the test programs compile their
# own code at (tests/CMakeLists.txt).
target_link_libraries(qv_juce
    PRIVATE
        juce::juce_audio_processors
        juce::juce_gui_basics
        juce::juce_recommended_config_flags)
# The system image libraries that the framework's own targets would link.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(qv_juce PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# The same module settings for every user, so that the plug-in's wrapper, the
# UI code and the modules agree on every class layout. The processor discards
# incoming MIDI, so the VST3 wrapper's emulation of MIDI controllers as
# parameters (16 x 130 extra parameters that every host builds and queries at
# each instantiation) is left out. VST3 hosting is on for hostcheck, the
# project's test host; the plug-in's wrapper then takes the VST3 SDK's
# implementation from the modules instead of compiling its own.
target_compile_definitions(qv_juce
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
    INTERFACE
        $<TARGET_PROPERTY:qv_juce,COMPILE_DEFINITIONS>)
target_include_directories(qv_juce INTERFACE $<TARGET_PROPERTY:qv_juce,INCLUDE_DIRECTORIES>)

# Symbols stay inside the plug-in module, as the plug-in's own code does.
set_target_properties(qv_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# GCC 12 reports dangling-pointer false positives throughout the framework's
# listener lists; they are not ours and drown real warnings.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-Wno-dangling-pointer QV_HAS_WNO_DANGLING_POINTER)

# qv_juce_code(<target>): the warnings and visibility for a target of our own
# that uses the framework (the plug-in, the UI library, their tests and tools).
function(qv_juce_code target)
    target_link_libraries(${target} PRIVATE juce::juce_recommended_warning_flags)
    if(QV_HAS_WNO_DANGLING_POINTER)
        target_compile_options(${target} PRIVATE -Wno-dangling-pointer)
    endif()
endfunction()
if(QV_HAS_WNO_DANGLING_POINTER)
    target_compile_options(qv_juce PRIVATE -Wno-dangling-pointer)
endif()
