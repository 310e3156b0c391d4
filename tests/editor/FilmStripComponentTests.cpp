/*
 * Checks a component that paints one frame cut from a vertical strip of equal-height frames,
 * choosing the frame from a shared atomic float that it reads at every paint. Each test builds a
 * coded strip whose bands render as distinct frame numbers and hands it over with setFilmstrip
 * along with a frame count. It then sizes and renders the component and asks framesShown which
 * frames its pixels belong to. The cases pin down how the value maps to a frame index and how the
 * frame height follows from the strip and the count. They also cover scaling, opacity, the refresh
 * timer, and strips or counts that leave nothing to draw.
 */
#include <gtest/gtest.h>

#include "FilmStripComponent.h"
#include "support/Rendering.h"
#include "support/TestHost.h"

#include <limits>

using namespace veltraxon::test;

namespace
{
// One value to feed the component and the single frame it must then show; the label names the case
// in failure output through SCOPED_TRACE.
struct FrameCase
{
    const char* label;
    float value;
    int expectedFrame;
};

// Renders the component at a given size and returns the set of frames its pixels show.
std::set<int> framesFor (FilmStripComponent& display, int width, int height)
{
    // Resizing before each render makes every case draw at the stated size, whatever size an
    // earlier case left behind.
    display.setSize (width, height);
    return framesShown (render (display), { 0, 0, width, height });
}
} // namespace

TEST (FilmStripComponent, DrawsNothingAndRunsNoTimerBeforeItHasAStrip)
{
    std::atomic<float> value { 0.5f };
    FilmStripComponent display (value);
    display.setSize (130, 56);

    // No timer runs until setFilmstrip is called; the null-strip test below shows it running
    // afterwards.
    EXPECT_FALSE (display.isTimerRunning());
    EXPECT_TRUE (isEmpty (render (display), display.getLocalBounds()));
}

