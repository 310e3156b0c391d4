#pragma once

// The tools every drawing family shares: fonts, colours, geometry and the two picture layouts
// (film strips and two-state pictures).

#include "Picture.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace artwork
{
constexpr float pi = juce::MathConstants<float>::pi;

inline float degrees (float d) noexcept
{
    return d * pi / 180.0f;
}

/** The DejaVu faces the artwork is lettered in, loaded from the Debian font package on first use. */
struct Fonts
{
    juce::Typeface::Ptr condensedBold;
    juce::Typeface::Ptr condensed;
    juce::Typeface::Ptr serifBold;
};

const Fonts& fonts();

juce::Font fontOf (const juce::Typeface::Ptr& typeface, float height, float kerning = 0.0f);
juce::Font labelFont (float height, float kerning = 0.08f);
juce::Font scaleFont (float height);

void drawTextCentred (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& font);

namespace palette
{
inline const juce::Colour silkscreen (0xffe9dfc6);
inline const juce::Colour silkscreenDim (0xffb9b09a);
inline const juce::Colour amber (0xfff0a640);
inline const juce::Colour amberDeep (0xffc9731c);
inline const juce::Colour engraveDark (0xff15181b);
inline const juce::Colour engraveLight (0x22ffffff);
inline const juce::Colour meterInk (0xff2b2118);
inline const juce::Colour meterRed (0xffb52a1f);
} // namespace palette

/** A point at an angle clockwise from straight up (radians). */
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle) noexcept;

/** A cleared, transparent software image. */
juce::Image newImage (int w, int h);

Picture pictureOf (const juce::Image& image, Picture::Format format);

/** Frames of equal size stacked from top to bottom, frame 0 at the top. */
Picture filmStrip (int frameWidth, int frameHeight, int frames, const std::function<void (juce::Graphics&, int)>& drawFrame);

/** Two faces side by side: left resting (off, up), right on or pressed. */
Picture twoStates (int faceWidth, int faceHeight, const std::function<void (juce::Graphics&, bool)>& drawFace);
} // namespace artwork
