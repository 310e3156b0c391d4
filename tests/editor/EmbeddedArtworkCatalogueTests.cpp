/*
 * Checks the generated EmbeddedArtwork catalogue against a hand-written table and against the
 * files under resources. It covers names and their order, the bytes of each resource, look-up by
 * identifier, and the name hash. The catalogue table is built with VELTRAXON_ENTRY. That macro
 * pairs each identifier's text with the data pointer and size the header exports under that
 * identifier, so every test walks the same 27 rows.
 */
#include "ArtworkNameHash.h"
#include "EmbeddedArtwork.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstring>
#include <iterator>
#include <string>

namespace
{
// One expected resource: the identifier as text, the file it came from, and the exported pointer
// and byte count that a look-up must return.
struct CatalogueEntry
{
    const char* identifier;
    // Relative to resourcesFolder; it may hold spaces or keep a source extension, as "script
    // manual video.pdf" and "FilmStripComponent.h" do.
    const char* fileName;
    const char* data;
    int size;
};

// #identifier turns the token into the string the look-ups take, and identifier##Size names the
// matching size constant. One token thus fills all four fields, and a misspelt identifier cannot
// compile.
#define VELTRAXON_ENTRY(identifier, fileName)                                                 \
    {                                                                                         \
        #identifier, fileName, EmbeddedArtwork::identifier, EmbeddedArtwork::identifier##Size \
    }

// The catalogue as colleagues see it: identifiers, file names and the data and size beside each.
const CatalogueEntry catalogue[] = {
    VELTRAXON_ENTRY (Attack_117x117px_6_Frames_png, "Attack_117x117px_6_Frames.png"),
    VELTRAXON_ENTRY (Freq_60x60pix_5_frames_png, "Freq_60x60pix_5_frames.png"),
    VELTRAXON_ENTRY (AutoGain_74_52px_png, "AutoGain_74_52px.png"),
    VELTRAXON_ENTRY (Input_60x60pix_128_Frames_png, "Input_60x60pix_128_Frames.png"),
    VELTRAXON_ENTRY (Lift_60x60pix_128_Frames_png, "Lift_60x60pix_128_Frames.png"),
    VELTRAXON_ENTRY (MarkUpGain_117x117px_128_Frames_png, "MarkUpGain_117x117px_128_Frames.png"),
    VELTRAXON_ENTRY (Mix_60x60px_128_Frames_png, "Mix_60x60px_128_Frames.png"),
    VELTRAXON_ENTRY (SideChain_124x31px_png, "SideChain_124x31px.png"),
    VELTRAXON_ENTRY (Ratio_117x117px_3_Frames_png, "Ratio_117x117px_3_Frames.png"),
    VELTRAXON_ENTRY (Threshold_117_117px_128_Frames_png, "Threshold_117_117px_128_Frames.png"),
    VELTRAXON_ENTRY (Release_117x117px_6_Frames_png, "Release_117x117px_6_Frames.png"),
    VELTRAXON_ENTRY (btn_delete_png, "btn_delete.png"),
    VELTRAXON_ENTRY (TransX_52x58px_png, "TransX_52x58px.png"),
    VELTRAXON_ENTRY (btn_left_png, "btn_left.png"),
    VELTRAXON_ENTRY (btn_right_png, "btn_right.png"),
    VELTRAXON_ENTRY (btn_save_png, "btn_save.png"),
    VELTRAXON_ENTRY (clip_led_png, "clip_led.png"),
    VELTRAXON_ENTRY (FilmStripComponent_cpp, "FilmStripComponent.cpp"),
    VELTRAXON_ENTRY (FilmStripComponent_h, "FilmStripComponent.h"),
    VELTRAXON_ENTRY (Needle_130x56px_129_Frames_png, "Needle_130x56px_129_Frames.png"),
    VELTRAXON_ENTRY (meter_led_png, "meter_led.png"),
    VELTRAXON_ENTRY (VELTRAXON_png, "VELTRAXON.png"),
    VELTRAXON_ENTRY (script_manual_video_pdf, "script manual video.pdf"),
    VELTRAXON_ENTRY (switch_auto_png, "switch_auto.png"),
    VELTRAXON_ENTRY (switch_CL_png, "switch_CL.png"),
    VELTRAXON_ENTRY (switch_SC_png, "switch_SC.png"),
    VELTRAXON_ENTRY (vu_needle_png, "vu_needle.png"),
};

#undef VELTRAXON_ENTRY

juce::File resourcesFolder()
{
    return juce::File (VELTRAXON_SOURCE_DIR).getChildFile ("resources");
}
} // namespace

