/*
 * Tests how the preset box builds its menu from the preset folder: which entries appear, in what
 * order and with which ids, and which files and folders are skipped. Each test writes files,
 * folders, links or a pipe under the preset folder, opens the box, and inspects the root menu, the
 * item texts and the manager's presetFiles list, which stay in step item for item. Small helpers
 * turn juce::File into std::filesystem paths to make folder links, and flatten the root menu into
 * strings.
 */
#include "PresetBoxFixture.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace veltraxon::test;

namespace
{
using PresetBoxListing = PresetBoxTest;

std::filesystem::path pathOf (const juce::File& file)
{
    // u8path reads the JUCE path as UTF-8, so non-ASCII folder names arrive intact.
    return std::filesystem::u8path (file.getFullPathName().toStdString());
}

void linkFolder (const juce::File& target, const juce::File& link)
{
    std::error_code error;
    std::filesystem::create_directory_symlink (pathOf (target), pathOf (link), error);
    // An ASSERT here returns only from this helper; the calling test goes on, but the failure is
    // still recorded.
    ASSERT_FALSE (error) << error.message();
}

/** The root menu's entries (not recursive): "name/" for a sub-menu, "name#id" for an item. */
juce::StringArray topLevelEntries (PresetBox& box)
{
    juce::StringArray entries;

    // The iterator is built without recursion, so entries inside sub-menus are not visited.
    for (juce::PopupMenu::MenuItemIterator iterator (*box.getRootMenu()); iterator.next();)
    {
        const auto& item = iterator.getItem();
        // A sub-menu is told from an item by its subMenu pointer: "A/" for a folder, "r1#4" for an
        // item with id 4.
        entries.add (item.subMenu != nullptr ? item.text + "/" : item.text + "#" + juce::String (item.itemID));
    }

    return entries;
}
} // namespace

TEST_F (PresetBoxListing, AnEmptyFolderOffersNoChoicesAndShowsTheCurrentNameUnselected)
{
    auto& box = openBox();

    EXPECT_EQ (box.getNumItems(), 0);
    EXPECT_EQ (box.getRootMenu()->getNumItems(), 0);
    EXPECT_EQ (box.getTextWhenNoChoicesAvailable(), "No Presets In Directory");
    EXPECT_EQ (box.getTextWhenNothingSelected(), "No Preset Selected");

    // A fresh instance is on "Default", whose file has gone.
    EXPECT_EQ (box.getText(), "Default");
    // An index of -1 means the shown text matches no selected item.
    EXPECT_EQ (box.getSelectedItemIndex(), -1);
    EXPECT_TRUE (manager().presetFiles.isEmpty());

    box.nextClicked();
    pump();
    box.previousClicked();
    pump();

    EXPECT_EQ (box.getSelectedItemIndex(), -1);
    // With no items, next and previous have nothing to step to, so the state is never replaced.
    EXPECT_EQ (replacements.count, 0);
}

TEST_F (PresetBoxListing, AnEmptySubFolderIsADisabledEntryAndNextAndPreviousSelectNothing)
{
    ASSERT_TRUE (presetFile ("Empty").createDirectory());
    auto& box = openBox();

    ASSERT_EQ (box.getRootMenu()->getNumItems(), 1);
    juce::PopupMenu::MenuItemIterator iterator (*box.getRootMenu());
    ASSERT_TRUE (iterator.next());
    EXPECT_EQ (iterator.getItem().text, "Empty");
    EXPECT_NE (iterator.getItem().subMenu, nullptr);
    // The empty folder still appears as a sub-menu, but disabled, and it adds no items.
    EXPECT_FALSE (iterator.getItem().isEnabled);
    EXPECT_EQ (box.getNumItems(), 0);

    box.nextClicked();
    pump();
    box.previousClicked();
    pump();

    EXPECT_EQ (box.getSelectedItemIndex(), -1);
    EXPECT_EQ (replacements.count, 0);
}

