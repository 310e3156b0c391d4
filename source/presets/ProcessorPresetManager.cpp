#include "ProcessorPresetManager.h"
#include "GuardedValueTreeState.h"

#include "PresetBox.h"

#include "PresetFiles.h"

ProcessorPresetManager::ProcessorPresetManager (juce::AudioProcessor& processorToUse,
                                                GuardedValueTreeState& stateToUse,
                                                const juce::File& presetFolder,
                                                const juce::String& extension)
    : processor (processorToUse)
    , valueTreeState (stateToUse)
    , treeLock (stateToUse.getTreeLock())
    , presetDirectory (presetFolder)
    , presetFileExtension (extension)
{
    chooseFileToSave = [this] {
        juce::FileChooser chooser ("Choose output file location...",
                                   proposeNewPresetFile(),
                                   "*" + presetFileExtension,
                                   true,
                                   false,
                                   nullptr);

        return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
    };

    chooseFileToOpen = [this] {
        juce::FileChooser chooser ("Choose preset...", presetDirectory, "*" + presetFileExtension, true, false, nullptr);

        return chooser.browseForFileToOpen (nullptr) ? chooser.getResult() : juce::File();
    };

    if (! presetDirectory.exists())
        presetDirectory.createDirectory();

    {
        // The value-tree state's timer may already write into the tree on the message thread.
        const juce::ScopedLock scope (treeLock);
        valueTreeState.state.setProperty (currentPresetProperty, "Default", nullptr);
        valueTreeState.state.setProperty (modifiedProperty, false, nullptr);
    }

    createDefaultPreset();
}

void ProcessorPresetManager::createDefaultPreset()
{
    const auto file = presetDirectory.getChildFile ("Default" + presetFileExtension);

    if (! file.existsAsFile())
        savePreset (nullptr, file);
}

juce::File ProcessorPresetManager::proposeNewPresetFile() const
{
    return presetDirectory.getNonexistentChildFile ("New Preset", presetFileExtension, true);
}

juce::File ProcessorPresetManager::savePreset (juce::ValueTree::Listener* listenerToExclude, juce::File file)
{
    if (file == juce::File())
    {
        file = chooseFileToSave != nullptr ? chooseFileToSave() : juce::File();

        if (file == juce::File())
            return {};
    }

    juce::MemoryBlock bytes;
    juce::ValueTree root;
    bool hadName = false, hadModified = false;
    juce::var previousName, previousModified;

    const auto setMark = [&] (const juce::Identifier& property, const juce::var& value) {
        if (listenerToExclude != nullptr)
            root.setPropertyExcludingListener (listenerToExclude, property, value, nullptr);
        else
            root.setProperty (property, value, nullptr);
    };

    {
        // One hold of the lock from the marks to the bytes: a host restore comes before both
        // or after both, never between them.
        const juce::ScopedLock scope (treeLock);
        root = valueTreeState.state;

        hadName = root.hasProperty (currentPresetProperty);
        hadModified = root.hasProperty (modifiedProperty);
        previousName = root.getProperty (currentPresetProperty);
        previousModified = root.getProperty (modifiedProperty);

        // The state is read after the marks are set, so the file carries its own name, unmodified.
        setMark (currentPresetProperty, file.getFileNameWithoutExtension());
        setMark (modifiedProperty, false);

        processor.getStateInformation (bytes);
    }

    if (PresetFiles::replaceContent (file, bytes))
        return file;

    const juce::ScopedLock scope (treeLock);

    // A state restored meanwhile names whatever it names; the marks set above are gone with
    // the tree they were set on.
    if (root != valueTreeState.state)
        return {};

    // Nothing was written: the state must not name a preset that does not hold it.
    if (hadName)
        setMark (currentPresetProperty, previousName);
    else
        root.removeProperty (currentPresetProperty, nullptr);

    if (hadModified)
        setMark (modifiedProperty, previousModified);
    else
        root.removeProperty (modifiedProperty, nullptr);

    return {};
}

void ProcessorPresetManager::loadPreset (juce::File file, PresetBox* box)
{
    // The open dialog runs a modal loop, in which the host may close the editor and its box.
    const juce::Component::SafePointer<PresetBox> boxToBind (box);

    if (! file.exists())
    {
        if (const auto chosen = chooseFileToOpen != nullptr ? chooseFileToOpen() : juce::File(); chosen != juce::File())
            file = chosen;
    }

    // A folder opens as a stream on some systems; it is no preset either way.
    if (! file.existsAsFile())
        return;

    // Only a regular file is read (a pipe would wait for a writer); one far larger than any
    // state comes back empty, unread.
    const auto bytes = PresetFiles::readRegularFile (file, maximumPresetFileSize);

    if (! bytes.has_value())
        return;

    if (! bytes->isEmpty())
        processor.setStateInformation (bytes->getData(), (int) bytes->getSize());

    if (boxToBind != nullptr)
        boxToBind->bindValues();
}
