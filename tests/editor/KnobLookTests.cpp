/*
 * Checks the knob looks, each a LookAndFeel that draws a rotary slider as one square frame cut
 * from an embedded vertical strip. The Knob table pairs each look with its strip data, frame size,
 * step count and the parameter range its slider receives. CodedKnob seeds the image cache with a
 * coded strip under the key the look uses for its embedded data, then builds the look and slider,
 * so framesShown can read the chosen frame from the render. Its destructor undoes this, so the
 * next knob, or the last test with the real artwork, starts with the coded strip gone from the
 * cache. The tests cover the value-to-frame mapping, stepped knobs, drawing size, disabled
 * sliders, NaN and empty ranges.
 */
#include <gtest/gtest.h>

#include "CustomLookAndFeel.h"
#include "EmbeddedArtwork.h"
#include "ParameterIds.h"
#include "support/Rendering.h"

#include <limits>
#include <memory>

using namespace veltraxon::test;

namespace
{
// One knob look with its strip and the range of the parameter behind its slider.
struct Knob
{
    const char* name;
    std::function<std::unique_ptr<juce::LookAndFeel>()> makeLook;
    const char* stripData;
    int stripSize;
    // Side of one square frame, in pixels.
    int frameSize;
    // The strip holds steps + 1 frames, numbered 0 to steps.
    int steps;
    // The NormalisableRange the slider gets: start, end, interval and skew.
    float start, end, interval, skew;
};

// Lets the table hold each look type as a factory function.
template <typename Look>
std::unique_ptr<juce::LookAndFeel> make()
{
    return std::make_unique<Look>();
}

const Knob knobs[] = {
    { ParameterIds::wetDry, make<CustomLookAndFeel>, EmbeddedArtwork::Mix_60x60px_128_Frames_png, EmbeddedArtwork::Mix_60x60px_128_Frames_pngSize, 60, 128, 0.0f, 100.0f, 0.0001f, 1.0f },
    { ParameterIds::inputGain, make<CustomLookAndFeel2>, EmbeddedArtwork::Input_60x60pix_128_Frames_png, EmbeddedArtwork::Input_60x60pix_128_Frames_pngSize, 60, 128, -48.0f, 24.0f, 0.1f, 1.8f },
    { ParameterIds::threshold, make<CustomLookAndFeel3>, EmbeddedArtwork::Threshold_117_117px_128_Frames_png, EmbeddedArtwork::Threshold_117_117px_128_Frames_pngSize, 117, 128, -10.0f, 24.0f, 0.001f, 1.0f },
    { ParameterIds::ratio, make<CustomLookAndFeel4>, EmbeddedArtwork::Ratio_117x117px_3_Frames_png, EmbeddedArtwork::Ratio_117x117px_3_Frames_pngSize, 117, 3, 1.0f, 4.0f, 1.0f, 1.0f },
    { ParameterIds::attack, make<CustomLookAndFeel5>, EmbeddedArtwork::Attack_117x117px_6_Frames_png, EmbeddedArtwork::Attack_117x117px_6_Frames_pngSize, 117, 5, 1.0f, 6.0f, 1.0f, 1.0f },
    { ParameterIds::release, make<CustomLookAndFeel6>, EmbeddedArtwork::Release_117x117px_6_Frames_png, EmbeddedArtwork::Release_117x117px_6_Frames_pngSize, 117, 5, 1.0f, 6.0f, 1.0f, 1.0f },
    { ParameterIds::makeupGain, make<CustomLookAndFeel7>, EmbeddedArtwork::MarkUpGain_117x117px_128_Frames_png, EmbeddedArtwork::MarkUpGain_117x117px_128_Frames_pngSize, 117, 128, -48.0f, 24.0f, 0.1f, 1.8f },
    { ParameterIds::freq, make<CustomLookAndFeel8>, EmbeddedArtwork::Freq_60x60pix_5_frames_png, EmbeddedArtwork::Freq_60x60pix_5_frames_pngSize, 60, 4, 1.0f, 5.0f, 1.0f, 1.0f },
    { ParameterIds::lift, make<CustomLookAndFeel9>, EmbeddedArtwork::Lift_60x60pix_128_Frames_png, EmbeddedArtwork::Lift_60x60pix_128_Frames_pngSize, 60, 128, 1.0f, 2.0f, 0.0001f, 1.0f },
};

const Knob& knobNamed (const juce::String& name)
{
    for (const auto& knob : knobs)
        if (name == knob.name)
            return knob;

    // A name missing from the table ends the run at once, since there is no Knob to return.
    std::abort();
}

juce::int64 cacheKeyOf (const char* data)
{
    // ImageCache::getFromMemory caches images under the address of their data, so this address is
    // the key the look's own load looks up.
    return (juce::int64) (juce::pointer_sized_int) data;
}

// A look whose strip the image cache answers with a coded strip, and a rotary
// slider ranged as the knob's parameter (as its attachment would range it).
class CodedKnob
{
public:
    explicit CodedKnob (const Knob& k, int width = 0, int height = 0)
        : knob (k)
    {
        // Evict any decoded artwork so that the look picks up the coded strip.
        juce::ImageCache::releaseUnusedImages();
        // releaseUnusedImages only evicts images that nobody else holds; an entry still present
        // here would be served to the look instead of the coded strip.
        EXPECT_FALSE (juce::ImageCache::getFromHashCode (cacheKeyOf (knob.stripData)).isValid());

        strip = makeCodedStrip (knob.frameSize, knob.frameSize, knob.steps + 1);
        // Seeded before the look is made, so whenever the look fetches under this key, it receives
        // the coded strip.
        juce::ImageCache::addImageToCache (strip, cacheKeyOf (knob.stripData));
        look = knob.makeLook();

        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setNormalisableRange ({ knob.start, knob.end, knob.interval, knob.skew });
        slider.setLookAndFeel (look.get());
        slider.setSize (width > 0 ? width : knob.frameSize, height > 0 ? height : knob.frameSize);
    }

