#include "Drawings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace artwork
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

float degrees (float d) noexcept { return d * pi / 180.0f; }

//==============================================================================
// Fonts come from files of the Debian font package, never from whatever the machine has installed.

juce::Typeface::Ptr loadTypeface (const char* fileName)
{
    const auto file = juce::File ("/usr/share/fonts/truetype/dejavu").getChildFile (fileName);
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        throw std::runtime_error ("cannot read the font " + file.getFullPathName().toStdString() + " (install fonts-dejavu-core)");

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

struct Fonts
{
    juce::Typeface::Ptr condensedBold = loadTypeface ("DejaVuSansCondensed-Bold.ttf");
    juce::Typeface::Ptr condensed = loadTypeface ("DejaVuSansCondensed.ttf");
    juce::Typeface::Ptr serifBold = loadTypeface ("DejaVuSerifCondensed-Bold.ttf");
};

std::unique_ptr<Fonts>& fontStore()
{
    static std::unique_ptr<Fonts> store;
    return store;
}

const Fonts& fonts()
{
    auto& store = fontStore();

    if (store == nullptr)
        store = std::make_unique<Fonts>();

    return *store;
}

juce::Font fontOf (const juce::Typeface::Ptr& typeface, float height, float kerning = 0.0f)
{
    return juce::Font (typeface).withHeight (height).withExtraKerningFactor (kerning);
}

juce::Font labelFont (float height, float kerning = 0.08f) { return fontOf (fonts().condensedBold, height, kerning); }
juce::Font scaleFont (float height) { return fontOf (fonts().condensed, height, 0.0f); }

void drawTextCentred (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& font)
{
    g.setFont (font);
    const float w = font.getStringWidthFloat (text) + 4.0f;
    const float h = font.getHeight();
    g.drawText (text, juce::Rectangle<float> (centre.x - w * 0.5f, centre.y - h * 0.5f, w, h), juce::Justification::centred, false);
}

//==============================================================================
namespace palette
{
const juce::Colour silkscreen (0xffe9dfc6);
const juce::Colour silkscreenDim (0xffb9b09a);
const juce::Colour amber (0xfff0a640);
const juce::Colour amberDeep (0xffc9731c);
const juce::Colour engraveDark (0xff15181b);
const juce::Colour engraveLight (0x22ffffff);
const juce::Colour meterInk (0xff2b2118);
const juce::Colour meterRed (0xffb52a1f);
} // namespace palette

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle) noexcept
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

juce::Image newImage (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType()); }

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

/** Frames of equal size stacked from top to bottom, frame 0 at the top. */
Picture filmStrip (int frameWidth, int frameHeight, int frames, const std::function<void (juce::Graphics&, int)>& drawFrame)
{
    auto strip = newImage (frameWidth, frameHeight * frames);

    for (int i = 0; i < frames; ++i)
    {
        juce::Graphics g (strip);
        g.reduceClipRegion (0, i * frameHeight, frameWidth, frameHeight);
        g.setOrigin (0, i * frameHeight);
        drawFrame (g, i);
    }

    return pictureOf (strip, Picture::Format::rgba8);
}

/** Two faces side by side: left resting (off, up), right on or pressed. */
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

//==============================================================================
// Knobs. Angles are clockwise from straight up; lighting stays fixed while the knob turns.

struct KnobScale
{
    int steps = 0;          // 0 for a continuous knob
    float sweepDegrees = 270.0f;
};

float knobAngle (const KnobScale& scale, float proportion) noexcept
{
    return degrees (-0.5f * scale.sweepDegrees + scale.sweepDegrees * proportion);
}

const KnobScale continuousKnob { 0, 270.0f };
const KnobScale ratioKnob { 4, 150.0f };
const KnobScale timeKnob { 6, 250.0f };
const KnobScale freqKnob { 5, 240.0f };

/** The knob's soft shadow on the panel; it never turns, so it is printed on the plate. */
void drawKnobShadow (juce::Graphics& g, juce::Point<float> c, float radius)
{
    const float r = radius;
    {
        juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.55f), c.x, c.y + r * 0.12f,
                                     juce::Colours::black.withAlpha (0.0f), c.x, c.y + r * 0.12f + r * 1.22f, true);
        shadow.addColour (0.72, juce::Colours::black.withAlpha (0.42f));
        g.setGradientFill (shadow);
        g.fillEllipse (c.x - r * 1.22f, c.y + r * 0.12f - r * 1.22f, r * 2.44f, r * 2.44f);
    }

}

