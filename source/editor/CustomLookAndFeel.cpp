/*
 * Nine look-and-feel classes each draw a rotary slider as one square frame of an embedded vertical
 * film strip. Each constructor decodes its strip from memory through juce::ImageCache. Each
 * drawRotarySlider passes that strip to drawKnobFrame, along with the frame's pixel size and the
 * highest frame index. drawKnobFrame maps the slider's value linearly to a frame and copies that
 * square without scaling. The slider's width, height and angles are ignored.
 */
#include "CustomLookAndFeel.h"

#include "EmbeddedArtwork.h"

#include <cmath>

namespace
{
/** Draws the frame of the slider's value at its natural size, frameSize pixels square, at (x, y). */
void drawKnobFrame (juce::Graphics& g, const juce::Image& filmStrip, int x, int y,
                    const juce::Slider& slider, int frameSize, double steps)
{
    // A strip that failed to decode leaves the knob undrawn rather than drawing from an empty
    // image.
    if (! filmStrip.isValid())
        return;

    const auto value = slider.getValue();
    const auto minimum = slider.getMinimum();
    const auto maximum = slider.getMaximum();

    // The frame follows the value linearly, not the skewed slider position, and
    // is rounded up: only the minimum itself shows frame 0.
    auto frame = 0;

    // An empty or inverted range would divide by zero or go negative, so it keeps frame 0.
    if (maximum > minimum)
    {
        // Worked example for steps 5 over 0..1: value 0.1 gives 0.5, rounded up to frame 1, and
        // 0.95 gives 4.75, rounded up to frame 5. steps is therefore the highest frame index
        // drawn.
        const auto position = std::ceil ((value - minimum) / (maximum - minimum) * steps);

        // The slider keeps its value in range; this only keeps a NaN or stray
        // value from turning into an undefined int.
        if (position > 0.0)
            frame = (int) juce::jmin (position, steps);
    }

    // The source rectangle lies frame * frameSize pixels down the strip. The destination is the
    // same size at the slider's top-left, so the knob is never scaled to the slider's bounds. The
    // false argument draws the image's own colours, not the current brush.
    g.drawImage (filmStrip,
                 x, y, frameSize, frameSize,
                 0, frame * frameSize, frameSize, frameSize,
                 false);
}
} // namespace

//==============================================================================
CustomLookAndFeel::CustomLookAndFeel()
{
    // Loaded through JUCE's image cache, so instances built from the same embedded data can share
    // one decoded image.
    filmStrip = juce::ImageCache::getFromMemory (EmbeddedArtwork::Mix_60x60px_128_Frames_png,
                                                 EmbeddedArtwork::Mix_60x60px_128_Frames_pngSize);
}

CustomLookAndFeel::~CustomLookAndFeel() = default;

// Only x and y are used; the value is read straight from the slider, not from the position or
// angles passed in.
void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int, int, float, float, float,
                                          juce::Slider& slider)
{
    // 60-pixel frames, indices 0 to 128.
    drawKnobFrame (g, filmStrip, x, y, slider, 60, 128.0);
}

//==============================================================================
CustomLookAndFeel2::CustomLookAndFeel2()
{
    filmStrip = juce::ImageCache::getFromMemory (EmbeddedArtwork::Input_60x60pix_128_Frames_png,
                                                 EmbeddedArtwork::Input_60x60pix_128_Frames_pngSize);
}

CustomLookAndFeel2::~CustomLookAndFeel2() = default;

void CustomLookAndFeel2::drawRotarySlider (juce::Graphics& g, int x, int y, int, int, float, float, float,
                                           juce::Slider& slider)
{
    drawKnobFrame (g, filmStrip, x, y, slider, 60, 128.0);
}

//==============================================================================
CustomLookAndFeel3::CustomLookAndFeel3()
{
    filmStrip = juce::ImageCache::getFromMemory (EmbeddedArtwork::Threshold_117_117px_128_Frames_png,
                                                 EmbeddedArtwork::Threshold_117_117px_128_Frames_pngSize);
}

CustomLookAndFeel3::~CustomLookAndFeel3() = default;

void CustomLookAndFeel3::drawRotarySlider (juce::Graphics& g, int x, int y, int, int, float, float, float,
                                           juce::Slider& slider)
{
    // 117-pixel frames: frame n starts n * 117 pixels down the strip.
    drawKnobFrame (g, filmStrip, x, y, slider, 117, 128.0);
}

