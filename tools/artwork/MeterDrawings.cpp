/*
 * Draws the gain-reduction meters in one shared geometry: a pivot 44 pixels below the bottom of a
 * 130 x 56 window, a half sweep of 40 degrees and a scale radius of 80. drawFace places each
 * printed mark through positionFor and angleFor, and drawNeedle also goes through angleFor. The
 * needle strips therefore line up with the printed face because both use the same constants. The
 * file also builds the LED column strip and the fixed clip-LED picture.
 */
#include "MeterDrawings.h"

#include <cmath>

namespace artwork
{
namespace vu
{
namespace
{
const juce::Point<float> pivot { 65.0f, 100.0f };
const float halfSweep = degrees (40.0f);
const float scaleRadius = 80.0f;

float angleFor (float position) noexcept
{
    // Maps a needle position from 0 to 1 linearly onto -40 to +40 degrees; 0.5 points straight up.
    return -halfSweep + 2.0f * halfSweep * position;
}

// Needle position for a gain change in dB, as the processor moves the needle.
float positionFor (double gainDb)
{
    // Turns the dB value into a linear amplitude, shifted by 2.15 dB, and puts it through a
    // fifth-degree polynomial to get the position; at 0 dB, b is about 0.78.
    const double b = std::pow (10.0, (gainDb - 2.15) / 20.0);
    const double p = ((((0.3941142 * b + 0.000265126) + 1.47376 * b * b) - 2.784559 * std::pow (b, 3.0)) + 3.744436 * std::pow (b, 4.0)) - 1.828593 * std::pow (b, 5.0);
    return (float) p;
}

void drawNeedle (juce::Graphics& g, float angle)
{
    // The needle runs from 30 pixels out to 4 pixels past the scale arc. The pivot lies below the
    // window, so only the outer part falls inside the frame.
    const auto tip = onCircle (pivot, scaleRadius + 4.0f, angle);
    const auto base = onCircle (pivot, 30.0f, angle);

    juce::Path needle;
    needle.startNewSubPath (base);
    needle.lineTo (tip);

    g.setColour (juce::Colour (0x38000000));
    // A soft shadow stroke, offset 1.6 and 1.4 pixels, goes down first, then the needle itself
    // over it.
    g.strokePath (needle, juce::PathStrokeType (1.6f), juce::AffineTransform::translation (1.6f, 1.4f));
    g.setColour (juce::Colour (0xff17130f));
    g.strokePath (needle, juce::PathStrokeType (1.3f));

    // The hood over the pivot.
    juce::Path hood;
    // A half ellipse with radii 19 and 13 around 65,61, which is below the window's bottom edge at
    // 56. Its top reaches y 48, so only the band from 48 to 56 shows, covering the foot of the
    // needle.
    hood.addCentredArc (65.0f, 61.0f, 19.0f, 13.0f, 0.0f, -pi * 0.5f, pi * 0.5f, true);
    hood.closeSubPath();
    juce::ColourGradient hoodFill (juce::Colour (0xff3b3d41), 65.0f, 46.0f, juce::Colour (0xff0e0f11), 65.0f, 56.0f, false);
    g.setGradientFill (hoodFill);
    g.fillPath (hood);
    g.setColour (juce::Colour (0x40ffffff));
    g.strokePath (hood, juce::PathStrokeType (0.6f));
}
} // namespace

void drawFace (juce::Graphics& g)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 130.0f, 56.0f);

    // A radial backlight centred at 65,44 that reaches 90 pixels out, warm at the centre and
    // darker at the edges.
    juce::ColourGradient light (juce::Colour (0xfff8ebc4), 65.0f, 44.0f, juce::Colour (0xffc99f5c), 65.0f + 90.0f, 44.0f, true);
    light.addColour (0.55, juce::Colour (0xffecd39b));
    g.setGradientFill (light);
    g.fillRect (area);

    const auto ink = palette::meterInk;
    // zeroPosition splits the scale: the ink arc runs from -20 dB up to it, and the red arc from
    // it to +2 dB; each arc is stretched 1.5 degrees past its outer end.
    const float zeroPosition = positionFor (0.0);

    // Red zone beyond 0.
    {
        juce::Path red;
        red.addCentredArc (pivot.x, pivot.y, scaleRadius + 1.5f, scaleRadius + 1.5f, 0.0f, angleFor (zeroPosition), angleFor (positionFor (2.0)) + degrees (1.5f), true);
        g.setColour (palette::meterRed);
        g.strokePath (red, juce::PathStrokeType (3.0f));
    }

    // Main arc.
    {
        juce::Path arc;
        arc.addCentredArc (pivot.x, pivot.y, scaleRadius, scaleRadius, 0.0f, angleFor (positionFor (-20.0)) - degrees (1.5f), angleFor (zeroPosition), true);
        g.setColour (ink);
        g.strokePath (arc, juce::PathStrokeType (0.9f));
    }

    struct Mark
    {
        double db;
        const char* text;
    };

    // The -2 mark has no text, so it gets the shorter, thinner tick; marks above 0 dB print in
    // red.
    const Mark marks[] = { { -20, "20" }, { -10, "10" }, { -7, "7" }, { -5, "5" }, { -3, "3" }, { -2, nullptr }, { -1, "1" }, { 0, "0" }, { 1, "+1" }, { 2, "+2" } };

