/*
 * Holds the helpers that every drawing family shares. Typefaces are read from fixed DejaVu font
 * files the first time they are needed and kept in one static store until releaseFonts empties it;
 * main calls releaseFonts before JUCE shuts down. filmStrip and twoStates create one image and
 * give each frame or face a fresh Graphics that is clipped to its cell and shifted there, so
 * drawing code always works in local coordinates starting at (0, 0). pictureOf then turns the
 * finished image into a Picture of row-major samples.
 */
#include "DrawingKit.h"

#include "Drawings.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace artwork
{
namespace
{
// Fonts come from files of the Debian font package, never from whatever the machine has installed.

juce::Typeface::Ptr loadTypeface (const char* fileName)
{
    // The font path is fixed. A missing or unreadable file throws, and the error names the package
    // to install.
    const auto file = juce::File ("/usr/share/fonts/truetype/dejavu").getChildFile (fileName);
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        throw std::runtime_error ("cannot read the font " + file.getFullPathName().toStdString() + " (install fonts-dejavu-core)");

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// A single store shared by fonts() and releaseFonts(). Resetting it drops the typefaces before
// JUCE shuts down.
std::unique_ptr<Fonts>& fontStore()
{
    static std::unique_ptr<Fonts> store;
    return store;
}
} // namespace

const Fonts& fonts()
{
    auto& store = fontStore();

    // All three faces load together on the first call. After releaseFonts, the next call loads
    // them again.
    if (store == nullptr)
        store = std::make_unique<Fonts> (Fonts { loadTypeface ("DejaVuSansCondensed-Bold.ttf"),
                                                 loadTypeface ("DejaVuSansCondensed.ttf"),
                                                 loadTypeface ("DejaVuSerifCondensed-Bold.ttf") });

    return *store;
}

void releaseFonts()
{
    fontStore().reset();
}

juce::Font fontOf (const juce::Typeface::Ptr& typeface, float height, float kerning)
{
    return juce::Font (typeface).withHeight (height).withExtraKerningFactor (kerning);
}

juce::Font labelFont (float height, float kerning)
{
    return fontOf (fonts().condensedBold, height, kerning);
}
juce::Font scaleFont (float height)
{
    return fontOf (fonts().condensed, height, 0.0f);
}

// The box is the text width plus 4 pixels and one font height, centred on the point. It is wide
// enough that drawText never needs ellipses.
void drawTextCentred (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& font)
{
    g.setFont (font);
    const float w = font.getStringWidthFloat (text) + 4.0f;
    const float h = font.getHeight();
    g.drawText (text, juce::Rectangle<float> (centre.x - w * 0.5f, centre.y - h * 0.5f, w, h), juce::Justification::centred, false);
}

// Angles are measured clockwise from straight up, with y growing downwards. With centre (0, 0) and
// radius 10, angle 0 gives (0, -10) and angle pi/2 gives (10, 0).
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle) noexcept
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

juce::Image newImage (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

// Samples run row by row from the top, each pixel giving R, G, B and, for rgba8 only, A.
// getPixelColour returns straight colour, so partly transparent pixels keep their full colour
// values.
Picture pictureOf (const juce::Image& image, Picture::Format format)
{
    Picture p;
    p.width = image.getWidth();
    p.height = image.getHeight();
    p.format = format;
    p.samples.reserve ((size_t) (p.width * p.height * p.channels()));

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < p.height; ++y)
    {
        for (int x = 0; x < p.width; ++x)
        {
            const auto c = data.getPixelColour (x, y); // straight, not premultiplied
            p.samples.push_back (c.getRed());
            p.samples.push_back (c.getGreen());
            p.samples.push_back (c.getBlue());

            if (format == Picture::Format::rgba8)
                p.samples.push_back (c.getAlpha());
        }
    }

    return p;
}

// All frames share one tall image. Frame i is clipped to the band starting at i times the frame
// height, so frame 3 of a 117-high strip starts at y 351.
Picture filmStrip (int frameWidth, int frameHeight, int frames, const std::function<void (juce::Graphics&, int)>& drawFrame)
{
    auto strip = newImage (frameWidth, frameHeight * frames);

    for (int i = 0; i < frames; ++i)
    {
        // A new Graphics for each frame keeps the clip and origin of one frame from adding to the
        // next.
        juce::Graphics g (strip);
        g.reduceClipRegion (0, i * frameHeight, frameWidth, frameHeight);
        g.setOrigin (0, i * frameHeight);
        drawFrame (g, i);
    }

    return pictureOf (strip, Picture::Format::rgba8);
}

// State 0, the resting face, goes on the left; state 1 goes on the right starting at x =
// faceWidth, for example at x 26 in a 26-wide face.
Picture twoStates (int faceWidth, int faceHeight, const std::function<void (juce::Graphics&, bool)>& drawFace)
{
    auto image = newImage (faceWidth * 2, faceHeight);

    for (int state = 0; state < 2; ++state)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (state * faceWidth, 0, faceWidth, faceHeight);
        g.setOrigin (state * faceWidth, 0);
        drawFace (g, state == 1);
    }

    return pictureOf (image, Picture::Format::rgba8);
}
} // namespace artwork
