# qv_ui: the editor's components, everything under ui/ except ui/shell/ (the
# editor window needs the processor and is built into the plug-in, see
# cmake/QvPlugin.cmake). New files and folders (ui/clip_editor/ among them) are
# picked up by the glob. The plug-in, the UI tests and the gallery link it.
qv_collect_sources(QV_UI_SOURCES DIRS ui EXCLUDE "/ui/shell/")
add_library(qv_ui STATIC ${QV_UI_SOURCES})
target_link_libraries(qv_ui PUBLIC qv_core qv_juce PRIVATE qv_font_data)
qv_juce_code(qv_ui)
set_target_properties(qv_ui PROPERTIES
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)
# Every file here includes the framework's GUI modules, whose headers cost
# more to read than most of these files do to compile: they and the most used
# toolkit headers are read once, as a precompiled header.
set(QV_UI_PCH <juce_gui_basics/juce_gui_basics.h> <algorithm> <array> <cmath> <cstdint>
    <functional> <memory> <string> <utility> <vector>)
target_precompile_headers(qv_ui PRIVATE ${QV_UI_PCH}
    [["plugin/LayerId.h"]] [["ui/toolkit/Palette.h"]] [["ui/toolkit/Fonts.h"]])
# The files compile together in batches (qv_unity_build; the rule for names
# is stated at QV_UNITY in CMakeLists.txt): prefix a file's helpers with its
# subject or share one from ui/toolkit/.
qv_unity_build(qv_ui)

# The headers of the interface and of the processor beside every core header,
# in one unit (see qv_header_check).
qv_collect_sources(QV_JUCE_HEADERS GLOB "*.h" DIRS ui plugin/processor)
qv_header_check(qv_ui_headers ${QV_CORE_HEADERS} ${QV_JUCE_HEADERS})
target_link_libraries(qv_ui_headers PRIVATE qv_ui)
qv_juce_code(qv_ui_headers)

# The gallery paints one scene per component into PNG files, for looking at:
# `qv_gallery <folder> [scene...]`; the target `gallery` renders all of them
# into <build>/gallery. Scenes live in tools/gallery/scenes/ (see Gallery.h).
# The scenes and their registry are an object library, so that every scene's
# registration is linked: the program paints them, the tests under
# tests/ui/gallery/ walk them.
file(GLOB_RECURSE QV_GALLERY_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/gallery/*.cpp")
list(REMOVE_ITEM QV_GALLERY_SOURCES "${CMAKE_SOURCE_DIR}/tools/gallery/Main.cpp")
add_library(qv_gallery_scenes OBJECT ${QV_GALLERY_SOURCES})
target_link_libraries(qv_gallery_scenes PUBLIC qv_ui)
qv_juce_code(qv_gallery_scenes)
target_precompile_headers(qv_gallery_scenes PRIVATE ${QV_UI_PCH} [["tools/gallery/Gallery.h"]])
# The scenes are compiled often and run once per build: at a low optimisation
# level, several files per unit.
target_compile_options(qv_gallery_scenes PRIVATE -O1)
qv_unity_build(qv_gallery_scenes)
add_executable(qv_gallery "${CMAKE_SOURCE_DIR}/tools/gallery/Main.cpp")
target_link_libraries(qv_gallery PRIVATE qv_gallery_scenes)
qv_juce_code(qv_gallery)
set(QV_GALLERY_DIR "${CMAKE_BINARY_DIR}/gallery")
add_custom_target(gallery
    COMMAND qv_gallery "${QV_GALLERY_DIR}"
    COMMENT "Painting the gallery into ${QV_GALLERY_DIR}"
    VERBATIM)
