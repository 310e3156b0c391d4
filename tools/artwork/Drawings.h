#pragma once

#include "Picture.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace artwork
{
/** One generated file: a picture to encode as PNG, or bytes written as they are. */
struct Artwork
{
    std::string fileName;
    Picture picture;
    std::string bytes; // used when picture.width is 0
    bool isPicture() const noexcept { return picture.width > 0; }
};

/** Draws every generated file of the artwork folder (all but the two film-strip display sources). */
std::vector<Artwork> drawAllArtwork();

/** A review sheet: the editor put together at a few control settings, then every strip and picture. */
juce::Image drawContactSheet (const std::vector<Artwork>& artwork);

/** Drops the loaded fonts; call before JUCE shuts down, which must not find typefaces still alive. */
void releaseFonts();

/** The picture as a JUCE image (premultiplied ARGB, or RGB), for the contact sheet. */
juce::Image toImage (const Picture& picture);
} // namespace artwork
