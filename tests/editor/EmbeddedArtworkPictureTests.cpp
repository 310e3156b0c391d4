/*
 * Inspects the embedded pictures: their PNG headers, their decoding through juce::ImageCache, and
 * the frame layout of the strips the editor draws from. Two tables drive most tests: pictures
 * gives each PNG's expected header values, and knobStrips gives each knob strip's frame height and
 * frame count. Both tables are filled by macros that pair an identifier's text with its exported
 * data and size. Decoding goes through the image cache, so decodes of one address share pixels,
 * which one test checks directly. The last test checks the manual PDF's structure.
 */
#include "EmbeddedArtwork.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// Width and height are of the whole image, so a strip's height is its frame height times its frame
// count.
struct Picture
{
    const char* identifier;
    const char* data;
    int size;
    int width;
    int height;
    int bitDepth;   // per channel, from the PNG header
    int colourType; // 2 = RGB, 6 = RGBA
};

#define VELTRAXON_PICTURE(identifier, w, h, depth, type)                                               \
    {                                                                                                  \
        #identifier, EmbeddedArtwork::identifier, EmbeddedArtwork::identifier##Size, w, h, depth, type \
    }

// Lists every image resource of the catalogue: 24 rows, leaving out the two FilmStripComponent
// sources and the PDF. Threshold's 15093 is 129 × 117, and meter_led's 19740 is 141 × 140.
const Picture pictures[] = {
    VELTRAXON_PICTURE (Attack_117x117px_6_Frames_png, 117, 702, 8, 6),
    VELTRAXON_PICTURE (Freq_60x60pix_5_frames_png, 60, 300, 8, 6),
    VELTRAXON_PICTURE (AutoGain_74_52px_png, 74, 52, 8, 6),
    VELTRAXON_PICTURE (Input_60x60pix_128_Frames_png, 60, 7740, 8, 6),
    VELTRAXON_PICTURE (Lift_60x60pix_128_Frames_png, 60, 7740, 8, 6),
    VELTRAXON_PICTURE (MarkUpGain_117x117px_128_Frames_png, 117, 15093, 8, 6),
    VELTRAXON_PICTURE (Mix_60x60px_128_Frames_png, 60, 7740, 8, 6),
    VELTRAXON_PICTURE (SideChain_124x31px_png, 124, 31, 8, 6),
    VELTRAXON_PICTURE (Ratio_117x117px_3_Frames_png, 117, 468, 8, 6),
    VELTRAXON_PICTURE (Threshold_117_117px_128_Frames_png, 117, 15093, 8, 6),
    VELTRAXON_PICTURE (Release_117x117px_6_Frames_png, 117, 702, 8, 6),
    VELTRAXON_PICTURE (btn_delete_png, 52, 21, 8, 6),
    VELTRAXON_PICTURE (TransX_52x58px_png, 104, 28, 8, 6),
    VELTRAXON_PICTURE (btn_left_png, 52, 21, 8, 6),
    VELTRAXON_PICTURE (btn_right_png, 52, 21, 8, 6),
    VELTRAXON_PICTURE (btn_save_png, 52, 21, 8, 6),
    VELTRAXON_PICTURE (clip_led_png, 4, 2, 8, 2),
    VELTRAXON_PICTURE (Needle_130x56px_129_Frames_png, 130, 7280, 8, 6),
    VELTRAXON_PICTURE (meter_led_png, 4, 19740, 8, 6),
    VELTRAXON_PICTURE (VELTRAXON_png, 900, 388, 16, 2),
    VELTRAXON_PICTURE (switch_auto_png, 110, 31, 8, 6),
    VELTRAXON_PICTURE (switch_CL_png, 216, 46, 8, 6),
    VELTRAXON_PICTURE (switch_SC_png, 82, 64, 8, 6),
    VELTRAXON_PICTURE (vu_needle_png, 201, 7584, 8, 6),
};

#undef VELTRAXON_PICTURE

// Reads four bytes most significant first, as PNG stores its integers. Going through unsigned char
// keeps bytes of 0x80 and above from sign-extending; bytes 00 00 00 0D give 13.
uint32_t bigEndian32 (const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*> (bytes);
    return ((uint32_t) b[0] << 24) | ((uint32_t) b[1] << 16) | ((uint32_t) b[2] << 8) | (uint32_t) b[3];
}
} // namespace

