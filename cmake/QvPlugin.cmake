# The VST3 plug-in and the JUCE programs. Included only when JUCE is built.

juce_add_plugin(Quorvandel
    PRODUCT_NAME "Quorvandel"
    COMPANY_NAME "Vantorisk"
    PLUGIN_MANUFACTURER_CODE Vtnk
    PLUGIN_CODE Qvdn
    VERSION 1.0.0
    FORMATS VST3
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Instrument Synth
    COPY_PLUGIN_AFTER_BUILD FALSE)

# The processor, and the editor window that needs it (ui/shell/); the rest of
# the interface comes from qv_ui and the framework's modules from qv_juce.
qv_collect_sources(QV_PROCESSOR_SOURCES DIRS plugin/processor ui/shell)
target_sources(Quorvandel PRIVATE ${QV_PROCESSOR_SOURCES})
# The files compile together in batches (qv_unity_build; the rule for names
# is stated at QV_UNITY in CMakeLists.txt). The editor's QuorvandelEditor*.cpp
# files are one class split across files and share only its members. (A
# precompiled header on top cost more than it saved.) The framework's own
# sources that juce_add_plugin adds stay out of the batches.
qv_unity_build(Quorvandel)
get_target_property(QV_PLUGIN_SOURCES juce::juce_audio_plugin_client_utils INTERFACE_SOURCES)
set_source_files_properties(${QV_PLUGIN_SOURCES} TARGET_DIRECTORY Quorvandel PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION ON)

target_link_libraries(Quorvandel
    PUBLIC
        qv_ui
        qv_core
        qv_juce
        juce::juce_recommended_warning_flags
    PRIVATE
        juce::juce_recommended_config_flags)
if(QV_HAS_WNO_DANGLING_POINTER)
    target_compile_options(Quorvandel PRIVATE -Wno-dangling-pointer)
endif()

# The gallery's scenes of the editor window build an editor on a processor,
# so the scenes (and the gallery and the tests that walk them) link the
# plug-in's shared code as tests/processor/ does.
target_include_directories(qv_gallery_scenes PRIVATE $<TARGET_PROPERTY:Quorvandel,INCLUDE_DIRECTORIES>)
target_link_libraries(qv_gallery_scenes PUBLIC Quorvandel)
# The scenes of the editor after a Compose compose their loop from a fixed
# seed as composecheck does.
target_link_libraries(qv_gallery_scenes PUBLIC qv_composecheck)

# The class info names the VST3 SDK generation the module is made for; the
# bundled SDK headers carry an older string, so it is set here.
target_compile_definitions(Quorvandel_VST3 PRIVATE [[kVstVersionString="VST 3.8.0"]])

# The path of the built bundle, for the install script and the host-level tests.
get_target_property(QV_VST3_BUNDLE Quorvandel_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
set(QV_VST3_BUNDLE "${QV_VST3_BUNDLE}" CACHE INTERNAL "Built VST3 bundle")

# hostcheck: loads a .vst3 bundle through the framework's VST3 hosting and
# prints what it describes and outputs. It is the project's real host in tests.
# It opens the plug-in's editor on the X display, reads the window's pixels
# back and clicks it through the XTest extension (Xlib and libXtst), and runs
# the message loop by hand.
find_package(X11 REQUIRED)
if(NOT TARGET X11::Xtst)
    message(FATAL_ERROR "hostcheck needs the XTest library (libxtst-dev; tools/deps.sh installs it)")
endif()
add_executable(hostcheck tools/hostcheck/Main.cpp tools/hostcheck/XDisplay.cpp)
target_link_libraries(hostcheck PRIVATE qv_juce X11::X11 X11::Xtst)
qv_juce_code(hostcheck)
add_dependencies(hostcheck Quorvandel_VST3)
# Where the framework puts its programs (tools/install.sh looks there).
set_target_properties(hostcheck PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/hostcheck_artefacts/$<CONFIG>")