TEST (FilmStripComponent, ShowsTheNeedleFrameOfEachValueWithTheStripGivenAs129Frames)
{
    // The needle strip: 130 bands of 56 rows, handed over as 129 frames.
    const auto strip = makeCodedStrip (130, 56, 130);
    std::atomic<float> value { 0.0f };
    FilmStripComponent display (value);
    // The count is one less than the bands. The expected frames require a frame height of 7280 /
    // 129 truncated to 56 rows, which matches the bands, so band 129 is never reached.
    display.setFilmstrip (strip, 129);

    // Expected frames follow value × 129, truncated and held to 0..128. So 0.5 gives 64.5 and
    // frame 64, 0.999 gives 128.87 and frame 128, 1.0 gives 129 and is held at 128, and 0.0077
    // gives 0.99 and frame 0. NaN must land on frame 0, and the infinities and 1e30 must land on
    // an end frame.
    const FrameCase cases[] = {
        { "negative counts as 0", -0.3f, 0 },
        { "zero", 0.0f, 0 },
        { "just below 1/129", 0.0077f, 0 },
        { "one half", 0.5f, 64 },
        { "0.999 truncates to the last frame", 0.999f, 128 },
        { "one", 1.0f, 128 },
        { "above one clamps", 1.7f, 128 },
        { "NaN shows frame 0", std::numeric_limits<float>::quiet_NaN(), 0 },
        { "infinity shows the last frame", std::numeric_limits<float>::infinity(), 128 },
        { "too large for an int", 1.0e30f, 128 },
        { "negative infinity", -std::numeric_limits<float>::infinity(), 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The atomic is written directly and the component only reads it, so nothing is notified
        // before the render.
        value = c.value;
        EXPECT_EQ (framesFor (display, 130, 56), std::set<int> { c.expectedFrame });
    }
}

TEST (FilmStripComponent, ShowsTheLedFrameOfEachValueWith141Frames)
{
    const auto strip = makeCodedStrip (4, 140, 141);
    // 141 bands of 140 rows make 19740 rows, so the count divides the height exactly.
    ASSERT_EQ (strip.getHeight(), 19740);

    std::atomic<float> value { 0.0f };
    FilmStripComponent display (value);
    display.setFilmstrip (strip, 141);

    // 0.25 × 141 = 35.25 gives 35, 0.5 × 141 = 70.5 gives 70, and 1.0 × 141 = 141 is held at the
    // last frame, 140. The float just below 1/141 must not reach frame 1.
    const FrameCase cases[] = {
        { "zero", 0.0f, 0 },
        { "just below 1/141", std::nextafter (1.0f / 141.0f, 0.0f), 0 },
        { "one quarter", 0.25f, 35 },
        { "one half", 0.5f, 70 },
        { "one", 1.0f, 140 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        value = c.value;
        EXPECT_EQ (framesFor (display, 4, 140), std::set<int> { c.expectedFrame });
    }
}

TEST (FilmStripComponent, IgnoresTheRowsLeftOverWhenTheHeightDoesNotDivideByTheFrameCount)
{
    // 10 frames of 10 rows plus 9 spare rows: a frame height of 10.9 would
    // be 11 if rounded, and every frame but the first would start too low.
    const auto strip = makeCodedStrip (20, 10, 10, 9);
    std::atomic<float> value { 0.0f };
    FilmStripComponent display (value);
    display.setFilmstrip (strip, 10);

    for (int frame = 0; frame < 10; ++frame)
    {
        SCOPED_TRACE (frame);
        // Each value sits mid-way through its frame's tenth, so frame 3 gets 0.35 and 3.5
        // truncates to 3. The result then depends on where the frames start, not on rounding at a
        // boundary.
        value = ((float) frame + 0.5f) / 10.0f;
        EXPECT_EQ (framesFor (display, 20, 10), std::set<int> { frame });
    }
}

TEST (FilmStripComponent, ScalesTheFrameToFillAComponentTwiceItsSize)
{
    const auto strip = makeCodedStrip (130, 56, 130);
    std::atomic<float> value { 0.5f };
    FilmStripComponent display (value);
    display.setFilmstrip (strip, 129);
    // Twice the 130 × 56 frame in each direction.
    display.setSize (260, 112);

    const auto image = render (display);

    // Every pixel belongs to frame 64, the bottom-right quarter included; only
    // the resampler's last column and row are allowed to fade at the edge.
    EXPECT_EQ (framesShown (image, { 0, 0, 259, 111 }), std::set<int> { 64 });

    // The corner pixel is checked separately: it must stay mostly opaque and within 2 of frame
    // 64's red.
    const auto corner = image.getPixelAt (259, 111);
    EXPECT_GT (corner.getAlpha(), 200);
    EXPECT_NEAR (corner.getRed(), frameColour (64).getRed(), 2);
}

TEST (FilmStripComponent, DrawsAtHalfOpacityOverWhatLiesBeneath)
{
    const auto strip = makeCodedStrip (4, 140, 141);
    std::atomic<float> value { 1.0f };
    const auto frameRed = frameColour (140).getRed();

    // The second constructor argument is the opacity the frame is drawn with.
    FilmStripComponent opaque (value, 1.0f);
    FilmStripComponent halfOpaque (value, 0.5f);

    for (auto* display : { &opaque, &halfOpaque })
    {
        display->setFilmstrip (strip, 141);
        display->setSize (4, 140);
    }

    // At opacity 1 over black, the pixel is exactly the frame colour.
    const auto overBlack = render (opaque, juce::Colours::black).getPixelAt (2, 70);
    EXPECT_EQ (overBlack.getARGB(), frameColour (140).getARGB());

    // At 0.5 over black, the pixel stays fully opaque but each channel is halved, since black adds
    // nothing.
    const auto halfOverBlack = render (halfOpaque, juce::Colours::black).getPixelAt (2, 70);
    EXPECT_EQ (halfOverBlack.getAlpha(), 255);
    EXPECT_NEAR (halfOverBlack.getRed(), frameRed / 2, 1);
    EXPECT_NEAR (halfOverBlack.getBlue(), 0x5a / 2, 1);

    // With no background, half opacity leaves alpha near 255 / 2, which is 128.
    const auto halfOverNothing = render (halfOpaque).getPixelAt (2, 70);
    EXPECT_NEAR (halfOverNothing.getAlpha(), 128, 1);
}

TEST (FilmStripComponent, DrawsAtOpacityOneWithTheStripsOwnAlphaOnly)
{
    // An 8 × 20 strip holding two 10-row frames, filled with one translucent white.
    juce::Image strip (juce::Image::ARGB, 8, 20, true);
    strip.clear (strip.getBounds(), juce::Colour (0x40ffffff));

    std::atomic<float> value { 0.0f };
    FilmStripComponent display (value, 1.0f);
    display.setFilmstrip (strip, 2);
    display.setSize (8, 10);

    // Alpha must stay at the strip's own 0x40: opacity 1 neither raises nor lowers it.
    EXPECT_NEAR (render (display).getPixelAt (4, 5).getAlpha(), 0x40, 1);
}

TEST (FilmStripComponent, RunsItsTimerAt30HzAndDrawsNothingForANullStrip)
{
    std::atomic<float> value { 0.5f };
    FilmStripComponent display (value);
    display.setSize (130, 56);
    // A null image still starts the timer, so setFilmstrip starts it whatever it is given.
    display.setFilmstrip (juce::Image(), 129);

    EXPECT_TRUE (display.isTimerRunning());
    // 1000 / 30 is 33 in integer division.
    EXPECT_EQ (display.getTimerInterval(), 1000 / 30);
    EXPECT_TRUE (isEmpty (render (display), display.getLocalBounds()));

    // Pumping messages lets timer callbacks and repaints run. Painting with a null strip must
    // still leave the bounds empty.
    TestHost::pumpMessages (80);
    EXPECT_TRUE (isEmpty (render (display), display.getLocalBounds()));
}

TEST (FilmStripComponent, DrawsNothingWhenTheFrameCountLeavesNoRowsPerFrame)
{
    // Ten bands of a single row, so any count above 10 gives 10 / count = 0 rows per frame.
    const auto strip = makeCodedStrip (4, 1, 10);
    std::atomic<float> value { 0.5f };

    // Zero frames, eleven frames of a ten-row strip, and a size_t count too big for int all leave
    // no whole row per frame, and each must leave the bounds empty.
    const struct
    {
        const char* label;
        size_t numFrames;
    } cases[] = {
        { "no frames", 0 },
        { "more frames than rows", 11 },
        { "a frame count beyond int", std::numeric_limits<size_t>::max() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A fresh component for each case, so no strip from an earlier case remains.
        FilmStripComponent display (value);
        display.setFilmstrip (strip, c.numFrames);
        display.setSize (4, 1);
        EXPECT_TRUE (isEmpty (render (display), display.getLocalBounds()));
    }
}

TEST (FilmStripComponent, FollowsTheValueAtEachPaintWithoutBeingTold)
{
    const auto strip = makeCodedStrip (4, 140, 141);
    std::atomic<float> value { 0.0f };
    FilmStripComponent display (value);
    display.setFilmstrip (strip, 141);
    display.setSize (4, 140);

    EXPECT_EQ (framesShown (render (display), display.getLocalBounds()), std::set<int> { 0 });

    // Only the atomic changes here; the next render shows 0.5 × 141 = 70.5, truncated to 70.
    value = 0.5f;
    EXPECT_EQ (framesShown (render (display), display.getLocalBounds()), std::set<int> { 70 });

    // A second call replaces the strip and the count.
    display.setFilmstrip (makeCodedStrip (4, 10, 3), 3);
    display.setSize (4, 10);
    // Three frames of 10 rows: 0.5 × 3 = 1.5 gives frame 1, and the timer is still running after
    // the replacement.
    EXPECT_EQ (framesShown (render (display), display.getLocalBounds()), std::set<int> { 1 });
    EXPECT_TRUE (display.isTimerRunning());
}