    ~CodedKnob()
    {
        // The slider drops the look before the look is destroyed, so it never points at a freed
        // LookAndFeel.
        slider.setLookAndFeel (nullptr);
        look.reset();
        // Dropping this reference lets releaseUnusedImages evict the coded strip, so it cannot
        // reach the next CodedKnob or the test on the real strips.
        strip = {};
        juce::ImageCache::releaseUnusedImages();
    }

    std::set<int> framesAt (double value)
    {
        // dontSendNotification changes only the value; the render that follows reads it.
        slider.setValue (value, juce::dontSendNotification);
        return framesShown (render (slider), slider.getLocalBounds());
    }

    const Knob& knob;
    juce::Image strip;
    std::unique_ptr<juce::LookAndFeel> look;
    juce::Slider slider;
};
} // namespace

TEST (CustomLookAndFeels, ShowTheFrameOfTheValueRoundedUpNotToTheNearest)
{
    // The frame is the linear position in the range times steps, rounded up. wetDry at 0.0001
    // gives 0.000128 and so frame 1, and inputGain at 0 dB gives 48 / 72 × 128 = 85.3 and so frame
    // 86. The skew of 1.8 on inputGain and makeupGain leaves these expected frames unchanged.
    const struct
    {
        const char* knob;
        double value;
        int frame;
    } cases[] = {
        { ParameterIds::wetDry, 0.0, 0 },
        { ParameterIds::wetDry, 0.0001, 1 },
        { ParameterIds::wetDry, 50.0, 64 },
        { ParameterIds::wetDry, 100.0, 128 },
        { ParameterIds::inputGain, -48.0, 0 },
        { ParameterIds::inputGain, -47.9, 1 },
        { ParameterIds::inputGain, 0.0, 86 },
        { ParameterIds::inputGain, 24.0, 128 },
        { ParameterIds::threshold, -10.0, 0 },
        { ParameterIds::threshold, -9.999, 1 },
        { ParameterIds::threshold, 24.0, 128 },
        { ParameterIds::makeupGain, -48.0, 0 },
        { ParameterIds::makeupGain, -47.9, 1 },
        { ParameterIds::makeupGain, 0.0, 86 },
        { ParameterIds::makeupGain, 24.0, 128 },
        { ParameterIds::lift, 1.0, 0 },
        { ParameterIds::lift, 1.5, 64 },
        { ParameterIds::lift, 2.0, 128 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.knob) + " at " + juce::String (c.value));
        CodedKnob knob (knobNamed (c.knob));
        EXPECT_EQ (knob.framesAt (c.value), std::set<int> { c.frame });
    }
}

