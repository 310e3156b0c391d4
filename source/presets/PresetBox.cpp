#include "PresetBox.h"
#include "GuardedValueTreeState.h"
#include "PresetFiles.h"
#include "StateStream.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace
{
// The folder's path with every link resolved, or "" when it cannot be resolved.
juce::String resolvedPathOf (const juce::File& folder)
{
    std::error_code error;
    const auto path = std::filesystem::canonical (std::filesystem::u8path (folder.getFullPathName().toStdString()), error);

    return error ? juce::String() : juce::String (juce::CharPointer_UTF8 (path.u8string().c_str()));
}

// Paths compare character by character with both differing characters upper-cased, so the
// list reads the same on every platform, whatever its file system makes of case.
bool comesBefore (const juce::File& a, const juce::File& b)
{
    const auto order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());

    // Names that differ only in case can sit side by side on some file systems.
    return order != 0 ? order < 0 : a.getFullPathName().compare (b.getFullPathName()) < 0;
}
} // namespace

PresetBox::PresetBox (ProcessorPresetManager& presetManager)
    : juce::ComboBox (juce::String())
    , manager (presetManager)
    , presetDirectory (presetManager.presetDirectory)
    , presetFileExtension (presetManager.presetFileExtension)
    , safeThis (this)
{
    setTextWhenNothingSelected ("No Preset Selected");
    setTextWhenNoChoicesAvailable ("No Presets In Directory");

    onChange = [this] { loadSelectedPreset(); };

    {
        const juce::ScopedLock scope (manager.treeLock);
        bindValues();
        manager.valueTreeState.state.addListener (this);
    }

    // Nothing is shown yet, so this queues no change: opening the editor never loads a preset.
    refresh();
}

PresetBox::~PresetBox()
{
    const juce::ScopedLock scope (manager.treeLock);
    manager.valueTreeState.state.removeListener (this);

    // The values listen to the tree they were taken from; they let go of it under the lock.
    currentPresetValue.referTo (juce::Value());
    modifiedValue.referTo (juce::Value());
    boundTree = juce::ValueTree();
}

//==============================================================================
void PresetBox::saveClicked()
{
    const juce::Component::SafePointer<PresetBox> alive (this);

    // A knob moved a moment ago marks the preset modified now rather than at the value-tree
    // state's next timer pass, so a later pass cannot mark the saved preset modified.
    manager.valueTreeState.flushPendingValues();

    const auto savedFile = manager.savePreset (this, juce::File());

    // The save dialog runs a modal loop, in which the host may close the editor.
    if (alive == nullptr)
        return;

    // A cancelled save changes nothing, and reloads nothing over the controls either.
    if (savedFile == juce::File())
        return;

    refresh();

    const auto savedIndex = manager.presetFiles.indexOf (savedFile);
    const auto shownIndex = getSelectedItemIndex();

    if (savedIndex >= 0)
    {
        // The name alone may pick another preset of that name in a sub-folder, which the
        // pending change would then load over the saved state.
        if (savedIndex != shownIndex)
            setSelectedItemIndex (savedIndex, juce::dontSendNotification);

        return;
    }

    // Saved outside the list under a listed preset's name: the name stands for that preset, the
    // one the box loads when it is picked. Unless it holds this very state, the state is marked
    // modified, which shows "*" and leaves nothing selected for the pending change to load.
    if (shownIndex >= 0 && ! holdsCurrentState (manager.presetFiles[shownIndex]))
    {
        const juce::ScopedLock scope (manager.treeLock);
        followCurrentState();
        modifiedValue = true;
    }
}

void PresetBox::deleteClicked()
{
    const auto index = getSelectedItemIndex();
    const auto file = juce::isPositiveAndBelow (index, manager.presetFiles.size()) ? manager.presetFiles[index] : juce::File();

    if (! file.existsAsFile())
        return;

    file.deleteFile();

    {
        const juce::ScopedLock scope (manager.treeLock);
        followCurrentState();
        modifiedValue = false;
        currentPresetValue = juce::String();
    }

    refresh();
    setSelectedItemIndex (-1, juce::sendNotificationSync);
}

