#include <gtest/gtest.h>

#include "EmbeddedArtwork.h"
#include "MeterComponent.h"
#include "support/Rendering.h"

#include <limits>

using namespace veltraxon::test;

namespace
{
const juce::Colour ledColour (0xffff2020);
const juce::Colour clipColour (0xff20ff20);

juce::int64 cacheKeyOf (const char* data)
{
    return (juce::int64) (juce::pointer_sized_int) data;
}

// An LED strip laid out as the real one: 141 frames of 4 x 140, frame k lighting its bottom k rows.
juce::Image makeLedStrip()
{
    juce::Image strip (juce::Image::ARGB, 4, 141 * 140, true);

    for (int k = 1; k <= 140; ++k)
        strip.clear ({ 0, k * 140 + 140 - k, 4, k }, ledColour);

    return strip;
}

// A meter on two channels of two levels, its pictures answered from the image cache by coded ones.
class AMeterOnTwoChannels : public ::testing::Test
{
protected:
    AMeterOnTwoChannels()
    {
        juce::ImageCache::releaseUnusedImages();
        ledStrip = makeLedStrip();
        clipLed = juce::Image (juce::Image::ARGB, 4, 2, true);
        clipLed.clear (clipLed.getBounds(), clipColour);
        juce::ImageCache::addImageToCache (ledStrip, cacheKeyOf (EmbeddedArtwork::meter_led_png));
        juce::ImageCache::addImageToCache (clipLed, cacheKeyOf (EmbeddedArtwork::clip_led_png));

        meter = std::make_unique<MeterComponent> (channel0, channel1);
        meter->setSize (16, 147);
    }

    ~AMeterOnTwoChannels() override
    {
        meter.reset();
        ledStrip = {};
        clipLed = {};
        juce::ImageCache::releaseUnusedImages();
    }

    void setLevels (float c0first, float c0second, float c1first, float c1second)
    {
        channel0[0] = c0first;
        channel0[1] = c0second;
        channel1[0] = c1first;
        channel1[1] = c1second;
    }

    // One 30 Hz tick, delivered directly: a loaded machine may not run the real timer in time.
    void tick() { meter->timerCallback(); }

    juce::Component& child (int index) { return *meter->getChildComponent (index); }
    bool clipLedShown (int channel) { return child (channel).isVisible(); }

    std::atomic<float> channel0[2] { { 0.0f }, { 0.0f } };
    std::atomic<float> channel1[2] { { 0.0f }, { 0.0f } };
    juce::Image ledStrip, clipLed;
    std::unique_ptr<MeterComponent> meter;
};

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST_F (AMeterOnTwoChannels, KeepsItsSixChildrenAtFixedBoundsWhateverItsSize)
{
    EXPECT_FALSE (meter->isVisible());
    ASSERT_EQ (meter->getNumChildComponents(), 6);

    // Added in this order: clip LEDs, back bars, front bars.
    const juce::Rectangle<int> expected[] = {
        { 0, 0, 4, 2 },
        { 8, 0, 4, 2 },
        { 0, 7, 4, 140 },
        { 8, 7, 4, 140 },
        { 0, 7, 4, 140 },
        { 8, 7, 4, 140 },
    };

    for (const auto size : { juce::Point<int> (16, 147), juce::Point<int> (1, 1), juce::Point<int> (300, 600), juce::Point<int> (8, 20) })
    {
        SCOPED_TRACE (size.toString());
        meter->setSize (size.x, size.y);

        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ (child (i).getBounds(), expected[i]) << "child " << i;
            EXPECT_TRUE (child (i).isVisible()) << "child " << i;
        }
    }

    // Each bar is a film strip with its own 30 Hz timer.
    for (int i = 2; i < 6; ++i)
    {
        auto* strip = dynamic_cast<FilmStripComponent*> (&child (i));
        ASSERT_NE (strip, nullptr);
        EXPECT_TRUE (strip->isTimerRunning());
    }

    EXPECT_TRUE (meter->isTimerRunning());
    EXPECT_EQ (meter->getTimerInterval(), 1000 / 30);
}

