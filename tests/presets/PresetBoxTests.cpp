/*
 * Tests the preset box's main actions against the preset manager and the processor state: opening,
 * picking, next and previous, the modified mark, delete and save. Each test writes presets that
 * each hold a wet/dry value, opens the box, and drives it through picks, clicks and knob turns. It
 * pumps the message loop to deliver queued changes. Checks read the shown text and selection, the
 * state's current name and modified mark, the wet/dry value, and the replacements counter used as
 * the count of loads.
 */
#include "ParameterIds.h"
#include "PresetBoxFixture.h"

using namespace veltraxon::test;

namespace
{
using PresetBoxLoading = PresetBoxTest;
using PresetBoxMark = PresetBoxTest;
using PresetBoxDelete = PresetBoxTest;
using PresetBoxSave = PresetBoxTest;
} // namespace

//==============================================================================
TEST_F (PresetBoxLoading, OpeningTheBoxLoadsNothingAndShowsTheStoredNameAndMark)
{
    writePreset ("Bass.rcp", 10.0f);

    struct Row
    {
        const char* label;
        const char* name;
        bool modified;
        const char* shown;
        int selected;
    };

    // Only a listed name without the mark selects its item; a modified name that no item has shows
    // the mark alone.
    const Row rows[] = {
        { "a listed preset", "Bass", false, "Bass", 0 },
        { "a listed preset, modified", "Bass", true, "Bass*", -1 },
        { "a name no item has", "Gone", false, "Gone", -1 },
        { "a name no item has, modified", "Gone", true, "*", -1 },
        { "no name", "", false, "", -1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        box.reset();
        setCurrentName (row.name);
        state().setProperty ("Preset_Has_Been_Modified", row.modified, nullptr);
        // Opening must leave the parameters as they were, so wet/dry is compared exactly below.
        const auto before = wetDry();

        auto& presetBox = openBox();
        pump();

        EXPECT_EQ (presetBox.getText(), row.shown);
        EXPECT_EQ (presetBox.getSelectedItemIndex(), row.selected);
        EXPECT_EQ (replacements.count, 0);
        EXPECT_EQ (wetDry(), before);
        EXPECT_EQ (modifiedMark(), row.modified);
    }
}

TEST_F (PresetBoxLoading, APickedPresetIsLoadedAndPickingItAgainLoadsNothing)
{
    writePreset ("a.rcp", 10.0f);
    writePreset ("b.rcp", 20.0f);
    writePreset ("c.rcp", 30.0f);
    auto& box = openBox();

    struct Row
    {
        const char* name;
        float wetDry;
    };

    int loads = 0;

    // Each pick of a different item loads it once, so the count grows by one per row.
    for (const auto& row : { Row { "b", 20.0f }, Row { "a", 10.0f }, Row { "c", 30.0f } })
    {
        SCOPED_TRACE (row.name);
        pick (row.name);
        pump();

        EXPECT_EQ (replacements.count, ++loads);
        EXPECT_NEAR (wetDry(), row.wetDry, 1.0e-3f);
        EXPECT_EQ (box.getText(), row.name);
        EXPECT_EQ (box.getSelectedItemIndex(), indexOf (row.name));
        EXPECT_EQ (currentName(), row.name);
        EXPECT_FALSE (modifiedMark());
    }

    // The file changes on disk, but picking the item that is shown reads nothing.
    writePreset ("c.rcp", 33.0f);
    // c is already shown and unmodified, so the rewritten 33 is not read and 30 stays.
    pick ("c");
    pump();

    EXPECT_EQ (replacements.count, loads);
    EXPECT_NEAR (wetDry(), 30.0f, 1.0e-3f);
}

TEST_F (PresetBoxLoading, PickingTheShownPresetWhileModifiedLoadsItAgainAndTheMarkGoes)
{
    writePreset ("a.rcp", 10.0f);
    auto& box = openBox();
    pick ("a");
    pump();

    // Turning wet/dry marks the state, which is what makes the same pick load again below.
    turnKnob (ParameterIds::wetDry, 64.0f);
    ASSERT_EQ (box.getText(), "a*");
    const auto loadsBefore = replacements.count.load();

    pick ("a");
    pump();

    EXPECT_EQ (replacements.count, loadsBefore + 1);
    EXPECT_EQ (box.getText(), "a");
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
    EXPECT_NEAR (wetDry(), 10.0f, 1.0e-3f);
    EXPECT_FALSE (modifiedMark());
}

TEST_F (PresetBoxLoading, NextAndPreviousStepThroughTheListAndWrap)
{
    writePreset ("A/a1.rcp", 11.0f);
    writePreset ("A/a2.rcp", 12.0f);
    writePreset ("r1.rcp", 21.0f);
    writePreset ("r2.rcp", 22.0f);

    enum class Start
    {
        shown,
        modified,
        nothing
    };

    struct Row
    {
        const char* label;
        Start start;
        const char* from;
        bool next;
        const char* expected;
        float wetDry;
    };

    // The list order is a1, a2, r1, r2, with the sub-folder A first; next from r2 and previous
    // from a1 wrap, and while modified or unlisted, next goes to a1 and previous to r2 whatever
    // the name.
    const Row rows[] = {
        { "next from the first", Start::shown, "a1", true, "a2", 12.0f },
        { "next out of a sub-folder", Start::shown, "a2", true, "r1", 21.0f },
        { "next from the last wraps", Start::shown, "r2", true, "a1", 11.0f },
        { "previous into a sub-folder", Start::shown, "r1", false, "a2", 12.0f },
        { "previous from the first wraps", Start::shown, "a1", false, "r2", 22.0f },
        { "next while modified goes to the first", Start::modified, "r1", true, "a1", 11.0f },
        { "previous while modified goes to the last", Start::modified, "a2", false, "r2", 22.0f },
        { "next from nothing goes to the first", Start::nothing, "", true, "a1", 11.0f },
        { "previous from nothing goes to the last", Start::nothing, "", false, "r2", 22.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        box.reset();
        // "Unlisted" matches no item, so the box shows that name with nothing selected.
        setCurrentName (row.start == Start::nothing ? "Unlisted" : row.from);
        state().setProperty ("Preset_Has_Been_Modified", false, nullptr);
        auto& presetBox = openBox();

        if (row.start == Start::modified)
            turnKnob (ParameterIds::threshold, presetBox.getNumItems() + (float) replacements.count);

        ASSERT_EQ (presetBox.getText(), row.start == Start::modified ? juce::String (row.from) + "*" : juce::String (row.start == Start::nothing ? "Unlisted" : row.from));
        const auto loadsBefore = replacements.count.load();

        if (row.next)
            presetBox.nextClicked();
        else
            presetBox.previousClicked();

        pump();

        EXPECT_EQ (presetBox.getText(), row.expected);
        EXPECT_EQ (presetBox.getSelectedItemIndex(), indexOf (row.expected));
        EXPECT_EQ (replacements.count, loadsBefore + 1);
        EXPECT_NEAR (wetDry(), row.wetDry, 1.0e-3f);
        EXPECT_EQ (currentName(), row.expected);
        EXPECT_FALSE (modifiedMark());
    }
}

TEST_F (PresetBoxLoading, NextAndPreviousOnASingleShownPresetLoadNothing)
{
    writePreset ("Solo.rcp", 10.0f);
    auto& box = openBox();
    // With one item shown, a step either way would land on it again, so nothing is loaded.
    pick ("Solo");
    pump();
    const auto loads = replacements.count.load();

    box.nextClicked();
    pump();
    box.previousClicked();
    pump();

    EXPECT_EQ (replacements.count, loads);
    EXPECT_EQ (box.getText(), "Solo");
}

TEST_F (PresetBoxLoading, ARenamedFileShowsItsNewNameUntilTheNextRefresh)
{
    const auto saved = writePreset ("Bass.rcp", 10.0f);
    // The moved file still holds the name Bass, so the loaded state's name differs from the item's
    // text.
    ASSERT_TRUE (saved.moveFileTo (presetFile ("Sub Bass.rcp")));
    writePreset ("Keys.rcp", 20.0f);
    auto& box = openBox();

    pick ("Sub Bass");
    pump();

    EXPECT_EQ (box.getText(), "Sub Bass");
    // The state keeps the name stored in the file; the box shows the file's name only until it
    // refreshes.
    EXPECT_EQ (currentName(), "Bass");
    EXPECT_NEAR (wetDry(), 10.0f, 1.0e-3f);

    box.refresh();
    EXPECT_EQ (box.getText(), "Bass");
    // After the refresh the box shows the state's name, Bass, which no item has, so nothing is
    // selected.
    EXPECT_EQ (box.getSelectedItemIndex(), -1);

    // Once an item has the stored name, the refresh selects it.
    writePreset ("Bass.rcp", 30.0f);
    box.refresh();
    EXPECT_EQ (box.getText(), "Bass");
    EXPECT_EQ (box.getSelectedItemIndex(), indexOf ("Bass"));
}

TEST_F (PresetBoxLoading, AListedFileThatHasVanishedAsksForAnotherFile)
{
    const auto other = writePreset ("Bass.rcp", 10.0f);
    writePreset ("Keys.rcp", 20.0f);
    const auto vanishing = writePreset ("Lead.rcp", 30.0f);

    struct Row
    {
        const char* label;
        juce::File answer;
        int loads;
    };

    const Row rows[] = {
        { "the dialog is cancelled", juce::File(), 0 },
        { "another preset is chosen", other, 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        box.reset();
        setCurrentName ("Keys");
        auto& presetBox = openBox();
        // The file is deleted after opening, so Lead is still listed when it is picked.
        ASSERT_TRUE (vanishing.deleteFile());

        answerToOpenDialog = row.answer;
        openDialogs = 0;
        replacements.count = 0;
        const auto before = wetDry();

        pick ("Lead");
        pump();

        // The missing file leads to exactly one open dialog; a cancel loads nothing, and a chosen
        // Bass loads its 10.
        EXPECT_EQ (openDialogs, 1);
        EXPECT_EQ (replacements.count, row.loads);
        EXPECT_NEAR (wetDry(), row.loads > 0 ? 10.0f : before, 1.0e-3f);
        // The shown text stays Lead either way.
        EXPECT_EQ (presetBox.getText(), "Lead");

        writePreset ("Lead.rcp", 30.0f);
    }
}

//==============================================================================
TEST_F (PresetBoxMark, TurningAKnobMarksThePresetModifiedAtOnce)
{
    writePreset ("Bass.rcp", 10.0f);
    auto& box = openBox();
    pick ("Bass");
    pump();

    turnKnob (ParameterIds::inputGain, -6.0f);

    // No pump is needed: the mark shows as soon as the knob turns, and the item is deselected.
    EXPECT_EQ (box.getText(), "Bass*");
    EXPECT_EQ (box.getSelectedItemIndex(), -1);
    EXPECT_TRUE (modifiedMark());
    EXPECT_EQ (currentName(), "Bass");

    // Further changes keep a single mark.
    turnKnob (ParameterIds::inputGain, -3.0f);
    EXPECT_EQ (box.getText(), "Bass*");
}

TEST_F (PresetBoxMark, ChangesWhileNoBoxExistsLeaveTheMarkAsItWas)
{
    writePreset ("Bass.rcp", 10.0f);
    setCurrentName ("Bass");

    turnKnob (ParameterIds::inputGain, -6.0f);
    // A knob turn with no box open sets no mark, so the box opens with Bass selected and unmarked.
    EXPECT_FALSE (modifiedMark());

    auto& box = openBox();
    EXPECT_EQ (box.getText(), "Bass");
    EXPECT_EQ (box.getSelectedItemIndex(), 0);
}

//==============================================================================
TEST_F (PresetBoxDelete, DeletesTheShownPresetAndClearsTheNameAndMarkWithoutLoading)
{
    writePreset ("Bass.rcp", 10.0f);
    writePreset ("Keys.rcp", 20.0f);
    writePreset ("Lead.rcp", 30.0f);
    auto& box = openBox();
    pick ("Keys");
    pump();
    const auto loads = replacements.count.load();

    // Deleting acts at once, refreshing the list before any pump.
    box.deleteClicked();

    EXPECT_FALSE (presetFile ("Keys.rcp").exists());
    EXPECT_EQ (itemTexts(), juce::StringArray ({ "Bass", "Lead" }));
    EXPECT_EQ (listedFiles(), juce::StringArray ({ "Bass.rcp", "Lead.rcp" }));
    EXPECT_EQ (currentName(), "");
    EXPECT_FALSE (modifiedMark());
    EXPECT_EQ (box.getText(), "");
    EXPECT_EQ (box.getSelectedItemIndex(), -1);

    pump();
    EXPECT_EQ (replacements.count, loads);
    // Delete never loads: the state keeps Keys' 20 although Keys is gone.
    EXPECT_NEAR (wetDry(), 20.0f, 1.0e-3f);

    // With no preset current, a change shows the mark alone.
    turnKnob (ParameterIds::inputGain, -6.0f);
    EXPECT_EQ (box.getText(), "*");
    EXPECT_TRUE (modifiedMark());
}

TEST_F (PresetBoxDelete, DoesNothingUnlessAListedPresetIsShownUnmodified)
{
    writePreset ("Bass.rcp", 10.0f);

    struct Row
    {
        const char* label;
        const char* name;
        bool modified;
        const char* shown;
    };

    // Delete needs the name of a listed item shown without the mark; in each of these rows the
    // file and the state stay untouched.
    const Row rows[] = {
        { "the preset is shown modified", "Bass", true, "Bass*" },
        { "a name no item has", "Gone", false, "Gone" },
        { "nothing is shown", "", false, "" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        box.reset();
        setCurrentName (row.name);
        state().setProperty ("Preset_Has_Been_Modified", row.modified, nullptr);
        auto& presetBox = openBox();
        ASSERT_EQ (presetBox.getText(), row.shown);

        presetBox.deleteClicked();
        pump();

        EXPECT_TRUE (presetFile ("Bass.rcp").existsAsFile());
        EXPECT_EQ (currentName(), row.name);
        EXPECT_EQ (modifiedMark(), row.modified);
        EXPECT_EQ (presetBox.getText(), row.shown);
    }
}

//==============================================================================
TEST_F (PresetBoxSave, SelectsTheSavedPresetAndReadsItBack)
{
    writePreset ("Bass.rcp", 10.0f);
    auto& box = openBox();
    pick ("Bass");
    pump();
    turnKnob (ParameterIds::wetDry, 77.0f);
    const auto loads = replacements.count.load();

    answerToSaveDialog = presetFile ("Lead.rcp");
    // The save dialog answers Lead.rcp, so the list is refreshed with Lead selected at index 1,
    // after Bass.
    box.saveClicked();

    EXPECT_EQ (saveDialogs, 1);
    EXPECT_EQ (itemTexts(), juce::StringArray ({ "Bass", "Lead" }));
    EXPECT_EQ (box.getText(), "Lead");
    EXPECT_EQ (box.getSelectedItemIndex(), 1);
    EXPECT_EQ (currentName(), "Lead");
    EXPECT_FALSE (modifiedMark());

    // The saved file holds the state's tree, named Lead and carrying the turned 77.
    const auto stored = treeOf ([&] { juce::MemoryBlock block; presetFile ("Lead.rcp").loadFileAsData (block); return block; }());
    EXPECT_EQ (stored.getProperty ("Current_Selected_Preset"), juce::var ("Lead"));
    EXPECT_NEAR ((double) parameterChild (stored, ParameterIds::wetDry).getProperty ("value"), 77.0, 1.0e-3);

    pump();
    // After the pump the state has been replaced once more, still holding 77 and unmarked.
    EXPECT_EQ (replacements.count, loads + 1);
    EXPECT_NEAR (wetDry(), 77.0f, 1.0e-3f);
    EXPECT_EQ (box.getText(), "Lead");
    EXPECT_FALSE (modifiedMark());
}

TEST_F (PresetBoxSave, SavingWhileNothingIsShownSelectsTheNewPresetWithoutLoading)
{
    writePreset ("Bass.rcp", 10.0f);
    setCurrentName ("");
    auto& box = openBox();
    ASSERT_EQ (box.getText(), "");

    answerToSaveDialog = presetFile ("Lead.rcp");
    box.saveClicked();
    pump();

    EXPECT_EQ (box.getText(), "Lead");
    EXPECT_EQ (box.getSelectedItemIndex(), indexOf ("Lead"));
    // With nothing shown beforehand, the save selects Lead, but no replacement follows.
    EXPECT_EQ (replacements.count, 0);
}

TEST_F (PresetBoxSave, ACancelledSaveChangesNothing)
{
    writePreset ("Bass.rcp", 10.0f);
    auto& box = openBox();
    pick ("Bass");
    pump();
    turnKnob (ParameterIds::wetDry, 77.0f);
    const auto loads = replacements.count.load();

    // An empty File is a cancelled dialog: no file is written and the mark stays.
    answerToSaveDialog = juce::File();
    box.saveClicked();
    pump();

    EXPECT_EQ (saveDialogs, 1);
    EXPECT_EQ (presetFolderEntries(), juce::StringArray ("Bass.rcp"));
    EXPECT_EQ (box.getText(), "Bass*");
    EXPECT_EQ (currentName(), "Bass");
    EXPECT_TRUE (modifiedMark());
    EXPECT_EQ (replacements.count, loads);
}

TEST_F (PresetBoxSave, ASavedStateIsNeverReplacedByAnotherPresetOfTheSameName)
{
    struct Row
    {
        const char* label;
        juce::String target;
        juce::String selectedFile;
        bool modified;
    };

    // Saved where the box does not list it, the name stands for the listed preset A/Bass,
    // which holds another state.
    const Row rows[] = {
        { "a sub-folder holds a preset of that name", "Bass.rcp", "Bass.rcp", false },
        { "saved outside the preset folder", "../Elsewhere/Bass.rcp", "", true },
        { "saved under another extension", "Bass.preset", "", true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        box.reset();
        presetFolder().deleteRecursively();
        // Before the save, A/Bass.rcp with 10 is the only listed Bass; Keys is picked and turned
        // so that the saved state differs from it.
        writePreset ("A/Bass.rcp", 10.0f);
        writePreset ("Keys.rcp", 20.0f);

        auto& presetBox = openBox();
        pick ("Keys");
        pump();
        // Adding the load count gives each row a different value.
        turnKnob (ParameterIds::wetDry, 66.0f + (float) replacements.count);
        const auto savedWetDry = wetDry();

        answerToSaveDialog = presetFile (row.target);
        ASSERT_TRUE (answerToSaveDialog.getParentDirectory().createDirectory());
        presetBox.saveClicked();
        pump();

        EXPECT_NEAR (wetDry(), savedWetDry, 1.0e-3f);
        EXPECT_EQ (currentName(), "Bass");
        EXPECT_EQ (modifiedMark(), row.modified);
        EXPECT_EQ (presetBox.getText(), row.modified ? "Bass*" : "Bass");

        const auto index = presetBox.getSelectedItemIndex();
        // The selection is checked by file path: only the root Bass.rcp written by the save may be
        // selected, never A/Bass.rcp.
        EXPECT_EQ (index >= 0 ? manager().presetFiles[index].getRelativePathFrom (presetFolder()) : juce::String(), row.selectedFile);
    }
}

TEST_F (PresetBoxSave, AfterASaveTheBoxShowsTheStatesNameMarkedOnlyWhenTheListedPresetDiffers)
{
    struct Row
    {
        const char* label;
        juce::String target;
        const char* name;
        bool modified;
        bool selected;
    };

    // A name outside the preset folder stands for the listed preset of that name, the one the
    // box would load: "*" tells that the state differs from it.
    const Row rows[] = {
        { "a new name in the preset folder", "Lead.rcp", "Lead", false, true },
        { "a listed name in the preset folder", "Bass.rcp", "Bass", false, true },
        { "a listed name outside, the listed preset differs", "../Elsewhere/Bass.rcp", "Bass", true, false },
        { "a listed name outside, the listed preset holds the same", "../Elsewhere/Same.rcp", "Same", false, true },
        { "an unlisted name outside", "../Elsewhere/Solo.rcp", "Solo", false, false },
        { "the save is cancelled", "", "Keys", true, false },
        { "the save cannot write", "../Elsewhere/Folder.rcp/", "Keys", true, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        box.reset();
        presetFolder().getSiblingFile ("Elsewhere").deleteRecursively();
        presetFolder().deleteRecursively();
        writePreset ("Bass.rcp", 10.0f);
        writePreset ("Keys.rcp", 20.0f);

        auto& presetBox = openBox();
        pick ("Keys");
        pump();
        turnKnob (ParameterIds::wetDry, 60.0f + (float) replacements.count);
        const auto savedWetDry = wetDry();

        // Holds exactly the state the save is about to write under its name.
        writePreset ("Same.rcp", savedWetDry);

        // An empty target makes the dialog return an empty File, which cancels the save.
        answerToSaveDialog = row.target.isEmpty() ? juce::File() : presetFile (row.target);
        ASSERT_TRUE (row.target.isEmpty() || answerToSaveDialog.getParentDirectory().createDirectory());

        // A folder where the file should go: nothing can be written there.
        if (row.target.endsWith ("/"))
        {
            ASSERT_TRUE (answerToSaveDialog.createDirectory());
        }

        const auto shown = juce::String (row.name) + (row.modified ? "*" : "");

        presetBox.saveClicked();

        const auto expectShown = [&] (const char* moment) {
            SCOPED_TRACE (moment);
            EXPECT_EQ (presetBox.getText(), shown);
            EXPECT_EQ (presetBox.getSelectedItemIndex(), row.selected ? indexOf (row.name) : -1);
            EXPECT_EQ (currentName(), row.name);
            EXPECT_EQ (modifiedMark(), row.modified);
            EXPECT_NEAR (wetDry(), savedWetDry, 1.0e-3f);
        };

        // The same result must hold at once, after the queued change is delivered, and after a new
        // listing.
        expectShown ("at once");
        pump();
        expectShown ("once the queued change is delivered");
        presetBox.refresh();
        expectShown ("after a refresh");

        const auto storedWetDry = [] (const juce::File& file) {
            return (double) parameterChild (treeOf (fileContent (file)), ParameterIds::wetDry).getProperty ("value");
        };

        // A cancelled save and the folder target write no file, so only the other rows check the
        // written tree.
        if (row.target.isNotEmpty() && ! row.target.endsWith ("/"))
        {
            EXPECT_EQ (treeOf (fileContent (answerToSaveDialog)).getProperty ("Current_Selected_Preset"), juce::var (row.name));
            EXPECT_NEAR (storedWetDry (answerToSaveDialog), savedWetDry, 1.0e-3);
        }

        // Only the save that targets the listed Bass writes it.
        if (row.target != "Bass.rcp")
        {
            EXPECT_NEAR (storedWetDry (presetFile ("Bass.rcp")), 10.0, 1.0e-3);
        }
    }
}