TEST_F (PresetBoxListing, SubFoldersComeFirstAndIdsGrowDepthFirstInStepWithTheFiles)
{
    writePreset ("r2.rcp", 22.0f);
    writePreset ("r1.rcp", 21.0f);
    writePreset ("A/a2.rcp", 12.0f);
    writePreset ("A/a1.rcp", 11.0f);
    writePreset ("A/B/b1.rcp", 31.0f);

    auto& box = openBox();

    // Files are numbered depth first, with sub-folders before the files beside them: A/B/b1 gets
    // id 1, A/a1 2 and A/a2 3, so the top-level r1 and r2 get ids 4 and 5.
    EXPECT_EQ (topLevelEntries (box), juce::StringArray ({ "A/", "r1#4", "r2#5" }));
    EXPECT_EQ (itemTexts(), juce::StringArray ({ "b1", "a1", "a2", "r1", "r2" }));
    EXPECT_EQ (listedFiles(), juce::StringArray ({ "A/B/b1.rcp", "A/a1.rcp", "A/a2.rcp", "r1.rcp", "r2.rcp" }));

    for (int index = 0; index < box.getNumItems(); ++index)
    {
        SCOPED_TRACE (box.getItemText (index));
        // Ids run in item order; JUCE combo box ids cannot be zero, so each id is the index plus
        // one.
        EXPECT_EQ (box.getItemId (index), index + 1);
    }

    // From the last top-level preset, next wraps to the first item inside the sub-folders.
    pick ("r2");
    pump();
    box.nextClicked();
    pump();

    // Next from the last item, r2, wraps to item 0, b1 inside A/B, and loads its 31.
    EXPECT_EQ (box.getText(), "b1");
    EXPECT_NEAR (wetDry(), 31.0f, 1.0e-3f);
}

TEST_F (PresetBoxListing, PresetsSortByNameWithLettersComparedInUpperCase)
{
    struct Row
    {
        const char* label;
        juce::StringArray files;
        juce::StringArray expected;
    };

    // The expected orders match comparing whole file names with letters in upper case: in "Foo
    // 2.rcp" against "Foo.rcp" the blank (0x20) comes before the dot (0x2E), while '2' (0x32) and
    // '_' (0x5F) come after it; '_' also follows 'Z' (0x5A), so it sorts after every letter.
    const Row rows[] = {
        { "blank and hyphen sort before the dot, digits and underscore after it",
          { "Foo2.rcp", "Foo_x.rcp", "Foo.rcp", "Foo-x.rcp", "Foo 2.rcp" },
          { "Foo 2", "Foo-x", "Foo", "Foo2", "Foo_x" } },
        { "letters compare without regard to case",
          { "cherry.rcp", "Banana.rcp", "Apricot.rcp", "apple.rcp" },
          { "apple", "Apricot", "Banana", "cherry" } },
        { "an underscore sorts after every letter",
          { "_a.rcp", "z.rcp", "a.rcp" },
          { "a", "z", "_a" } },
        { "hidden files, an upper-case extension and a bare extension are presets; other files are not",
          { "Lead.RCP", ".rcp", ".hidden.rcp", "notes.txt", "rcp", "Pad.rcp.bak" },
          { ".hidden", ".rcp", "Lead" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        presetFolder().deleteRecursively();
        ASSERT_TRUE (presetFolder().createDirectory());

        for (const auto& name : row.files)
            ASSERT_TRUE (presetFile (name).replaceWithText ("x"));

        openBox();
        EXPECT_EQ (itemTexts(), row.expected);
        // Each item has exactly one listed file.
        EXPECT_EQ (listedFiles().size(), row.expected.size());
    }
}

TEST_F (PresetBoxListing, AFolderNamedLikeAPresetIsAnItemThatLoadsNothingAndIsNotDeleted)
{
    ASSERT_TRUE (presetFile ("Drums.rcp").createDirectory());
    writePreset ("Drums.rcp/kick.rcp", 40.0f);
    auto& box = openBox();

    // The folder Drums.rcp is a single item with id 1, not a sub-menu, so kick.rcp inside it is
    // not listed.
    EXPECT_EQ (topLevelEntries (box), juce::StringArray ("Drums#1"));

    pick ("Drums");
    pump();
    EXPECT_EQ (replacements.count, 0);
    // Picking it neither replaces the state nor falls back to the open dialog.
    EXPECT_EQ (openDialogs, 0);

    box.deleteClicked();
    EXPECT_TRUE (presetFile ("Drums.rcp").isDirectory());
    EXPECT_EQ (itemTexts(), juce::StringArray ("Drums"));
}

TEST_F (PresetBoxListing, LinksBackToAFolderAboveAreNotFollowed)
{
    writePreset ("r1.rcp", 1.0f);
    writePreset ("A/a1.rcp", 2.0f);
    writePreset ("B/b1.rcp", 3.0f);
    // Up and Root lead back to the preset folder and Itself to A; following any of them would list
    // the same presets again.
    linkFolder (presetFolder(), presetFile ("A/Up"));
    linkFolder (presetFile ("A"), presetFile ("A/Itself"));
    linkFolder (presetFolder(), presetFile ("Root"));

    // A link to a folder beside it is no loop: it is listed as that folder.
    linkFolder (presetFile ("A"), presetFile ("B/Beside"));

    auto& box = openBox();

    // Sub-folders come in the platform's listing order, so only the set of items is certain.
    auto texts = itemTexts();
    // A case-sensitive sort gives a fixed order to compare; a1 appears twice, once through A and
    // once through the link B/Beside.
    texts.sort (false);
    EXPECT_EQ (texts, juce::StringArray ({ "a1", "a1", "b1", "r1" })) << topLevelEntries (box).joinIntoString (" ");
    EXPECT_EQ (manager().presetFiles.size(), 4);
    EXPECT_TRUE (topLevelEntries (box).contains ("A/"));
    EXPECT_TRUE (topLevelEntries (box).contains ("B/"));
    EXPECT_FALSE (topLevelEntries (box).contains ("Root/"));
}

TEST_F (PresetBoxListing, AVeryDeepChainOfFoldersIsListedDownToAFixedDepth)
{
    auto folder = presetFolder();

    // Depth 0 is the preset folder itself; each level holds p<depth>.rcp and a child L, and the
    // chain runs eight levels past the limit.
    for (int depth = 0; depth <= PresetBox::maximumFolderDepth + 8; ++depth)
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile ("p" + juce::String (depth) + ".rcp").replaceWithText ("x"));
        folder = folder.getChildFile ("L");
    }

    auto& box = openBox();
    const auto texts = itemTexts();

    // Depths 0 up to maximumFolderDepth give maximumFolderDepth + 1 items, one per level.
    EXPECT_EQ (box.getNumItems(), PresetBox::maximumFolderDepth + 1);
    EXPECT_TRUE (texts.contains ("p0"));
    EXPECT_TRUE (texts.contains ("p" + juce::String (PresetBox::maximumFolderDepth)));
    EXPECT_FALSE (texts.contains ("p" + juce::String (PresetBox::maximumFolderDepth + 1)));
}

