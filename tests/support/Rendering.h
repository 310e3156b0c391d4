#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>

namespace veltraxon::test
{
/** The colour that marks frame k of a coded film strip: opaque, and distinct for k in 0..255. */
inline juce::Colour frameColour (int k)
{
    return juce::Colour ((juce::uint8) k, (juce::uint8) (255 - k), (juce::uint8) 0x5a);
}

/** The frame a pixel of a coded strip belongs to, or -1 when the pixel is no frame colour. */
inline int frameOfPixel (juce::Colour pixel)
{
    const int k = pixel.getRed();
    return pixel == frameColour (k) ? k : -1;
}

/** A film strip of numFrames frames stacked vertically, frame k filled with frameColour (k); spareRows transparent rows at the bottom. */
inline juce::Image makeCodedStrip (int width, int frameHeight, int numFrames, int spareRows = 0)
{
    juce::Image strip (juce::Image::ARGB, width, frameHeight * numFrames + spareRows, true);
    juce::Graphics g (strip);

    for (int k = 0; k < numFrames; ++k)
    {
        g.setColour (frameColour (k));
        g.fillRect (0, k * frameHeight, width, frameHeight);
    }

    return strip;
}

/** Paints a component (and its children) into a fresh ARGB image of its size, over the given background. */
inline juce::Image render (juce::Component& component, juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (background);
    component.paintEntireComponent (g, false);
    return image;
}

/** Paints with a drawing function into a fresh, transparent ARGB image. */
inline juce::Image renderWith (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

/** True when every pixel inside area has the given colour. */
inline bool allPixelsAre (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getARGB() != colour.getARGB())
                return false;

    return true;
}

/** True when no pixel inside area has any alpha. */
inline bool isEmpty (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

/** The smallest rectangle holding every pixel with alpha, or an empty one. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;
    bool found = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = found ? bounds.getUnion (pixel) : pixel;
                found = true;
            }

    return bounds;
}

/** The distinct frames that a rendered area shows, -1 standing for any pixel that is no frame colour. */
inline std::set<int> framesShown (const juce::Image& image, juce::Rectangle<int> area)
{
    std::set<int> frames;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            frames.insert (frameOfPixel (image.getPixelAt (x, y)));

    return frames;
}
} // namespace veltraxon::test
