#pragma once

#include "FilmStripComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** Two LED columns, one per channel, each showing the channel's two levels, with a clip LED above each. */
class MeterComponent : public juce::Component
    , public juce::Timer
{
public:
    /** Each pointer addresses a channel's pair of levels (linear, 1.0 = full scale); both must outlive the meter. */
    MeterComponent (std::atomic<float>* channel0Levels, std::atomic<float>* channel1Levels);
    ~MeterComponent() override;

    void resized() override;
    void timerCallback() override;

private:
    std::atomic<float>* _channel0Levels;
    std::atomic<float>* _channel1Levels;

    juce::ImageComponent _clipLed0;
    juce::ImageComponent _clipLed1;

    FilmStripComponent _backStrip0;
    FilmStripComponent _backStrip1;
    FilmStripComponent _frontStrip0;
    FilmStripComponent _frontStrip1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterComponent)
};