void PresetBox::previousClicked()
{
    auto index = getSelectedItemIndex();

    if (index <= 0)
        index = getNumItems();

    setSelectedItemIndex (index - 1, juce::sendNotificationAsync);
}

void PresetBox::nextClicked()
{
    const auto numItems = getNumItems();

    setSelectedItemIndex (numItems > 0 ? (getSelectedItemIndex() + 1) % numItems : -1, juce::sendNotificationAsync);
}

//==============================================================================
void PresetBox::bindValues()
{
    const juce::ScopedLock scope (manager.treeLock);
    boundTree = manager.valueTreeState.state;
    currentPresetValue.referTo (boundTree.getPropertyAsValue (manager.currentPresetProperty, nullptr, true));
    modifiedValue.referTo (boundTree.getPropertyAsValue (manager.modifiedProperty, nullptr, true));
}

void PresetBox::refresh()
{
    rebuild (juce::sendNotificationAsync);
}

void PresetBox::rebuild (juce::NotificationType clearNotification)
{
    refreshPending = false;

    juce::String currentName;
    bool modified = false;

    {
        const juce::ScopedLock scope (manager.treeLock);
        followCurrentState();
        currentName = currentPresetValue.toString();
        modified = (bool) modifiedValue.getValue();
    }

    manager.presetFiles.clearQuick();
    clear (clearNotification);
    fillMenu (*getRootMenu(), presetDirectory);
    nextMenuItemId = 1;

    setText (currentName, juce::dontSendNotification);

    if (modified)
        setText (getItemText (getSelectedItemIndex()) + "*", juce::dontSendNotification);
}

void PresetBox::fillMenu (juce::PopupMenu& menu, const juce::File& folder)
{
    if (foldersBeingListed.isEmpty())
        entriesLeftInListing = maximumEntriesPerListing;

    const auto resolvedPath = resolvedPathOf (folder);

    // A link back to a folder being listed would be walked without end, and a chain of folders
    // far deeper than anyone keeps presets is not worth the wait.
    if (resolvedPath.isEmpty()
        || foldersBeingListed.contains (resolvedPath)
        || foldersBeingListed.size() > maximumFolderDepth)
        return;

    foldersBeingListed.add (resolvedPath);

    if (onListingFolder != nullptr)
        onListingFolder (folder);

    juce::Array<juce::File> presets;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        if (entriesLeftInListing <= 0)
            break;

        --entriesLeftInListing;
        const auto file = entry.getFile();

        if (file.hasFileExtension (presetFileExtension))
        {
            // A pipe or a dead link named like a preset is nothing that loads.
            if (! entry.isDirectory() && ! PresetFiles::isRegularFile (file))
                continue;

            presets.add (file);
        }
        else if (file.isDirectory())
        {
            const auto subFolderPath = resolvedPathOf (file);

            if (subFolderPath.isEmpty()
                || foldersBeingListed.contains (subFolderPath)
                || foldersBeingListed.size() > maximumFolderDepth)
                continue;

            // The sub-folder's presets take their ids now, so ids grow depth-first.
            juce::PopupMenu subMenu;
            fillMenu (subMenu, file);
            menu.addSubMenu (file.getFileNameWithoutExtension(), subMenu, true);
        }
    }

    foldersBeingListed.remove (foldersBeingListed.size() - 1);

    std::sort (presets.begin(), presets.end(), comesBefore);

    for (const auto& file : presets)
    {
        menu.addItem (nextMenuItemId++, file.getFileNameWithoutExtension(), true, false);
        manager.presetFiles.add (file);
    }
}

//==============================================================================
void PresetBox::loadSelectedPreset()
{
    const juce::Component::SafePointer<PresetBox> alive (this);
    const auto wasLoading = isLoadingPreset;
    isLoadingPreset = true;

    const auto index = getSelectedItemIndex();

    if (index != -1)
    {
        const auto file = juce::isPositiveAndBelow (index, manager.presetFiles.size()) ? manager.presetFiles[index] : juce::File();
        manager.loadPreset (file, this);

        // The open dialog runs a modal loop, in which the host may close the editor.
        if (alive == nullptr)
            return;
    }

    isLoadingPreset = wasLoading;

    // A host restore that came while the open dialog was up, with no load after it.
    if (! isLoadingPreset && ! isBoundToCurrentState())
        followRestoredState();
}

