/*
 * Draws the faces of the lit push switches, the bat-handle toggles and the preset buttons onto a
 * Graphics that the caller has already clipped and offset. Two private helpers do the shared work:
 * drawCap draws the raised or pressed key body, and drawLamp draws a round indicator lens, lit or
 * dark. The three public functions combine these with text, levers or icons, using colours from
 * palette and lettering from labelFont. The catalogue calls each of them twice through twoStates,
 * once with false for the resting face and once with true for the on or pressed face.
 */
#include "ButtonDrawings.h"

#include <algorithm>

namespace artwork
{
namespace
{
// Draws a near-black rim one pixel wider than the lens, then an optional halo, then the lens with
// a diagonal radial gradient, and finally a small specular highlight.
void drawLamp (juce::Graphics& g, juce::Point<float> c, float radius, bool on, juce::Colour colour)
{
    g.setColour (juce::Colour (0xff080808));
    g.fillEllipse (c.x - radius - 1.0f, c.y - radius - 1.0f, radius * 2.0f + 2.0f, radius * 2.0f + 2.0f);

    // Only a lit lamp gets a halo. The halo reaches 2.6 radii from the centre, so with radius 4.2
    // it covers a 21.84-pixel circle, far wider than the lens itself.
    if (on)
    {
        juce::ColourGradient halo (colour.withAlpha (0.55f), c.x, c.y, colour.withAlpha (0.0f), c.x + radius * 2.6f, c.y, true);
        g.setGradientFill (halo);
        g.fillEllipse (c.x - radius * 2.6f, c.y - radius * 2.6f, radius * 5.2f, radius * 5.2f);

        juce::ColourGradient lens (colour.brighter (0.9f), c.x - radius * 0.3f, c.y - radius * 0.3f, colour, c.x + radius, c.y + radius, true);
        g.setGradientFill (lens);
    }
    else
    {
        // An unlit lens uses darkened, less saturated versions of the same colour, so off and on
        // keep the same hue.
        juce::ColourGradient lens (colour.darker (1.6f).withMultipliedSaturation (0.7f), c.x - radius * 0.3f, c.y - radius * 0.3f, colour.darker (3.0f), c.x + radius, c.y + radius, true);
        g.setGradientFill (lens);
    }

    // This fill uses whichever lens gradient the branch above set.
    g.fillEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
    g.setColour (juce::Colour (on ? 0xccffffff : 0x55ffffff));
    g.fillEllipse (c.x - radius * 0.45f, c.y - radius * 0.55f, radius * 0.5f, radius * 0.4f);
}

// The cap is a dark rounded outline with a body inset by one pixel. At rest the body shades from
// light at the top to dark at the bottom; pressed, it stays dark and lightens slightly downwards,
// and its top highlight line is dimmer.
void drawCap (juce::Graphics& g, juce::Rectangle<float> r, bool pressed)
{
    g.setColour (juce::Colour (0xff060708));
    g.fillRoundedRectangle (r, 3.0f);

    const auto body = r.reduced (1.0f);
    juce::ColourGradient fill (juce::Colour (pressed ? 0xff2a2d31 : 0xff575c63), body.getX(), body.getY(),
                               juce::Colour (pressed ? 0xff3a3e44 : 0xff25282c), body.getX(), body.getBottom(), false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (body, 2.5f);

    g.setColour (juce::Colour (pressed ? 0x18ffffff : 0x40ffffff));
    g.drawLine (body.getX() + 2.5f, body.getY() + 0.6f, body.getRight() - 2.5f, body.getY() + 0.6f, 0.8f);
}
} // namespace

// The on state draws the cap pressed. The lamp radius is 14% of the height but at most 3.6: a
// 29-high switch gives 4.06, capped to 3.6. Its centre sits 4 plus radius plus 1 from the left
// edge, so at x 1 it lands at x 9.6.
void drawLitSwitch (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& name, bool on, float textHeight)
{
    drawCap (g, r, on);
    const float lampRadius = std::min (3.6f, r.getHeight() * 0.14f);
    const float lampX = r.getX() + 4.0f + lampRadius + 1.0f;
    drawLamp (g, { lampX, r.getCentreY() }, lampRadius, on, palette::amber);

    // The text starts 2 pixels past the lamp's right edge and keeps 3 pixels from the cap's right
    // edge. drawFittedText allows two lines, so a name such as "SIDE\nCHAIN" breaks at its
    // newline, and it may squeeze text to 80% width before shrinking it.
    const auto textArea = r.withLeft (lampX + lampRadius + 2.0f).withTrimmedRight (3.0f);
    g.setColour (on ? juce::Colour (0xffffe2b0) : palette::silkscreenDim);
    g.setFont (labelFont (textHeight, 0.04f));
    g.drawFittedText (name, textArea.toNearestInt(), juce::Justification::centred, 2, 0.8f);
}

// The lamp centre sits 7.5 below the top edge, and the nut sits at 64% of the height. A 52-high
// face therefore puts the nut at y 33.28.
void drawToggle (juce::Graphics& g, juce::Rectangle<float> r, bool on)
{
    const float cx = r.getCentreX();
    drawLamp (g, { cx, r.getY() + 7.5f }, 4.2f, on, palette::amber);

    const juce::Point<float> nut (cx, r.getY() + r.getHeight() * 0.64f);

    // Mounting plate and nut.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (nut.x - 11.0f, nut.y - 10.0f, 22.0f, 22.0f);
    juce::ColourGradient plate (juce::Colour (0xffd6d7d9), nut.x - 6.0f, nut.y - 9.0f, juce::Colour (0xff5d6066), nut.x + 6.0f, nut.y + 9.0f, false);
    g.setGradientFill (plate);
    g.fillEllipse (nut.x - 10.0f, nut.y - 10.0f, 20.0f, 20.0f);
    g.setColour (juce::Colour (0xff2a2c2f));
    g.drawEllipse (nut.x - 10.0f, nut.y - 10.0f, 20.0f, 20.0f, 0.8f);
    g.setColour (juce::Colour (0xff202225));
    g.fillEllipse (nut.x - 4.5f, nut.y - 4.5f, 9.0f, 9.0f);

    // Lever, seen from the front at an angle: foreshortened towards its tip.
    const float direction = on ? -1.0f : 1.0f;
    // The lever tip is 15 pixels above the nut when on and 15 below it when off. With the nut at y
    // 33.28, the tip is at y 18.28 when on and 48.28 when off.
    const juce::Point<float> tip (nut.x, nut.y + direction * 15.0f);

    // A quadrilateral that narrows from 5.2 pixels wide at the nut to 3.2 at the tip, which gives
    // the foreshortened look.
    juce::Path lever;
    lever.startNewSubPath (nut.x - 2.6f, nut.y);
    lever.lineTo (tip.x - 1.6f, tip.y);
    lever.lineTo (tip.x + 1.6f, tip.y);
    lever.lineTo (nut.x + 2.6f, nut.y);
    lever.closeSubPath();

    // The shadow is the same path, offset by 1.5 pixels right and down.
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillPath (lever, juce::AffineTransform::translation (1.5f, 1.5f));
    juce::ColourGradient chrome (juce::Colour (0xfff4f4f4), nut.x - 2.5f, nut.y, juce::Colour (0xff77797d), nut.x + 2.5f, nut.y, false);
    g.setGradientFill (chrome);
    g.fillPath (lever);

    juce::ColourGradient ball (juce::Colour (0xffffffff), tip.x - 1.5f, tip.y - 1.5f, juce::Colour (0xff8a8c90), tip.x + 3.0f, tip.y + 3.0f, true);
    g.setGradientFill (ball);
    g.fillEllipse (tip.x - 3.4f, tip.y - 3.4f, 6.8f, 6.8f);
    g.setColour (juce::Colour (0x90000000));
    g.drawEllipse (tip.x - 3.4f, tip.y - 3.4f, 6.8f, 6.8f, 0.6f);
}

// The cap rectangle is fixed at 25 by 20, offset by half a pixel, so it fits inside the 26 by 21
// face. Held down, the icon turns amber and moves half a pixel right and down: its centre goes
// from (13, 10.5) to (13.5, 11).
void drawPresetButton (juce::Graphics& g, Icon icon, bool down)
{
    const juce::Rectangle<float> r (0.5f, 0.5f, 25.0f, 20.0f);
    drawCap (g, r, down);

    const auto ink = down ? palette::amber : palette::silkscreen;
    const juce::Point<float> c (r.getCentreX() + (down ? 0.5f : 0.0f), r.getCentreY() + (down ? 0.5f : 0.0f));
    g.setColour (ink);

    switch (icon)
    {
        case Icon::save:
        {
            // A disk.
            const juce::Rectangle<float> disk (c.x - 5.5f, c.y - 5.5f, 11.0f, 11.0f);
            juce::Path body;
            body.startNewSubPath (disk.getX(), disk.getY());
            body.lineTo (disk.getRight() - 2.5f, disk.getY());
            body.lineTo (disk.getRight(), disk.getY() + 2.5f);
            body.lineTo (disk.getRight(), disk.getBottom());
            body.lineTo (disk.getX(), disk.getBottom());
            body.closeSubPath();
            g.strokePath (body, juce::PathStrokeType (1.2f));
            g.fillRect (disk.getX() + 2.5f, disk.getY(), 5.0f, 3.5f);
            g.fillRect (disk.getX() + 2.0f, disk.getY() + 6.5f, 7.0f, 4.5f);
            break;
        }
        case Icon::remove:
        {
            juce::Path cross;
            cross.startNewSubPath (c.x - 4.0f, c.y - 4.0f);
            cross.lineTo (c.x + 4.0f, c.y + 4.0f);
            cross.startNewSubPath (c.x + 4.0f, c.y - 4.0f);
            cross.lineTo (c.x - 4.0f, c.y + 4.0f);
            g.strokePath (cross, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            break;
        }
        case Icon::previous:
        case Icon::next:
        {
            // d mirrors the triangle. For next, the base stands at c.x - 3.5 and the point at c.x
            // + 4.5, so it points right; for previous, both flip and it points left.
            const float d = icon == Icon::next ? 1.0f : -1.0f;
            juce::Path arrow;
            arrow.addTriangle (c.x - d * 3.5f, c.y - 5.0f, c.x - d * 3.5f, c.y + 5.0f, c.x + d * 4.5f, c.y);
            g.fillPath (arrow);
            break;
        }
    }
}
} // namespace artwork