TEST (EmbeddedArtworkPictures, CarryTheSizeDepthColourTypeAndNoInterlacingInTheirPngHeader)
{
    for (const auto& p : pictures)
    {
        SCOPED_TRACE (p.identifier);
        // 33 bytes is the least that holds the 8-byte signature plus the whole IHDR chunk: 4
        // length, 4 type, 13 data and 4 CRC.
        ASSERT_GE (p.size, 33);

        // Signature, then IHDR as the first chunk: length 13, width, height, depth, colour type,
        // compression, filter, interlace.
        EXPECT_EQ (std::memcmp (p.data, "\x89PNG\r\n\x1a\n", 8), 0);
        // Length sits at offset 8, type at 12, width at 16, height at 20, depth at 24, colour type
        // at 25 and interlace at 28, where 0 means none.
        EXPECT_EQ (bigEndian32 (p.data + 8), 13u);
        EXPECT_EQ (std::memcmp (p.data + 12, "IHDR", 4), 0);
        EXPECT_EQ (bigEndian32 (p.data + 16), (uint32_t) p.width);
        EXPECT_EQ (bigEndian32 (p.data + 20), (uint32_t) p.height);
        EXPECT_EQ ((int) (unsigned char) p.data[24], p.bitDepth);
        EXPECT_EQ ((int) (unsigned char) p.data[25], p.colourType);
        EXPECT_EQ ((int) (unsigned char) p.data[28], 0);
    }
}

// Colour type 6 carries alpha and must decode to ARGB; type 2, the 16-bit background included,
// must decode to RGB.
TEST (EmbeddedArtworkPictures, DecodeThroughTheImageCacheToTheirTableSizeAndFormat)
{
    for (const auto& p : pictures)
    {
        SCOPED_TRACE (p.identifier);

        const auto image = juce::ImageCache::getFromMemory (p.data, p.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), p.width);
        EXPECT_EQ (image.getHeight(), p.height);
        EXPECT_EQ (image.getFormat(), p.colourType == 6 ? juce::Image::ARGB : juce::Image::RGB);
    }
}

TEST (EmbeddedArtworkPictures, ShareOneCachedImagePerDataAddressAndNotPerContent)
{
    // The cache returns the image it already holds for an address, so both decodes of Mix share
    // one pixel buffer.
    const auto mix1 = juce::ImageCache::getFromMemory (EmbeddedArtwork::Mix_60x60px_128_Frames_png, EmbeddedArtwork::Mix_60x60px_128_Frames_pngSize);
    const auto mix2 = juce::ImageCache::getFromMemory (EmbeddedArtwork::Mix_60x60px_128_Frames_png, EmbeddedArtwork::Mix_60x60px_128_Frames_pngSize);
    ASSERT_TRUE (mix1.isValid());
    EXPECT_EQ (mix1.getPixelData(), mix2.getPixelData());

    // The Input and Lift strips hold the same bytes at different addresses.
    const auto input = juce::ImageCache::getFromMemory (EmbeddedArtwork::Input_60x60pix_128_Frames_png, EmbeddedArtwork::Input_60x60pix_128_Frames_pngSize);
    const auto lift = juce::ImageCache::getFromMemory (EmbeddedArtwork::Lift_60x60pix_128_Frames_png, EmbeddedArtwork::Lift_60x60pix_128_Frames_pngSize);
    ASSERT_TRUE (input.isValid());
    ASSERT_TRUE (lift.isValid());
    EXPECT_NE (input.getPixelData(), lift.getPixelData());

    const auto attack = juce::ImageCache::getFromMemory (EmbeddedArtwork::Attack_117x117px_6_Frames_png, EmbeddedArtwork::Attack_117x117px_6_Frames_pngSize);
    const auto release = juce::ImageCache::getFromMemory (EmbeddedArtwork::Release_117x117px_6_Frames_png, EmbeddedArtwork::Release_117x117px_6_Frames_pngSize);
    EXPECT_NE (attack.getPixelData(), release.getPixelData());

    // Same pixels all the same.
    const juce::Image::BitmapData a (input, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (lift, juce::Image::BitmapData::readOnly);
    bool samePixels = true;

    // Compares width × pixelStride bytes per row, which leaves out any padding past the last
    // pixel, and stops at the first row that differs.
    for (int y = 0; y < input.getHeight() && samePixels; ++y)
        samePixels = std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (input.getWidth() * a.pixelStride)) == 0;

    EXPECT_TRUE (samePixels);
}

