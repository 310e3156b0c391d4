#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The nine knob looks. Each draws its knob as one square frame of its own
// film strip, chosen by the slider's value; they differ only in the strip,
// the frame edge and the number of steps.

/** Wet/Dry knob: 129 frames of 60 x 60 pixels. */
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel();
    ~CustomLookAndFeel() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::Image filmStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};

/** Input Gain knob: 129 frames of 60 x 60 pixels. */
class CustomLookAndFeel2 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel2();
    ~CustomLookAndFeel2() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::Image filmStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel2)
};

/** Threshold knob: 129 frames of 117 x 117 pixels. */
class CustomLookAndFeel3 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel3();
    ~CustomLookAndFeel3() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::Image filmStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel3)
};

/** Ratio knob: 4 frames of 117 x 117 pixels. */
class CustomLookAndFeel4 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel4();
    ~CustomLookAndFeel4() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::Image filmStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel4)
};

/** Attack knob: 6 frames of 117 x 117 pixels. */
class CustomLookAndFeel5 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel5();
    ~CustomLookAndFeel5() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::Image filmStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel5)
};

/** Release knob: 6 frames of 117 x 117 pixels. */
class CustomLookAndFeel6 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel6();
    ~CustomLookAndFeel6() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::Image filmStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel6)
};

/** Makeup Gain knob: 129 frames of 117 x 117 pixels. */
class CustomLookAndFeel7 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel7();
    ~CustomLookAndFeel7() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::Image filmStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel7)
};

/** Freq knob: 5 frames of 60 x 60 pixels. */
class CustomLookAndFeel8 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel8();
    ~CustomLookAndFeel8() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::Image filmStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel8)
};

/** Lift knob: 129 frames of 60 x 60 pixels. */
class CustomLookAndFeel9 : public juce::LookAndFeel_V4
{
public:
    CustomLookAndFeel9();
    ~CustomLookAndFeel9() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider& slider) override;

private:
    juce::Image filmStrip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel9)
};
