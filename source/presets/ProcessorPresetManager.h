#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class GuardedValueTreeState;
class PresetBox;

/** The preset folder of one processor: writes the "Default" preset, keeps the current preset's
    name and modified mark on the state's root, and saves and loads preset files.
*/
class ProcessorPresetManager
{
public:
    ProcessorPresetManager (juce::AudioProcessor& processorToUse,
                            GuardedValueTreeState& stateToUse,
                            const juce::File& presetFolder,
                            const juce::String& extension);

    /** Writes the "Default" preset from the current state when no such file exists. */
    void createDefaultPreset();

    /** The file the save dialog proposes: "New Preset" in the preset folder, or the first of
        "New Preset(2)", "New Preset(3)"... at whose path nothing exists.
    */
    juce::File proposeNewPresetFile() const;

    /** Writes the current state to a preset file (the empty file asks the user for one) and makes
        it the current preset; listeners other than the given one hear of the new name and mark.
        A file that cannot be written leaves the old file and the state's name and mark as they were.
        Returns the file written, or the empty file when nothing was written.
    */
    juce::File savePreset (juce::ValueTree::Listener* listenerToExclude, juce::File file);

    /** Replaces the state with a preset file's content (a path where nothing exists asks the user),
        then points the box's values at the state's tree. A file that does not hold a valid state
        changes nothing.
    */
    void loadPreset (juce::File file, PresetBox* box);

    /** Asks the user where to save a preset (the platform's save dialog, proposing
        proposeNewPresetFile()); gives the empty file when the user cancels.
    */
    std::function<juce::File()> chooseFileToSave;

    /** Asks the user for a preset to open (the platform's open dialog, in the preset folder);
        gives the empty file when the user cancels.
    */
    std::function<juce::File()> chooseFileToOpen;

    /** Largest preset file that is read, in bytes; a state is well under a kilobyte. */
    static constexpr juce::int64 maximumPresetFileSize = 1 << 20;

    juce::AudioProcessor& processor;
    GuardedValueTreeState& valueTreeState;

    /** The state's tree lock, held around every read, change and replacement of its tree. */
    const juce::CriticalSection& treeLock;

    const juce::Identifier modifiedProperty { "Preset_Has_Been_Modified" };
    const juce::Identifier currentPresetProperty { "Current_Selected_Preset" };

    /** The files the preset box lists, in the order of its items; filled by the box. */
    juce::Array<juce::File> presetFiles;

    juce::File presetDirectory;
    juce::String presetFileExtension;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorPresetManager)
};
