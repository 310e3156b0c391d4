#pragma once

// The gain-reduction meter and the level meter's LEDs. The needle meter's face lies in the
// background, its needle in a strip of its own, and both share one geometry in the 130 x 56 window.

#include "DrawingKit.h"

namespace artwork
{
namespace vu
{
/** The printed scale, in the window's own 130 x 56 coordinates. */
void drawFace (juce::Graphics& g);

/** The metal frame around a needle window, in panel coordinates. */
void drawBezel (juce::Graphics& g, juce::Rectangle<float> window);
} // namespace vu

/** The needle over its whole swing, 130 bands of 130 x 56. */
Picture needleStrip();

/** A larger needle strip of its own (201 x 79, 96 frames). */
Picture standaloneMeterStrip();

/** The level meter's LED column lighting up row by row, 141 frames of 4 x 140. */
Picture ledStrip();

/** The level meter's clip LED, off and on, 4 x 2. */
Picture clipLed();
} // namespace artwork
