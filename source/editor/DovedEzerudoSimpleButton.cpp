#include "DovedEzerudoSimpleButton.h"

DovedEzerudoSimpleButton::DovedEzerudoSimpleButton (const juce::String& name)
    : juce::Button (name)
{
}

DovedEzerudoSimpleButton::~DovedEzerudoSimpleButton() = default;

void DovedEzerudoSimpleButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    const auto faceWidth = buttonImage.getWidth() / 2;
    const auto faceHeight = buttonImage.getHeight();

    if (faceWidth == 0 || faceHeight == 0)
        return;

    // Hover has no face of its own; the face fills the left half of the bounds,
    // while the right half is left unpainted but still takes clicks.
    g.drawImage (buttonImage,
                 0, 0, getWidth() / 2, getHeight(),
                 shouldDrawButtonAsDown ? faceWidth : 0, 0, faceWidth, faceHeight,
                 false);
}