// Both exported name arrays must match the table index by index, so a resource that is moved,
// renamed or dropped fails here.
TEST (EmbeddedArtworkCatalogue, ListsTwentySevenIdentifiersAndFileNamesInTableOrder)
{
    ASSERT_EQ (std::size (EmbeddedArtwork::artworkNames), std::size (catalogue));
    ASSERT_EQ (std::size (EmbeddedArtwork::artworkFileNames), std::size (catalogue));
    // Pins the count, so a new resource in the catalogue also needs a new row in the table.
    ASSERT_EQ (std::size (catalogue), 27u);

    for (size_t i = 0; i < std::size (catalogue); ++i)
    {
        SCOPED_TRACE (catalogue[i].identifier);
        EXPECT_STREQ (EmbeddedArtwork::artworkNames[i], catalogue[i].identifier);
        EXPECT_STREQ (EmbeddedArtwork::artworkFileNames[i], catalogue[i].fileName);
    }
}

// The size is asserted before comparing, so memcmp never reads past the shorter block; a missing
// file stops that row at loadFileAsData.
TEST (EmbeddedArtworkCatalogue, HoldsEveryFileOfTheArtworkFolderByteForByte)
{
    for (const auto& entry : catalogue)
    {
        SCOPED_TRACE (entry.fileName);

        juce::MemoryBlock file;
        ASSERT_TRUE (resourcesFolder().getChildFile (entry.fileName).loadFileAsData (file));
        ASSERT_EQ ((size_t) entry.size, file.getSize());
        EXPECT_EQ (std::memcmp (entry.data, file.getData(), file.getSize()), 0);
    }
}

// The result must be the very symbol exported for that identifier, not merely equal bytes. Size
// starts at -1, so a look-up that leaves it untouched fails.
TEST (EmbeddedArtworkCatalogue, FindsEachResourceByItsIdentifierWithItsOwnDataAndSize)
{
    for (const auto& entry : catalogue)
    {
        SCOPED_TRACE (entry.identifier);

        int size = -1;
        EXPECT_EQ (EmbeddedArtwork::findArtwork (entry.identifier, size), entry.data);
        EXPECT_EQ (size, entry.size);
        EXPECT_STREQ (EmbeddedArtwork::findArtworkFileName (entry.identifier), entry.fileName);
    }
}

// Equal files must not be merged: each pair holds the same bytes at two distinct addresses.
TEST (EmbeddedArtworkCatalogue, KeepsIdenticalFilesAsSeparateResources)
{
    EXPECT_NE (EmbeddedArtwork::Input_60x60pix_128_Frames_png, EmbeddedArtwork::Lift_60x60pix_128_Frames_png);
    EXPECT_NE (EmbeddedArtwork::Attack_117x117px_6_Frames_png, EmbeddedArtwork::Release_117x117px_6_Frames_png);

    ASSERT_EQ (EmbeddedArtwork::Input_60x60pix_128_Frames_pngSize, EmbeddedArtwork::Lift_60x60pix_128_Frames_pngSize);
    EXPECT_EQ (std::memcmp (EmbeddedArtwork::Input_60x60pix_128_Frames_png, EmbeddedArtwork::Lift_60x60pix_128_Frames_png,
                            (size_t) EmbeddedArtwork::Input_60x60pix_128_Frames_pngSize),
               0);

    ASSERT_EQ (EmbeddedArtwork::Attack_117x117px_6_Frames_pngSize, EmbeddedArtwork::Release_117x117px_6_Frames_pngSize);
    EXPECT_EQ (std::memcmp (EmbeddedArtwork::Attack_117x117px_6_Frames_png, EmbeddedArtwork::Release_117x117px_6_Frames_png,
                            (size_t) EmbeddedArtwork::Attack_117x117px_6_Frames_pngSize),
               0);
}