    for (const auto& m : marks)
    {
        const float a = angleFor (positionFor (m.db));
        const bool red = m.db > 0.0;
        g.setColour (red ? palette::meterRed : ink);
        g.drawLine (juce::Line<float> (onCircle (pivot, scaleRadius - 0.5f, a), onCircle (pivot, scaleRadius + (m.text != nullptr ? 6.0f : 4.0f), a)), m.text != nullptr ? 1.1f : 0.8f);

        if (m.text != nullptr)
            drawTextCentred (g, m.text, onCircle (pivot, scaleRadius + 11.0f, a), labelFont (7.0f, 0.0f));
    }

    // Minor ticks between -20 and -10.
    for (double db = -19.0; db < -10.0; db += 3.0)
    {
        // db takes the values -19, -16 and -13; the loop stops before -10, which already has a
        // labelled mark.
        const float a = angleFor (positionFor (db));
        g.setColour (ink);
        g.drawLine (juce::Line<float> (onCircle (pivot, scaleRadius - 0.5f, a), onCircle (pivot, scaleRadius + 3.0f, a)), 0.7f);
    }

    g.setColour (ink.withAlpha (0.85f));
    drawTextCentred (g, "GAIN REDUCTION", { 65.0f, 41.0f }, labelFont (6.0f, 0.12f));

    // Shade along the window's upper edge, as if the glass were set into the panel.
    juce::ColourGradient shade (juce::Colour (0x50000000), 0.0f, 0.0f, juce::Colour (0x00000000), 0.0f, 6.0f, false);
    g.setGradientFill (shade);
    g.fillRect (area);
}

void drawBezel (juce::Graphics& g, juce::Rectangle<float> window)
{
    // The bezel reaches 5 pixels past the window with rounded corners. The black fill one pixel
    // around the window is drawn last, and the face painted over the window afterwards leaves it
    // as a thin dark outline.
    const auto outer = window.expanded (5.0f);
    juce::ColourGradient metal (juce::Colour (0xff6a6f76), outer.getX(), outer.getY(), juce::Colour (0xff1c1e21), outer.getX(), outer.getBottom(), false);
    g.setGradientFill (metal);
    g.fillRoundedRectangle (outer, 4.0f);
    g.setColour (juce::Colour (0xff0a0b0c));
    g.drawRoundedRectangle (outer, 4.0f, 1.0f);
    g.setColour (juce::Colour (0xff050505));
    g.fillRect (window.expanded (1.0f));
}
} // namespace vu

Picture ledStrip()
{
    // Frame f lights the bottom f rows, so frame 0 is dark and frame 140 is full. A row's colour
    // depends on its height from the bottom: green to yellow over the lower 60%, yellow to red
    // over the next 30%, and held at red above that. Row 0 has height 1.0, and (1.0 - 0.6) / 0.3 =
    // 1.33 is clamped to 1, which gives pure red.
    return filmStrip (4, 140, 141, [] (juce::Graphics& g, int frame) {
                          for (int row = 140 - frame; row < 140; ++row)
                          {
                              const float height = (float) (139 - row) / 139.0f;
                              const auto colour = height < 0.6f ? juce::Colour (0xff3ccf4e).interpolatedWith (juce::Colour (0xffe8d23a), height / 0.6f)
                                                                : juce::Colour (0xffe8d23a).interpolatedWith (juce::Colour (0xffe5372a), std::min (1.0f, (height - 0.6f) / 0.3f));
                              g.setColour (colour);
                              g.fillRect (0, row, 4, 1);
                              g.setColour (juce::Colour (0x40ffffff));
                              // A faint highlight in column 1 of every lit row.
                              g.fillRect (1, row, 1, 1);
                          } });
}

Picture clipLed()
{
    Picture p;
    p.width = 4;
    p.height = 2;
    p.format = Picture::Format::rgb8;
    // Two rows of four RGB pixels, 24 samples, given directly instead of drawn.
    p.samples = { 214, 52, 40, 246, 96, 78, 246, 96, 78, 214, 52, 40, 168, 24, 18, 200, 36, 28, 200, 36, 28, 168, 24, 18 };
    return p;
}

Picture needleStrip()
{
    // Frame f uses position (f + 0.5)/129, so frame 0 sits at about 0.004 and frame 129 at about
    // 1.004.
    return filmStrip (130, 56, 130, [] (juce::Graphics& g, int frame) { vu::drawNeedle (g, vu::angleFor (((float) frame + 0.5f) / 129.0f)); });
}

Picture standaloneMeterStrip()
{
    return filmStrip (201, 79, 96, [] (juce::Graphics& g, int frame) {
                          // Scales the 130 x 56 geometry by 79/56, about 1.41, to fill the height;
                          // the scaled width of about 183 pixels is centred in 201, leaving about
                          // 9 pixels on each side. Frame f uses f/95, so the first and last frames
                          // reach the exact ends of the swing.
                          const float scale = 79.0f / 56.0f;
                          g.addTransform (juce::AffineTransform::scale (scale).translated ((201.0f - 130.0f * scale) * 0.5f, 0.0f));
                          vu::drawNeedle (g, vu::angleFor ((float) frame / 95.0f)); });
}
} // namespace artwork