void drawKnob (juce::Graphics& g, juce::Point<float> c, float radius, float angle, const KnobScale& scale, int litStep)
{
    const float r = radius;

    // Step marks of a stepped knob: every step dim, the chosen one lit.
    if (scale.steps > 0)
    {
        const float dotRadius = std::max (1.6f, r * 0.075f);

        for (int s = 0; s < scale.steps; ++s)
        {
            const auto p = onCircle (c, r * 1.2f, knobAngle (scale, (float) s / (float) (scale.steps - 1)));

            if (s == litStep)
            {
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
        juce::ColourGradient skirt (juce::Colour (0xff55585e), c.x, c.y - r, juce::Colour (0xff0d0e10), c.x, c.y + r, false);
        skirt.addColour (0.45, juce::Colour (0xff25272b));
        g.setGradientFill (skirt);
        g.fillEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);

        g.setColour (juce::Colour (0xff050505));
        g.drawEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f, 1.0f);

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
        index.startNewSubPath (onCircle (c, cr * 0.25f, angle));
        index.lineTo (onCircle (c, cr * 0.9f, angle));
        g.setColour (juce::Colour (0xff1a1a1a));
        g.strokePath (index, juce::PathStrokeType (std::max (1.4f, r * 0.065f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

float knobRadius (int frameSize) noexcept { return frameSize > 100 ? 34.0f : 18.5f; }

Picture knobStrip (int size, int frames, const KnobScale& scale)
{
    const float radius = knobRadius (size);

    return filmStrip (size, size, frames, [&] (juce::Graphics& g, int frame)
                      {
                          const float proportion = (float) frame / (float) (frames - 1);
                          drawKnob (g, { size * 0.5f, size * 0.5f }, radius, knobAngle (scale, proportion), scale, scale.steps > 0 ? frame : -1);
                      });
}

//==============================================================================
// The gain-reduction meter. Its face lies in the background, its needle in a strip of its own,
// and both share one geometry in the 130 x 56 window.

namespace vu
{
const juce::Point<float> pivot { 65.0f, 100.0f };
const float halfSweep = degrees (40.0f);
const float scaleRadius = 80.0f;

float angleFor (float position) noexcept { return -halfSweep + 2.0f * halfSweep * position; }

// Needle position for a gain change in dB, as the processor moves the needle.
float positionFor (double gainDb)
{
    const double b = std::pow (10.0, (gainDb - 2.15) / 20.0);
    const double p = ((((0.3941142 * b + 0.000265126) + 1.47376 * b * b) - 2.784559 * std::pow (b, 3.0)) + 3.744436 * std::pow (b, 4.0)) - 1.828593 * std::pow (b, 5.0);
    return (float) p;
}

void drawFace (juce::Graphics& g)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 130.0f, 56.0f);

    juce::ColourGradient light (juce::Colour (0xfff8ebc4), 65.0f, 44.0f, juce::Colour (0xffc99f5c), 65.0f + 90.0f, 44.0f, true);
    light.addColour (0.55, juce::Colour (0xffecd39b));
    g.setGradientFill (light);
    g.fillRect (area);

    const auto ink = palette::meterInk;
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

void drawNeedle (juce::Graphics& g, float angle)
{
    const auto tip = onCircle (pivot, scaleRadius + 4.0f, angle);
    const auto base = onCircle (pivot, 30.0f, angle);

    juce::Path needle;
    needle.startNewSubPath (base);
    needle.lineTo (tip);

    g.setColour (juce::Colour (0x38000000));
    g.strokePath (needle, juce::PathStrokeType (1.6f), juce::AffineTransform::translation (1.6f, 1.4f));
    g.setColour (juce::Colour (0xff17130f));
    g.strokePath (needle, juce::PathStrokeType (1.3f));

    // The hood over the pivot.
    juce::Path hood;
    hood.addCentredArc (65.0f, 61.0f, 19.0f, 13.0f, 0.0f, -pi * 0.5f, pi * 0.5f, true);
    hood.closeSubPath();
    juce::ColourGradient hoodFill (juce::Colour (0xff3b3d41), 65.0f, 46.0f, juce::Colour (0xff0e0f11), 65.0f, 56.0f, false);
    g.setGradientFill (hoodFill);
    g.fillPath (hood);
    g.setColour (juce::Colour (0x40ffffff));
    g.strokePath (hood, juce::PathStrokeType (0.6f));
}

void drawBezel (juce::Graphics& g, juce::Rectangle<float> window)
{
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

//==============================================================================
// Lit buttons and switches.

void drawLamp (juce::Graphics& g, juce::Point<float> c, float radius, bool on, juce::Colour colour)
{
    g.setColour (juce::Colour (0xff080808));
    g.fillEllipse (c.x - radius - 1.0f, c.y - radius - 1.0f, radius * 2.0f + 2.0f, radius * 2.0f + 2.0f);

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
        juce::ColourGradient lens (colour.darker (1.6f).withMultipliedSaturation (0.7f), c.x - radius * 0.3f, c.y - radius * 0.3f, colour.darker (3.0f), c.x + radius, c.y + radius, true);
        g.setGradientFill (lens);
    }

    g.fillEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
    g.setColour (juce::Colour (on ? 0xccffffff : 0x55ffffff));
    g.fillEllipse (c.x - radius * 0.45f, c.y - radius * 0.55f, radius * 0.5f, radius * 0.4f);
}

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

/** A lit push switch: lamp on the left, engraved name beside it. */
void drawLitSwitch (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& name, bool on, float textHeight)
{
    drawCap (g, r, on);
    const float lampRadius = std::min (3.6f, r.getHeight() * 0.14f);
    const float lampX = r.getX() + 4.0f + lampRadius + 1.0f;
    drawLamp (g, { lampX, r.getCentreY() }, lampRadius, on, palette::amber);

    const auto textArea = r.withLeft (lampX + lampRadius + 2.0f).withTrimmedRight (3.0f);
    g.setColour (on ? juce::Colour (0xffffe2b0) : palette::silkscreenDim);
    g.setFont (labelFont (textHeight, 0.04f));
    g.drawFittedText (name, textArea.toNearestInt(), juce::Justification::centred, 2, 0.8f);
}

/** A bat-handle toggle: lamp above, lever up when on. */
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
    const juce::Point<float> tip (nut.x, nut.y + direction * 15.0f);

    juce::Path lever;
    lever.startNewSubPath (nut.x - 2.6f, nut.y);
    lever.lineTo (tip.x - 1.6f, tip.y);
    lever.lineTo (tip.x + 1.6f, tip.y);
    lever.lineTo (nut.x + 2.6f, nut.y);
    lever.closeSubPath();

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

enum class Icon
{
    save,
    remove,
    previous,
    next
};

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
            const float d = icon == Icon::next ? 1.0f : -1.0f;
            juce::Path arrow;
            arrow.addTriangle (c.x - d * 3.5f, c.y - 5.0f, c.x - d * 3.5f, c.y + 5.0f, c.x + d * 4.5f, c.y);
            g.fillPath (arrow);
            break;
        }
    }
}

//==============================================================================
// The panel.

struct KnobPlace
{
    juce::Rectangle<float> bounds;
    juce::Point<float> centre() const noexcept { return bounds.getCentre(); }
};

const KnobPlace mixPlace { { 84, 259, 60, 60 } };
const KnobPlace inputPlace { { 149, 259, 60, 60 } };
const KnobPlace thresholdPlace { { 242, 212, 117, 117 } };
const KnobPlace ratioPlace { { 355, 212, 117, 117 } };
const KnobPlace attackPlace { { 475, 212, 117, 117 } };
const KnobPlace releasePlace { { 592, 212, 117, 117 } };
const KnobPlace makeupPlace { { 710, 212, 117, 117 } };
const KnobPlace freqPlace { { 681, 104, 60, 60 } };
const KnobPlace liftPlace { { 756, 104, 60, 60 } };

const juce::Rectangle<float> needleWindow1 { 261, 84, 130, 56 };
const juce::Rectangle<float> needleWindow2 { 494, 84, 130, 56 };

struct ScaleLabel
{
    float proportion;
    const char* text;
};

void drawContinuousScale (juce::Graphics& g, const KnobPlace& place, bool big, int ticks, std::initializer_list<ScaleLabel> labels)
{
    const auto c = place.centre();
    const float inner = big ? 38.5f : 21.5f;
    const float major = big ? 43.5f : 25.0f;
    const float minor = big ? 41.5f : 23.5f;
    const float textRadius = big ? 50.5f : 31.0f;

    for (int i = 0; i <= ticks; ++i)
    {
        const float a = knobAngle (continuousKnob, (float) i / (float) ticks);
        const bool isMajor = i == 0 || i == ticks;
        g.setColour (palette::silkscreen.withAlpha (isMajor ? 1.0f : 0.8f));
        g.drawLine (juce::Line<float> (onCircle (c, inner, a), onCircle (c, isMajor ? major : minor, a)), isMajor ? 1.3f : 0.9f);
    }

    for (const auto& l : labels)
    {
        const float a = knobAngle (continuousKnob, l.proportion);
        g.setColour (palette::silkscreen);
        g.drawLine (juce::Line<float> (onCircle (c, inner, a), onCircle (c, major, a)), 1.3f);
        // Wide labels at the sides move out so that they clear the ticks.
        const auto font = scaleFont (big ? 9.0f : 7.5f);
        const float push = std::max (0.0f, 0.5f * font.getStringWidthFloat (l.text) - font.getHeight() * 0.45f) * std::abs (std::sin (a));
        drawTextCentred (g, l.text, onCircle (c, textRadius + push, a), font);
    }
}

void drawSteppedScale (juce::Graphics& g, const KnobPlace& place, const KnobScale& scale, bool big, std::initializer_list<const char*> labels)
{
    const auto c = place.centre();
    const float textRadius = big ? 52.0f : 31.5f;
    int step = 0;

    for (const char* text : labels)
    {
        const float a = knobAngle (scale, (float) step / (float) (scale.steps - 1));
        g.setColour (palette::silkscreen);
        const auto font = scaleFont (big ? 9.5f : 7.5f);
        const float push = std::max (0.0f, 0.5f * font.getStringWidthFloat (text) - font.getHeight() * 0.45f) * std::abs (std::sin (a));
        drawTextCentred (g, text, onCircle (c, textRadius + push, a), font);
        ++step;
    }
}

void drawKnobTitle (juce::Graphics& g, const KnobPlace& place, float y, const juce::String& title, const juce::String& unit, bool big)
{
    g.setColour (palette::silkscreen);
    drawTextCentred (g, title, { place.centre().x, y }, labelFont (big ? 11.5f : 9.5f, 0.14f));

    if (unit.isNotEmpty())
    {
        g.setColour (palette::silkscreenDim);
        drawTextCentred (g, unit, { place.centre().x, y + (big ? 11.0f : 9.5f) }, scaleFont (big ? 8.0f : 7.0f));
    }
}

void drawScrew (juce::Graphics& g, juce::Point<float> c, float slotAngle)
{
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillEllipse (c.x - 5.0f, c.y - 4.0f, 10.5f, 10.5f);
    juce::ColourGradient head (juce::Colour (0xffcfd0d2), c.x - 3.0f, c.y - 4.0f, juce::Colour (0xff4a4d52), c.x + 3.0f, c.y + 4.5f, false);
    g.setGradientFill (head);
    g.fillEllipse (c.x - 4.5f, c.y - 4.5f, 9.0f, 9.0f);
    g.setColour (juce::Colour (0xff222427));
    g.drawEllipse (c.x - 4.5f, c.y - 4.5f, 9.0f, 9.0f, 0.6f);
    g.drawLine (juce::Line<float> (onCircle (c, 3.6f, slotAngle), onCircle (c, 3.6f, slotAngle + pi)), 1.4f);
}

void drawRecess (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    g.setColour (juce::Colour (0x55ffffff));
    g.drawRoundedRectangle (r.expanded (1.0f).translated (0.0f, 0.6f), corner + 1.0f, 0.8f);
    juce::ColourGradient well (juce::Colour (0xff0c0d0f), r.getX(), r.getY(), juce::Colour (0xff1d2024), r.getX(), r.getBottom(), false);
    g.setGradientFill (well);
    g.fillRoundedRectangle (r, corner);
}

void drawGroove (juce::Graphics& g, juce::Line<float> line)
{
    g.setColour (palette::engraveDark.withAlpha (0.8f));
    g.drawLine (line, 1.0f);
    g.setColour (palette::engraveLight);
    g.drawLine (line.getStart().x + (line.getStart().x == line.getEnd().x ? 1.0f : 0.0f), line.getStart().y + (line.getStart().y == line.getEnd().y ? 1.0f : 0.0f),
                line.getEnd().x + (line.getStart().x == line.getEnd().x ? 1.0f : 0.0f), line.getEnd().y + (line.getStart().y == line.getEnd().y ? 1.0f : 0.0f), 1.0f);
}

/** Everything printed, cut or mounted on the plate, over a transparent ground. */
juce::Image drawPanelLayer()
{
    auto layer = newImage (900, 388);
    juce::Graphics g (layer);

    // Plate edge and the border engraving.
    g.setColour (juce::Colour (0x60ffffff));
    g.drawRect (0.0f, 0.0f, 900.0f, 1.0f);
    g.setColour (juce::Colour (0xa0000000));
    g.drawRect (0.0f, 387.0f, 900.0f, 1.0f);
    g.setColour (palette::engraveDark.withAlpha (0.7f));
    g.drawRoundedRectangle (juce::Rectangle<float> (7.5f, 7.5f, 885.0f, 373.0f), 5.0f, 1.0f);
    g.setColour (palette::engraveLight);
    g.drawRoundedRectangle (juce::Rectangle<float> (8.5f, 8.5f, 885.0f, 373.0f), 5.0f, 1.0f);

    drawScrew (g, { 18.0f, 18.0f }, degrees (30.0f));
    drawScrew (g, { 882.0f, 18.0f }, degrees (-20.0f));
    drawScrew (g, { 18.0f, 370.0f }, degrees (75.0f));
    drawScrew (g, { 882.0f, 370.0f }, degrees (10.0f));

    // Name plate.
    {
        g.setColour (juce::Colour (0x50000000));
        drawTextCentred (g, "VELTRAXON", { 451.0f, 40.0f }, fontOf (fonts().serifBold, 31.0f, 0.16f));
        juce::ColourGradient gold (juce::Colour (0xfff7c97a), 0.0f, 26.0f, palette::amberDeep, 0.0f, 52.0f, false);
        g.setGradientFill (gold);
        drawTextCentred (g, "VELTRAXON", { 450.0f, 39.0f }, fontOf (fonts().serifBold, 31.0f, 0.16f));

        g.setColour (palette::silkscreenDim);
        drawTextCentred (g, "STEREO  COMPRESSOR", { 450.0f, 63.0f }, labelFont (8.5f, 0.45f));
        g.setColour (palette::amberDeep.withAlpha (0.8f));
        g.fillRect (300.0f, 62.5f, 56.0f, 1.0f);
        g.fillRect (544.0f, 62.5f, 56.0f, 1.0f);
    }

    // Preset section.
    g.setColour (palette::silkscreen);
    g.setFont (labelFont (9.0f, 0.2f));
    g.drawText ("PRESET", juce::Rectangle<float> (76.0f, 40.0f, 150.0f, 12.0f), juce::Justification::centredLeft, false);
    drawRecess (g, { 75.0f, 55.0f, 150.0f, 30.0f }, 3.0f);

    // Oversampling.
    g.setColour (palette::silkscreen);
    drawTextCentred (g, "OVERSAMPLING", { 802.5f, 21.0f }, labelFont (8.0f, 0.16f));
    drawRecess (g, { 765.0f, 30.0f, 75.0f, 21.0f }, 3.0f);

    // Meters.
    for (const auto& window : { needleWindow1, needleWindow2 })
    {
        vu::drawBezel (g, window);
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (window.toNearestInt());
        g.setOrigin (window.getPosition().toInt());
        vu::drawFace (g);
    }

    g.setColour (palette::silkscreen);
    drawTextCentred (g, "AUTO GAIN", { 442.5f, 154.0f }, labelFont (8.5f, 0.14f));

    // Section lines.
    drawGroove (g, { 229.5f, 128.0f, 229.5f, 352.0f });
    drawGroove (g, { 664.0f, 195.5f, 872.0f, 195.5f });
    drawGroove (g, { 664.0f, 78.0f, 664.0f, 186.0f });

    for (const auto* place : { &mixPlace, &inputPlace, &freqPlace, &liftPlace })
        drawKnobShadow (g, place->centre(), knobRadius (60));

    for (const auto* place : { &thresholdPlace, &ratioPlace, &attackPlace, &releasePlace, &makeupPlace })
        drawKnobShadow (g, place->centre(), knobRadius (117));

    g.setColour (palette::silkscreenDim);
    drawTextCentred (g, "SOFT CLIP", { 108.0f, 252.0f }, labelFont (7.0f, 0.2f));

    // Small knobs on the left.
    drawContinuousScale (g, mixPlace, false, 10, { { 0.0f, "WET" }, { 1.0f, "DRY" } });
    drawKnobTitle (g, mixPlace, 334.0f, "WET/DRY", "%", false);
    drawContinuousScale (g, inputPlace, false, 6, { { 0.0f, "-48" }, { 48.0f / 72.0f, "0" }, { 1.0f, "+24" } });
    drawKnobTitle (g, inputPlace, 334.0f, "INPUT", "dB", false);

    // The compressor.
    drawContinuousScale (g, thresholdPlace, true, 17, { { 0.0f, "-10" }, { 10.0f / 34.0f, "0" }, { 20.0f / 34.0f, "10" }, { 30.0f / 34.0f, "20" }, { 1.0f, "24" } });
    drawKnobTitle (g, thresholdPlace, 336.0f, "THRESHOLD", "", true);
    drawSteppedScale (g, ratioPlace, ratioKnob, true, { "2", "4", "10", "20" });
    drawKnobTitle (g, ratioPlace, 336.0f, "RATIO", ": 1", true);
    drawSteppedScale (g, attackPlace, timeKnob, true, { ".1", ".3", "1", "3", "10", "30" });
    drawKnobTitle (g, attackPlace, 336.0f, "ATTACK", "ms", true);
    drawSteppedScale (g, releasePlace, timeKnob, true, { ".1", ".3", ".6", "1.2", "2.4", "AUTO" });
    drawKnobTitle (g, releasePlace, 336.0f, "RELEASE", "s", true);
    drawContinuousScale (g, makeupPlace, true, 12, { { 0.0f, "-48" }, { 1.0f / 6.0f, "-36" }, { 2.0f / 6.0f, "-24" }, { 3.0f / 6.0f, "-12" }, { 4.0f / 6.0f, "0" }, { 5.0f / 6.0f, "+12" }, { 1.0f, "+24" } });
    drawKnobTitle (g, makeupPlace, 336.0f, "MAKEUP", "dB", true);

    // The detector filter and the lift.
    drawSteppedScale (g, freqPlace, freqKnob, false, { "40", "60", "80", "100", "150" });
    drawKnobTitle (g, freqPlace, 176.0f, "FREQ", "Hz", false);
    drawContinuousScale (g, liftPlace, false, 10, { { 0.0f, "0" }, { 1.0f, "+6" } });
    drawKnobTitle (g, liftPlace, 176.0f, "LIFT", "dB", false);

    // Maker's mark.
    g.setColour (palette::silkscreenDim.withAlpha (0.8f));
    drawTextCentred (g, "MORVANDEL", { 450.0f, 368.0f }, labelFont (8.0f, 0.5f));

    return layer;
}

uint32_t hashOf (uint32_t x) noexcept
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

double noiseAt (uint32_t seed, int i) noexcept { return (double) (hashOf (seed * 0x9e3779b9U + (uint32_t) i) & 0xffffff) / (double) 0xffffff - 0.5; }

/** Smooth one-dimensional noise, -0.5 to 0.5. */
double smoothNoise (uint32_t seed, double t) noexcept
{
    const double f = std::floor (t);
    const int i = (int) f;
    const double u = t - f;
    const double s = u * u * (3.0 - 2.0 * u);
    return noiseAt (seed, i) * (1.0 - s) + noiseAt (seed, i + 1) * s;
}

/** The bare plate in 16 bits: dark anodised metal with a fine horizontal grain and a little light falling from above. */
Picture drawBackground()
{
    const auto layer = drawPanelLayer();
    const juce::Image::BitmapData ink (layer, juce::Image::BitmapData::readOnly);

    Picture p;
    p.width = 900;
    p.height = 388;
    p.format = Picture::Format::rgb16;
    p.samples.resize ((size_t) (p.width * p.height * 3));

    const double base[3] = { 0.215, 0.232, 0.252 };

    for (int y = 0; y < p.height; ++y)
    {
        const double rowGrain = 0.010 * (noiseAt (11, y) + 0.5 * noiseAt (12, y / 2));

        for (int x = 0; x < p.width; ++x)
        {
            const double dx = (x - 450.0) / 450.0, dy = (y - 150.0) / 300.0;
            const double light = 1.06 - 0.10 * (double) y / 388.0 - 0.08 * (dx * dx + dy * dy);
            const double grain = rowGrain * (0.6 + smoothNoise ((uint32_t) y + 101, x / 53.0)) + 0.006 * smoothNoise (7, x / 211.0 + y / 97.0);

            // Straight from the software renderer: premultiplied 8-bit colour over the plate.
            const auto pixel = ink.getPixelColour (x, y);
            const double alpha = pixel.getFloatAlpha();
            const double overlay[3] = { pixel.getFloatRed(), pixel.getFloatGreen(), pixel.getFloatBlue() };

            for (int c = 0; c < 3; ++c)
            {
                const double plate = std::clamp (base[c] * light + grain, 0.0, 1.0);
                const double v = plate * (1.0 - alpha) + overlay[c] * alpha;
                p.samples[(size_t) ((y * p.width + x) * 3 + c)] = (uint16_t) std::lround (std::clamp (v, 0.0, 1.0) * 65535.0);
            }
        }
    }

    return p;
}

//==============================================================================
Picture ledStrip()
{
    return filmStrip (4, 140, 141, [] (juce::Graphics& g, int frame)
                      {
                          for (int row = 140 - frame; row < 140; ++row)
                          {
                              const float height = (float) (139 - row) / 139.0f;
                              const auto colour = height < 0.6f ? juce::Colour (0xff3ccf4e).interpolatedWith (juce::Colour (0xffe8d23a), height / 0.6f)
                                                                : juce::Colour (0xffe8d23a).interpolatedWith (juce::Colour (0xffe5372a), std::min (1.0f, (height - 0.6f) / 0.3f));
                              g.setColour (colour);
                              g.fillRect (0, row, 4, 1);
                              g.setColour (juce::Colour (0x40ffffff));
                              g.fillRect (1, row, 1, 1);
                          }
                      });
}

Picture clipLed()
{
    Picture p;
    p.width = 4;
    p.height = 2;
    p.format = Picture::Format::rgb8;
    p.samples = { 214, 52, 40, 246, 96, 78, 246, 96, 78, 214, 52, 40, 168, 24, 18, 200, 36, 28, 200, 36, 28, 168, 24, 18 };
    return p;
}

Picture needleStrip()
{
    return filmStrip (130, 56, 130, [] (juce::Graphics& g, int frame)
                      { vu::drawNeedle (g, vu::angleFor (((float) frame + 0.5f) / 129.0f)); });
}

Picture standaloneMeterStrip()
{
    return filmStrip (201, 79, 96, [] (juce::Graphics& g, int frame)
                      {
                          const float scale = 79.0f / 56.0f;
                          g.addTransform (juce::AffineTransform::scale (scale).translated ((201.0f - 130.0f * scale) * 0.5f, 0.0f));
                          vu::drawNeedle (g, vu::angleFor ((float) frame / 95.0f));
                      });
}

//==============================================================================
std::string escapePdf (const std::string& text)
{
    std::string out;

    for (auto c : text)
    {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';

        out += c;
    }

    return out;
}

/** A one-page manual in PDF 1.3 with the standard Helvetica fonts; no dates, so the bytes never change. */
std::string manualPdf()
{
    struct Line
    {
        bool bold;
        float size;
        float gapBefore;
        std::string text;
    };

    const std::vector<Line> lines = {
        { true, 22, 0, "VELTRAXON" },
        { false, 11, 16, "Stereo compressor - a short guide to the controls" },
        { true, 12, 26, "Compressor" },
        { false, 10, 15, "THRESHOLD (-10 to 24): turn clockwise for more compression; the input gain lowers the threshold too." },
        { false, 10, 13, "RATIO (2, 4, 10, 20 : 1): four steps; the higher ratios use a softer, wider knee." },
        { false, 10, 13, "ATTACK (0.1, 0.3, 1, 3, 10, 30 ms): how quickly gain reduction sets in." },
        { false, 10, 13, "RELEASE (0.1, 0.3, 0.6, 1.2, 2.4 s, AUTO): AUTO follows the crest factor of the music." },
        { false, 10, 13, "MAKEUP (-48 to +24 dB): output gain, applied after the wet/dry mix." },
        { false, 10, 13, "AUTO GAIN: adds makeup gain that follows threshold and ratio." },
        { true, 12, 22, "Input and output" },
        { false, 10, 15, "INPUT (-48 to +24 dB): gain before the compressor." },
        { false, 10, 13, "WET/DRY (0 to 100 %): share of the unprocessed signal in the output." },
        { false, 10, 13, "TRANS-X: a gentle soft-clip stage after the compressor." },
        { false, 10, 13, "OVERSAMPLING (off, 2x, 4x, 8x): runs the compressor and the clip stage at a higher rate." },
        { true, 12, 22, "Detector and lift" },
        { false, 10, 15, "SIDECHAIN: the detector listens to a high-passed copy of the input." },
        { false, 10, 13, "FREQ (five steps): the detector's high-pass and the frequency of the lift." },
        { false, 10, 13, "LIFT (0 to +6 dB): a broad bell that lifts the low end after compression." },
        { true, 12, 22, "Meters and presets" },
        { false, 10, 15, "The two GAIN REDUCTION meters rest at 0 and swing left as the compressor works." },
        { false, 10, 13, "PRESET: choose a preset from the list; save, delete, previous and next with the buttons below it." },
        { false, 10, 13, "Drag the lower right corner to make the window larger or smaller; the size is remembered." },
    };

    std::string content = "BT\n";
    float y = 780.0f;
    bool first = true;

    for (const auto& l : lines)
    {
        y -= l.gapBefore;
        content += std::string (l.bold ? "/F2 " : "/F1 ") + juce::String (l.size, 0).toStdString() + " Tf\n";
        content += first ? "56 780 Td\n" : "0 -" + juce::String (l.gapBefore, 0).toStdString() + " Td\n";
        content += "(" + escapePdf (l.text) + ") Tj\n";
        first = false;
    }

    content += "ET\n";

    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>",
        "<< /Length " + std::to_string (content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        "<< /Title (Veltraxon - controls) /Producer (Veltraxon artwork generator) >>",
    };

    std::string pdf = "%PDF-1.3\n%\xe2\xe3\xcf\xd3\n";
    std::vector<size_t> offsets;

    for (size_t i = 0; i < objects.size(); ++i)
    {
        offsets.push_back (pdf.size());
        pdf += std::to_string (i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }

    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string (objects.size() + 1) + "\n0000000000 65535 f \n";

    for (auto offset : offsets)
    {
        char entry[32];
        std::snprintf (entry, sizeof (entry), "%010zu 00000 n \n", offset);
        pdf += entry;
    }

    pdf += "trailer\n<< /Size " + std::to_string (objects.size() + 1) + " /Root 1 0 R /Info 7 0 R >>\nstartxref\n" + std::to_string (xref) + "\n%%EOF\n";
    return pdf;
}

Artwork pictureFile (const std::string& name, Picture picture)
{
    Artwork a;
    a.fileName = name;
    a.picture = std::move (picture);
    return a;
}
} // namespace

//==============================================================================
void releaseFonts() { fontStore().reset(); }

std::vector<Artwork> drawAllArtwork()
{
    std::vector<Artwork> all;

    const auto timeStrip = knobStrip (117, 6, timeKnob);
    const auto smallKnob = knobStrip (60, 129, continuousKnob);
    const auto bigKnob = knobStrip (117, 129, continuousKnob);

    all.push_back (pictureFile ("Attack_117x117px_6_Frames.png", timeStrip));
    all.push_back (pictureFile ("Freq_60x60pix_5_frames.png", knobStrip (60, 5, freqKnob)));
    all.push_back (pictureFile ("AutoGain_74_52px.png", twoStates (37, 52, [] (juce::Graphics& g, bool on)
                                                                   { drawToggle (g, { 0.0f, 0.0f, 37.0f, 52.0f }, on); })));
    all.push_back (pictureFile ("Input_60x60pix_128_Frames.png", smallKnob));
    all.push_back (pictureFile ("Lift_60x60pix_128_Frames.png", smallKnob));
    all.push_back (pictureFile ("MarkUpGain_117x117px_128_Frames.png", bigKnob));
    all.push_back (pictureFile ("Mix_60x60px_128_Frames.png", smallKnob));
    all.push_back (pictureFile ("SideChain_124x31px.png", twoStates (62, 31, [] (juce::Graphics& g, bool on)
                                                                     { drawLitSwitch (g, { 1.0f, 1.0f, 60.0f, 29.0f }, "SIDE\nCHAIN", on, 8.5f); })));
    all.push_back (pictureFile ("Ratio_117x117px_3_Frames.png", knobStrip (117, 4, ratioKnob)));
    all.push_back (pictureFile ("Threshold_117_117px_128_Frames.png", bigKnob));
    all.push_back (pictureFile ("Release_117x117px_6_Frames.png", timeStrip));
    all.push_back (pictureFile ("btn_delete.png", twoStates (26, 21, [] (juce::Graphics& g, bool down)
                                                             { drawPresetButton (g, Icon::remove, down); })));
    all.push_back (pictureFile ("TransX_52x58px.png", twoStates (52, 28, [] (juce::Graphics& g, bool on)
                                                                 { drawLitSwitch (g, { 1.0f, 1.0f, 50.0f, 26.0f }, "TRANS\nX", on, 8.5f); })));
    all.push_back (pictureFile ("btn_left.png", twoStates (26, 21, [] (juce::Graphics& g, bool down)
                                                           { drawPresetButton (g, Icon::previous, down); })));
    all.push_back (pictureFile ("btn_right.png", twoStates (26, 21, [] (juce::Graphics& g, bool down)
                                                            { drawPresetButton (g, Icon::next, down); })));
    all.push_back (pictureFile ("btn_save.png", twoStates (26, 21, [] (juce::Graphics& g, bool down)
                                                           { drawPresetButton (g, Icon::save, down); })));
    all.push_back (pictureFile ("clip_led.png", clipLed()));
    all.push_back (pictureFile ("Needle_130x56px_129_Frames.png", needleStrip()));
    all.push_back (pictureFile ("meter_led.png", ledStrip()));
    all.push_back (pictureFile ("VELTRAXON.png", drawBackground()));

    Artwork manual;
    manual.fileName = "script manual video.pdf";
    manual.bytes = manualPdf();
    all.push_back (manual);

    all.push_back (pictureFile ("switch_auto.png", twoStates (55, 31, [] (juce::Graphics& g, bool on)
                                                              { drawLitSwitch (g, { 1.0f, 1.0f, 53.0f, 29.0f }, "AUTO", on, 9.0f); })));
    all.push_back (pictureFile ("switch_CL.png", twoStates (108, 46, [] (juce::Graphics& g, bool on)
                                                            { drawLitSwitch (g, { 2.0f, 2.0f, 104.0f, 42.0f }, "CLIP", on, 14.0f); })));
    all.push_back (pictureFile ("switch_SC.png", twoStates (41, 64, [] (juce::Graphics& g, bool on)
                                                            {
                                                                drawToggle (g, { 2.0f, 0.0f, 37.0f, 52.0f }, on);
                                                                g.setColour (palette::silkscreen);
                                                                drawTextCentred (g, "SC", { 20.5f, 58.0f }, labelFont (9.0f, 0.1f));
                                                            })));
    all.push_back (pictureFile ("vu_needle.png", standaloneMeterStrip()));

    return all;
}

juce::Image toImage (const Picture& picture)
{
    juce::Image image (picture.format == Picture::Format::rgba8 ? juce::Image::ARGB : juce::Image::RGB, picture.width, picture.height, true, juce::SoftwareImageType());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    const int channels = picture.channels();
    const float scale = picture.bitDepth() == 16 ? 1.0f / 257.0f : 1.0f;

    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            const auto* s = picture.samples.data() + (size_t) ((y * picture.width + x) * channels);
            const auto channel = [&] (int c) { return (juce::uint8) std::lround (s[c] * scale); };
            data.setPixelColour (x, y, juce::Colour (channel (0), channel (1), channel (2), channels == 4 ? (juce::uint8) s[3] : (juce::uint8) 255));
        }
    }

    return image;
}

