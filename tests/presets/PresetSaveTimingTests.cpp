// Saving a preset right after a knob moves, as a user does: the file holds the move, and
// neither the save nor a cancelled one moves the knob back.

#include "ParameterIds.h"
#include "PresetBoxFixture.h"

using namespace veltraxon::test;

namespace
{
class PresetSaveTiming : public PresetBoxTest
    , public ::testing::WithParamInterface<int>
{
protected:
    /** A box showing the preset "Start" (wet/dry 20 %), loaded through the box. */
    void openBoxOnStart()
    {
        writePreset ("Start.rcp", 20.0f);
        openBox();
        pick ("Start");
        pump();
        ASSERT_NEAR (wetDry(), 20.0f, 1.0e-3f);
        ASSERT_EQ (box->getText(), "Start");
    }

    /** Moves the wet/dry knob to 70 % and waits the test's delay, in ms. */
    void moveKnobAndWait()
    {
        host->setParameter (ParameterIds::wetDry, 70.0f);

        if (GetParam() > 0)
            pump (GetParam());
    }
};

TEST_P (PresetSaveTiming, TheSavedFileHoldsTheMoveAndTheKnobStays)
{
    openBoxOnStart();
    moveKnobAndWait();

    answerToSaveDialog = presetFile ("Saved.rcp");
    box->saveClicked();

    // The box's refresh reads the saved file back; the timer passes that follow change nothing.
    pump (700);

    const auto saved = treeOf (fileContent (presetFile ("Saved.rcp")));
    ASSERT_TRUE (saved.isValid());
    EXPECT_NEAR ((double) parameterChild (saved, ParameterIds::wetDry).getProperty ("value"), 70.0, 1.0e-3);
    EXPECT_EQ (saved.getProperty ("Current_Selected_Preset").toString(), "Saved");
    EXPECT_FALSE ((bool) saved.getProperty ("Preset_Has_Been_Modified"));

    EXPECT_NEAR (wetDry(), 70.0f, 1.0e-3f);
    EXPECT_EQ (box->getText(), "Saved");
    EXPECT_EQ (currentName(), "Saved");
    EXPECT_FALSE (modifiedMark());
}

TEST_P (PresetSaveTiming, ACancelledSaveKeepsTheMoveAndShowsThePresetModified)
{
    openBoxOnStart();
    moveKnobAndWait();

    answerToSaveDialog = juce::File();
    box->saveClicked();
    pump (700);

    EXPECT_EQ (saveDialogs, 1);
    EXPECT_NEAR (wetDry(), 70.0f, 1.0e-3f);
    EXPECT_EQ (box->getText(), "Start*");
    EXPECT_EQ (currentName(), "Start");
    EXPECT_TRUE (modifiedMark());
    EXPECT_EQ (presetFolderEntries(), juce::StringArray ("Start.rcp"));
}

INSTANTIATE_TEST_SUITE_P (MillisecondsAfterTheMove, PresetSaveTiming, ::testing::Values (0, 100, 300));
} // namespace
