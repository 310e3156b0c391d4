/*
 * Checks two image buttons that each draw one face of a side-by-side, two-face picture. The push
 * button shows its right face only while held down and fits that face into the left half of its
 * bounds. The toggle button's face follows its toggle state and is drawn at the picture's own
 * pixel size. Each test builds a picture in which every column has its own colour and assigns it
 * to the public buttonImage field. It then sets state and bounds, renders, and compares the pixels
 * with the column colours they should carry. The last test covers missing or too-narrow pictures
 * and checks that hit-testing and clicks still cover the whole bounds.
 */
#include <gtest/gtest.h>

#include "DovedEzerudoSimpleButton.h"
#include "Retrotogglebutton.h"
#include "support/Rendering.h"
#include "support/TestHost.h"

using namespace veltraxon::test;

namespace
{
// Picture column c gets its own colour; the green byte tells the left face from the right.
juce::Colour pictureColumnColour (int column, int pictureWidth)
{
    // Columns from half the width onward belong to the right face; for a 52-wide picture that
    // means column 26 on.
    const bool rightFace = column >= pictureWidth / 2;
    // Red is twice the column, so for the widths used here, none above 124, the red byte alone
    // identifies the column.
    return juce::Colour ((juce::uint8) (column * 2), (juce::uint8) (rightFace ? 0xe0 : 0x20), (juce::uint8) 0x77);
}

juce::Image makeTwoFacePicture (int width, int height)
{
    juce::Image picture (juce::Image::ARGB, width, height, true);

    // Every row repeats the same column colours, so the picture varies only across its width.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelAt (x, y, pictureColumnColour (x, width));

    return picture;
}

enum class Face
{
    left,
    right
};

// True when the area shows the face at its own pixel size, anchored at the area's top-left.
bool showsFaceAtOneToOne (const juce::Image& image, juce::Rectangle<int> area, const juce::Image& picture, Face face)
{
    // A right face starts at half the picture width, so area column 0 is compared with picture
    // column width / 2.
    const auto faceStart = face == Face::right ? picture.getWidth() / 2 : 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != pictureColumnColour (faceStart + x - area.getX(), picture.getWidth()))
                return false;

    return true;
}

bool isOnFaceColour (juce::Colour pixel)
{
    // Only right-face columns carry green 0xe0, so this tells a pixel of the pressed or on face
    // from one of the other face.
    return pixel.getGreen() == 0xe0;
}
} // namespace

TEST (DovedEzerudoSimpleButton, ShowsThePressedFaceOnlyWhileDownAndIgnoresHover)
{
    const auto picture = makeTwoFacePicture (52, 21);

    const struct
    {
        const char* label;
        juce::Button::ButtonState state;
        bool toggleState;
        Face face;
    } cases[] = {
        { "released", juce::Button::buttonNormal, false, Face::left },
        { "hovered", juce::Button::buttonOver, false, Face::left },
        { "down", juce::Button::buttonDown, false, Face::right },
        { "released with its toggle state on", juce::Button::buttonNormal, true, Face::left },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new button for each case, so no state carries over between cases.
        DovedEzerudoSimpleButton button ("Save Button");
        button.buttonImage = picture;
        button.setBounds (0, 0, 52, 21);
        button.setToggleState (c.toggleState, juce::dontSendNotification);
        // setState forces the visual state directly, without a mouse.
        button.setState (c.state);

        const auto image = render (button);
        // With bounds equal to the picture, the face fills the 26-pixel left half at 1:1 and the
        // right half stays transparent.
        EXPECT_TRUE (showsFaceAtOneToOne (image, { 0, 0, 26, 21 }, picture, c.face));
        EXPECT_TRUE (isEmpty (image, { 26, 0, 26, 21 }));
    }
}

