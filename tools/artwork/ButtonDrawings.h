#pragma once

// Lit buttons and switches: the toggles, the lit push switches and the preset buttons.

#include "DrawingKit.h"

namespace artwork
{
/** A lit push switch: lamp on the left, engraved name beside it. */
void drawLitSwitch (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& name, bool on, float textHeight);

/** A bat-handle toggle: lamp above, lever up when on. */
void drawToggle (juce::Graphics& g, juce::Rectangle<float> r, bool on);

enum class Icon
{
    save,
    remove,
    previous,
    next
};

/** A 26 x 21 preset button with its icon, resting or held down. */
void drawPresetButton (juce::Graphics& g, Icon icon, bool down);
} // namespace artwork
