/*
 * Checks two look-and-feel classes by drawing into images and inspecting pixels through the
 * rendering helpers (renderWith, render, inkBounds, isEmpty, allPixelsAre). PresetLookAndFeel is
 * tested on its colour ids, its combo box, popup panel, separators and menu items: highlight, text
 * colour and alpha, font size, tick and submenu arrow. CustomLookAndFeelTT is tested on where it
 * places and how it sizes tooltips, and on how it draws them. Local helpers wrap drawPopupMenuItem
 * so each test states only the flags it changes.
 */
#include <gtest/gtest.h>

#include "CustomLookAndFeelTT.h"
#include "PresetLookAndFeel.h"
#include "support/Rendering.h"

using namespace veltraxon::test;

namespace
{
// The defaults describe a plain, active, unticked item with no submenu; each test sets only the
// flags it exercises.
struct ItemFlags
{
    bool active = true;
    bool highlighted = false;
    bool ticked = false;
    bool hasSubMenu = false;
};

// The image extends at least 2 pixels past the area's right and bottom, so ink spilling outside
// the area would show; imageWidth and imageHeight let a caller fix a larger size. The call passes
// isSeparator false, no shortcut text and no icon, and a null textColour leaves the colour to the
// look.
juce::Image renderItem (PresetLookAndFeel& look, juce::Rectangle<int> area, const juce::String& text,
                        ItemFlags flags, const juce::Colour* textColour = nullptr, int imageWidth = 0, int imageHeight = 0)
{
    return renderWith (juce::jmax (imageWidth, area.getRight() + 2), juce::jmax (imageHeight, area.getBottom() + 2),
                       [&] (juce::Graphics& g) {
                           look.drawPopupMenuItem (g, area, false, flags.active, flags.highlighted, flags.ticked,
                                                   flags.hasSubMenu, text, {}, nullptr, textColour);
                       });
}

juce::Image renderSeparator (PresetLookAndFeel& look, juce::Rectangle<int> area)
{
    // isSeparator is true here and the item is active, not highlighted, ticked or a submenu, with
    // empty text and no icon or colour.
    return renderWith (area.getRight() + 2, area.getBottom() + 2,
                       [&] (juce::Graphics& g) { look.drawPopupMenuItem (g, area, true, true, false, false, false, {}, {}, nullptr, nullptr); });
}

// Returns the highest alpha over every pixel, or 0 for a transparent or zero-sized image; this
// tells full-strength text (255) from half-strength text (0x80).
int maxAlpha (const juce::Image& image)
{
    int alpha = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());

    return alpha;
}

// True when every pixel with any ink has the given colour's hue (the alpha aside).
bool allInkIs (const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            // Faint antialiased edges lose precision when unpremultiplied.
            if (pixel.getAlpha() < 0x30)
                continue;

            // Each channel may differ by up to 12. An image with no pixel at or above the alpha
            // threshold passes.
            if (std::abs (pixel.getRed() - colour.getRed()) > 12
                || std::abs (pixel.getGreen() - colour.getGreen()) > 12
                || std::abs (pixel.getBlue() - colour.getBlue()) > 12)
                return false;
        }

    return true;
}
} // namespace

TEST (PresetLookAndFeel, ColoursTheBoxesTransparentAndTheMenusGreyWithWhiteText)
{
    PresetLookAndFeel look;

    const struct
    {
        const char* label;
        int colourId;
        juce::uint32 argb;
    } cases[] = {
        { "box outline", juce::ComboBox::outlineColourId, 0x00000000 },
        { "box background", juce::ComboBox::backgroundColourId, 0x00000000 },
        { "popup background", juce::PopupMenu::backgroundColourId, 0xff3e4042 },
        { "popup text", juce::PopupMenu::textColourId, 0xffffffff },
        { "highlight", juce::PopupMenu::highlightedBackgroundColourId, 0xff181f22 },
        { "highlighted text", juce::PopupMenu::highlightedTextColourId, 0xffffffff },
        { "box text", juce::ComboBox::textColourId, 0xffffffff },
        { "box arrow", juce::ComboBox::arrowColourId, 0xffffffff },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The whole ARGB value is compared, so 0x00000000 demands a fully transparent colour, not
        // merely black.
        EXPECT_EQ (look.findColour (c.colourId).getARGB(), c.argb);
    }
}

