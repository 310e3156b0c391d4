// A save from the box whose data never reaches the disk: the box hears of it as of any failed
// write, so nothing the user had is lost or shown under a name that does not hold it.

#include "ParameterIds.h"
#include "PresetBoxFixture.h"
#include "support/SyncStandIn.h"

using namespace veltraxon::test;

namespace
{
using PresetBoxFailedSave = PresetBoxTest;
} // namespace

TEST_F (PresetBoxFailedSave, KeepsTheOldPresetTheShownNameAndTheSettings)
{
    const auto bass = writePreset ("Bass.rcp", 10.0f);
    const auto oldContent = fileContent (bass);
    auto& box = openBox();
    pick ("Bass");
    pump();
    turnKnob (ParameterIds::wetDry, 77.0f);
    ASSERT_EQ (box.getText(), "Bass*");
    const auto loads = replacements.count.load();

    // Over the shown preset, and as a new one.
    for (const auto* target : { "Bass.rcp", "Lead.rcp" })
    {
        SCOPED_TRACE (target);
        const SyncStandIn syncs;
        SyncStandIn::log().fileError = EIO;

        answerToSaveDialog = presetFile (target);
        box.saveClicked();
        pump();

        EXPECT_EQ (SyncStandIn::log().files, 1);
        EXPECT_EQ (fileContent (bass), oldContent);
        EXPECT_EQ (presetFolderEntries(), juce::StringArray ("Bass.rcp"));
        EXPECT_EQ (itemTexts(), juce::StringArray ("Bass"));
        EXPECT_EQ (box.getText(), "Bass*");
        EXPECT_EQ (currentName(), "Bass");
        EXPECT_TRUE (modifiedMark());
        EXPECT_NEAR (wetDry(), 77.0f, 1.0e-3f);
        EXPECT_EQ (replacements.count, loads);
    }
}
