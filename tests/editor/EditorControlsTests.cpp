// The editor's knobs, switches and oversampling box, bound to the processor's parameters.

#include "EditorFixture.h"
#include "ParameterIds.h"
#include "support/Rendering.h"

#include <thread>

using namespace veltraxon::test;

namespace
{
// Builds a synthetic mouse event at the component's centre, with the component as both the event
// component and the originator. The mouse-down position and time equal the current ones, and the
// final false says the mouse was not dragged, so the slider sees a press in place. The click count
// lets one helper stand for a single click or a double-click.
juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys modifiers, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> centre ((float) component.getWidth() / 2.0f, (float) component.getHeight() / 2.0f);
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, modifiers, juce::MouseInputSource::defaultPressure,
             0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, centre, now, clicks, false };
}

// Compares the two images pixel by pixel and stops at the first difference. Images with different
// bounds are never the same, and two images with empty bounds compare equal because neither loop
// runs.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** Counts the gestures and value changes the processor reports to its host for one parameter. */
struct HostListener : juce::AudioProcessorListener
{
    // Only callbacks whose index equals this parameter's index are counted, so traffic from other
    // parameters during a test leaves the counts alone.
    explicit HostListener (int index)
        : parameterIndex (index)
    {
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (index == parameterIndex)
            ++changes;
    }

    // Ignored, because the tests count only gestures and value changes.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        if (index == parameterIndex)
            ++begins;
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        if (index == parameterIndex)
            ++ends;
    }

    int parameterIndex;
    // All three counts start at zero. The tests read them after removing the listener, so no later
    // callback can change them during the checks.
    int changes = 0, begins = 0, ends = 0;
};

// These two arrays run in parallel: the switch named at index i drives the parameter at the same
// index of toggleParameters.
const char* const toggleNames[] = { "AutoGain Button", "sideChain Button", "transX Button" };
const char* const toggleParameters[] = { ParameterIds::autoGain, ParameterIds::sideChain, ParameterIds::transX };
} // namespace

// Every parameter is set on the host before the editor exists, so the values can only reach the
// editor through its construction.
TEST_F (EditorTest, ShowsEveryParameterAwayFromItsDefaultBeforeTheFirstPaint)
{
    const struct
    {
        const char* id;
        float value;
    } settings[] = {
        { ParameterIds::wetDry, 37.5f },
        { ParameterIds::inputGain, -12.3f },
        { ParameterIds::threshold, 5.0f },
        { ParameterIds::ratio, 3.0f },
        { ParameterIds::attack, 4.0f },
        { ParameterIds::release, 6.0f },
        { ParameterIds::makeupGain, 6.5f },
        { ParameterIds::freq, 5.0f },
        { ParameterIds::lift, 1.75f },
        { ParameterIds::autoGain, 1.0f },
        { ParameterIds::sideChain, 1.0f },
        { ParameterIds::transX, 1.0f },
        { ParameterIds::oversampling, 3.0f },
    };

    // The first nine entries follow the knob order, because the checks below pair settings[number
    // - 1] with ParameterIds::knobs[number - 1].
    for (const auto& setting : settings)
        host->setParameter (setting.id, setting.value);

    // No message is delivered between opening and looking: what shows comes from construction alone.
    auto& editor = openEditor();

    for (int number = 1; number <= 9; ++number)
    {
        SCOPED_TRACE (number);
        // Checking against both the host's value and the value written catches a knob that shows a
        // value the processor never held.
        EXPECT_NEAR (knob (editor, number).getValue(), host->getParameterValue (ParameterIds::knobs[number - 1]), 1.0e-4);
        EXPECT_NEAR (knob (editor, number).getValue(), settings[number - 1].value, 1.0e-4);
    }

    for (const auto* name : toggleNames)
        EXPECT_TRUE (childNamed<Retrotogglebutton> (editor, name).getToggleState()) << name;

    // Choice index 3 shows as item id 4, "8x": the item ids run one above the choice index.
    EXPECT_EQ (oversamplingBox (editor).getSelectedId(), 4);
    EXPECT_EQ (oversamplingBox (editor).getText(), "8x");
}

TEST_F (EditorTest, ShowsTheDefaultsOfAFreshProcessor)
{
    auto& editor = openEditor();
    // These are the defaults in knob order, Knob1 to Knob9.
    const double defaults[] = { 0, 0, -10, 1, 1, 1, 0, 1, 1 };

    for (int number = 1; number <= 9; ++number)
        EXPECT_NEAR (knob (editor, number).getValue(), defaults[number - 1], 1.0e-4) << "Knob" << number;

    for (const auto* name : toggleNames)
        EXPECT_FALSE (childNamed<Retrotogglebutton> (editor, name).getToggleState()) << name;

    auto& box = oversamplingBox (editor);
    EXPECT_EQ (box.getNumItems(), 4);
    // Joining the four texts checks their order and content in one comparison.
    EXPECT_EQ (box.getItemText (0) + box.getItemText (1) + box.getItemText (2) + box.getItemText (3), "off2x4x8x");
    // Each id becomes one decimal digit, so ids 1, 2, 3 and 4 in order give 1234. This works only
    // while every id stays below ten.
    EXPECT_EQ (box.getItemId (0) * 1000 + box.getItemId (1) * 100 + box.getItemId (2) * 10 + box.getItemId (3), 1234);
    EXPECT_EQ (box.getText(), "off");
}

