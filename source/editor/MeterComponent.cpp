/*
 * Draws a two-channel LED meter. Each channel has two film strips cut from the same 141-frame LED
 * picture and placed in the same bounds. The back strip, at half opacity, follows level [0], and
 * the fully opaque front strip follows level [1]. The strips repaint on their own timers, while
 * the meter's 30 Hz timer only shows each clip LED when either of its channel's levels exceeds
 * 1.0.
 */
#include "MeterComponent.h"

#include "EmbeddedArtwork.h"

namespace
{
constexpr size_t ledStripFrames = 141;

bool isClipping (const std::atomic<float>* levels)
{
    // Strictly above full scale; NaN never lights the LED.
    return levels[0].load() > 1.0f || levels[1].load() > 1.0f;
}
} // namespace

// The strips take references through the stored pointers, which are declared before the strips and
// so are set first.
MeterComponent::MeterComponent (std::atomic<float>* channel0Levels, std::atomic<float>* channel1Levels)
    : _channel0Levels (channel0Levels)
    , _channel1Levels (channel1Levels)
    , _backStrip0 (_channel0Levels[0], 0.5f)
    , _backStrip1 (_channel1Levels[0], 0.5f)
    , _frontStrip0 (_channel0Levels[1], 1.0f)
    , _frontStrip1 (_channel1Levels[1], 1.0f)
{
    const auto clipLed = juce::ImageCache::getFromMemory (EmbeddedArtwork::clip_led_png,
                                                          EmbeddedArtwork::clip_led_pngSize);
    _clipLed0.setImage (clipLed);
    _clipLed1.setImage (clipLed);

    addAndMakeVisible (_clipLed0);
    addAndMakeVisible (_clipLed1);

    const auto ledStrip = juce::ImageCache::getFromMemory (EmbeddedArtwork::meter_led_png,
                                                           EmbeddedArtwork::meter_led_pngSize);

    for (auto* strip : { &_backStrip0, &_backStrip1, &_frontStrip0, &_frontStrip1 })
        strip->setFilmstrip (ledStrip, ledStripFrames);

    // Back strips are added first, so the front strips paint over them.
    for (auto* strip : { &_backStrip0, &_backStrip1, &_frontStrip0, &_frontStrip1 })
        addAndMakeVisible (strip);

    startTimerHz (30);
}

MeterComponent::~MeterComponent() = default;

void MeterComponent::resized()
{
    // Fixed design positions: each bar is one 4 x 140 frame, each LED its 4 x 2 picture.
    _clipLed0.setBounds (0, 0, 4, 2);
    _clipLed1.setBounds (8, 0, 4, 2);
    _backStrip0.setBounds (0, 7, 4, 140);
    _backStrip1.setBounds (8, 7, 4, 140);
    _frontStrip0.setBounds (0, 7, 4, 140);
    _frontStrip1.setBounds (8, 7, 4, 140);
}

void MeterComponent::timerCallback()
{
    _clipLed0.setVisible (isClipping (_channel0Levels));
    _clipLed1.setVisible (isClipping (_channel1Levels));
}