namespace
{
juce::Image decode (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

uint8_t alphaAt (const juce::Image::BitmapData& pixels, int x, int y)
{
    return pixels.getPixelColour (x, y).getAlpha();
}

// Frame k starts at row k × frameHeight, so in a 60-high strip frame 2 starts at row 120. Frames a
// and b are compared pixel by pixel across the full width, returning at the first difference.
bool framesEqual (const juce::Image& strip, int frameHeight, int a, int b)
{
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < strip.getWidth(); ++x)
            if (strip.getPixelAt (x, a * frameHeight + y) != strip.getPixelAt (x, b * frameHeight + y))
                return false;

    return true;
}

struct Strip
{
    const char* identifier;
    const char* data;
    int size;
    // Also serves as the frame width, since each frame is square; the edge test takes its columns
    // from it.
    int frameHeight;
    // Includes the rest position: strips named for 128 frames hold 129, so Mix is 60 × 129 = 7740
    // rows, and Ratio, named for 3, holds 4.
    int frames;
};

#define VELTRAXON_STRIP(identifier, frameHeight, frames)                                                 \
    {                                                                                                    \
        #identifier, EmbeddedArtwork::identifier, EmbeddedArtwork::identifier##Size, frameHeight, frames \
    }

const Strip knobStrips[] = {
    VELTRAXON_STRIP (Mix_60x60px_128_Frames_png, 60, 129),
    VELTRAXON_STRIP (Input_60x60pix_128_Frames_png, 60, 129),
    VELTRAXON_STRIP (Threshold_117_117px_128_Frames_png, 117, 129),
    VELTRAXON_STRIP (Ratio_117x117px_3_Frames_png, 117, 4),
    VELTRAXON_STRIP (Attack_117x117px_6_Frames_png, 117, 6),
    VELTRAXON_STRIP (Release_117x117px_6_Frames_png, 117, 6),
    VELTRAXON_STRIP (MarkUpGain_117x117px_128_Frames_png, 117, 129),
    VELTRAXON_STRIP (Freq_60x60pix_5_frames_png, 60, 5),
    VELTRAXON_STRIP (Lift_60x60pix_128_Frames_png, 60, 129),
};

#undef VELTRAXON_STRIP
} // namespace

// Only neighbouring frames are compared, from the pair 0 and 1 up to frames − 2 and frames − 1.
TEST (EmbeddedArtworkPictures, KnobStripsShowADifferentPictureForEveryStep)
{
    for (const auto& s : knobStrips)
    {
        SCOPED_TRACE (s.identifier);
        const auto strip = decode (s.data, s.size);
        ASSERT_EQ (strip.getHeight(), s.frameHeight * s.frames);

        for (int i = 1; i < s.frames; ++i)
            EXPECT_FALSE (framesEqual (strip, s.frameHeight, i - 1, i)) << "frames " << i - 1 << " and " << i;
    }
}

TEST (EmbeddedArtworkPictures, KnobStripsLeaveTheFrameEdgesClearWhereNeighbouringKnobsOverlap)
{
    // Knob3's bounds reach 4 units under Knob4's; only a clear margin keeps either picture whole.
    for (const auto& s : knobStrips)
    {
        SCOPED_TRACE (s.identifier);
        const auto strip = decode (s.data, s.size);
        const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);
        int opaqueEdgePixels = 0;

        // Every row is checked in five columns at each side, so a 60-wide strip is checked in
        // columns 0–4 and 55–59; the top and bottom rows of a frame are not checked.
        for (int y = 0; y < strip.getHeight(); ++y)
            for (int x : { 0, 1, 2, 3, 4, s.frameHeight - 5, s.frameHeight - 4, s.frameHeight - 3, s.frameHeight - 2, s.frameHeight - 1 })
                opaqueEdgePixels += alphaAt (pixels, x, y) != 0 ? 1 : 0;

        EXPECT_EQ (opaqueEdgePixels, 0);
    }
}

// Frame k of the 141 lights the bottom k of its 140 rows fully opaque and leaves the rest
// transparent, so frame 0 is dark and frame 140 is fully lit.
TEST (EmbeddedArtworkPictures, LedStripFrameKLightsExactlyTheBottomKRows)
{
    const auto strip = decode (EmbeddedArtwork::meter_led_png, EmbeddedArtwork::meter_led_pngSize);
    ASSERT_EQ (strip.getHeight(), 141 * 140);
    const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);

    for (int k = 0; k <= 140; ++k)
    {
        SCOPED_TRACE ("frame " + std::to_string (k));
        int wrongRows = 0;

        for (int row = 0; row < 140; ++row)
        {
            // For k = 3, rows 137, 138 and 139 are lit.
            const bool lit = row >= 140 - k;

            for (int x = 0; x < 4; ++x)
                if (alphaAt (pixels, x, k * 140 + row) != (lit ? 255 : 0))
                    ++wrongRows;
        }

        EXPECT_EQ (wrongRows, 0);
    }
}

