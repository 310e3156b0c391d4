/*
 * Tests what the preset box shows and does after the host restores the processor's state, either
 * on the message thread or on a thread of its own. The fixture's restore serialises a tree and
 * hands it to the host, joining any host thread before it returns. storedState places the ratio
 * between steps, so the framework writes into the restored tree while it binds. Each test then
 * pumps the message loop and checks the box's text and selection, the stored name and mark, and
 * the parameters. This includes boxes closed, or dialogs open, while a restore arrives.
 */
#include "ParameterIds.h"
#include "PresetBoxFixture.h"

#include <thread>

using namespace veltraxon::test;

namespace
{
class PresetBoxRestore : public PresetBoxTest
{
protected:
    /** Restores the state as a host does, on the message thread or on a thread of its own. */
    void restore (const juce::ValueTree& stored, bool onHostThread)
    {
        const auto bytes = streamOf (stored);

        if (onHostThread)
            std::thread ([&] { host->restoreState (bytes); }).join();
        else
            host->restoreState (bytes);
    }

    /** A stored state whose ratio lies between two steps: while the framework binds its
        parameters to the restored tree, it writes the snapped value back into it on the
        restoring thread.
    */
    juce::ValueTree storedState (const juce::String& name, bool modified, float wetDryValue)
    {
        auto tree = stateWith (name, modified, wetDryValue);
        // restores is incremented first, so the first call stores 3.4 and the second 2.4; the
        // check after each restore uses the same parity and expects 3.0 or 2.0 once snapped.
        parameterChild (tree, ParameterIds::ratio).setProperty ("value", (++restores % 2 == 0) ? 2.4 : 3.4, nullptr);
        return tree;
    }

    int restores = 0;
};

const char* threadName (bool onHostThread)
{
    return onHostThread ? "restored on a host thread" : "restored on the message thread";
}
} // namespace

TEST_F (PresetBoxRestore, ShowsTheRestoredNameAndMarkAndLoadsNoFileOverTheRestoredState)
{
    writePreset ("Bass.rcp", 10.0f);
    writePreset ("Keys.rcp", 20.0f);

    struct Row
    {
        const char* label;
        const char* name;
        bool modified;
        const char* shown;
    };

    const Row rows[] = {
        { "a listed preset", "Bass", false, "Bass" },
        { "a listed preset, modified", "Bass", true, "Bass*" },
        { "a name no item has", "Gone", false, "Gone" },
        { "a name no item has, modified", "Gone", true, "*" },
        { "no name", "", false, "" },
    };

    for (const auto onHostThread : { false, true })
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (threadName (onHostThread));
            SCOPED_TRACE (row.label);

            box.reset();
            setCurrentName ("Keys");
            state().setProperty ("Preset_Has_Been_Modified", false, nullptr);
            auto& presetBox = openBox();
            ASSERT_EQ (presetBox.getText(), "Keys");
            // Opening the box loads nothing; counting from zero here shows the restore itself is
            // the single replacement expected below.
            replacements.count = 0;

            restore (storedState (row.name, row.modified, 55.0f), onHostThread);

            // The framework did write into the restored tree on the restoring thread.
            EXPECT_EQ ((double) parameterChild (state(), ParameterIds::ratio).getProperty ("value"), (restores % 2 == 0) ? 2.0 : 3.0);

            if (onHostThread)
            {
                // Until pump delivers the queued update, a restore from a host thread leaves the
                // box as it was.
                EXPECT_EQ (presetBox.getText(), "Keys") << "the box was touched off the message thread";
            }

            pump();

            EXPECT_EQ (presetBox.getText(), row.shown);
            // A modified state selects no item, whatever its name.
            EXPECT_EQ (presetBox.getSelectedItemIndex(), row.modified ? -1 : indexOf (row.shown));
            EXPECT_EQ (currentName(), row.name);
            EXPECT_EQ (modifiedMark(), row.modified);
            EXPECT_EQ (replacements.count, 1);
            EXPECT_NEAR (wetDry(), 55.0f, 1.0e-3f);
        }
    }
}

