/*
 * Checks that the two film-strip component texts embedded through EmbeddedArtwork are byte for
 * byte equal to the files under source/editor, found from the VELTRAXON_SOURCE_DIR build
 * definition.
 */
#include <gtest/gtest.h>

#include "EmbeddedArtwork.h"

#include <juce_core/juce_core.h>

// The plug-in carries its film-strip display's own source text; the copy must
// never drift from the file that is compiled.
TEST (FilmStripSourceCopy, TheEmbeddedTextsAreByteForByteTheCompiledSourceFiles)
{
    const struct
    {
        const char* fileName;
        const char* data;
        int size;
    } copies[] = {
        { "FilmStripComponent.h", EmbeddedArtwork::FilmStripComponent_h, EmbeddedArtwork::FilmStripComponent_hSize },
        { "FilmStripComponent.cpp", EmbeddedArtwork::FilmStripComponent_cpp, EmbeddedArtwork::FilmStripComponent_cppSize },
    };

    const auto sourceDir = juce::File (VELTRAXON_SOURCE_DIR).getChildFile ("source/editor");

    for (const auto& copy : copies)
    {
        SCOPED_TRACE (copy.fileName);

        juce::MemoryBlock source;
        // ASSERT_TRUE ends the whole test on a failed read, so later files are not compared.
        ASSERT_TRUE (sourceDir.getChildFile (copy.fileName).loadFileAsData (source));

        const juce::MemoryBlock embedded (copy.data, (size_t) copy.size);
        // The size comparison comes first, so a length mismatch is reported with both sizes before
        // the content comparison.
        EXPECT_EQ (embedded.getSize(), source.getSize());
        EXPECT_TRUE (embedded == source);
    }
}