TEST (EmbeddedArtworkPictures, NeedleSwingsSteadilyFromLeftToRightAcrossAllBands)
{
    const auto strip = decode (EmbeddedArtwork::Needle_130x56px_129_Frames_png, EmbeddedArtwork::Needle_130x56px_129_Frames_pngSize);
    // The strip holds 130 bands of 56 rows each.
    ASSERT_EQ (strip.getHeight(), 130 * 56);
    const juce::Image::BitmapData pixels (strip, juce::Image::BitmapData::readOnly);

    // Where the needle crosses the upper rows of its band, weighted by coverage.
    const auto needleX = [&] (int band) {
        // Alpha-weighted mean x over the top 46 rows of one band; a band with nothing visible
        // returns −1, which fails the checks below.
        double sum = 0.0, weight = 0.0;

        for (int y = 0; y < 46; ++y)
            for (int x = 0; x < 130; ++x)
            {
                const double a = alphaAt (pixels, x, band * 56 + y);
                sum += a * x;
                weight += a;
            }

        return weight > 0.0 ? sum / weight : -1.0;
    };

    // The first band must lie in the left third (below about 43.3), each later band strictly right
    // of the one before, and the last in the right third (above about 86.7).
    double previous = needleX (0);
    EXPECT_GE (previous, 0.0);
    EXPECT_LT (previous, 130.0 / 3.0);

    for (int band = 1; band < 130; ++band)
    {
        const double x = needleX (band);
        EXPECT_GT (x, previous) << "band " << band;
        previous = x;
    }

    EXPECT_GT (previous, 130.0 * 2.0 / 3.0);
}

// Each picture holds two states side by side. Its left half must differ from its right half
// somewhere and be visible in more than an eighth of its pixels: for btn_save, 52 × 21, each half
// has 546 pixels, so more than 68 must be visible.
TEST (EmbeddedArtworkPictures, TwoStatePicturesHaveDifferentHalves)
{
    struct TwoState
    {
        const char* identifier;
        const char* data;
        int size;
    };

#define VELTRAXON_TWO_STATE(identifier)                                             \
    {                                                                               \
        #identifier, EmbeddedArtwork::identifier, EmbeddedArtwork::identifier##Size \
    }
    // Within this test, this table hides the file-wide pictures table.
    const TwoState pictures[] = {
        VELTRAXON_TWO_STATE (AutoGain_74_52px_png),
        VELTRAXON_TWO_STATE (SideChain_124x31px_png),
        VELTRAXON_TWO_STATE (TransX_52x58px_png),
        VELTRAXON_TWO_STATE (btn_save_png),
        VELTRAXON_TWO_STATE (btn_delete_png),
        VELTRAXON_TWO_STATE (btn_left_png),
        VELTRAXON_TWO_STATE (btn_right_png),
        VELTRAXON_TWO_STATE (switch_auto_png),
        VELTRAXON_TWO_STATE (switch_CL_png),
        VELTRAXON_TWO_STATE (switch_SC_png),
    };
#undef VELTRAXON_TWO_STATE

    for (const auto& p : pictures)
    {
        SCOPED_TRACE (p.identifier);
        const auto image = decode (p.data, p.size);
        ASSERT_EQ (image.getWidth() % 2, 0);

        const int half = image.getWidth() / 2;
        int differing = 0, visible = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < half; ++x)
            {
                differing += image.getPixelAt (x, y) != image.getPixelAt (x + half, y) ? 1 : 0;
                visible += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            }

        EXPECT_GT (differing, 0);
        EXPECT_GT (visible, half * image.getHeight() / 8);
    }
}

// Checks the manual's structure by text search: the header, a page tree of one page, the Helvetica
// font and the end marker.
TEST (EmbeddedArtworkCatalogue, ManualIsAOnePagePdfOfVersionOnePointThree)
{
    const std::string pdf (EmbeddedArtwork::script_manual_video_pdf, (size_t) EmbeddedArtwork::script_manual_video_pdfSize);

    // rfind from position 0 can only match at the start, so this tests a prefix.
    EXPECT_EQ (pdf.rfind ("%PDF-1.3\n", 0), 0u);
    EXPECT_NE (pdf.find ("/Type /Pages /Kids [3 0 R] /Count 1"), std::string::npos);
    EXPECT_NE (pdf.find ("/BaseFont /Helvetica"), std::string::npos);
    EXPECT_EQ (pdf.substr (pdf.size() - 6), "%%EOF\n");

    // The cross-reference table must point where the trailer says.
    const auto startxref = pdf.rfind ("startxref\n");
    ASSERT_NE (startxref, std::string::npos);
    // Skips the ten characters of "startxref\n"; stoul reads the digits that follow and stops at
    // the newline.
    const auto offset = std::stoul (pdf.substr (startxref + 10));
    EXPECT_EQ (pdf.compare (offset, 5, "xref\n"), 0);
}
