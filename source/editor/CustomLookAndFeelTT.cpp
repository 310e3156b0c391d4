/*
 * Sizes and paints tooltip boxes. getTooltipBounds measures the tip in a 16-pixel font and, for
 * text 255 pixels or wider, lays it out wrapped at 255 with the height capped at 180. drawTooltip
 * then paints at whatever size it is given, in an 18-pixel font. The two methods share no state,
 * only the width and height the tooltip window passes between them.
 */
#include "CustomLookAndFeelTT.h"

namespace
{
constexpr float measuringFontHeight = 16.0f;
constexpr float drawingFontHeight = 18.0f;
constexpr int margin = 20;
constexpr int wrapWidth = 255;
constexpr int maxWrappedHeight = 180;
} // namespace

CustomLookAndFeelTT::CustomLookAndFeelTT() = default;

CustomLookAndFeelTT::~CustomLookAndFeelTT() = default;

juce::Rectangle<int> CustomLookAndFeelTT::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                            juce::Rectangle<int>)
{
    const juce::Font font (measuringFontHeight);
    const auto textWidth = font.getStringWidth (tipText);

    // A 100-pixel tip gives a 120 x 36 box: the text plus 20, and the 16-pixel font height plus
    // 20.
    auto width = textWidth + margin;
    auto height = (int) (font.getHeight() + (float) margin);

    if (textWidth >= wrapWidth)
    {
        juce::AttributedString text;
        text.setJustification (juce::Justification::centredLeft);
        text.append (tipText, font, juce::Colours::white);

        juce::TextLayout layout;
        layout.createLayout (text, (float) wrapWidth);

        width = wrapWidth + margin;
        // The wrapped box is always 275 wide and at most 200 tall.
        height = juce::jmin ((int) layout.getHeight(), maxWrappedHeight) + margin;
    }

    // Always the same offset from the mouse: the box is not kept on the display.
    return { screenPos.x - 50, screenPos.y + 50, width, height };
}

void CustomLookAndFeelTT::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Font font (drawingFontHeight);

    g.fillAll (juce::Colours::black.withAlpha (0.9f));

    g.setColour (juce::Colours::white.withAlpha (0.3f));
    g.drawRoundedRectangle (juce::Rectangle<float> ((float) width, (float) height), 5.0f, 1.0f);

    // One line even when the box was sized for wrapped text; the fitted text squeezes, then cuts.
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawFittedText (text, 5, 2, width - 10, height - 4, juce::Justification::centredLeft, 1, 0.0f);
}
