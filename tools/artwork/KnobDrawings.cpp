/*
 * Draws the rotary knobs as film strips. knobStrip picks a radius from the frame size, maps each
 * frame index to a share of the sweep and turns it into an angle with knobAngle; drawKnob then
 * paints one whole knob centred in that frame. drawKnob paints step marks, skirt, bevel, pointer
 * and cap in that order, so each layer covers the ones before it. Only the pointer, the index and
 * the lit dot change from frame to frame; the gradients stay fixed. The shadow is drawn separately
 * by drawKnobShadow, for the panel.
 */
#include "KnobDrawings.h"

#include <algorithm>
#include <cmath>

namespace artwork
{
// Centres the sweep on straight up, so proportion 0 gives minus half the sweep and 1 gives plus
// half. For the 270-degree continuous knob, 0.5 gives 0 degrees and 1 gives 135 degrees; degrees()
// then converts the result.
float knobAngle (const KnobScale& scale, float proportion) noexcept
{
    return degrees (-0.5f * scale.sweepDegrees + scale.sweepDegrees * proportion);
}

void drawKnobShadow (juce::Graphics& g, juce::Point<float> c, float radius)
{
    const float r = radius;
    {
        // A radial gradient centred 0.12 r below the knob centre that fades to clear at 1.22 r.
        // The stop at 0.72 keeps it dark most of the way out, and the ellipse shares the same
        // centre and radius, so the fade ends at its edge.
        juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.55f), c.x, c.y + r * 0.12f,
                                     juce::Colours::black.withAlpha (0.0f), c.x, c.y + r * 0.12f + r * 1.22f, true);
        shadow.addColour (0.72, juce::Colours::black.withAlpha (0.42f));
        g.setGradientFill (shadow);
        g.fillEllipse (c.x - r * 1.22f, c.y + r * 0.12f - r * 1.22f, r * 2.44f, r * 2.44f);
    }
}

namespace
{
void drawKnob (juce::Graphics& g, juce::Point<float> c, float radius, float angle, const KnobScale& scale, int litStep)
{
    const float r = radius;

    // Step marks of a stepped knob: every step dim, the chosen one lit.
    if (scale.steps > 0)
    {
        // Dots never drop below a radius of 1.6 pixels. At radius 34 the dot is 2.55; at radius
        // 18.5 the product 1.39 is raised to 1.6.
        const float dotRadius = std::max (1.6f, r * 0.075f);

        for (int s = 0; s < scale.steps; ++s)
        {
            // Step s sits at s/(steps-1), so the first and last marks fall on the ends of the
            // sweep. For ratioKnob, 4 steps over 150 degrees, the marks are at -75, -25, 25 and 75
            // degrees, on a circle 1.2 r out.
            const auto p = onCircle (c, r * 1.2f, knobAngle (scale, (float) s / (float) (scale.steps - 1)));

            // knobStrip passes -1 for a continuous knob, so no dot is lit; for a stepped knob it
            // passes the frame index.
            if (s == litStep)
            {
                // A glow three dot radii wide goes behind the lit dot first, then the bright dot
                // is drawn over it.
                juce::ColourGradient glow (palette::amber.withAlpha (0.55f), p.x, p.y, palette::amber.withAlpha (0.0f), p.x + dotRadius * 3.0f, p.y, true);
                g.setGradientFill (glow);
                g.fillEllipse (p.x - dotRadius * 3.0f, p.y - dotRadius * 3.0f, dotRadius * 6.0f, dotRadius * 6.0f);
                g.setColour (juce::Colour (0xffffd79a));
                g.fillEllipse (p.x - dotRadius, p.y - dotRadius, dotRadius * 2.0f, dotRadius * 2.0f);
            }
            else
            {
                g.setColour (juce::Colour (0xff121314));
                g.fillEllipse (p.x - dotRadius, p.y - dotRadius, dotRadius * 2.0f, dotRadius * 2.0f);
                g.setColour (juce::Colour (0x30ffffff));
                g.drawEllipse (p.x - dotRadius, p.y - dotRadius, dotRadius * 2.0f, dotRadius * 2.0f, 0.6f);
            }
        }
    }

    // Skirt: dark, lit from the top left.
    {
        // The gradient runs vertically in frame space rather than turning with the angle, so the
        // light stays at the top as the knob turns.
        juce::ColourGradient skirt (juce::Colour (0xff55585e), c.x, c.y - r, juce::Colour (0xff0d0e10), c.x, c.y + r, false);
        skirt.addColour (0.45, juce::Colour (0xff25272b));
        g.setGradientFill (skirt);
        g.fillEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);

        g.setColour (juce::Colour (0xff050505));
        g.drawEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f, 1.0f);