TEST (PresetLookAndFeel, DrawsABoxWithNeitherBackgroundNorOutline)
{
    PresetLookAndFeel look;
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setBounds (0, 0, 150, 24);

    const auto image = render (box);
    box.setLookAndFeel (nullptr);

    // Only the arrow, near the right end, is drawn.
    EXPECT_TRUE (isEmpty (image, { 0, 0, 115, 24 }));
    // The arrow must leave ink in the 35 columns from x 115 to the right edge.
    EXPECT_FALSE (isEmpty (image, { 115, 0, 35, 24 }));
    // An empty top row shows that no outline runs along the box's upper edge.
    EXPECT_TRUE (isEmpty (image, { 0, 0, 150, 1 }));
}

TEST (PresetLookAndFeel, FillsThePopupPanelFlatWithSquareCornersAndNoOutline)
{
    PresetLookAndFeel look;
    // The panel is drawn at 120 by 80, the same size as the image, so every pixel belongs to it.
    const auto image = renderWith (120, 80, [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 120, 80); });

    // The rasteriser may leave the last column a shade short of opaque; a
    // rounded corner or an outline would differ by far more.
    EXPECT_TRUE (allPixelsAre (image, { 0, 0, 119, 80 }, juce::Colour (0xff3e4042)));

    // Rows 0 and 79 are the corners of the last column, where a rounded corner would lose alpha;
    // row 40 is its middle.
    for (const auto y : { 0, 40, 79 })
    {
        const auto pixel = image.getPixelAt (119, y);
        EXPECT_GE (pixel.getAlpha(), 0xfc);
        EXPECT_NEAR (pixel.getRed(), 0x3e, 2);
        EXPECT_NEAR (pixel.getBlue(), 0x42, 2);
    }
}

