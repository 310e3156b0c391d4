#include "Retrotogglebutton.h"

Retrotogglebutton::Retrotogglebutton (const juce::String& name)
    : juce::ToggleButton (name)
{
}

Retrotogglebutton::~Retrotogglebutton() = default;

void Retrotogglebutton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto faceWidth = buttonImage.getWidth() / 2;
    const auto faceHeight = buttonImage.getHeight();

    if (faceWidth == 0 || faceHeight == 0)
        return;

    // Only the toggle state picks the face, so a press shows the state until the click completes.
    // The face keeps its own pixel size at the top-left, whatever the bounds.
    g.drawImage (buttonImage,
                 0, 0, faceWidth, faceHeight,
                 getToggleState() ? faceWidth : 0, 0, faceWidth, faceHeight,
                 false);
}