        // Only the upper rim gets the highlight, fading to nothing at the horizontal centre line.
        juce::ColourGradient rim (juce::Colour (0x66ffffff), c.x, c.y - r, juce::Colour (0x00ffffff), c.x, c.y, false);
        g.setGradientFill (rim);
        g.drawEllipse (c.x - r + 1.0f, c.y - r + 1.0f, r * 2.0f - 2.0f, r * 2.0f - 2.0f, 1.0f);
    }

    // A turned step between skirt and cap.
    {
        const float br = r * 0.80f;
        juce::ColourGradient bevel (juce::Colour (0x50ffffff), c.x, c.y - br, juce::Colour (0x30000000), c.x, c.y + br, false);
        g.setGradientFill (bevel);
        g.drawEllipse (c.x - br, c.y - br, br * 2.0f, br * 2.0f, 1.0f);
    }

    // Pointer line on the skirt.
    {
        // The pointer runs from 0.70 r to 0.97 r, just outside the cap's 0.68 r, so it shows on
        // the skirt. The wide dark stroke goes down first and the thin light one over it, which
        // gives the pointer an outline.
        juce::Path pointer;
        pointer.startNewSubPath (onCircle (c, r * 0.70f, angle));
        pointer.lineTo (onCircle (c, r * 0.97f, angle));
        g.setColour (juce::Colour (0xff0a0a0a));
        g.strokePath (pointer, juce::PathStrokeType (r * 0.13f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (palette::silkscreen);
        g.strokePath (pointer, juce::PathStrokeType (r * 0.075f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Machined aluminium cap.
    {
        const float cr = r * 0.68f;
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // The cap's own drop shadow, 0.8 pixels lower and one pixel wider than the cap.
        g.fillEllipse (c.x - cr - 0.5f, c.y - cr + 0.8f, cr * 2.0f + 1.0f, cr * 2.0f + 1.0f);

        juce::ColourGradient cap (juce::Colour (0xffe4e4e2), c.x, c.y - cr, juce::Colour (0xff6c6e72), c.x, c.y + cr, false);
        cap.addColour (0.5, juce::Colour (0xffa9abae));
        g.setGradientFill (cap);
        g.fillEllipse (c.x - cr, c.y - cr, cr * 2.0f, cr * 2.0f);

        // Sheen across the upper half of the cap.
        juce::ColourGradient sheen (juce::Colour (0x60ffffff), c.x, c.y - cr, juce::Colour (0x00ffffff), c.x, c.y, false);
        g.setGradientFill (sheen);
        g.fillEllipse (c.x - cr * 0.8f, c.y - cr * 0.95f, cr * 1.6f, cr * 1.1f);

        g.setColour (juce::Colour (0x80000000));
        g.drawEllipse (c.x - cr, c.y - cr, cr * 2.0f, cr * 2.0f, 0.8f);

        // Engraved index on the cap.
        juce::Path index;
        // The index follows the same angle as the skirt pointer, and its width never drops below
        // 1.4 pixels.
        index.startNewSubPath (onCircle (c, cr * 0.25f, angle));
        index.lineTo (onCircle (c, cr * 0.9f, angle));
        g.setColour (juce::Colour (0xff1a1a1a));
        g.strokePath (index, juce::PathStrokeType (std::max (1.4f, r * 0.065f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}
} // namespace

// Any frame over 100 pixels gets the large radius: a 117-pixel frame gives 34, a 60-pixel frame
// 18.5.
float knobRadius (int frameSize) noexcept
{
    return frameSize > 100 ? 34.0f : 18.5f;
}

Picture knobStrip (int size, int frames, const KnobScale& scale)
{
    const float radius = knobRadius (size);

    return filmStrip (size, size, frames, [&] (juce::Graphics& g, int frame) {
                          // Frame f of n maps to f/(n-1), so the first frame shows the start of
                          // the sweep and the last frame its end. With frames equal to steps,
                          // frame and step indices coincide, and each frame lights the dot its
                          // pointer aims at.
                          const float proportion = (float) frame / (float) (frames - 1);
                          drawKnob (g, { size * 0.5f, size * 0.5f }, radius, knobAngle (scale, proportion), scale, scale.steps > 0 ? frame : -1); });
}
} // namespace artwork