TEST_F (AMeterOnTwoChannels, LightsEachClipLedFromItsOwnChannelAtTheNextTick)
{
    // Both LEDs are shown until the first tick.
    EXPECT_TRUE (clipLedShown (0));
    EXPECT_TRUE (clipLedShown (1));

    const struct
    {
        const char* label;
        float c0first, c0second, c1first, c1second;
        bool led0, led1;
    } steps[] = {
        { "second value above 1", 0.0f, 1.2f, 0.0f, 0.0f, true, false },
        { "both exactly 1", 1.0f, 1.0f, 0.0f, 0.0f, false, false },
        { "first value above 1", 1.2f, 0.0f, 0.5f, 0.9f, true, false },
        { "dropping back to 1 turns it off", 1.0f, 0.3f, 0.0f, 0.0f, false, false },
        { "only channel 1 clips", 0.0f, 0.0f, 0.0f, 1.01f, false, true },
        { "only channel 1's first value clips", 0.0f, 0.0f, 7.0f, 0.0f, false, true },
        { "not a number never lights", notANumber, notANumber, notANumber, notANumber, false, false },
        { "a clipping value beside NaN", notANumber, 1.5f, 1.5f, notANumber, true, true },
        { "silence", 0.0f, 0.0f, 0.0f, 0.0f, false, false },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.label);
        setLevels (s.c0first, s.c0second, s.c1first, s.c1second);
        tick();
        EXPECT_EQ (clipLedShown (0), s.led0);
        EXPECT_EQ (clipLedShown (1), s.led1);
    }
}

TEST_F (AMeterOnTwoChannels, DrawsTheSecondLevelAtFullOpacityOverTheFirstAtHalf)
{
    // Before the first tick: both clip LEDs lit, both bars empty.
    auto image = render (*meter);
    EXPECT_TRUE (allPixelsAre (image, { 0, 0, 4, 2 }, clipColour));
    EXPECT_TRUE (allPixelsAre (image, { 8, 0, 4, 2 }, clipColour));
    EXPECT_TRUE (isEmpty (image, { 0, 2, 16, 145 }));

    // Channel 0's second value 0.5 lights the bottom 70 rows; the first value's 35 lie beneath.
    setLevels (0.25f, 0.5f, 0.0f, 0.0f);
    tick();
    image = render (*meter);
    EXPECT_TRUE (isEmpty (image, { 0, 0, 16, 77 }));
    EXPECT_TRUE (allPixelsAre (image, { 0, 77, 4, 70 }, ledColour));
    EXPECT_TRUE (isEmpty (image, { 4, 0, 12, 147 }));

    // The other way round the first value's 70 rows show at half strength above the 35 full ones.
    setLevels (0.5f, 0.25f, 0.0f, 0.0f);
    image = render (*meter);
    EXPECT_TRUE (isEmpty (image, { 0, 7, 4, 70 }));

    for (int y = 77; y < 112; ++y)
    {
        const auto pixel = image.getPixelAt (1, y);
        EXPECT_NEAR (pixel.getAlpha(), 128, 1) << "row " << y;
        EXPECT_EQ (pixel.getRed(), 0xff) << "row " << y;
    }

    EXPECT_TRUE (allPixelsAre (image, { 0, 112, 4, 35 }, ledColour));

    // Channel 1 draws in its own column, 8 to the right.
    setLevels (0.0f, 0.0f, 0.0f, 1.0f);
    image = render (*meter);
    EXPECT_TRUE (isEmpty (image, { 0, 0, 8, 147 }));
    EXPECT_TRUE (allPixelsAre (image, { 8, 7, 4, 140 }, ledColour));
}

TEST (MeterComponent, ShowsTheRealLedStripsFramesAtTheirOwnSize)
{
    const auto strip = juce::ImageCache::getFromMemory (EmbeddedArtwork::meter_led_png, EmbeddedArtwork::meter_led_pngSize);
    ASSERT_EQ (strip.getWidth(), 4);
    ASSERT_EQ (strip.getHeight(), 19740);

    std::atomic<float> channel0[2] { { 0.0f }, { 0.5f } };
    std::atomic<float> channel1[2] { { 0.0f }, { 0.0f } };
    MeterComponent meter (channel0, channel1);
    meter.setSize (16, 147);

    // Frame 70 of the strip, copied one to one into the front bar of column 0.
    const auto image = render (meter);
    bool same = true;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 4; ++x)
            same = same && image.getPixelAt (x, 7 + y) == strip.getPixelAt (x, 70 * 140 + y);

    EXPECT_TRUE (same);
}