TEST_F (EditorTest, KnobsAreVerticalDragRotariesWithoutTextBoxesOverTheirParametersRanges)
{
    auto& editor = openEditor();

    const struct
    {
        double minimum, maximum, interval;
    } ranges[] = { { 0, 100, 0.0001 }, { -48, 24, 0.1 }, { -10, 24, 0.001 }, { 1, 4, 1 }, { 1, 6, 1 }, { 1, 6, 1 }, { -48, 24, 0.1 }, { 1, 5, 1 }, { 1, 2, 0.0001 } };

    for (int number = 1; number <= 9; ++number)
    {
        SCOPED_TRACE (number);
        auto& slider = knob (editor, number);
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_NEAR (slider.getMinimum(), ranges[number - 1].minimum, 1.0e-6);
        EXPECT_NEAR (slider.getMaximum(), ranges[number - 1].maximum, 1.0e-6);
        EXPECT_NEAR (slider.getInterval(), ranges[number - 1].interval, 1.0e-6);
    }

    // The input and makeup gains are skewed as their parameters are.
    EXPECT_NEAR (knob (editor, 2).getSkewFactor(), 1.8, 1.0e-6);
    EXPECT_NEAR (knob (editor, 7).getSkewFactor(), 1.8, 1.0e-6);
    // The threshold is unskewed, so its factor is checked for exactly 1.0.
    EXPECT_EQ (knob (editor, 3).getSkewFactor(), 1.0);
}

TEST_F (EditorTest, DoubleClickOrAltClickReturnsEveryKnobToItsParametersDefault)
{
    auto& editor = openEditor();

    const struct
    {
        double moved, defaultValue;
    } knobs[] = { { 80, 0 }, { 12, 0 }, { 20, -10 }, { 4, 1 }, { 6, 1 }, { 3, 1 }, { -30, 0 }, { 4, 1 }, { 1.9, 1 } };

    // The nine knobs go through the reset twice: once by a plain double-click and once by an
    // Alt-click.
    for (const auto& modifiers : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::altModifier) })
    {
        const auto altClick = modifiers.isAltDown();
        SCOPED_TRACE (altClick ? "Alt-click" : "double-click");

        for (int number = 1; number <= 9; ++number)
        {
            SCOPED_TRACE (number);
            const juce::String id = ParameterIds::knobs[number - 1];
            auto& slider = knob (editor, number);

            // The synchronous notification pushes the value to the parameter at once, so the
            // ASSERT can confirm the move before the reset is tried.
            slider.setValue (knobs[number - 1].moved, juce::sendNotificationSync);
            ASSERT_NEAR (host->getParameterValue (id), knobs[number - 1].moved, 1.0e-3);

            if (altClick)
            {
                // The press carries the left-button flag together with Alt, and the release
                // carries only Alt, as a real click would.
                const auto press = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
                slider.mouseDown (mouseEvent (slider, press, 1));
                slider.mouseUp (mouseEvent (slider, modifiers, 1));
            }
            else
            {
                slider.mouseDoubleClick (mouseEvent (slider, modifiers, 2));
            }

            EXPECT_NEAR (host->getParameterValue (id), knobs[number - 1].defaultValue, 1.0e-4);
            EXPECT_NEAR (slider.getValue(), knobs[number - 1].defaultValue, 1.0e-4);
        }
    }
}

TEST_F (EditorTest, ChoosingFourTimesOversamplingSetsTheChoiceIndexTwoInOneGesture)
{
    auto& editor = openEditor();
    auto& box = oversamplingBox (editor);

    auto* parameter = host->getValueTreeState().getParameter (ParameterIds::oversampling);
    // The listener is attached before the selection and removed before the checks, so it counts
    // exactly the traffic the one selection caused.
    HostListener listener (parameter->getParameterIndex());
    host->getProcessor().addListener (&listener);

    int fourTimes = 0;

    // The "4x" item is found by its text rather than by an assumed id. If no item has that text,
    // fourTimes stays 0 and the ASSERT stops the test.
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == "4x")
            fourTimes = box.getItemId (i);

    ASSERT_NE (fourTimes, 0);
    box.setSelectedId (fourTimes, juce::sendNotificationSync);

    host->getProcessor().removeListener (&listener);

    // "4x" is the third item, after "off" and "2x", so it is choice index 2. One begin, one change
    // and one end mean a single host gesture.
    EXPECT_EQ (host->getParameterValue (ParameterIds::oversampling), 2.0f);
    EXPECT_EQ (listener.begins, 1);
    EXPECT_EQ (listener.ends, 1);
    EXPECT_EQ (listener.changes, 1);
}