TEST_F (PresetBoxListing, LinksThatFanOutStopAfterABoundedNumberOfEntries)
{
    // Every level links twice to the next one: the walk would visit 2^20 folders.
    const auto store = manufacturerFolder().getChildFile ("Store");
    constexpr int levels = 20;

    // Store is a separate folder under the manufacturer folder, reached by the box through the Fan
    // link made below; F20, the last level, holds no preset.
    for (int level = 0; level <= levels; ++level)
        ASSERT_TRUE (store.getChildFile ("F" + juce::String (level)).createDirectory());

    for (int level = 0; level < levels; ++level)
    {
        const auto folder = store.getChildFile ("F" + juce::String (level));
        const auto next = store.getChildFile ("F" + juce::String (level + 1));
        linkFolder (next, folder.getChildFile ("x"));
        linkFolder (next, folder.getChildFile ("y"));
        ASSERT_TRUE (folder.getChildFile ("p.rcp").replaceWithText ("x"));
    }

    ASSERT_TRUE (presetFolder().createDirectory());
    linkFolder (store.getChildFile ("F0"), presetFile ("Fan"));
    writePreset ("Top.rcp", 5.0f);

    auto& box = openBox();

    EXPECT_GT (box.getNumItems(), 1);
    // Top and some fanned presets are listed, but the walk stops before maximumEntriesPerListing
    // items.
    EXPECT_LT (box.getNumItems(), PresetBox::maximumEntriesPerListing);
    EXPECT_EQ (manager().presetFiles.size(), box.getNumItems());

    // The next listing starts with a fresh allowance and lists the same again.
    const auto firstCount = box.getNumItems();
    box.refresh();
    EXPECT_EQ (box.getNumItems(), firstCount);
}

