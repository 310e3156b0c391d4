/*
 * Checks that a host thread can save the processor's state at each point where the preset box
 * lists its folder or the preset manager asks for a file. The hooks make each such point start a
 * host thread that calls getStateInformation, then wait a bounded time for it before the box goes
 * on. A save still running when the bound ends is counted as kept waiting. Each table row rebuilds
 * the folder and state, prepares, opens the box, installs the hooks and acts. It then expects at
 * least one hold, no waiting save, and the listed items and shown text.
 */
#include "PresetBoxFixture.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

using namespace veltraxon::test;

namespace
{
/** A box whose every folder listing, and every file dialog of the preset manager, is held
    open while a host thread saves the state: each goes on once the host thread has its bytes,
    or once a bound far beyond any save has passed, which counts as a host save kept waiting.
*/
class PresetBoxHostSave : public PresetBoxTest
{
protected:
    // The host threads use this fixture and the host, so they are joined before the base teardown
    // runs.
    void TearDown() override
    {
        joinHostThreads();
        PresetBoxTest::TearDown();
    }

    void holdFileWorkWhileTheHostSaves()
    {
        // Counts restart for each row, since one test runs every row through the same fixture.
        holds = 0;
        hostSavesKeptWaiting = 0;

        // The hook belongs to the current box, so it is installed again for each newly opened box.
        box->onListingFolder = [this] (const juce::File&) { letTheHostSave(); };

        manager().chooseFileToSave = [this] {
            letTheHostSave();
            return answerToSaveDialog;
        };

        manager().chooseFileToOpen = [this] {
            letTheHostSave();
            return answerToOpenDialog;
        };
    }

    void letTheHostSave()
    {
        ++holds;

        std::promise<void> saved;
        auto done = saved.get_future();

        // The promise is moved into the thread, and the lambda is mutable because set_value
        // changes it; the thread stays in hostThreads and is joined later even when the wait below
        // gives up.
        hostThreads.emplace_back ([this, saved = std::move (saved)]() mutable {
            juce::MemoryBlock bytes;
            host->getProcessor().getStateInformation (bytes);
            saved.set_value();
        });

        // If the save is blocked by work this thread holds, the wait ends after five seconds
        // instead of deadlocking; the count then fails the row, and returning lets the held work
        // go on so the save can finish before the join.
        if (done.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
            ++hostSavesKeptWaiting;
    }

    void joinHostThreads()
    {
        for (auto& thread : hostThreads)
            thread.join();

        hostThreads.clear();
    }

    /** Sets the current name as every writer of the tree does: under the tree lock. */
    void setCurrentNameUnderTheLock (const juce::String& name)
    {
        const juce::ScopedLock scope (manager().treeLock);
        setCurrentName (name);
    }

    int holds = 0;
    int hostSavesKeptWaiting = 0;
    std::vector<std::thread> hostThreads;
};
} // namespace

TEST_F (PresetBoxHostSave, AHostSavesTheStateWhileTheBoxListsTheFolderOrAsksForAFileOnEveryPath)
{
    const auto elsewhere = presetFolder().getSiblingFile ("Elsewhere");

    struct Row
    {
        const char* label;
        std::function<void()> prepare;
        std::function<void()> act;
        juce::StringArray items;
        const char* shown;
    };

    const Row rows[] = {
        { "a delete",
          [] {},
          [this] { box->deleteClicked(); },
          { "Bass", "Lead" },
          "" },
        { "a save that cannot write, while the state names no preset",
          [this, elsewhere] {
              // A state stored without the two marks: the failed save removes the name again.
              auto stored = treeOf (host->saveState());
              stored.removeProperty ("Current_Selected_Preset", nullptr);
              stored.removeProperty ("Preset_Has_Been_Modified", nullptr);
              host->restoreState (streamOf (stored));
              // The answer is made a folder, so the save dialog returns a path where no file can
              // be written.
              answerToSaveDialog = elsewhere.getChildFile ("Folder.rcp");
              ASSERT_TRUE (answerToSaveDialog.createDirectory());
          },
          [this] { box->saveClicked(); },
          { "Bass", "Keys", "Lead" },
          "" },
        { "a new current name set on the message thread",
          [] {},
          [this] { setCurrentNameUnderTheLock ("Lead"); },
          { "Bass", "Keys", "Lead" },
          "Lead" },
        { "a refresh",
          [this] { writePreset ("New.rcp", 40.0f); },
          [this] { box->refresh(); },
          { "Bass", "Keys", "Lead", "New" },
          "Keys" },
        { "a save into the preset folder",
          [this] { answerToSaveDialog = presetFile ("New.rcp"); },
          [this] { box->saveClicked(); },
          { "Bass", "Keys", "Lead", "New" },
          "New" },
        { "a pick of a preset whose file has vanished, through the open dialog",
          [] {},
          [this] {
              ASSERT_TRUE (presetFile ("Lead.rcp").deleteFile());
              answerToOpenDialog = presetFile ("Bass.rcp");
              pick ("Lead");
          },
          { "Bass", "Keys", "Lead" },
          "Lead" },
        { "a host restore on the message thread",
          [] {},
          [this] { host->restoreState (streamOf (stateWith ("Lead", false, 55.0f))); },
          { "Bass", "Keys", "Lead" },
          "Lead" },
        { "a host restore on a host thread",
          [] {},
          [this] { std::thread ([this] { host->restoreState (streamOf (stateWith ("Lead", false, 55.0f))); }).join(); },
          { "Bass", "Keys", "Lead" },
          "Lead" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        // The box is closed before the folder is rebuilt; every row then starts from Bass, Keys
        // and Lead, with Keys current and unmodified.
        box.reset();
        presetFolder().deleteRecursively();
        elsewhere.deleteRecursively();
        writePreset ("Bass.rcp", 10.0f);
        writePreset ("Keys.rcp", 20.0f);
        writePreset ("Lead.rcp", 30.0f);
        setCurrentName ("Keys");
        state().setProperty ("Preset_Has_Been_Modified", false, nullptr);

        row.prepare();
        // An ASSERT failing inside prepare only leaves that lambda, so the fatal failure is
        // checked here to stop the row.
        ASSERT_FALSE (HasFatalFailure());
        openBox();
        pump();
        // Installed after the opening listing has been pumped, so only file work caused by the
        // row's action is held.
        holdFileWorkWhileTheHostSaves();

        row.act();
        // Each row must reach at least one hook; without this wait, a row whose listing is still
        // queued would pass without testing anything.
        EXPECT_TRUE (pumpUntil ([this] { return holds > 0; })) << "the box never listed the folder nor asked for a file";
        pump();

        EXPECT_EQ (hostSavesKeptWaiting, 0) << "a host thread's save waited for the listing";
        EXPECT_EQ (itemTexts(), row.items);
        EXPECT_EQ (box->getText(), row.shown);

        // With the hook cleared no further listing starts a host thread, so the join below ends
        // every thread started for this row.
        box->onListingFolder = nullptr;
        joinHostThreads();
    }
}