//==============================================================================
CustomLookAndFeel4::CustomLookAndFeel4()
{
    filmStrip = juce::ImageCache::getFromMemory (EmbeddedArtwork::Ratio_117x117px_3_Frames_png,
                                                 EmbeddedArtwork::Ratio_117x117px_3_Frames_pngSize);
}

CustomLookAndFeel4::~CustomLookAndFeel4() = default;

void CustomLookAndFeel4::drawRotarySlider (juce::Graphics& g, int x, int y, int, int, float, float, float,
                                           juce::Slider& slider)
{
    // With steps 3 the range maps to frames 0 to 3. A value a quarter of the way up gives 0.75,
    // which rounds up to frame 1.
    drawKnobFrame (g, filmStrip, x, y, slider, 117, 3.0);
}

//==============================================================================
CustomLookAndFeel5::CustomLookAndFeel5()
{
    filmStrip = juce::ImageCache::getFromMemory (EmbeddedArtwork::Attack_117x117px_6_Frames_png,
                                                 EmbeddedArtwork::Attack_117x117px_6_Frames_pngSize);
}

CustomLookAndFeel5::~CustomLookAndFeel5() = default;

void CustomLookAndFeel5::drawRotarySlider (juce::Graphics& g, int x, int y, int, int, float, float, float,
                                           juce::Slider& slider)
{
    drawKnobFrame (g, filmStrip, x, y, slider, 117, 5.0);
}

//==============================================================================
CustomLookAndFeel6::CustomLookAndFeel6()
{
    filmStrip = juce::ImageCache::getFromMemory (EmbeddedArtwork::Release_117x117px_6_Frames_png,
                                                 EmbeddedArtwork::Release_117x117px_6_Frames_pngSize);
}

CustomLookAndFeel6::~CustomLookAndFeel6() = default;

void CustomLookAndFeel6::drawRotarySlider (juce::Graphics& g, int x, int y, int, int, float, float, float,
                                           juce::Slider& slider)
{
    drawKnobFrame (g, filmStrip, x, y, slider, 117, 5.0);
}

//==============================================================================
CustomLookAndFeel7::CustomLookAndFeel7()
{
    filmStrip = juce::ImageCache::getFromMemory (EmbeddedArtwork::MarkUpGain_117x117px_128_Frames_png,
                                                 EmbeddedArtwork::MarkUpGain_117x117px_128_Frames_pngSize);
}

CustomLookAndFeel7::~CustomLookAndFeel7() = default;

void CustomLookAndFeel7::drawRotarySlider (juce::Graphics& g, int x, int y, int, int, float, float, float,
                                           juce::Slider& slider)
{
    drawKnobFrame (g, filmStrip, x, y, slider, 117, 128.0);
}

//==============================================================================
CustomLookAndFeel8::CustomLookAndFeel8()
{
    filmStrip = juce::ImageCache::getFromMemory (EmbeddedArtwork::Freq_60x60pix_5_frames_png,
                                                 EmbeddedArtwork::Freq_60x60pix_5_frames_pngSize);
}

CustomLookAndFeel8::~CustomLookAndFeel8() = default;

void CustomLookAndFeel8::drawRotarySlider (juce::Graphics& g, int x, int y, int, int, float, float, float,
                                           juce::Slider& slider)
{
    // With steps 4, for a slider from 0 to 4, value 3 gives 0.75 * 4 = 3, so frame 3. Value 2.5
    // gives 2.5, which also rounds up to frame 3.
    drawKnobFrame (g, filmStrip, x, y, slider, 60, 4.0);
}

//==============================================================================
CustomLookAndFeel9::CustomLookAndFeel9()
{
    filmStrip = juce::ImageCache::getFromMemory (EmbeddedArtwork::Lift_60x60pix_128_Frames_png,
                                                 EmbeddedArtwork::Lift_60x60pix_128_Frames_pngSize);
}

CustomLookAndFeel9::~CustomLookAndFeel9() = default;

void CustomLookAndFeel9::drawRotarySlider (juce::Graphics& g, int x, int y, int, int, float, float, float,
                                           juce::Slider& slider)
{
    // Same draw as the other 60-pixel, 128-step knobs; only the image differs.
    drawKnobFrame (g, filmStrip, x, y, slider, 60, 128.0);
}