TEST_F (PresetBoxListing, FoldersThatCannotBeListedListNothing)
{
    struct Row
    {
        const char* label;
        std::function<void (const juce::File&)> makeFolder;
        bool needsOrdinaryUser;
    };

    const Row rows[] = {
        { "no preset folder", [] (const juce::File&) {}, false },
        { "a file where the folder should be", [] (const juce::File& folder) { folder.getParentDirectory().createDirectory(); folder.replaceWithText ("x"); }, false },
        { "a link to nowhere", [] (const juce::File& folder) { folder.getParentDirectory().createDirectory(); linkFolder (folder.getSiblingFile ("Gone"), folder); }, false },
        { "a folder that may not be read", [] (const juce::File& folder) { folder.createDirectory(); folder.getChildFile ("a.rcp").replaceWithText ("x"); folder.setReadOnly (true); chmod (folder.getFullPathName().toRawUTF8(), 0); }, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);

        // Permissions do not hold the superuser back.
        if (row.needsOrdinaryUser && geteuid() == 0)
            continue;

        const auto folder = presetFile ("Sub");
        ASSERT_TRUE (presetFolder().createDirectory());
        // On the first pass only the sub-folder Sub is broken, and Top beside it must still be
        // listed.
        row.makeFolder (folder);
        writePreset ("Top.rcp", 5.0f);

        openBox();
        EXPECT_EQ (itemTexts(), juce::StringArray ("Top"));

        // The preset folder itself, the same way.
        box.reset();
        // Permissions are given back first, or the unreadable folder and its file could not be
        // removed.
        chmod (folder.getFullPathName().toRawUTF8(), 0700);
        manufacturerFolder().deleteRecursively();
        // With the manufacturer folder gone, makeFolder now acts on the preset folder itself; the
        // first row leaves it absent.
        row.makeFolder (presetFolder());

        openBox();
        EXPECT_EQ (box->getNumItems(), 0);
        EXPECT_TRUE (manager().presetFiles.isEmpty());

        box.reset();
        chmod (presetFolder().getFullPathName().toRawUTF8(), 0700);
        manufacturerFolder().deleteRecursively();
    }
}

TEST_F (PresetBoxListing, APipeNamedLikeAPresetIsNeitherListedNorLoaded)
{
    writePreset ("A.rcp", 10.0f);
    writePreset ("C.rcp", 30.0f);
    const auto pipe = presetFile ("B.rcp");
    // B.rcp is a FIFO and D.rcp a link to it; opening a FIFO for reading blocks until a writer
    // opens it.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    const auto link = presetFile ("D.rcp");
    ASSERT_EQ (symlink (pipe.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    // Whatever waits for a writer on the pipe fails the test instead of hanging it: after a
    // while this opens and closes the writing end until the test is over, letting readers go.
    std::atomic<bool> finished { false }, waitedForAWriter { false };
    std::thread watchdog ([&] {
        const auto start = std::chrono::steady_clock::now();

        while (! finished)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));

            if (std::chrono::steady_clock::now() - start < std::chrono::seconds (10))
                continue;

            // A non-blocking write open of a FIFO succeeds only while some reader has it open, so
            // success shows that something opened the pipe; it also releases a reader stuck in
            // open.
            const auto fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

            if (fd >= 0)
            {
                waitedForAWriter = true;
                ::close (fd);
            }
        } });

    auto& box = openBox();
    EXPECT_EQ (itemTexts(), juce::StringArray ({ "A", "C" }));
    EXPECT_EQ (listedFiles(), juce::StringArray ({ "A.rcp", "C.rcp" }));

    // Next and previous go round the two presets only.
    for (int step = 0; step < 6; ++step)
    {
        SCOPED_TRACE (step);
        // Three steps forward, then three back.
        step < 3 ? box.nextClicked() : box.previousClicked();
        pump();
        EXPECT_TRUE (box.getText() == "A" || box.getText() == "C") << box.getText();
    }

    const auto before = host->saveState();
    const auto replacedBefore = replacements.count.load();
    const auto started = juce::Time::getMillisecondCounter();

    manager().loadPreset (pipe, &box);
    manager().loadPreset (link, &box);

    // Both loads return within a second and leave the state, the replacements and the dialog count
    // as they were.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1000u);
    EXPECT_EQ (host->saveState(), before);
    EXPECT_EQ (replacements.count.load(), replacedBefore);
    EXPECT_EQ (openDialogs, 0);

    finished = true;
    watchdog.join();
    EXPECT_FALSE (waitedForAWriter);
}
