/*
 * Renders the background plate. drawPanelLayer paints every printed, engraved and mounted detail
 * into a 900 x 388 JUCE image, using the knob and meter helpers. drawBackground then blends that
 * layer over a plate with lighting and grain, producing a 16-bit RGB picture. The knob places fix
 * where scales, titles and shadows go; the knobs themselves are not drawn here. The grain comes
 * from an integer hash, so every run gives the same samples.
 */
#include "PanelDrawing.h"

#include "KnobDrawings.h"
#include "MeterDrawings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace artwork
{
namespace
{
// A knob's square on the panel. Its side is 60 or 117, the two sizes knobRadius tells apart.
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

// Both needle windows have the 130 x 56 size that the vu geometry is drawn in.
const juce::Rectangle<float> needleWindow1 { 261, 84, 130, 56 };
const juce::Rectangle<float> needleWindow2 { 494, 84, 130, 56 };

struct ScaleLabel
{
    float proportion;
    const char* text;
};

// Draws ticks+1 marks at i/ticks, with only the two ends long; each label adds another long tick
// at its own proportion. For inputPlace, 6 ticks split the 72 dB range into 12 dB steps, and its
// "0" at 48/72 lands on tick 4.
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
        // A label wider than about 0.9 font heights moves outward by the excess half-width, scaled
        // by |sin a|. A label straight up does not move, and one at the side moves by the whole
        // excess.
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
        // Label k goes at k/(steps-1), the same angles knobStrip uses for the step dots, so labels
        // and steps match one to one.
        const float a = knobAngle (scale, (float) step / (float) (scale.steps - 1));
        g.setColour (palette::silkscreen);
        const auto font = scaleFont (big ? 9.5f : 7.5f);
        const float push = std::max (0.0f, 0.5f * font.getStringWidthFloat (text) - font.getHeight() * 0.45f) * std::abs (std::sin (a));
        drawTextCentred (g, text, onCircle (c, textRadius + push, a), font);
        ++step;
    }
}

// The title goes at y. The unit goes 11 or 9.5 pixels below it, dimmer, and is left out when
// empty.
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

// The drop shadow is offset down and right, the head is lit from the top left, and the slot is
// drawn as a diameter at slotAngle.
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
    // A dark line, then a light line one pixel to the right for a vertical groove or one pixel
    // down for a horizontal one; a diagonal line gets no offset.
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
    // A light top edge, a dark bottom edge, and a border engraved as a dark rounded rectangle with
    // a light copy one pixel down and right.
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
        // The name is drawn twice: a dark copy one pixel right and down as a shadow, then the gold
        // gradient copy on top.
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
        // The saved state restores clip and origin after each window. setOrigin lets drawFace work
        // in its own 130 x 56 space, and the clip keeps it inside the window.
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

    // Every knob place gets its shadow on the plate, sized by the radius for its frame.
    for (const auto* place : { &mixPlace, &inputPlace, &freqPlace, &liftPlace })
        drawKnobShadow (g, place->centre(), knobRadius (60));

    for (const auto* place : { &thresholdPlace, &ratioPlace, &attackPlace, &releasePlace, &makeupPlace })
        drawKnobShadow (g, place->centre(), knobRadius (117));

    g.setColour (palette::silkscreenDim);
    drawTextCentred (g, "SOFT CLIP", { 108.0f, 252.0f }, labelFont (7.0f, 0.2f));

    // Small knobs on the left.
    drawContinuousScale (g, mixPlace, false, 10, { { 0.0f, "WET" }, { 1.0f, "DRY" } });
    drawKnobTitle (g, mixPlace, 334.0f, "WET/DRY", "%", false);
    // The input range -48 to +24 spans 72 dB, so 0 dB sits at 48/72.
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
    // The makeup range -48 to +24 in 12 dB steps falls on sixths; 12 ticks give 6 dB steps.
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
    // Xor-shifts and two odd multiplies mix the input bits; the same input always gives the same
    // output.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

double noiseAt (uint32_t seed, int i) noexcept
{
    // Keeps the low 24 bits of the hash of seed and index and scales them to the range -0.5 to
    // 0.5.
    return (double) (hashOf (seed * 0x9e3779b9U + (uint32_t) i) & 0xffffff) / (double) 0xffffff - 0.5;
}

/** Smooth one-dimensional noise, -0.5 to 0.5. */
double smoothNoise (uint32_t seed, double t) noexcept
{
    const double f = std::floor (t);
    const int i = (int) f;
    const double u = t - f;
    // Blends the noise values at the two integers around t with a smoothstep. At t = 2.5, s is
    // 0.5, which gives their mean; at an integer, s is 0, so the curve passes through each point.
    const double s = u * u * (3.0 - 2.0 * u);
    return noiseAt (seed, i) * (1.0 - s) + noiseAt (seed, i + 1) * s;
}
} // namespace

Picture drawBackground()
{
    const auto layer = drawPanelLayer();
    // The layer is rendered once, then read pixel by pixel through this read-only view for the
    // whole loop.
    const juce::Image::BitmapData ink (layer, juce::Image::BitmapData::readOnly);

    Picture p;
    p.width = 900;
    p.height = 388;
    p.format = Picture::Format::rgb16;
    // Three 16-bit samples per pixel: 900 x 388 x 3 = 1,047,600.
    p.samples.resize ((size_t) (p.width * p.height * 3));

    const double base[3] = { 0.215, 0.232, 0.252 };

    for (int y = 0; y < p.height; ++y)
    {
        // Row grain gives horizontal streaks from two noise values, one that changes every row and
        // one that changes every second row.
        const double rowGrain = 0.010 * (noiseAt (11, y) + 0.5 * noiseAt (12, y / 2));

        for (int x = 0; x < p.width; ++x)
        {
            const double dx = (x - 450.0) / 450.0, dy = (y - 150.0) / 300.0;
            // Light falls by 0.10 from top to bottom and by 0.08 with distance from 450,150; at
            // that point it is 1.06 - 0.10 x 150/388, about 1.021.
            const double light = 1.06 - 0.10 * (double) y / 388.0 - 0.08 * (dx * dx + dy * dy);
            // The row grain is scaled by a slow noise along x, with a 53-pixel period per row,
            // plus a weak large-scale diagonal noise.
            const double grain = rowGrain * (0.6 + smoothNoise ((uint32_t) y + 101, x / 53.0)) + 0.006 * smoothNoise (7, x / 211.0 + y / 97.0);

            // Straight from the software renderer: premultiplied 8-bit colour over the plate.
            const auto pixel = ink.getPixelColour (x, y);
            const double alpha = pixel.getFloatAlpha();
            const double overlay[3] = { pixel.getFloatRed(), pixel.getFloatGreen(), pixel.getFloatBlue() };

            for (int c = 0; c < 3; ++c)
            {
                const double plate = std::clamp (base[c] * light + grain, 0.0, 1.0);
                // The layer goes over the plate with its own alpha. The result is clamped to 0 to
                // 1 and scaled, so 1.0 becomes 65535.
                const double v = plate * (1.0 - alpha) + overlay[c] * alpha;
                p.samples[(size_t) ((y * p.width + x) * 3 + c)] = (uint16_t) std::lround (std::clamp (v, 0.0, 1.0) * 65535.0);
            }
        }
    }

    return p;
}
} // namespace artwork
