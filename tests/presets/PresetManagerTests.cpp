/*
 * These tests cover the preset manager and PresetFiles::replaceContent through a TestHost and the
 * PresetFolderTest fixture. Registration should create the preset folder and a Default.rcp, and
 * new preset names are proposed from what the folder already holds. A save should name the state
 * after its file and write the marks into the file, while a load should take the name stored
 * inside. Broken files, folders in the way, full disks and failed syncs should leave both the old
 * file and the marks as they were. The two marks are properties on the state tree; the helpers
 * below read and set them directly.
 */
#include <gtest/gtest.h>

#include "DovuvaruvAudioProcessor.h"
#include "ParameterIds.h"
#include "PresetFiles.h"
#include "support/PresetFolder.h"
#include "support/StateHelpers.h"
#include "support/SyncStandIn.h"
#include "support/TestHost.h"

#include <functional>

#if JUCE_LINUX || JUCE_MAC
    #include <csignal>
    #include <sys/resource.h>
#endif

// The factory entry point a host calls to build the processor; declared here with the host calling
// convention so the first test can create and delete a processor as a host does.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using namespace veltraxon::test;

namespace
{
// The result of loadFileAsData is ignored, so a file that cannot be read gives an empty block, and
// the comparisons then treat it as empty content.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Both read the raw property as a var, so a missing property comes back void rather than as a
// default name or false.
juce::var currentName (TestHost& host) { return host.getValueTreeState().state.getProperty ("Current_Selected_Preset"); }
juce::var modifiedMark (TestHost& host) { return host.getValueTreeState().state.getProperty ("Preset_Has_Been_Modified"); }

// Passes nullptr as the undo manager so the change is not undoable. Tests call this to put wrong
// or dirty marks in place first, so they can see whether an action rewrites them or keeps them.
void setMarks (TestHost& host, const juce::String& name, bool modified)
{
    host.getValueTreeState().state.setProperty ("Current_Selected_Preset", name, nullptr);
    host.getValueTreeState().state.setProperty ("Preset_Has_Been_Modified", modified, nullptr);
}

// Records each changed property name in the order it is heard, so a test can check both which
// listeners a save notifies and the order of the two marks.
struct RecordingListener : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override { heard.add (property.toString()); }
    juce::StringArray heard;
};

using PresetManager = PresetFolderTest;
} // namespace

TEST_F (PresetManager, RegisteringCreatesTheFolderAndADefaultPresetOfTheDefaultState)
{
    // The fixture starts with no manufacturer folder, so everything found afterwards was made by
    // building the processor.
    ASSERT_FALSE (manufacturerFolder().exists());

    // The host builds a processor only to read its name and buses, then deletes it.
    delete createPluginFilter();

    // The folder and the default file must exist once the processor is deleted, so they are
    // written during construction and not left to later use.
    ASSERT_TRUE (presetFolder().isDirectory());
    const auto file = presetFile ("Default.rcp");
    ASSERT_TRUE (file.existsAsFile());

    const auto stored = treeOf (contentOf (file));
    EXPECT_EQ (stored.getType().toString(), "Veltraxon");
    EXPECT_EQ (stored.getProperty ("Current_Selected_Preset"), juce::var ("Default"));
    EXPECT_FALSE ((bool) stored.getProperty ("Preset_Has_Been_Modified"));

    // The bytes of Default.rcp must equal a fresh host's saved state, so the default preset is the
    // default state with the name Default and the mark cleared.
    TestHost fresh;
    EXPECT_EQ (contentOf (file), fresh.saveState());
    EXPECT_EQ (presetFolderEntries(), juce::StringArray ("Default.rcp"));
}

TEST_F (PresetManager, LeavesAnExistingDefaultPresetUntouched)
{
    ASSERT_TRUE (presetFolder().createDirectory());
    // 22 is the length of the text without its terminator, so the block holds exactly the visible
    // characters.
    const juce::MemoryBlock custom ("someone else's default", 22);
    ASSERT_TRUE (presetFile ("Default.rcp").replaceWithData (custom.getData(), custom.getSize()));

    TestHost host;

    EXPECT_EQ (contentOf (presetFile ("Default.rcp")), custom);
    EXPECT_EQ (currentName (host), juce::var ("Default"));
    EXPECT_FALSE ((bool) modifiedMark (host));
}