TEST (DovedEzerudoSimpleButton, StretchesOrSqueezesTheFaceIntoTheLeftHalfOfItsBounds)
{
    const auto picture = makeTwoFacePicture (52, 21);

    // The painted area is the left half of the bounds at full height: 80 wide gives 40, 30 gives
    // 15, and 53 gives 26.
    const struct
    {
        const char* label;
        int width, height;
        juce::Rectangle<int> painted;
    } cases[] = {
        { "larger bounds", 80, 42, { 0, 0, 40, 42 } },
        { "smaller bounds", 30, 10, { 0, 0, 15, 10 } },
        { "odd width rounds the half down", 53, 21, { 0, 0, 26, 21 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        DovedEzerudoSimpleButton button ("Save Button");
        button.buttonImage = picture;
        button.setBounds (0, 0, c.width, c.height);

        const auto image = render (button);
        EXPECT_EQ (inkBounds (image), c.painted);

        // The released face's first and last columns land at the painted area's two ends.
        const auto first = image.getPixelAt (0, c.height / 2);
        // Its red should come near column 25's value of 50; the looser tolerance of 8 allows for
        // resampling when the face is stretched or squeezed.
        const auto last = image.getPixelAt (c.painted.getRight() - 2, c.height / 2);
        EXPECT_NEAR (first.getRed(), 0, 4);
        EXPECT_NEAR (last.getRed(), 25 * 2, 8);
        // Both ends must come from the left face, the released one.
        EXPECT_FALSE (isOnFaceColour (first));
        EXPECT_FALSE (isOnFaceColour (last));
    }
}

TEST (Retrotogglebutton, ShowsTheFaceOfItsToggleStateWhateverTheMouseDoes)
{
    // 74 wide, so each face is 37 columns.
    const auto picture = makeTwoFacePicture (74, 52);

    const struct
    {
        const char* label;
        bool on;
        juce::Button::ButtonState state;
    } cases[] = {
        { "off", false, juce::Button::buttonNormal },
        { "off, hovered", false, juce::Button::buttonOver },
        { "off, held down", false, juce::Button::buttonDown },
        { "on", true, juce::Button::buttonNormal },
        { "on, hovered", true, juce::Button::buttonOver },
        { "on, held down", true, juce::Button::buttonDown },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Retrotogglebutton button ("AutoGain Button");
        button.buttonImage = picture;
        button.setBounds (0, 0, 74, 52);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setState (c.state);

        const auto image = render (button);
        // Hover and press make no difference; only the toggle state picks the face.
        EXPECT_TRUE (showsFaceAtOneToOne (image, { 0, 0, 37, 52 }, picture, c.on ? Face::right : Face::left));
        EXPECT_TRUE (isEmpty (image, { 37, 0, 37, 52 }));
    }
}

TEST (Retrotogglebutton, DrawsItsFaceAtThePicturesSizeWhateverItsBounds)
{
    const struct
    {
        const char* label;
        int pictureWidth, pictureHeight;
        int width, height;
    } cases[] = {
        { "bounds of one face", 124, 31, 62, 31 },
        { "taller bounds leave the rows below unpainted", 104, 28, 52, 58 },
        { "wider bounds leave the columns to the right unpainted", 74, 52, 74, 52 },
        { "smaller bounds cut the face off", 104, 28, 30, 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto picture = makeTwoFacePicture (c.pictureWidth, c.pictureHeight);
        Retrotogglebutton button ("transX Button");
        button.buttonImage = picture;
        button.setBounds (0, 0, c.width, c.height);
        button.setToggleState (true, juce::dontSendNotification);

        const auto image = render (button);
        // The face drawn is one face of the picture cut to the bounds: the last case gives min(30,
        // 52) × min(20, 28), which is 30 × 20.
        const juce::Rectangle<int> face (0, 0, juce::jmin (c.width, c.pictureWidth / 2), juce::jmin (c.height, c.pictureHeight));

        EXPECT_TRUE (showsFaceAtOneToOne (image, face, picture, Face::right));
        // inkBounds equal to the face rectangle shows that nothing is painted outside it.
        EXPECT_EQ (inkBounds (image), face);
    }
}

TEST (Retrotogglebutton, ChangesItsFaceWhenTheClickCompletesOrTheStateChangesElsewhere)
{
    const auto picture = makeTwoFacePicture (124, 31);
    Retrotogglebutton button ("sideChain Button");
    button.buttonImage = picture;
    button.setBounds (0, 0, 62, 31);

    // Held down: still the off face.
    button.setState (juce::Button::buttonDown);
    EXPECT_TRUE (showsFaceAtOneToOne (render (button), { 0, 0, 62, 31 }, picture, Face::left));

    button.setState (juce::Button::buttonNormal);
    // triggerClick delivers the click through the message loop, hence the pump before the toggle
    // state is read.
    button.triggerClick();
    TestHost::pumpMessages (50);
    // The click flips the toggle state, and the next paint shows the on face.
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (showsFaceAtOneToOne (render (button), { 0, 0, 62, 31 }, picture, Face::right));

    // As a parameter attachment or a preset load would set it, without a click.
    button.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (showsFaceAtOneToOne (render (button), { 0, 0, 62, 31 }, picture, Face::left));
}

TEST (ImageButtons, PaintNothingWithoutAPictureYetTakeClicksOverTheirWholeBounds)
{
    juce::Component parent;
    parent.setSize (200, 100);
    // getComponentAt only searches a parent that is visible, so the parent is shown first.
    parent.setVisible (true);

    DovedEzerudoSimpleButton pushButton ("Next Preset Button");
    Retrotogglebutton toggle ("AutoGain Button");
    parent.addAndMakeVisible (pushButton);
    parent.addAndMakeVisible (toggle);
    pushButton.setBounds (0, 0, 52, 21);
    toggle.setBounds (100, 0, 74, 52);

    int clicks = 0;
    // Counts how many times the push button's onClick callback is delivered.
    pushButton.onClick = [&clicks] { ++clicks; };

    // A picture one pixel wide has faces of no width: also nothing to draw.
    for (const auto& picture : { juce::Image(), juce::Image (juce::Image::ARGB, 1, 21, true) })
    {
        pushButton.buttonImage = picture;
        toggle.buttonImage = picture;

        for (auto* button : { static_cast<juce::Button*> (&pushButton), static_cast<juce::Button*> (&toggle) })
        {
            SCOPED_TRACE (button->getName());
            // Neither a null picture nor one with zero-width faces paints anything.
            EXPECT_TRUE (isEmpty (render (*button), button->getLocalBounds()));

            // The far corner of the unpainted right half still belongs to the button.
            EXPECT_EQ (parent.getComponentAt (button->getBounds().getBottomRight() - juce::Point<int> (1, 1)), button);
        }
    }

    // Both clicks pass through the message loop. The push button must report exactly one click and
    // the toggle must flip, even though neither button drew anything.
    pushButton.triggerClick();
    toggle.triggerClick();
    TestHost::pumpMessages (50);
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (toggle.getToggleState());
}