TEST (PresetLookAndFeel, DrawsASeparatorAsOneFaintLineAcrossTheMiddleOfItsArea)
{
    PresetLookAndFeel look;

    const struct
    {
        const char* label;
        juce::Rectangle<int> area;
        // The line is the area less 5 pixels on each side, one row high. For example, area {3, 7,
        // 40, 10} gives x 3 + 5 = 8, width 40 − 10 = 30 and y 7 + 4 = 11.
        juce::Rectangle<int> line;
    } cases[] = {
        { "10 high: 4 below the top, as nearest (4.5) is 4", { 3, 7, 40, 10 }, { 8, 11, 30, 1 } },
        { "12 high: 6 below the top, as nearest (5.5) is 6", { 3, 7, 40, 12 }, { 8, 13, 30, 1 } },
        { "1 high: the top row", { 0, 0, 40, 1 }, { 5, 0, 30, 1 } },
        { "exactly 10 wide leaves no width", { 0, 0, 10, 10 }, {} },
        { "narrower than 10", { 0, 0, 6, 10 }, {} },
        { "no height", { 0, 0, 40, 0 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto image = renderSeparator (look, c.area);

        // In the cases with no line, the image must have no ink at all, so the bounds equal an
        // empty rectangle.
        EXPECT_EQ (inkBounds (image), c.line);

        if (! c.line.isEmpty())
        {
            // 0x4cffffff is white at alpha 0x4c, the faint line colour.
            EXPECT_TRUE (allPixelsAre (image, c.line, juce::Colour (0x4cffffff)));
        }
    }
}

TEST (PresetLookAndFeel, HighlightsAnActiveItemUnderTheMouseWithSquareCorners)
{
    PresetLookAndFeel look;
    const juce::Rectangle<int> area (0, 0, 120, 24);

    ItemFlags highlighted;
    highlighted.highlighted = true;
    const auto image = renderItem (look, area, {}, highlighted, nullptr, 120, 24);

    // The highlight fills the item less one pixel on every side with the opaque highlight colour.
    EXPECT_TRUE (allPixelsAre (image, area.reduced (1), juce::Colour (0xff181f22)));
    // No ink lies outside that inset, so the highlight has neither an outline nor rounded corners.
    EXPECT_EQ (inkBounds (image), area.reduced (1));

    ItemFlags plain;
    // A plain item with no text draws nothing at all.
    EXPECT_TRUE (isEmpty (renderItem (look, area, {}, plain), area));
}

TEST (PresetLookAndFeel, DrawsItemTextWhiteAndADisabledItemAtHalfAlphaWithoutHighlight)
{
    PresetLookAndFeel look;
    const juce::Rectangle<int> area (0, 0, 160, 24);
    const auto red = juce::Colours::red;

    const struct
    {
        const char* label;
        bool active;
        bool highlighted;
        const juce::Colour* textColour;
        juce::Colour inkColour;
        int maxAlpha;
    } cases[] = {
        { "active", true, false, nullptr, juce::Colours::white, 255 },
        { "disabled", false, false, nullptr, juce::Colours::white, 0x80 },
        { "disabled and under the mouse: no highlight", false, true, nullptr, juce::Colours::white, 0x80 },
        { "an item's own colour", true, false, &red, red, 255 },
        { "highlighted ignores the item's own colour", true, true, &red, juce::Colours::white, 255 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ItemFlags flags;
        flags.active = c.active;
        flags.highlighted = c.highlighted;

        auto image = renderItem (look, area, "Preset", flags, c.textColour, 160, 24);

        // Only an active highlighted item gets the highlight fill; a disabled one under the mouse
        // goes through the ordinary checks below.
        if (c.active && c.highlighted)
        {
            // Lift the text off the highlight: keep only pixels brighter than it.
            EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xff181f22u);
            // The highlight's red is 0x18, so clearing every pixel with red below 0xf0 leaves only
            // the white text.
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (image.getPixelAt (x, y).getRed() < 0xf0)
                        image.setPixelAt (x, y, juce::Colours::transparentBlack);
        }

        EXPECT_FALSE (isEmpty (image, area));
        // The exact maximum alpha separates active text (255) from disabled text drawn at half
        // alpha (0x80).
        EXPECT_EQ (maxAlpha (image), c.maxAlpha);
        EXPECT_TRUE (allInkIs (image, c.inkColour));
    }
}

TEST (PresetLookAndFeel, ShrinksTheItemFontOnlyWhereTheItemIsTooLowFor17)
{
    PresetLookAndFeel look;

    // The ink height of a capital drawn in a font of the given height.
    const auto referenceInkHeight = [] (float fontHeight) {
        // Draws a white "H" centred in a 60 by 60 image using the plain font of that height and
        // measures its ink height, to compare with the item's text.
        return inkBounds (renderWith (60, 60, [&] (juce::Graphics& g) {
                   g.setColour (juce::Colours::white);
                   g.setFont (juce::Font (fontHeight));
                   g.drawText ("H", 0, 0, 60, 60, juce::Justification::centred);
               }))
            .getHeight();
    };

    const struct
    {
        int itemHeight;
        // The expected heights fit (itemHeight − 2) / 1.3 capped at 17: height 24 gives 22 / 1.3 ≈
        // 16.9, while 25 gives 23 / 1.3 ≈ 17.7, which is capped to 17.
        float fontHeight;
    } cases[] = {
        { 14, 12.0f / 1.3f },
        { 20, 18.0f / 1.3f },
        { 24, 22.0f / 1.3f },
        { 25, 17.0f },
        { 40, 17.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("item height " + juce::String (c.itemHeight));
        const auto image = renderItem (look, { 0, 0, 200, c.itemHeight }, "H", {});
        // Ink heights may differ by one pixel through rasterising.
        EXPECT_NEAR (inkBounds (image).getHeight(), referenceInkHeight (c.fontHeight), 1);
    }
}

TEST (PresetLookAndFeel, TicksTheSelectedItemInTheIconColumnInWhite)
{
    PresetLookAndFeel look;
    const juce::Rectangle<int> area (0, 0, 120, 24);

    ItemFlags ticked;
    ticked.ticked = true;
    const auto image = renderItem (look, area, {}, ticked);

    // Item less 1 and 5 on the left, then the 17-wide icon column less a fifth on each side.
    const auto tick = inkBounds (image);
    EXPECT_FALSE (tick.isEmpty());
    // Worked through: the item less 1 starts at x 1, less 5 more at x 6; the icon column spans 6
    // to 23, and a fifth of 17 (3.4) off each side leaves about 9.4 to 19.6, inside x 9 to 20.
    // Vertically, 1 to 23 is the item less one pixel.
    EXPECT_TRUE (juce::Rectangle<int> (9, 1, 11, 22).contains (tick)) << tick.toString();
    EXPECT_TRUE (allInkIs (image, juce::Colours::white));

    // Text of a ticked item starts after the icon column, as for every other item.
    ItemFlags plain;
    const auto plainText = inkBounds (renderItem (look, area, "Preset", plain));
    // Unticked text still starts no earlier than the end of the icon column, 6 + 17 = 23.
    EXPECT_GE (plainText.getX(), 6 + 17);
    EXPECT_GT (plainText.getX(), tick.getRight());

    const auto tickedImage = renderItem (look, area, "Preset", ticked);
    // With both tick and text, the leftmost ink is the tick's, the gap up to the text stays clear,
    // and the text ends where it did unticked, so the tick does not shift it.
    EXPECT_EQ (inkBounds (tickedImage).getX(), tick.getX());
    EXPECT_TRUE (isEmpty (tickedImage, { tick.getRight(), 0, plainText.getX() - tick.getRight(), 24 }));
    EXPECT_EQ (inkBounds (tickedImage).getRight(), plainText.getRight());
}

TEST (PresetLookAndFeel, PutsTheSubMenuArrowAtTheRightEdgeAndEndsTheTextThreePixelsBeforeIt)
{
    PresetLookAndFeel look;
    const juce::Rectangle<int> area (0, 0, 200, 24);

    // Item less 1, then 5 on each side: the text area ends at x 194, where the arrow's part is taken off.
    const auto arrowH = 0.6f * juce::Font (17.0f).getAscent();
    // The arrow's height is 0.6 of a 17-high font's ascent, and its part is taken off the text
    // area's end at 194, truncated to whole pixels.
    const auto arrowX = 194 - (int) arrowH;

    ItemFlags folder;
    folder.hasSubMenu = true;

    const auto arrow = inkBounds (renderItem (look, area, {}, folder));
    EXPECT_GE (arrow.getX(), arrowX - 1);
    // The arrow's width is about 0.6 of its height; the bounds allow two pixels of antialiasing.
    EXPECT_LE (arrow.getRight(), juce::roundToInt ((float) arrowX + 0.6f * arrowH) + 2);
    // The arrow sits vertically centred on row 12 of the 24-high item.
    EXPECT_NEAR (arrow.getCentreY(), 12, 1);

    // A long name is squeezed to end where the arrow's 3-pixel gap starts.
    const auto withText = renderItem (look, area, "A folder name long enough to need squeezing", folder);
    // The column two pixels before the arrow, inside the 3-pixel gap, stays empty.
    EXPECT_TRUE (isEmpty (withText, { arrowX - 2, 0, 1, 24 }));
    // The five columns just before the gap hold ink, so the squeezed text runs right up to it.
    EXPECT_FALSE (isEmpty (withText, { arrowX - 8, 0, 5, 24 }));
}

TEST (CustomLookAndFeelTT, SizesAOneLineTipFromItsTextAndPlacesIt50LeftAnd50Below)
{
    CustomLookAndFeelTT look;
    const juce::Font measuring (16.0f);
    const juce::String text ("Input gain in decibels");
    const auto textWidth = measuring.getStringWidth (text);
    ASSERT_GT (textWidth, 60);
    // These bounds keep the text on one line: it is well under the 255-pixel wrapping width.
    ASSERT_LT (textWidth, 255);

    const auto bounds = look.getTooltipBounds (text, { 400, 300 }, { 0, 0, 1920, 1080 });
    // The tip sits 50 left of and 50 below the mouse (400, 300 becomes 350, 350). It is 20 wider
    // than the text and 36 high.
    EXPECT_EQ (bounds, juce::Rectangle<int> (350, 350, textWidth + 20, 36));
}

TEST (CustomLookAndFeelTT, WrapsTipsFrom255PixelsOnInABox275WideAndAtMost200High)
{
    CustomLookAndFeelTT look;
    const juce::Font measuring (16.0f);

    // The widest text still under 255 pixels and the next one up.
    juce::String below, atOrAbove ("w");
    // Grows the text one character at a time, a space after every four "w"s, until it measures at
    // least 255; below keeps the longest text that stayed under.
    while (measuring.getStringWidth (atOrAbove) < 255)
    {
        below = atOrAbove;
        atOrAbove << (atOrAbove.length() % 5 == 4 ? " " : "w");
    }

    const auto belowBounds = look.getTooltipBounds (below, {}, {});
    EXPECT_EQ (belowBounds.getWidth(), measuring.getStringWidth (below) + 20);
    EXPECT_LT (belowBounds.getWidth(), 275);
    EXPECT_EQ (belowBounds.getHeight(), 36);

    // Two wrapped lines of about 19 pixels each, plus the margin.
    const auto wrapped = look.getTooltipBounds (atOrAbove, {}, {});
    // Wrapped tips take the full 255 plus the 20 margin.
    EXPECT_EQ (wrapped.getWidth(), 275);
    EXPECT_GE (wrapped.getHeight(), 20 + 2 * 16);
    EXPECT_LE (wrapped.getHeight(), 20 + 2 * 22);

    // However long, the box stops at 180 + 20.
    juce::String essay;
    for (int i = 0; i < 100; ++i)
        essay << "several words of a long tip ";

    // The mouse at (10, 20) puts the tip at (−40, 70), even with an empty parent area, and the
    // height stops at 200 however much text there is.
    EXPECT_EQ (look.getTooltipBounds (essay, { 10, 20 }, {}), juce::Rectangle<int> (-40, 70, 275, 200));
}

TEST (CustomLookAndFeelTT, IgnoresTheParentAreaAndLetsTheTipRunPastTheDisplaysEdge)
{
    CustomLookAndFeelTT look;
    const juce::Rectangle<int> display (0, 0, 1920, 1080);

    const auto bounds = look.getTooltipBounds ("Ratio", { 1910, 1070 }, display);
    // From (1910, 1070) the tip lands at y 1120, below the 1080-high display, so the display never
    // clamps it.
    EXPECT_EQ (bounds.getPosition(), juce::Point<int> (1860, 1120));
    EXPECT_FALSE (display.contains (bounds));
}

TEST (CustomLookAndFeelTT, DrawsANearBlackBoxWithAFaintRoundedOutline)
{
    CustomLookAndFeelTT look;
    // Empty text draws only the box, so every pixel is fill or outline.
    const auto image = renderWith (120, 36, [&] (juce::Graphics& g) { look.drawTooltip (g, {}, 120, 36); });

    const juce::Colour fill (0xe6000000);
    // Away from the 2-pixel border, every pixel is the fill at alpha 0xe6.
    EXPECT_TRUE (allPixelsAre (image, { 2, 2, 116, 32 }, fill));

    // The outline lightens the edges but, being rounded, leaves the corners plain.
    EXPECT_GT (image.getPixelAt (60, 0).getRed(), 0);
    EXPECT_GT (image.getPixelAt (0, 18).getRed(), 0);
    // The corner pixels match the fill exactly, which a square outline would not allow.
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), fill.getARGB());
    EXPECT_EQ (image.getPixelAt (119, 35).getARGB(), fill.getARGB());
}

TEST (CustomLookAndFeelTT, DrawsEvenAWrappedTipsTextOnOneWhiteLine)
{
    CustomLookAndFeelTT look;
    juce::String essay;
    for (int i = 0; i < 40; ++i)
        essay << "several words of a long tip ";

    // The 40 repeats are far wider than 275, so a wrapping draw would need many lines.
    const auto image = renderWith (275, 200, [&] (juce::Graphics& g) { look.drawTooltip (g, essay, 275, 200); });

    // Text pixels are the ones much lighter than the box and its faint outline.
    juce::Rectangle<int> text;
    // Collects the bounding box of the bright pixels inside a 2-pixel margin, clear of the faint
    // outline.
    for (int y = 2; y < 198; ++y)
        for (int x = 2; x < 273; ++x)
            if (image.getPixelAt (x, y).getRed() > 0x80)
                text = text.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : text.getUnion ({ x, y, 1, 1 });

    EXPECT_FALSE (text.isEmpty());
    // At most 22 rows means a single line of text, drawn vertically centred near row 100 of the
    // 200.
    EXPECT_LE (text.getHeight(), 22);
    EXPECT_NEAR (text.getCentreY(), 100, 6);
    // The text keeps at least 5 pixels from either side.
    EXPECT_GE (text.getX(), 5);
    EXPECT_LE (text.getRight(), 270);
}
