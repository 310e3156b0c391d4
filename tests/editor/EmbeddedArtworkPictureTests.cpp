#include "EmbeddedArtwork.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cstring>

namespace
{
struct Picture
{
    const char* identifier;
    const char* data;
    int size;
    int width;
    int height;
    int bitDepth;  // per channel, from the PNG header
    int colourType; // 2 = RGB, 6 = RGBA
};

#define VELTRAXON_PICTURE(identifier, w, h, depth, type) { #identifier, EmbeddedArtwork::identifier, EmbeddedArtwork::identifier##Size, w, h, depth, type }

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
        ASSERT_GE (p.size, 33);

        // Signature, then IHDR as the first chunk: length 13, width, height, depth, colour type,
        // compression, filter, interlace.
        EXPECT_EQ (std::memcmp (p.data, "\x89PNG\r\n\x1a\n", 8), 0);
        EXPECT_EQ (bigEndian32 (p.data + 8), 13u);
        EXPECT_EQ (std::memcmp (p.data + 12, "IHDR", 4), 0);
        EXPECT_EQ (bigEndian32 (p.data + 16), (uint32_t) p.width);
        EXPECT_EQ (bigEndian32 (p.data + 20), (uint32_t) p.height);
        EXPECT_EQ ((int) (unsigned char) p.data[24], p.bitDepth);
        EXPECT_EQ ((int) (unsigned char) p.data[25], p.colourType);
        EXPECT_EQ ((int) (unsigned char) p.data[28], 0);
    }
}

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

    for (int y = 0; y < input.getHeight() && samePixels; ++y)
        samePixels = std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (input.getWidth() * a.pixelStride)) == 0;

    EXPECT_TRUE (samePixels);
}
