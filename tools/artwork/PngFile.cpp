/*
 * Writes and reads the tool's Picture type as PNG through libpng, for 8-bit RGBA, 8-bit RGB and
 * 16-bit RGB only. Writing turns each row of 16-bit samples into PNG bytes and hands libpng one
 * row at a time. Reading decodes the whole image into byte rows first and then widens them into
 * the sample vector. Both functions open the file through FilePtr, set a libpng error jump and
 * free every libpng struct on each path out.
 */
#include "Picture.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace artwork
{
namespace
{
// Closes the FILE when a FilePtr leaves scope, so the file is closed on each return, after the
// libpng structs have been destroyed.
struct FileCloser
{
    void operator() (std::FILE* f) const noexcept { std::fclose (f); }
};

using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
} // namespace

bool writePng (const std::string& path, const Picture& picture)
{
    FilePtr file (std::fopen (path.c_str(), "wb"));

    if (file == nullptr)
        return false;

    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;

    // A failed png_create_write_struct leaves info null as well, so this one check covers both
    // failures.
    if (info == nullptr)
    {
        png_destroy_write_struct (&png, nullptr);
        return false;
    }

    // One row of output bytes, e.g. a 900-pixel rgb16 picture needs 900 * 3 * 2 = 5400 bytes.
    std::vector<png_byte> row ((size_t) (picture.width * picture.channels() * (picture.bitDepth() / 8)));

    // Any libpng error after this point jumps back here; the row buffer and the file are freed by
    // their destructors.
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        return false;
    }

    png_init_io (png, file.get());
    png_set_IHDR (png, info, (png_uint_32) picture.width, (png_uint_32) picture.height, picture.bitDepth(),
                  picture.format == Picture::Format::rgba8 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level (png, 9);
    // Lets libpng try every filter on each row and keep the best; with level 9 this makes the
    // files as small as this setup allows.
    png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info (png, info);

    const size_t rowSamples = (size_t) (picture.width * picture.channels());

    for (int y = 0; y < picture.height; ++y)
    {
        const uint16_t* source = picture.samples.data() + (size_t) y * rowSamples;

        for (size_t i = 0; i < rowSamples; ++i)
        {
            if (picture.bitDepth() == 16)
            {
                // PNG keeps 16-bit samples most significant byte first, so 0x1234 becomes the
                // bytes 0x12, 0x34.
                row[2 * i] = (png_byte) (source[i] >> 8);
                row[2 * i + 1] = (png_byte) (source[i] & 0xff);
            }
            else
            {
                // 8-bit formats keep samples 0..255, so the cast drops nothing.
                row[i] = (png_byte) source[i];
            }
        }

        png_write_row (png, row.data());
    }

    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    // Write errors can stay in the stdio buffer until a flush, so the flush result decides
    // success.
    return std::fflush (file.get()) == 0;
}

bool readPng (const std::string& path, Picture& picture, bool& interlaced)
{
    FilePtr file (std::fopen (path.c_str(), "rb"));

    if (file == nullptr)
        return false;

    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;

    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return false;
    }

    // Declared before setjmp so that a decoding error still frees them.
    std::vector<png_bytep> rows;
    std::vector<png_byte> all;

    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_read_struct (&png, &info, nullptr);
        return false;
    }

    png_init_io (png, file.get());
    png_read_info (png, info);

    // Anything other than the three Picture formats is refused, e.g. palette, grey or 16-bit RGBA
    // images.
    const auto colourType = png_get_color_type (png, info);
    const auto depth = png_get_bit_depth (png, info);
    // Set before the format check, so the caller sees it even when false is returned for an
    // unknown format.
    interlaced = png_get_interlace_type (png, info) != PNG_INTERLACE_NONE;

    if (colourType == PNG_COLOR_TYPE_RGBA && depth == 8)
        picture.format = Picture::Format::rgba8;
    else if (colourType == PNG_COLOR_TYPE_RGB && depth == 8)
        picture.format = Picture::Format::rgb8;
    else if (colourType == PNG_COLOR_TYPE_RGB && depth == 16)
        picture.format = Picture::Format::rgb16;
    else
    {
        png_destroy_read_struct (&png, &info, nullptr);
        return false;
    }

    // Asks libpng to merge the interlace passes, so png_read_image hands back complete rows.
    if (interlaced)
        png_set_interlace_handling (png);

    // Must follow the transform request so that png_get_rowbytes reflects it.
    png_read_update_info (png, info);

    picture.width = (int) png_get_image_width (png, info);
    picture.height = (int) png_get_image_height (png, info);

    const size_t rowSamples = (size_t) (picture.width * picture.channels());
    const int bytesPerSample = picture.bitDepth() / 8;
    picture.samples.assign (rowSamples * (size_t) picture.height, 0);
    const size_t rowBytes = png_get_rowbytes (png, info);
    rows.resize ((size_t) picture.height);
    all.resize (rowBytes * (size_t) picture.height);

    for (int y = 0; y < picture.height; ++y)
        rows[(size_t) y] = all.data() + (size_t) y * rowBytes;

    png_read_image (png, rows.data());
    png_read_end (png, nullptr);
    png_destroy_read_struct (&png, &info, nullptr);

    // Unpacks each row from bytes, rebuilding 16-bit samples from their big-endian byte pairs.
    for (int y = 0; y < picture.height; ++y)
        for (size_t i = 0; i < rowSamples; ++i)
            picture.samples[(size_t) y * rowSamples + i] = bytesPerSample == 2
                                                               ? (uint16_t) ((rows[(size_t) y][2 * i] << 8) | rows[(size_t) y][2 * i + 1])
                                                               : rows[(size_t) y][i];

    return true;
}
} // namespace artwork
