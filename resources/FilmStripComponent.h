#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/** Shows one frame of a vertical film strip, picked by a value in 0..1 that another thread publishes; repaints at 30 Hz. */
class FilmStripComponent : public juce::Component
    , public juce::Timer
{
public:
    /** The value is read, never written, and must outlive the component; opacity 1 is opaque. */
    explicit FilmStripComponent (std::atomic<float>& value, float opacity = 1.0f);
    ~FilmStripComponent() override;

    /** Sets the strip (frame 0 at the top) and its frame count, then starts the 30 Hz repaint timer. */
    void setFilmstrip (juce::Image filmStrip, size_t numFrames);

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    std::atomic<float>& _value;
    juce::Image _filmStrip;
    size_t _numFrames = 0;
    float _opacity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmStripComponent)
};
