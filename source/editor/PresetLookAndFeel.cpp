/*
 * Styles the preset and oversampling boxes and their popup menus. The box outline and background
 * are fully transparent, so the picture behind them shows through, and the popup panel is one flat
 * grey fill. Each item is laid out left to right: an icon or tick column, then the text, with a
 * submenu arrow and shortcut on the right. cornerSize is set to 0 here, so every rounded fill
 * draws square corners.
 */
#include "PresetLookAndFeel.h"

PresetLookAndFeel::PresetLookAndFeel()
    : cornerSize (0.0f)
{
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0.0f, 0.0f, 0.0f, 0.0f));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0.0f, 0.0f, 0.0f, 0.0f));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour ((juce::uint8) 62, (juce::uint8) 64, (juce::uint8) 66));
}

PresetLookAndFeel::~PresetLookAndFeel() = default;

void PresetLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // No outline: the panel is one flat fill.
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerSize);
}

void PresetLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted,
                                           bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Leaves a 1-pixel line near the middle: a 21-pixel row drops 10 rows and draws on the
        // 11th.
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));

        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRoundedRectangle (r.removeFromTop (1).toFloat(), cornerSize);
        return;
    }

    // A colour passed by the caller wins over the look's text colour.
    const auto itemTextColour = textColour != nullptr ? *textColour
                                                      : findColour (juce::PopupMenu::textColourId);

    auto r = area.reduced (1);

    // A disabled item never gets the highlight, even under the mouse.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (r.toFloat(), cornerSize);

        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        // Disabled items draw their text at half alpha.
        g.setColour (itemTextColour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    // The horizontal inset is a twentieth of the width, at most 5: a 60-wide item gets 3.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // The font may be at most the row height over 1.3: a 22-tall row, 20 after the 1-pixel inset,
    // caps it near 15.4.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // The icon column stays even when empty, so every item's text starts at the same x.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        // Only an icon adds the extra half-height gap; a tick sits in the column without one.
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true, juce::Justification::centred));
    }

    if (hasSubMenu)
    {
        // Sized from the menu font's ascent, not from the height-capped font.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();

        // The arrow's strip is taken off the right of r, so the text that follows cannot run under
        // it.
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path arrow;
        arrow.startNewSubPath (x, halfH - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, halfH);
        arrow.lineTo (x, halfH + arrowH * 0.5f);

        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1, 0.0f);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);

        // Shares r with the item text, right-aligned, in a font three quarters the size.
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}
