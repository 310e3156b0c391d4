#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Tooltip look: a near-black box with a faint rounded outline, 50 pixels left of and below the mouse. */
class CustomLookAndFeelTT : public juce::LookAndFeel_V2
{
public:
    CustomLookAndFeelTT();
    ~CustomLookAndFeelTT() override;

    /** The box for a tip at a mouse position in screen pixels; the parent area is not consulted. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;

    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeelTT)
};
