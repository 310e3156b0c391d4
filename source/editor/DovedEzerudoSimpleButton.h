#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Push button drawn from a two-face picture: the left half released, the right half pressed. */
class DovedEzerudoSimpleButton : public juce::Button
{
public:
    explicit DovedEzerudoSimpleButton (const juce::String& name);
    ~DovedEzerudoSimpleButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Both faces side by side; null until the owner assigns it. */
    juce::Image buttonImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DovedEzerudoSimpleButton)
};