void PresetBox::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        handOverToMessageThread();
        return;
    }

    if (isLoadingPreset)
        return;

    // Whoever changed the tree holds the lock already; the box's own writes below need it too.
    const juce::ScopedLock scope (manager.treeLock);

    // Until the box follows a restored state, the value-tree state's writes into the new tree
    // belong to the restore: they are no change of the restored preset.
    if (! isBoundToCurrentState())
        return;

    // The same tree as the state's, held by the box: a host thread may swap the state's own
    // handle at any moment.
    auto& state = boundTree;

    if (property == manager.modifiedProperty)
    {
        if ((bool) state.getProperty (manager.modifiedProperty))
            setText (getItemText (getSelectedItemIndex()) + "*", juce::dontSendNotification);
        else
            setText (state.getProperty (manager.currentPresetProperty).toString(), juce::sendNotificationAsync);
    }
    else if (property == manager.currentPresetProperty)
    {
        state.setProperty (manager.modifiedProperty, false, nullptr);

        // The new name shows at once among the items listed last; the folder is listed again
        // only once the writer has let go of the tree lock, so no host thread's state call waits
        // on the file system.
        setText (state.getProperty (manager.currentPresetProperty).toString(), juce::dontSendNotification);
        refreshOnceTheLockIsFree();
    }
    else if (! (bool) state.getProperty (manager.modifiedProperty))
    {
        // Comes straight back to this listener as a change of the mark.
        state.setProperty (manager.modifiedProperty, true, nullptr);
    }
}

void PresetBox::valueTreeRedirected (juce::ValueTree&)
{
    // A load through the box binds the values itself and keeps the picked item shown.
    if (juce::MessageManager::existsAndIsCurrentThread() && isLoadingPreset)
        return;

    // The tree's listeners hear of the new tree latest-added first, so the value-tree state
    // binds its parameters, and writes into the new tree, only after this returns: the box
    // follows once all of that is done.
    handOverToMessageThread();
}

//==============================================================================
bool PresetBox::holdsCurrentState (const juce::File& file) const
{
    const auto bytes = PresetFiles::readRegularFile (file, ProcessorPresetManager::maximumPresetFileSize);

    if (! bytes.has_value() || bytes->isEmpty())
        return false;

    const auto stored = StateStream::read (bytes->getData(), bytes->getSize());
    return stored.isValid() && stored.isEquivalentTo (manager.valueTreeState.copyWithCurrentValues());
}

bool PresetBox::isBoundToCurrentState() const
{
    const juce::ScopedLock scope (manager.treeLock);
    return boundTree == manager.valueTreeState.state;
}

void PresetBox::followCurrentState()
{
    if (! isBoundToCurrentState())
        bindValues();
}

void PresetBox::followRestoredState()
{
    handOverPending = false;

    // A load through the box binds the values itself and keeps the picked item shown; one
    // that ends without a load follows the state afterwards.
    if (isLoadingPreset)
        return;

    bindValues();

    // No change notification: the box shows what was restored and loads no file over it.
    rebuild (juce::dontSendNotification);
}

void PresetBox::handOverToMessageThread()
{
    // Host threads restore states and re-bind parameters; the box is touched only on the
    // message thread, once for a whole burst of such changes.
    if (handOverPending.exchange (true))
        return;

    juce::MessageManager::callAsync ([box = safeThis] {
        if (auto* presetBox = box.getComponent())
            presetBox->followRestoredState();
    });
}

void PresetBox::refreshOnceTheLockIsFree()
{
    // Property changes on the message thread come with the tree lock held by whoever made them,
    // and the lock is free again by the time the next message is delivered.
    if (std::exchange (refreshPending, true))
        return;

    juce::MessageManager::callAsync ([box = safeThis] {
        if (auto* presetBox = box.getComponent(); presetBox != nullptr && presetBox->refreshPending)
            presetBox->refresh();
    });
}