TEST_F (PresetBoxRestore, AfterARestoreTheBoxWritesIntoTheRestoredState)
{
    for (const auto onHostThread : { false, true })
    {
        SCOPED_TRACE (threadName (onHostThread));
        box.reset();
        writePreset ("Bass.rcp", 10.0f);
        writePreset ("Keys.rcp", 20.0f);
        setCurrentName ("Keys");
        auto& presetBox = openBox();

        restore (storedState ("Bass", false, 55.0f), onHostThread);
        pump();
        ASSERT_EQ (presetBox.getText(), "Bass");

        // Delete acts on the name now in the restored tree: Bass's file goes, and the name and
        // mark are cleared.
        presetBox.deleteClicked();

        EXPECT_FALSE (presetFile ("Bass.rcp").exists());
        EXPECT_EQ (currentName(), "");
        EXPECT_FALSE (modifiedMark());
        EXPECT_EQ (presetBox.getText(), "");

        // A knob turn after the restore still marks the state, and with no name the box shows the
        // mark alone.
        turnKnob (ParameterIds::inputGain, onHostThread ? -3.0f : -6.0f);
        EXPECT_TRUE (modifiedMark());
        EXPECT_EQ (presetBox.getText(), "*");
    }
}

TEST_F (PresetBoxRestore, TheBoxMayCloseWhileARestoreFromAHostThreadIsOnItsWay)
{
    writePreset ("Bass.rcp", 10.0f);
    openBox();

    restore (storedState ("Bass", true, 55.0f), true);
    // The box is closed while the update from the host thread is still queued, so the pump
    // delivers it with no box.
    box.reset();
    pump();

    auto& reopened = openBox();
    // A new box reads the name and mark from the state, showing the restored Bass as modified.
    EXPECT_EQ (reopened.getText(), "Bass*");
    EXPECT_NEAR (wetDry(), 55.0f, 1.0e-3f);
}

TEST_F (PresetBoxRestore, ARestoreWhileTheOpenDialogIsUpIsShownAfterwards)
{
    writePreset ("Bass.rcp", 10.0f);
    const auto vanishing = writePreset ("Lead.rcp", 30.0f);
    auto& presetBox = openBox();
    ASSERT_TRUE (vanishing.deleteFile());

    manager().chooseFileToOpen = [this] {
        // The restore runs on the message thread from inside the open dialog, which then reports a
        // cancel.
        restore (storedState ("Bass", true, 55.0f), false);
        return juce::File();
    };

    pick ("Lead");
    pump();

    EXPECT_EQ (presetBox.getText(), "Bass*");
    EXPECT_NEAR (wetDry(), 55.0f, 1.0e-3f);

    // The box follows the restored state from then on.
    setCurrentName ("Other");
    EXPECT_EQ (presetBox.getText(), "Other");
    EXPECT_FALSE (modifiedMark());
}

TEST_F (PresetBoxRestore, TheBoxMayCloseWhileADialogIsUp)
{
    const auto other = writePreset ("Bass.rcp", 10.0f);
    const auto vanishing = writePreset ("Lead.rcp", 30.0f);

    struct Row
    {
        const char* label;
        juce::File answer;
        float wetDry;
    };

    for (const auto& row : { Row { "the open dialog is cancelled", juce::File(), 0.0f }, Row { "another preset is chosen", other, 10.0f } })
    {
        SCOPED_TRACE (row.label);
        openBox();
        ASSERT_TRUE (vanishing.deleteFile());
        const auto before = wetDry();

        manager().chooseFileToOpen = [this, answer = row.answer] {
            // Closing the box from inside the dialog leaves the pick to finish with no box.
            box.reset();
            return answer;
        };

        pick ("Lead");
        pump();

        EXPECT_EQ (box, nullptr);
        // A cancel keeps the earlier value, and choosing Bass loads its 10.
        EXPECT_NEAR (wetDry(), row.answer == juce::File() ? before : row.wetDry, 1.0e-3f);
        // Lead is written back so the next row can delete it again.
        writePreset ("Lead.rcp", 30.0f);
    }

    // The save dialog too: the file is written all the same.
    openBox();
    manager().chooseFileToSave = [this] {
        box.reset();
        return presetFile ("Keys.rcp");
    };

    box->saveClicked();
    pump();

    EXPECT_EQ (box, nullptr);
    EXPECT_TRUE (presetFile ("Keys.rcp").existsAsFile());
    EXPECT_EQ (currentName(), "Keys");
}
