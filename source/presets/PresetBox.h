#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ProcessorPresetManager.h"

#include <atomic>
#include <functional>

/** The editor's preset box: lists the preset folder as a menu with sub-folders as sub-menus,
    shows the current preset's name (with "*" while the state differs from it), loads the preset
    the user picks and carries the save, delete, previous and next operations of the editor's
    preset buttons.

    Its property listener runs with the state's tree lock held (GuardedValueTreeState), and host
    threads wait on that lock for their state calls: so the box lists, reads and writes files
    only outside the lock, and a listing that the listener asks for waits for the next message.
*/
class PresetBox : public juce::ComboBox
    , public juce::ValueTree::Listener
{
public:
    explicit PresetBox (ProcessorPresetManager& presetManager);
    ~PresetBox() override;

    /** Saves the state to a file the user chooses, lists it and shows its name; saved outside
        the list under a listed preset's name, the name stands for that listed preset and shows
        "*" unless that preset holds the same state.
    */
    void saveClicked();

    /** Deletes the selected preset's file at once; does nothing unless a listed preset is shown. */
    void deleteClicked();

    /** Selects and loads the previous preset, wrapping from the first to the last. */
    void previousClicked();

    /** Selects and loads the next preset, wrapping from the last to the first. */
    void nextClicked();

    /** Points the box's current-name and modified-mark values at the state tree as it now is. */
    void bindValues();

    /** Lists the preset folder again and shows the current preset's name and mark. */
    void refresh();

    /** Adds a folder's sub-folders (as sub-menus) and then its presets, sorted, to a menu. */
    void fillMenu (juce::PopupMenu& menu, const juce::File& folder);

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** Folder levels below the preset folder that a listing enters. */
    static constexpr int maximumFolderDepth = 16;

    /** Folder entries that one listing looks at, all levels together. */
    static constexpr int maximumEntriesPerListing = 20000;

    /** Called on the message thread as the box begins to list a folder (lets tests hold a listing open). */
    std::function<void (const juce::File& folder)> onListingFolder;

private:
    void loadSelectedPreset();
    void rebuild (juce::NotificationType clearNotification);
    bool holdsCurrentState (const juce::File& file) const;
    bool isBoundToCurrentState() const;
    void followCurrentState();
    void followRestoredState();
    void handOverToMessageThread();
    void refreshOnceTheLockIsFree();

    ProcessorPresetManager& manager;
    bool isLoadingPreset = false;
    int nextMenuItemId = 1;
    juce::File presetDirectory;
    juce::String presetFileExtension;
    juce::Value modifiedValue;
    juce::Value currentPresetValue;

    // The tree the two values were taken from: a host restore swaps the state's tree for another.
    juce::ValueTree boundTree;

    // Made on the message thread, copied by other threads to reach the box safely from there.
    juce::Component::SafePointer<PresetBox> safeThis;
    std::atomic<bool> handOverPending { false };

    // Message thread only: a listing asked for under the tree lock, still to come.
    bool refreshPending = false;

    juce::StringArray foldersBeingListed;
    int entriesLeftInListing = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};