// A directory at the default preset's path is neither replaced nor emptied, and no file is written
// under another name instead. The marks still read Default and unmodified.
TEST_F (PresetManager, AFolderNamedLikeTheDefaultPresetIsLeftAloneAndNothingElseHappens)
{
    const auto folder = presetFile ("Default.rcp");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("inside.txt").replaceWithText ("keep"));

    TestHost host;

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getChildFile ("inside.txt").loadFileAsString(), "keep");
    EXPECT_EQ (presetFolderEntries(), juce::StringArray ("Default.rcp"));
    EXPECT_EQ (currentName (host), juce::var ("Default"));
    EXPECT_FALSE ((bool) modifiedMark (host));
}

// Each row expects "New Preset.rcp" if it is free, and otherwise the lowest "New Preset(n).rcp"
// counting from 2. A folder blocks a name just as a file does.
TEST_F (PresetManager, ProposesTheFirstFreeNewPresetName)
{
    TestHost host;
    auto& manager = host.getProcessor().getPresetManager();

    struct Row
    {
        const char* label;
        juce::StringArray taken;
        bool takenAsFolder;
        const char* proposed;
    };

    const Row rows[] = {
        { "nothing taken", {}, false, "New Preset.rcp" },
        { "the plain name taken", { "New Preset.rcp" }, false, "New Preset(2).rcp" },
        { "the first two taken", { "New Preset.rcp", "New Preset(2).rcp" }, false, "New Preset(3).rcp" },
        { "a folder at the plain name", { "New Preset.rcp" }, true, "New Preset(2).rcp" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);

        // Each row creates its taken names and deletes them again afterwards, so every row starts
        // from a folder holding only Default.rcp.
        for (const auto& name : row.taken)
            ASSERT_TRUE (row.takenAsFolder ? presetFile (name).createDirectory() : presetFile (name).create());

        EXPECT_EQ (manager.proposeNewPresetFile(), presetFile (row.proposed));

        for (const auto& name : row.taken)
            presetFile (name).deleteRecursively();
    }
}

TEST_F (PresetManager, SavingOverAnExistingPresetLeavesExactlyTheNewStateNamedAfterTheFile)
{
    TestHost host;
    const auto file = presetFile ("Bass.rcp");
    // The 20000 bytes of old content are longer than the new state, so a write that did not
    // truncate would leave old bytes at the end and fail the comparison below.
    juce::MemoryBlock longerOldContent (20000);
    longerOldContent.fillWith (0x5a);
    ASSERT_TRUE (file.replaceWithData (longerOldContent.getData(), longerOldContent.getSize()));

    host.setParameter (ParameterIds::ratio, 3.0f);
    // The parameter change has to reach the state tree before the save, otherwise the file would
    // hold the old ratio.
    EXPECT_TRUE (host.waitForStateToCatchUp());
    setMarks (host, "Something Else", true);

    host.getProcessor().getPresetManager().savePreset (nullptr, file);

    // The file equals a state taken after the save, so the name Bass and the cleared mark were set
    // before the bytes were written.
    EXPECT_EQ (contentOf (file), host.saveState());
    EXPECT_EQ (currentName (host), juce::var ("Bass"));
    EXPECT_FALSE ((bool) modifiedMark (host));

    const auto stored = treeOf (contentOf (file));
    EXPECT_EQ (stored.getProperty ("Current_Selected_Preset"), juce::var ("Bass"));
    EXPECT_FALSE ((bool) stored.getProperty ("Preset_Has_Been_Modified"));
    EXPECT_DOUBLE_EQ ((double) parameterChild (stored, ParameterIds::ratio).getProperty ("value"), 3.0);
    // Only the two presets remain, so the save left nothing temporary beside them.
    EXPECT_EQ (presetFolderEntries(), juce::StringArray ({ "Bass.rcp", "Default.rcp" }));
}

TEST_F (PresetManager, ASaveTellsEveryListenerButTheOneLeftOut)
{
    TestHost host;
    setMarks (host, "Old", true);
    RecordingListener leftOut, other;
    host.getValueTreeState().state.addListener (&leftOut);
    host.getValueTreeState().state.addListener (&other);

    // The first argument is a listener that is left out of the mark changes. The other one must
    // hear the name first and then the mark.
    host.getProcessor().getPresetManager().savePreset (&leftOut, presetFile ("Keys.rcp"));

    EXPECT_TRUE (leftOut.heard.isEmpty());
    EXPECT_EQ (other.heard, juce::StringArray ({ "Current_Selected_Preset", "Preset_Has_Been_Modified" }));

    // The listeners are declared after the host, so they are destroyed before it; removing them
    // keeps the state tree from holding pointers to them.
    host.getValueTreeState().state.removeListener (&leftOut);
    host.getValueTreeState().state.removeListener (&other);
}