TEST_F (EditorTest, AHostChangeOfOversamplingSelectsTheMatchingItem)
{
    auto& editor = openEditor();
    auto& box = oversamplingBox (editor);

    // From the message thread the box follows at once.
    host->setParameter (ParameterIds::oversampling, 1.0f);
    EXPECT_EQ (box.getText(), "2x");

    // From another thread it follows on the message thread.
    std::thread automation ([this] { host->setParameter (ParameterIds::oversampling, 3.0f); });
    automation.join();
    // Gives the message loop time to deliver the update that the other thread queued.
    TestHost::pumpMessages (50);
    EXPECT_EQ (box.getText(), "8x");
    EXPECT_EQ (box.getSelectedId(), 4);
}

TEST_F (EditorTest, ClickingASwitchTwiceReturnsItsParameterAndPictureToWhereTheyStarted)
{
    auto& editor = openEditor();

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (toggleNames[i]);
        auto& toggle = childNamed<Retrotogglebutton> (editor, toggleNames[i]);
        // The switch is rendered before the first click, so the second click can be checked
        // against this picture.
        const auto before = render (toggle);

        toggle.triggerClick();
        // Message-thread time lets any queued update of the switch run before it is rendered.
        TestHost::pumpMessages (30);
        EXPECT_EQ (host->getParameterValue (toggleParameters[i]), 1.0f);
        EXPECT_TRUE (toggle.getToggleState());
        EXPECT_FALSE (sameImages (render (toggle), before));

        toggle.triggerClick();
        TestHost::pumpMessages (30);
        EXPECT_EQ (host->getParameterValue (toggleParameters[i]), 0.0f);
        EXPECT_FALSE (toggle.getToggleState());
        EXPECT_TRUE (sameImages (render (toggle), before));
    }
}

TEST_F (EditorTest, AHostChangeOfASwitchTurnsItsPicture)
{
    auto& editor = openEditor();

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (toggleNames[i]);
        auto& toggle = childNamed<Retrotogglebutton> (editor, toggleNames[i]);
        const auto off = render (toggle);

        // Capturing i by reference is sound here because the thread is joined before the loop
        // moves on.
        std::thread automation ([&] { host->setParameter (toggleParameters[i], 1.0f); });
        automation.join();
        TestHost::pumpMessages (50);

        EXPECT_TRUE (toggle.getToggleState());
        EXPECT_FALSE (sameImages (render (toggle), off));
    }
}

TEST_F (EditorTest, BothNeedlesShowTheSameFrameAsTheGainReductionMoves)
{
    auto& editor = openEditor();
    // Children 9 and 10 are the two needles, as the stacking order in the layout tests gives them.
    auto& needle1 = dynamic_cast<FilmStripComponent&> (*editor.getChildComponent (9));
    auto& needle2 = dynamic_cast<FilmStripComponent&> (*editor.getChildComponent (10));

    juce::Image previous;

    for (float position : { 0.0f, 0.3f, 0.6f, 1.0f })
    {
        SCOPED_TRACE (position);
        // The position is written straight into the processor's field. Each render then shows
        // whatever frame that field selects.
        host->getProcessor().vuNeedlePosition = position;
        const auto first = render (needle1);
        EXPECT_TRUE (sameImages (first, render (needle2)));
        EXPECT_FALSE (isEmpty (first, first.getBounds()));

        // On the first pass previous is invalid, so no comparison is made. Each later position
        // must show a frame different from the one before.
        if (previous.isValid())
        {
            EXPECT_FALSE (sameImages (first, previous));
        }

        previous = first;
    }
}

TEST_F (EditorTest, ReopeningShowsTheValuesSetInTheEditorBefore)
{
    {
        auto& editor = openEditor();
        knob (editor, 3).setValue (12.5, juce::sendNotificationSync);
        childNamed<Retrotogglebutton> (editor, "transX Button").setToggleState (true, juce::sendNotificationSync);
        // Id 2 is the "2x" item, which is what the reopened editor must show.
        oversamplingBox (editor).setSelectedId (2, juce::sendNotificationSync);
    }

    auto& editor = reopenEditor();
    EXPECT_NEAR (knob (editor, 3).getValue(), 12.5, 1.0e-4);
    EXPECT_TRUE (childNamed<Retrotogglebutton> (editor, "transX Button").getToggleState());
    EXPECT_EQ (oversamplingBox (editor).getText(), "2x");
}
