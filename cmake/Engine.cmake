# The compressor engine and level windows: plain C++, no JUCE. This list is the one place that
# says which files are the engine's; the plug-in target takes everything else under source/.

set (VELTRAXON_ENGINE_SOURCES
    "${PROJECT_SOURCE_DIR}/source/processor/CompressorEngine.cpp"
    "${PROJECT_SOURCE_DIR}/source/processor/CompressorEngine.h"
    "${PROJECT_SOURCE_DIR}/source/processor/CompressorEngineBiquad.cpp"
    "${PROJECT_SOURCE_DIR}/source/processor/CompressorEngineBiquad.h"
    "${PROJECT_SOURCE_DIR}/source/processor/CompressorEngineImpl.cpp"
    "${PROJECT_SOURCE_DIR}/source/processor/CompressorEngineImpl.h"
    "${PROJECT_SOURCE_DIR}/source/processor/CompressorEngineSmoothing.cpp"
    "${PROJECT_SOURCE_DIR}/source/processor/CompressorEngineSmoothing.h"
    "${PROJECT_SOURCE_DIR}/source/processor/KeyLadderCore.h"
    "${PROJECT_SOURCE_DIR}/source/processor/KeyRider.h"
    "${PROJECT_SOURCE_DIR}/source/processor/PerSample.h"
    "${PROJECT_SOURCE_DIR}/source/processor/RmsWindow.cpp"
    "${PROJECT_SOURCE_DIR}/source/processor/RmsWindow.h")

add_library (veltraxon_engine STATIC ${VELTRAXON_ENGINE_SOURCES})
target_include_directories (veltraxon_engine PUBLIC "${PROJECT_SOURCE_DIR}/source/processor")
target_link_libraries (veltraxon_engine PRIVATE veltraxon_warnings)