TEST_F (PresetManager, SavesToAnotherFolderAndExtensionUnderTheFilesName)
{
    TestHost host;
    // The target lies outside the preset folder and has another extension, and the name still
    // comes from the file name without its extension.
    const auto elsewhere = documents().getChildFile ("Morvandel/Elsewhere/Mix.preset");
    ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());

    host.getProcessor().getPresetManager().savePreset (nullptr, elsewhere);

    EXPECT_EQ (contentOf (elsewhere), host.saveState());
    EXPECT_EQ (currentName (host), juce::var ("Mix"));
}

TEST_F (PresetManager, ASavedPresetIsNamedAfterItsFileUpToTheLastDot)
{
    TestHost host;

    // Names run up to the last dot, whatever the extension's case. A name that is only ".rcp" is
    // kept whole, and a name without a dot is used as it is.
    const std::pair<const char*, const char*> rows[] = {
        { "Drums.Bus.rcp", "Drums.Bus" },
        { "Lead.RCP", "Lead" },
        { ".rcp", ".rcp" },
        { "No Extension", "No Extension" },
    };

    for (const auto& [fileName, name] : rows)
    {
        SCOPED_TRACE (fileName);
        const auto file = presetFile (fileName);
        host.getProcessor().getPresetManager().savePreset (nullptr, file);

        EXPECT_EQ (currentName (host), juce::var (name));
        EXPECT_EQ (treeOf (contentOf (file)).getProperty ("Current_Selected_Preset"), juce::var (name));
    }
}

// A folder at the target is kept with its content, the marks stay Old and modified, and no file
// appears under another name.
TEST_F (PresetManager, ASaveOntoAFolderChangesNeitherTheFolderNorTheMarks)
{
    TestHost host;
    const auto folder = presetFile ("Drums.rcp");
    ASSERT_TRUE (folder.getChildFile ("kick.wav").create());
    setMarks (host, "Old", true);

    host.getProcessor().getPresetManager().savePreset (nullptr, folder);

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (folder.getChildFile ("kick.wav").existsAsFile());
    EXPECT_EQ (currentName (host), juce::var ("Old"));
    EXPECT_TRUE ((bool) modifiedMark (host));
    EXPECT_EQ (presetFolderEntries(), juce::StringArray ({ "Default.rcp", "Drums.rcp" }));
}