TEST (CustomLookAndFeels, ShowEveryStepOfTheSteppedKnobsOnAFrameOfItsOwn)
{
    for (const auto* name : { ParameterIds::ratio, ParameterIds::attack, ParameterIds::release, ParameterIds::freq })
    {
        CodedKnob knob (knobNamed (name));

        // Step values run from 1 to steps + 1, each on frame value − 1; ratio's values 1 to 4 land
        // on frames 0 to 3.
        for (int step = 1; step <= knob.knob.steps + 1; ++step)
        {
            SCOPED_TRACE (juce::String (name) + " at step " + juce::String (step));
            EXPECT_EQ (knob.framesAt (step), std::set<int> { step - 1 });
        }
    }
}

TEST (CustomLookAndFeels, DrawTheFrameAtItsOwnSizeInTheTopLeftCornerWhateverTheSlidersSize)
{
    for (const auto& k : knobs)
    {
        SCOPED_TRACE (k.name);
        const auto s = k.frameSize;

        {
            // At twice the frame size, the last frame must appear at 1:1 in the top-left s × s,
            // with nothing outside it.
            CodedKnob larger (k, 2 * s, 2 * s);
            larger.slider.setValue (larger.slider.getMaximum());
            const auto image = render (larger.slider);
            EXPECT_EQ (framesShown (image, { 0, 0, s, s }), std::set<int> { k.steps });
            EXPECT_EQ (inkBounds (image), juce::Rectangle<int> (0, 0, s, s));
        }

        // A smaller slider crops the frame but must still show only the last one.
        CodedKnob smaller (k, s / 2, s / 3);
        EXPECT_EQ (smaller.framesAt (smaller.slider.getMaximum()), std::set<int> { k.steps });
    }
}

TEST (CustomLookAndFeels, LookTheSameWhetherTheSliderIsEnabledOrNot)
{
    CodedKnob knob (knobNamed (ParameterIds::makeupGain));
    // makeupGain at 0 dB gives frame 86 by the rounded-up rule above.
    knob.slider.setValue (0.0);

    const auto enabled = render (knob.slider);
    // Disabling the slider must leave the frame shown unchanged.
    knob.slider.setEnabled (false);
    const auto disabled = render (knob.slider);

    EXPECT_EQ (framesShown (enabled, knob.slider.getLocalBounds()), std::set<int> { 86 });
    EXPECT_EQ (framesShown (disabled, knob.slider.getLocalBounds()), std::set<int> { 86 });
}

TEST (CustomLookAndFeels, ShowFrameZeroForAnEmptyRangeOrAValueThatIsNotANumber)
{
    CodedKnob knob (knobNamed (ParameterIds::threshold));

    // NaN is set without notification and must give frame 0.
    knob.slider.setValue (std::numeric_limits<double>::quiet_NaN(), juce::dontSendNotification);
    EXPECT_EQ (framesShown (render (knob.slider), knob.slider.getLocalBounds()), std::set<int> { 0 });

    // The framework objects to an empty range but keeps it.
    knob.slider.setRange (5.0, 5.0);
    // With start equal to end there is no proportion to compute, and frame 0 is required.
    EXPECT_EQ (knob.framesAt (5.0), std::set<int> { 0 });
}

TEST (CustomLookAndFeels, CutTheirFramesFromTheEmbeddedStripsAtTheFrameSize)
{
    for (const auto& k : knobs)
    {
        SCOPED_TRACE (k.name);
        const auto s = k.frameSize;

        // The real strip, shared with the look through the image cache.
        const auto strip = juce::ImageCache::getFromMemory (k.stripData, k.stripSize);
        ASSERT_EQ (strip.getWidth(), s);
        // The real strip must be one frame wide and steps + 1 frames tall.
        ASSERT_EQ (strip.getHeight(), (k.steps + 1) * s);

        auto look = k.makeLook();
        juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider.setNormalisableRange ({ k.start, k.end, k.interval, k.skew });
        slider.setLookAndFeel (look.get());
        slider.setSize (s, s);

        for (const auto frame : { 0, k.steps })
        {
            // The minimum and maximum pick the first and last frames.
            slider.setValue (frame == 0 ? slider.getMinimum() : slider.getMaximum());
            const auto image = render (slider);

            bool same = true;
            for (int y = 0; y < s && same; ++y)
                for (int x = 0; x < s && same; ++x)
                    same = image.getPixelAt (x, y) == strip.getPixelAt (x, frame * s + y);

            EXPECT_TRUE (same) << "frame " << frame;
        }

        // Detaches the look from the slider before either goes out of scope.
        slider.setLookAndFeel (nullptr);
    }
}
