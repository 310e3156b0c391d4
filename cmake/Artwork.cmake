# Embedded artwork: the files in resources/ compiled into the shared code.
#
# EmbedArtwork (a small host tool without JUCE) writes the EmbeddedArtwork catalogue
# from the files below; the catalogue keeps their order, which is not sorted.

set (VELTRAXON_ARTWORK_FILES
    "Attack_117x117px_6_Frames.png"
    "Freq_60x60pix_5_frames.png"
    "AutoGain_74_52px.png"
    "Input_60x60pix_128_Frames.png"
    "Lift_60x60pix_128_Frames.png"
    "MarkUpGain_117x117px_128_Frames.png"
    "Mix_60x60px_128_Frames.png"
    "SideChain_124x31px.png"
    "Ratio_117x117px_3_Frames.png"
    "Threshold_117_117px_128_Frames.png"
    "Release_117x117px_6_Frames.png"
    "btn_delete.png"
    "TransX_52x58px.png"
    "btn_left.png"
    "btn_right.png"
    "btn_save.png"
    "clip_led.png"
    "FilmStripComponent.cpp"
    "FilmStripComponent.h"
    "Needle_130x56px_129_Frames.png"
    "meter_led.png"
    "VELTRAXON.png"
    "script manual video.pdf"
    "switch_auto.png"
    "switch_CL.png"
    "switch_SC.png"
    "vu_needle.png")

set (VELTRAXON_ARTWORK_DIR "${PROJECT_SOURCE_DIR}/resources")
set (VELTRAXON_ARTWORK_OUT "${PROJECT_BINARY_DIR}/EmbeddedArtwork")

add_executable (EmbedArtwork "${PROJECT_SOURCE_DIR}/tools/artwork/EmbedArtwork.cpp")
target_include_directories (EmbedArtwork PRIVATE "${PROJECT_SOURCE_DIR}/tools/artwork")
target_link_libraries (EmbedArtwork PRIVATE veltraxon_warnings)

set (artworkInputs)
set (artworkOutputs "${VELTRAXON_ARTWORK_OUT}/EmbeddedArtwork.h" "${VELTRAXON_ARTWORK_OUT}/EmbeddedArtwork.cpp")

foreach (fileName IN LISTS VELTRAXON_ARTWORK_FILES)
    list (APPEND artworkInputs "${VELTRAXON_ARTWORK_DIR}/${fileName}")
    string (MAKE_C_IDENTIFIER "${fileName}" identifier)
    list (APPEND artworkOutputs "${VELTRAXON_ARTWORK_OUT}/EmbeddedArtwork_${identifier}.cpp")
endforeach()

file (MAKE_DIRECTORY "${VELTRAXON_ARTWORK_OUT}")

add_custom_command (
    OUTPUT ${artworkOutputs}
    COMMAND EmbedArtwork "${VELTRAXON_ARTWORK_OUT}" ${artworkInputs}
    DEPENDS EmbedArtwork ${artworkInputs}
    COMMENT "Embedding the artwork"
    VERBATIM)

add_library (veltraxon_artwork STATIC ${artworkOutputs})
set_target_properties (veltraxon_artwork PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories (veltraxon_artwork PUBLIC "${VELTRAXON_ARTWORK_OUT}" "${PROJECT_SOURCE_DIR}/tools/artwork")

target_link_libraries (Veltraxon PUBLIC veltraxon_artwork)

# The artwork generator draws every picture of resources/ from code (with libpng for the
# 16-bit background). A test checks that the committed files are exactly what it draws.
# Regenerate:   cmake --build <build> --target ArtworkRegenerate
# Review sheet: cmake --build <build> --target ArtworkContactSheet   (<build>/artwork-contact-sheet.png)
if (NOT VELTRAXON_ARTWORK_GENERATOR)
    return()
endif()

add_executable (ArtworkGenerator
    "${PROJECT_SOURCE_DIR}/tools/artwork/ArtworkGenerator.cpp"
    "${PROJECT_SOURCE_DIR}/tools/artwork/ButtonDrawings.cpp"
    "${PROJECT_SOURCE_DIR}/tools/artwork/DrawingKit.cpp"
    "${PROJECT_SOURCE_DIR}/tools/artwork/Drawings.cpp"
    "${PROJECT_SOURCE_DIR}/tools/artwork/KnobDrawings.cpp"
    "${PROJECT_SOURCE_DIR}/tools/artwork/ManualPdf.cpp"
    "${PROJECT_SOURCE_DIR}/tools/artwork/MeterDrawings.cpp"
    "${PROJECT_SOURCE_DIR}/tools/artwork/PanelDrawing.cpp"
    "${PROJECT_SOURCE_DIR}/tools/artwork/PngFile.cpp")
target_link_libraries (ArtworkGenerator PRIVATE Veltraxon veltraxon_warnings PNG::PNG)

add_custom_target (ArtworkRegenerate
    COMMAND ArtworkGenerator "${VELTRAXON_ARTWORK_DIR}"
    COMMENT "Drawing the artwork into resources/"
    VERBATIM)

add_custom_target (ArtworkContactSheet
    COMMAND ArtworkGenerator --contact-sheet "${PROJECT_BINARY_DIR}/artwork-contact-sheet.png"
    COMMENT "Drawing the artwork contact sheet"
    VERBATIM)

if (VELTRAXON_TESTS)
    add_test (NAME ArtworkGenerator.ReproducesTheCommittedArtworkPixelForPixel
              COMMAND ArtworkGenerator --check "${VELTRAXON_ARTWORK_DIR}" "${PROJECT_BINARY_DIR}/artwork-check")
    set_tests_properties (ArtworkGenerator.ReproducesTheCommittedArtworkPixelForPixel PROPERTIES TIMEOUT 600 LABELS artwork)
endif()