#if JUCE_LINUX || JUCE_MAC
TEST_F (PresetManager, ASaveThatCannotWriteEverythingKeepsTheOldFileWholeAndTheMarks)
{
    TestHost host;
    const auto file = presetFile ("Vocals.rcp");
    host.getProcessor().getPresetManager().savePreset (nullptr, file);
    const auto oldContent = contentOf (file);

    host.setParameter (ParameterIds::wetDry, 80.0f);
    EXPECT_TRUE (host.waitForStateToCatchUp());
    setMarks (host, "Vocals", true);

    {
        // Writes beyond 64 bytes fail as on a full disk.
        rlimit previous {};
        // The soft file-size limit is lowered to 64 bytes, so any write past it fails for this
        // process as on a full disk.
        ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
        auto limited = previous;
        limited.rlim_cur = 64;
        // The handler is ignored before the limit takes effect, because a write over the limit
        // otherwise raises SIGXFSZ, which ends the process; with the signal ignored the write just
        // fails.
        const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

        host.getProcessor().getPresetManager().savePreset (nullptr, file);

        // The limit and handler are restored right after the save, so the checks and the later
        // save can write again.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    // The failed save keeps the old file byte for byte and keeps both marks, and no temporary file
    // is left in the folder.
    EXPECT_EQ (contentOf (file), oldContent);
    EXPECT_EQ (currentName (host), juce::var ("Vocals"));
    EXPECT_TRUE ((bool) modifiedMark (host));
    EXPECT_EQ (presetFolderEntries(), juce::StringArray ({ "Default.rcp", "Vocals.rcp" }));

    // Once writing works again, the same save goes through.
    host.getProcessor().getPresetManager().savePreset (nullptr, file);
    EXPECT_EQ (contentOf (file), host.saveState());
    EXPECT_FALSE ((bool) modifiedMark (host));
}
#endif

TEST_F (PresetManager, LoadingAPresetRestoresItsParametersAndTheMarksItHolds)
{
    TestHost host;
    auto& manager = host.getProcessor().getPresetManager();
    host.setParameter (ParameterIds::inputGain, -20.0f);
    host.setParameter (ParameterIds::oversampling, 2.0f);
    EXPECT_TRUE (host.waitForStateToCatchUp());
    const auto file = presetFile ("Lead.rcp");
    manager.savePreset (nullptr, file);

    host.setParameter (ParameterIds::inputGain, 10.0f);
    host.setParameter (ParameterIds::oversampling, 0.0f);
    EXPECT_TRUE (host.waitForStateToCatchUp());
    setMarks (host, "Other", true);

    // The file's marks, Lead and unmodified, replace the Other and modified set just before.
    manager.loadPreset (file, nullptr);

    EXPECT_NEAR (host.getParameterValue (ParameterIds::inputGain), -20.0f, 1.0e-4f);
    EXPECT_EQ (host.getParameterValue (ParameterIds::oversampling), 2.0f);
    EXPECT_EQ (currentName (host), juce::var ("Lead"));
    EXPECT_FALSE ((bool) modifiedMark (host));
}

TEST_F (PresetManager, LoadingARenamedPresetTakesTheNameStoredInside)
{
    TestHost host;
    auto& manager = host.getProcessor().getPresetManager();
    const auto saved = presetFile ("Bass.rcp");
    manager.savePreset (nullptr, saved);

    const auto renamed = presetFile ("Sub Bass.rcp");
    ASSERT_TRUE (saved.moveFileTo (renamed));
    setMarks (host, "Something", true);

    // The name comes from the property stored in the file, so the renamed file still loads as Bass
    // and not as Sub Bass.
    manager.loadPreset (renamed, nullptr);

    EXPECT_EQ (currentName (host), juce::var ("Bass"));
}

TEST_F (PresetManager, LoadingAFileThatHoldsNoWholeStateChangesNothing)
{
    TestHost host;
    auto& manager = host.getProcessor().getPresetManager();
    host.setParameter (ParameterIds::release, 4.0f);
    EXPECT_TRUE (host.waitForStateToCatchUp());
    setMarks (host, "Current", true);
    const auto before = host.saveState();

    juce::MemoryBlock random (3000);
    // A fixed seed gives the same random bytes on every run.
    juce::Random generator (42);
    generator.fillBitsRandomly (random.getData(), random.getSize());

    // Another whole state followed by padding: it would load, were it not far too large.
    auto huge = TestHost().saveState();
    // Appends 3 << 20 = 3145728 zero bytes after a valid state. The state would parse, so only the
    // size can make the load refuse it.
    huge.setSize (huge.getSize() + (3 << 20), true);

    struct Row
    {
        const char* label;
        juce::MemoryBlock content;
    };

    const Row rows[] = {
        { "empty", {} },
        { "truncated", juce::MemoryBlock (before.getData(), before.getSize() / 2) },
        { "random bytes", random },
        { "text", juce::MemoryBlock ("<preset name=\"x\"/>", 18) },
        { "huge", huge },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        const auto file = presetFile ("Broken.rcp");
        // The file is deleted and created again for each row, so the empty row loads a zero-length
        // file; replaceWithData runs only when a row has content.
        file.deleteFile();
        ASSERT_TRUE (file.create());
        ASSERT_TRUE (row.content.isEmpty() || file.replaceWithData (row.content.getData(), row.content.getSize()));

        manager.loadPreset (file, nullptr);

        // Every broken row must leave the state, parameters and marks byte-identical to before.
        EXPECT_EQ (host.saveState(), before);
    }

    // A folder at the path is refused the same way as a broken file.
    const auto folder = presetFile ("Folder.rcp");
    ASSERT_TRUE (folder.createDirectory());
    manager.loadPreset (folder, nullptr);
    EXPECT_EQ (host.saveState(), before);
}

TEST_F (PresetManager, SavesNamesAsLongAsTheFileSystemTakes)
{
    struct Row
    {
        const char* label;
        juce::String name;
    };

    // The euro sign takes three bytes in UTF-8, so 82 of them make 246 bytes.
    const juce::String euro (juce::CharPointer_UTF8 ("\xe2\x82\xac"));

    // With the extension: 250, 250 and 255 bytes, the longest name a Linux file system takes.
    const Row rows[] = {
        { "246 ASCII characters", juce::String::repeatedString ("a", 246) },
        { "82 three-byte characters", juce::String::repeatedString (euro, 82) },
        { "251 ASCII characters", juce::String::repeatedString ("b", 251) },
    };

    TestHost host;
    auto& manager = host.getProcessor().getPresetManager();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        const auto file = presetFile (row.name + ".rcp");
        setMarks (host, "Before", true);

        // savePreset returns the file it wrote, which here must be the target itself.
        EXPECT_EQ (manager.savePreset (nullptr, file), file);

        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (currentName (host), juce::var (row.name));
        EXPECT_FALSE ((bool) modifiedMark (host));
        EXPECT_EQ (contentOf (file), host.saveState());
        EXPECT_EQ (presetFolderEntries(), juce::StringArray (juce::String ("Default.rcp"), file.getFileName()));
        // Each row deletes its file, so the next row's folder holds only Default.rcp again.
        file.deleteFile();
    }
}

