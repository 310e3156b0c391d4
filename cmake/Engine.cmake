# The compressor engine and level windows: plain C++, no JUCE.

file (GLOB VELTRAXON_ENGINE_SOURCES CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/source/processor/CompressorEngine*.cpp"
      "${PROJECT_SOURCE_DIR}/source/processor/RmsWindow*.cpp")

if (VELTRAXON_ENGINE_SOURCES)
    add_library (veltraxon_engine STATIC ${VELTRAXON_ENGINE_SOURCES})
    target_include_directories (veltraxon_engine PUBLIC "${PROJECT_SOURCE_DIR}/source/processor")
    target_link_libraries (veltraxon_engine PRIVATE veltraxon_warnings)
else()
    add_library (veltraxon_engine INTERFACE)
    target_include_directories (veltraxon_engine INTERFACE "${PROJECT_SOURCE_DIR}/source/processor")
endif()