juce::Image drawContactSheet (const std::vector<Artwork>& artwork)
{
    std::map<std::string, juce::Image> images;

    for (const auto& a : artwork)
        if (a.isPicture())
            images[a.fileName] = toImage (a.picture);

    const auto frame = [&] (const std::string& name, int size, int index)
    { return images[name].getClippedImage ({ 0, index * size, images[name].getWidth(), size }); };

    const int sheetWidth = 1840;
    auto sheet = juce::Image (juce::Image::RGB, sheetWidth, 1900, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff808080));

    // The editor at two settings: at rest, and working hard.
    struct Setting
    {
        float mix, input, threshold, ratio, attack, release, makeup, freq, lift, needle;
        bool autoGain, sideChain, transX;
    };

    const Setting settings[] = {
        { 0.0f, 48.0f / 72.0f, 0.0f, 0, 0, 0, 48.0f / 72.0f, 0, 0.0f, 0.741922f, false, false, false },
        { 0.35f, 0.8f, 0.7f, 2, 3, 5, 0.75f, 3, 0.6f, 0.2f, true, true, true },
    };

    for (int s = 0; s < 2; ++s)
    {
        const auto& set = settings[s];
        const int ox = 20 + s * 920, oy = 20;
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (ox, oy);
        g.drawImageAt (images["VELTRAXON.png"], 0, 0);

        const auto knob = [&] (const std::string& name, int size, int frames, float proportion, int x, int y)
        { g.drawImageAt (frame (name, size, (int) std::ceil (proportion * (float) (frames - 1))), x, y); };

        knob ("Mix_60x60px_128_Frames.png", 60, 129, set.mix, 84, 259);
        knob ("Input_60x60pix_128_Frames.png", 60, 129, set.input, 149, 259);
        knob ("Threshold_117_117px_128_Frames.png", 117, 129, set.threshold, 242, 212);
        knob ("Ratio_117x117px_3_Frames.png", 117, 4, set.ratio / 3.0f, 355, 212);
        knob ("Attack_117x117px_6_Frames.png", 117, 6, set.attack / 5.0f, 475, 212);
        knob ("Release_117x117px_6_Frames.png", 117, 6, set.release / 5.0f, 592, 212);
        knob ("MarkUpGain_117x117px_128_Frames.png", 117, 129, set.makeup, 710, 212);
        knob ("Freq_60x60pix_5_frames.png", 60, 5, set.freq / 4.0f, 681, 104);
        knob ("Lift_60x60pix_128_Frames.png", 60, 129, set.lift, 756, 104);

        const int needle = std::min ((int) (set.needle * 129.0f), 128);
        g.drawImageAt (frame ("Needle_130x56px_129_Frames.png", 56, needle), 261, 84);
        g.drawImageAt (frame ("Needle_130x56px_129_Frames.png", 56, needle), 494, 84);

        const auto half = [&] (const std::string& name, bool right)
        {
            const auto& im = images[name];
            return im.getClippedImage ({ right ? im.getWidth() / 2 : 0, 0, im.getWidth() / 2, im.getHeight() });
        };

        g.drawImageAt (half ("btn_save.png", s == 1), 90, 93);
        g.drawImageAt (half ("btn_delete.png", false), 120, 93);
        g.drawImageAt (half ("btn_left.png", false), 152, 93);
        g.drawImageAt (half ("btn_right.png", false), 184, 93);
        g.drawImageAt (half ("AutoGain_74_52px.png", set.autoGain), 424, 92);
        g.drawImageAt (half ("SideChain_124x31px.png", set.sideChain), 713, 62);
        g.drawImageAt (half ("TransX_52x58px.png", set.transX), 82, 218);

        g.setColour (juce::Colour (0xffe0e0e0));
        g.setFont (14.0f);
        g.drawText ("Default", 80, 55, 140, 30, juce::Justification::centredLeft);
        g.drawText ("off", 770, 30, 65, 21, juce::Justification::centredLeft);
    }

    // Every strip, sampled.
    int y = 430;
    const auto row = [&] (const std::string& name, int size, std::vector<int> indices)
    {
        int x = 20;

        for (int i : indices)
        {
            const auto f = frame (name, size, i);
            g.drawImageAt (f, x, y);
            x += f.getWidth() + 6;
        }

        y += size + 10;
    };

    row ("Threshold_117_117px_128_Frames.png", 117, { 0, 1, 16, 32, 48, 64, 80, 86, 96, 112, 127, 128 });
    row ("Ratio_117x117px_3_Frames.png", 117, { 0, 1, 2, 3 });
    row ("Attack_117x117px_6_Frames.png", 117, { 0, 1, 2, 3, 4, 5 });
    row ("Mix_60x60px_128_Frames.png", 60, { 0, 1, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128 });
    row ("Freq_60x60pix_5_frames.png", 60, { 0, 1, 2, 3, 4 });
    row ("Needle_130x56px_129_Frames.png", 56, { 0, 16, 32, 48, 64, 80, 96, 112, 128, 129 });
    row ("vu_needle.png", 79, { 0, 19, 38, 57, 76, 95 });

    int x = 20;

    for (const auto* name : { "btn_save.png", "btn_delete.png", "btn_left.png", "btn_right.png", "AutoGain_74_52px.png", "SideChain_124x31px.png",
                              "TransX_52x58px.png", "switch_auto.png", "switch_CL.png", "switch_SC.png" })
    {
        const auto& im = images[name];
        g.drawImage (im, x, y, im.getWidth() * 2, im.getHeight() * 2, 0, 0, im.getWidth(), im.getHeight());
        x += im.getWidth() * 2 + 12;
    }

    y += 140;
    x = 20;

    for (int k = 0; k <= 140; k += 10)
    {
        g.drawImage (frame ("meter_led.png", 140, k), x, y, 8, 140, 0, 0, 4, 140);
        x += 14;
    }

    g.drawImage (images["clip_led.png"], x + 10, y, 16, 8, 0, 0, 4, 2);

    return sheet.getClippedImage ({ 0, 0, sheetWidth, y + 160 });
}
} // namespace artwork