TEST_F (PresetManager, ASaveLeavesNoTemporaryFileWhateverHappensToTheFolderMeanwhile)
{
    TestHost host;
    const auto bytes = host.saveState();
    const auto moved = presetFolder().getSiblingFile ("Moved");

    // Creating a child named inside also creates the directory at the given path, so a folder now
    // stands where the preset would go.
    const auto makeDirectoryAt = [] (const juce::File& file) {
        ASSERT_TRUE (file.getChildFile ("inside").create());
    };

    struct Row
    {
        const char* label;
        std::function<void()> meanwhile;
        bool saved;
        juce::File whereTheFileIs;
    };

    // The callback runs while the save is under way, between writing the data and the rename. If
    // the folder moves, the file still lands in the moved folder. If a folder blocks the name, the
    // save fails. A new folder at the old path receives nothing.
    const Row rows[] = {
        { "nothing", [] {}, true, presetFile ("Bass.rcp") },
        { "the folder is moved", [&] { ASSERT_TRUE (presetFolder().moveFileTo (moved)); },
          true, moved.getChildFile ("Bass.rcp") },
        { "a folder appears at the target", [&] { makeDirectoryAt (presetFile ("Bass.rcp")); }, false, {} },
        { "the folder is moved and a folder appears at the target",
          [&] {
              ASSERT_TRUE (presetFolder().moveFileTo (moved));
              makeDirectoryAt (moved.getChildFile ("Bass.rcp"));
          },
          false,
          {} },
        { "the folder is moved and another takes its place",
          [&] {
              ASSERT_TRUE (presetFolder().moveFileTo (moved));
              ASSERT_TRUE (presetFolder().createDirectory());
          },
          true,
          moved.getChildFile ("Bass.rcp") },
    };

    // Lists every dot-prefixed entry under the folder, recursively, by relative path, so any
    // hidden file left behind fails the check.
    const auto hiddenEntries = [] (const juce::File& folder) {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
            if (entry.getFile().getFileName().startsWithChar ('.'))
                names.add (entry.getFile().getRelativePathFrom (folder));

        return names;
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        // Each row starts with an empty preset folder and no moved folder.
        presetFolder().deleteRecursively();
        moved.deleteRecursively();
        ASSERT_TRUE (presetFolder().createDirectory());

        EXPECT_EQ (PresetFiles::replaceContent (presetFile ("Bass.rcp"), bytes, row.meanwhile), row.saved);

        EXPECT_EQ (hiddenEntries (presetFolder()), juce::StringArray());
        EXPECT_EQ (hiddenEntries (moved), juce::StringArray());

        // Only rows that saved have a place to read. The failed rows leave whereTheFileIs empty.
        if (row.saved)
        {
            EXPECT_EQ (contentOf (row.whereTheFileIs), bytes);
        }
    }

    moved.deleteRecursively();
}

