// The editor's four preset buttons, each calling one operation of its preset box.

#include "EditorFixture.h"
#include "ParameterIds.h"
#include "support/StateHelpers.h"

using namespace veltraxon::test;

namespace
{
class EditorPresetButtons : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();

        // Three presets told apart by their threshold; "B" is current when the editor opens.
        writePreset ("A", 0.0f);
        writePreset ("B", 10.0f);
        host->setParameter (ParameterIds::threshold, 10.0f);
    }

    void writePreset (const juce::String& name, float threshold)
    {
        host->setParameter (ParameterIds::threshold, threshold);
        host->getValueTreeState().copyState(); // the parameter reaches the tree before the bytes are taken
        host->getProcessor().getPresetManager().savePreset (nullptr, presetFile (name + ".rcp"));
    }

    juce::String currentPreset() const
    {
        return host->getValueTreeState().state.getProperty ("Current_Selected_Preset").toString();
    }

    /** Clicks one of the editor's buttons by its name and lets the box's notifications through. */
    void click (juce::Component& editor, const juce::String& buttonName)
    {
        childNamed<DovedEzerudoSimpleButton> (editor, buttonName).triggerClick();
        TestHost::pumpMessages (60);
    }
};
} // namespace

TEST_F (EditorPresetButtons, NextAndPreviousStepOnePresetAndLoadIt)
{
    auto& editor = openEditor();
    auto& box = presetBoxOf (editor);
    ASSERT_EQ (box.getText(), "B");

    const struct
    {
        const char* button;
        const char* shown;
        float threshold;
    } steps[] = {
        { "Next Preset Button", "Default", -10.0f },
        { "Next Preset Button", "A", 0.0f },             // wraps from the last to the first
        { "Previous Preset Button", "Default", -10.0f }, // and back
        { "Previous Preset Button", "B", 10.0f },
        { "Previous Preset Button", "A", 0.0f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.button) + " to " + step.shown);
        click (editor, step.button);

        EXPECT_EQ (box.getText(), step.shown);
        EXPECT_EQ (currentPreset(), step.shown);
        EXPECT_NEAR (host->getParameterValue (ParameterIds::threshold), step.threshold, 1.0e-3f);
        EXPECT_NEAR (knob (editor, 3).getValue(), step.threshold, 1.0e-3);
    }
}

TEST_F (EditorPresetButtons, DeleteRemovesTheShownPresetsFileAndNothingElse)
{
    auto& editor = openEditor();
    auto& box = presetBoxOf (editor);

    click (editor, "Delete Button");

    EXPECT_FALSE (presetFile ("B.rcp").exists());
    EXPECT_TRUE (presetFile ("A.rcp").existsAsFile());
    EXPECT_TRUE (presetFile ("Default.rcp").existsAsFile());
    EXPECT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getSelectedItemIndex(), -1);
    EXPECT_EQ (box.getText(), "");
    EXPECT_EQ (currentPreset(), "");

    // The parameters stay as they were.
    EXPECT_NEAR (host->getParameterValue (ParameterIds::threshold), 10.0f, 1.0e-3f);
}

TEST_F (EditorPresetButtons, SaveAsksForOneFileWritesItAndShowsItsName)
{
    auto& manager = host->getProcessor().getPresetManager();
    int asked = 0;
    manager.chooseFileToSave = [&] {
        ++asked;
        return presetFile ("Mine.rcp");
    };

    auto& editor = openEditor();
    knob (editor, 3).setValue (17.0, juce::sendNotificationSync);

    // Saved at once: the file holds the new value even before the tree has taken it.
    click (editor, "Save Button");

    EXPECT_EQ (asked, 1);
    EXPECT_TRUE (presetFile ("Mine.rcp").existsAsFile());
    EXPECT_EQ (presetBoxOf (editor).getText(), "Mine");
    EXPECT_EQ (currentPreset(), "Mine");
    EXPECT_EQ (presetBoxOf (editor).getNumItems(), 4);
    EXPECT_NEAR (host->getParameterValue (ParameterIds::threshold), 17.0f, 1.0e-3f);

    const auto saved = treeOf (fileContent (presetFile ("Mine.rcp")));
    EXPECT_NEAR ((double) parameterChild (saved, ParameterIds::threshold).getProperty ("value"), 17.0, 1.0e-3);
}
