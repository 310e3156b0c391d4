#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artwork
{
/** A picture as it goes into a PNG file: straight (not premultiplied) samples, row by row. */
struct Picture
{
    enum class Format
    {
        rgba8,
        rgb8,
        rgb16
    };

    int width = 0;
    int height = 0;
    Format format = Format::rgba8;
    std::vector<uint16_t> samples; // channels per pixel as the format says; 0..255 or 0..65535

    int channels() const noexcept { return format == Format::rgba8 ? 4 : 3; }
    int bitDepth() const noexcept { return format == Format::rgb16 ? 16 : 8; }
};

/** Writes a non-interlaced PNG with no metadata chunks; the same picture always gives the same bytes. */
bool writePng (const std::string& path, const Picture& picture);

/** Reads a PNG without any conversion; false when it is no PNG of the three formats. */
bool readPng (const std::string& path, Picture& picture, bool& interlaced);
} // namespace artwork