// Matching is exact and case-sensitive. A file name, a change of case, a trailing space and a bare
// prefix all miss, as do null and empty.
TEST (EmbeddedArtworkCatalogue, RefusesNamesThatAreNoIdentifier)
{
    struct Case
    {
        const char* label;
        const char* name;
    };

    const Case cases[] = {
        { "null", nullptr },
        { "empty", "" },
        { "a file name", "btn_save.png" },
        { "capital letters", "BTN_SAVE_PNG" },
        { "one letter changed in case", "btn_Save_png" },
        { "an identifier with a trailing space", "btn_save_png " },
        { "a prefix of an identifier", "btn_save" },
        { "the source file name", "FilmStripComponent.h" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        // Starts away from 0, so the test also sees findArtwork reset the size on a miss.
        int size = 12345;
        EXPECT_EQ (EmbeddedArtwork::findArtwork (c.name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (EmbeddedArtwork::findArtworkFileName (c.name), nullptr);
    }
}

TEST (EmbeddedArtworkCatalogue, NameHashMatchesTheWorkedFigures)
{
    // The figures fit h = 31 h + byte, from 0 over 32 bits: for "abc", (97 × 31 + 98) × 31 + 99 =
    // 96354. Read as int32, 3943806698 − 2^32 = −351160598.
    EXPECT_EQ (EmbeddedArtwork::nameHash ("abc"), 96354u);
    EXPECT_EQ (EmbeddedArtwork::nameHash ("btn_save_png"), 3943806698u);
    EXPECT_EQ ((int32_t) EmbeddedArtwork::nameHash ("btn_save_png"), -351160598);
    EXPECT_EQ (EmbeddedArtwork::nameHash ("\x61\xE9"), 2984u);
    EXPECT_EQ (EmbeddedArtwork::nameHash (""), 0u);
    EXPECT_EQ (EmbeddedArtwork::nameHash (nullptr), 0u);
}

TEST (EmbeddedArtworkCatalogue, LetTheHashAloneDecideSoACollidingNameFindsTheResource)
{
    // Raising one byte by k and lowering the next by 31 k leaves the hash unchanged. The second
    // row needs a byte above 0x7F read as negative: 't' - 155 wraps to 0xD9.
    struct Case
    {
        const char* label;
        const char* name;
    };

    // The first row uses k = 1 ('b' to 'c', 't' to 'U'), the second k = 5 ('b' to 'g').
    const Case cases[] = {
        { "plain letters", "cUn_save_png" },
        { "a byte above 0x7F", "g\xD9n_save_png" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Asserted first, so a bad row reports a wrong hash rather than a failed look-up.
        ASSERT_EQ (EmbeddedArtwork::nameHash (c.name), EmbeddedArtwork::nameHash ("btn_save_png"));

        int size = 0;
        // findArtwork compares hashes only, so a name never listed still gets btn_save_png's own
        // data and size.
        EXPECT_EQ (EmbeddedArtwork::findArtwork (c.name, size), EmbeddedArtwork::btn_save_png);
        EXPECT_EQ (size, EmbeddedArtwork::btn_save_pngSize);

        // The file-name look-up compares the text itself.
        EXPECT_EQ (EmbeddedArtwork::findArtworkFileName (c.name), nullptr);
    }
}

// Checks the background picture end to end: it is found by identifier, is as long as its file on
// disk, and starts with the eight-byte PNG signature.
TEST (EmbeddedArtworkCatalogue, FindsTheBackgroundPictureWithItsPngSignatureAndFileLength)
{
    int size = 0;
    const char* data = EmbeddedArtwork::findArtwork ("VELTRAXON_png", size);

    ASSERT_NE (data, nullptr);
    EXPECT_EQ (size, (int) resourcesFolder().getChildFile ("VELTRAXON.png").getSize());
    EXPECT_EQ (std::memcmp (data, "\x89PNG\r\n\x1a\n", 8), 0);
}

// Only the identifier spelling finds a file name; the file name itself, dots and spaces included,
// finds nothing.
TEST (EmbeddedArtworkCatalogue, FindsFileNamesOnlyForExactIdentifiers)
{
    EXPECT_STREQ (EmbeddedArtwork::findArtworkFileName ("script_manual_video_pdf"), "script manual video.pdf");
    EXPECT_STREQ (EmbeddedArtwork::findArtworkFileName ("FilmStripComponent_h"), "FilmStripComponent.h");
    EXPECT_EQ (EmbeddedArtwork::findArtworkFileName ("btn_save.png"), nullptr);
    EXPECT_EQ (EmbeddedArtwork::findArtworkFileName ("script manual video.pdf"), nullptr);
}
