#include "ProcessorPresetManager.h"
#include "GuardedValueTreeState.h"

// The box is part of the editor; a build without it has no box to point at the new tree.
#if __has_include("PresetBox.h")
 #include "PresetBox.h"
 #define VELTRAXON_HAS_PRESET_BOX 1
#else
 #define VELTRAXON_HAS_PRESET_BOX 0
#endif

#include <filesystem>

namespace
{
std::filesystem::path toPath (const juce::File& file)
{
    return std::filesystem::u8path (file.getFullPathName().toStdString());
}

// The bytes go to a hidden sibling first, which is then renamed over the target in one step:
// a failed or interrupted save leaves the old file whole, never half written or appended to.
bool replaceFileContent (const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (target.isDirectory())
        return false;

    juce::Random random;
    auto temporary = target.getSiblingFile ("." + target.getFileName() + "-"
                                            + juce::String::toHexString (random.nextInt()) + ".saving")
                         .getNonexistentSibling (false);

    bool written = false;

    {
        juce::FileOutputStream stream (temporary, 16384);

        if (stream.openedOk())
        {
            written = stream.write (bytes.getData(), bytes.getSize());
            stream.flush();
            written = written && stream.getStatus().wasOk();
        }
    }

    // A short write (a full disk) leaves the stream's status untouched; the size tells.
    written = written && temporary.getSize() == (juce::int64) bytes.getSize();

    if (written)
    {
        std::error_code error;
        std::filesystem::rename (toPath (temporary), toPath (target), error);
        written = ! error;
    }

    if (! written)
        temporary.deleteFile();

    return written;
}
} // namespace

ProcessorPresetManager::ProcessorPresetManager (juce::AudioProcessor& processorToUse,
                                                juce::AudioProcessorValueTreeState& stateToUse,
                                                const juce::File& presetFolder,
                                                const juce::String& extension)
    : processor (processorToUse),
      valueTreeState (stateToUse),
      treeLock (GuardedValueTreeState::lockOf (stateToUse)),
      presetDirectory (presetFolder),
      presetFileExtension (extension)
{
    chooseFileToSave = [this]
    {
        juce::FileChooser chooser ("Choose output file location...",
                                   proposeNewPresetFile(),
                                   "*" + presetFileExtension,
                                   true,
                                   false,
                                   nullptr);

        return chooser.browseForFileToSave (true) ? chooser.getResult() : juce::File();
    };

    chooseFileToOpen = [this]
    {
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

    const auto setMark = [&] (const juce::Identifier& property, const juce::var& value)
    {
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

    if (replaceFileContent (file, bytes))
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
#if VELTRAXON_HAS_PRESET_BOX
    // The open dialog runs a modal loop, in which the host may close the editor and its box.
    const juce::Component::SafePointer<PresetBox> boxToBind (box);
#else
    juce::ignoreUnused (box);
#endif

    if (! file.exists())
    {
        if (const auto chosen = chooseFileToOpen != nullptr ? chooseFileToOpen() : juce::File(); chosen != juce::File())
            file = chosen;
    }

    // A folder opens as a stream on some systems; it is no preset either way.
    if (! file.existsAsFile())
        return;

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return;

    // A file far larger than any state is not read into memory at all.
    if (stream.getTotalLength() <= maximumPresetFileSize)
    {
        juce::MemoryBlock bytes;
        stream.readIntoMemoryBlock (bytes, maximumPresetFileSize + 1);

        if ((juce::int64) bytes.getSize() <= maximumPresetFileSize)
            processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
    }

#if VELTRAXON_HAS_PRESET_BOX
    if (boxToBind != nullptr)
        boxToBind->bindValues();
#endif
}