// A file system that does not order data before a rename could bring back an empty or
// zero-filled preset after a crash; the data reaches the disk before the rename, whole.
TEST_F (PresetManager, ASaveSyncsTheWholeFileBeforeTheRenameAndTheFolderAfterIt)
{
    TestHost host;
    const auto file = presetFile ("Bass.rcp");
    const auto bytes = host.saveState();
    // While syncs is alive, file and folder syncs are counted in SyncStandIn::log(), which also
    // holds the size of the last file synced and any errors to inject.
    const SyncStandIn syncs;
    auto& log = SyncStandIn::log();
    SyncStandIn::Log atRename;

    // The callback copies the log at the rename. At that point one file sync of the full size must
    // have happened and no folder sync yet; afterwards, exactly one folder sync.
    ASSERT_TRUE (PresetFiles::replaceContent (file, bytes, [&] { atRename = log; }));

    EXPECT_EQ (atRename.files, 1);
    EXPECT_EQ (atRename.lastFileSize, (juce::int64) bytes.getSize());
    EXPECT_EQ (atRename.folders, 0);
    EXPECT_EQ (log.files, 1);
    EXPECT_EQ (log.folders, 1);
    EXPECT_EQ (contentOf (file), bytes);

    // The same holds for a save through the manager.
    log = {};
    EXPECT_EQ (host.getProcessor().getPresetManager().savePreset (nullptr, file), file);
    EXPECT_EQ (log.files, 1);
    EXPECT_EQ (log.folders, 1);
}

TEST_F (PresetManager, ASaveWhoseSyncFailsSaysSoAndLeavesNoTemporaryFile)
{
    TestHost host;
    const auto file = presetFile ("Bass.rcp");
    const auto oldBytes = host.saveState();
    host.setParameter (ParameterIds::wetDry, 80.0f);
    const auto newBytes = host.saveState();
    ASSERT_NE (newBytes, oldBytes);

    struct Row
    {
        const char* label;
        // Errno values injected into the file sync or the folder sync; 0 lets that sync succeed.
        int fileError, folderError;
        bool saved;
        bool replaced; // the new bytes are in place
    };

    // Until the rename the old preset stays; a folder that fails to sync after it leaves the new
    // one in place, but the save may not last, so it fails all the same.
    const Row rows[] = {
        { "the file's data, an I/O error", EIO, 0, false, false },
        { "the file's data, the disk full at write-back", ENOSPC, 0, false, false },
        { "the folder, an I/O error", 0, EIO, false, true },
        { "the folder, on a file system that cannot sync one", 0, EINVAL, true, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        // Each row first writes the old bytes before syncs exists, so this write goes through real
        // syncs and resets the file.
        ASSERT_TRUE (PresetFiles::replaceContent (file, oldBytes));

        const SyncStandIn syncs;
        SyncStandIn::log().fileError = row.fileError;
        SyncStandIn::log().folderError = row.folderError;

        EXPECT_EQ (PresetFiles::replaceContent (file, newBytes), row.saved);

        EXPECT_EQ (contentOf (file), row.replaced ? newBytes : oldBytes);
        // Whether the save works or fails, only the two presets remain, so no temporary file is
        // left.
        EXPECT_EQ (presetFolderEntries(), juce::StringArray ({ "Bass.rcp", "Default.rcp" }));
    }
}

// The manager hears of the failure as of a failed write: the state keeps its name and mark.
TEST_F (PresetManager, ASaveWhoseDataFailsToSyncKeepsTheOldPresetByteForByteAndTheMarks)
{
    TestHost host;
    auto& manager = host.getProcessor().getPresetManager();
    const auto file = presetFile ("Vocals.rcp");
    manager.savePreset (nullptr, file);
    const auto oldContent = contentOf (file);

    host.setParameter (ParameterIds::wetDry, 80.0f);
    EXPECT_TRUE (host.waitForStateToCatchUp());
    setMarks (host, "Vocals", true);

    // The same failure is checked for overwriting the existing preset and for a new name. The new
    // name must not be created at all.
    for (const auto* target : { "Vocals.rcp", "Lead.rcp" })
    {
        SCOPED_TRACE (target);
        const SyncStandIn syncs;
        SyncStandIn::log().fileError = EIO;

        // A failed save returns an empty File, and the state keeps its wet/dry of 80, its name and
        // its mark.
        EXPECT_EQ (manager.savePreset (nullptr, presetFile (target)), juce::File());

        EXPECT_EQ (contentOf (file), oldContent);
        EXPECT_EQ (currentName (host), juce::var ("Vocals"));
        EXPECT_TRUE ((bool) modifiedMark (host));
        EXPECT_NEAR (host.getParameterValue (ParameterIds::wetDry), 80.0f, 1.0e-3f);
        EXPECT_EQ (presetFolderEntries(), juce::StringArray ({ "Default.rcp", "Vocals.rcp" }));
    }
}
