# The plug-in bundles as hosts see them.
#
# Symbols: our own static libraries compile with hidden visibility like JUCE's shared code, and each
# format binary exports its entry points only. Hidden visibility alone leaves the std:: templates
# that our code and JUCE instantiate exported (libstdc++ declares them visible), so a linker
# version script hides everything else; a host loading several plug-ins then never binds one
# module's symbol to another's.
#
# LV2 Turtle: JUCE's juce_lv2_helper writes the .ttl files after every link of the LV2 target;
# tools/lv2bundle/MendLv2Turtle.cpp rewrites the lines it gets wrong right after it (see there).

set_target_properties (veltraxon_engine veltraxon_artwork PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

add_executable (veltraxon-mend-lv2-turtle "${PROJECT_SOURCE_DIR}/tools/lv2bundle/MendLv2Turtle.cpp")
target_link_libraries (veltraxon-mend-lv2-turtle PRIVATE veltraxon_warnings)
add_dependencies (Veltraxon_LV2 veltraxon-mend-lv2-turtle)
# A changed mending tool relinks the bundle, so its Turtle is written and mended again.
set_property (TARGET Veltraxon_LV2 APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:veltraxon-mend-lv2-turtle>")

# POST_BUILD steps run in the order they were added, so this one follows juce_lv2_helper's.
add_custom_command (TARGET Veltraxon_LV2 POST_BUILD
    COMMAND veltraxon-mend-lv2-turtle "$<TARGET_FILE_DIR:Veltraxon_LV2>" lv2:CompressorPlugin
    COMMENT "Mending the LV2 bundle's Turtle"
    VERBATIM)

if (TARGET VeltraxonHostTests)
    target_compile_definitions (VeltraxonHostTests PRIVATE
        VELTRAXON_LV2_BINARY="$<TARGET_FILE:Veltraxon_LV2>"
        VELTRAXON_VST3_BINARY="$<TARGET_FILE:Veltraxon_VST3>")
endif()

# What follows relies on the GNU linker's version scripts and symbol wrapping, as on Linux, where the
# bundles are built and tested; elsewhere the formats keep JUCE's own entry points.
if (NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

set (VELTRAXON_LV2_EXPORTS "${PROJECT_SOURCE_DIR}/cmake/exports/lv2.map")
set (VELTRAXON_VST3_EXPORTS "${PROJECT_SOURCE_DIR}/cmake/exports/vst3.map")

target_link_options (Veltraxon_LV2 PRIVATE "LINKER:--version-script=${VELTRAXON_LV2_EXPORTS}")
set_property (TARGET Veltraxon_LV2 APPEND PROPERTY LINK_DEPENDS "${VELTRAXON_LV2_EXPORTS}")

target_link_options (Veltraxon_VST3 PRIVATE "LINKER:--version-script=${VELTRAXON_VST3_EXPORTS}")
set_property (TARGET Veltraxon_VST3 APPEND PROPERTY LINK_DEPENDS "${VELTRAXON_VST3_EXPORTS}")

# LV2 parameter reports: our own entry points wrap JUCE's LV2 wrapper, whose two entry points are
# renamed while it compiles (its sources stay as they are), and find the processor that JUCE's
# instantiate creates through a linker wrap of createPluginFilter.
# See source/formats/Lv2ParameterReporting.cpp.
get_target_property (juceLv2Sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
list (FILTER juceLv2Sources INCLUDE REGEX "juce_audio_plugin_client_LV2\\.cpp$")

if (NOT juceLv2Sources)
    message (FATAL_ERROR "JUCE's LV2 wrapper source was not found; the LV2 entry points cannot be wrapped")
endif()

set_property (SOURCE ${juceLv2Sources} APPEND PROPERTY COMPILE_DEFINITIONS
    lv2_descriptor=juceLv2Descriptor
    lv2ui_descriptor=juceLv2uiDescriptor)

set (VELTRAXON_LV2_ENTRY "${PROJECT_SOURCE_DIR}/source/formats/Lv2ParameterReporting.cpp")
target_sources (Veltraxon_LV2 PRIVATE "${VELTRAXON_LV2_ENTRY}")
# Our warnings, less one that the LV2 atom headers' iteration macros trip.
set_source_files_properties ("${VELTRAXON_LV2_ENTRY}" PROPERTIES
    COMPILE_OPTIONS "$<TARGET_PROPERTY:veltraxon_warnings,INTERFACE_COMPILE_OPTIONS>;-Wno-parentheses")
target_link_options (Veltraxon_LV2 PRIVATE "LINKER:--wrap=_Z18createPluginFilterv")
