#pragma once

#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "PresetBox.h"
#include "support/PresetFolder.h"
#include "support/StateHelpers.h"
#include "support/TestHost.h"

#include <atomic>
#include <cmath>
#include <memory>

namespace veltraxon::test
{
/** Counts how often the state's tree is replaced: once per preset load or host restore. */
struct StateReplacementCounter : juce::ValueTree::Listener
{
    void valueTreeRedirected (juce::ValueTree&) override { ++count; }
    std::atomic<int> count { 0 };
};

/** A processor in the test host, an empty preset folder and, once opened, a preset box on the
    processor's preset manager. The manager's dialogs never open: they count their calls and
    give the answers a test sets.
*/
class PresetBoxTest : public PresetFolderTest
{
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();

        if (HasFatalFailure())
            return;

        host = std::make_unique<TestHost>();

        // Each test lays out its own folder; the processor has just written "Default" there.
        presetFile ("Default.rcp").deleteFile();

        manager().chooseFileToSave = [this] {
            ++saveDialogs;
            return answerToSaveDialog;
        };

        manager().chooseFileToOpen = [this] {
            ++openDialogs;
            return answerToOpenDialog;
        };

        state().addListener (&replacements);
    }

    void TearDown() override
    {
        box.reset();

        if (host != nullptr)
            state().removeListener (&replacements);

        host.reset();
        PresetFolderTest::TearDown();
    }

    //==============================================================================
    ProcessorPresetManager& manager() { return host->getProcessor().getPresetManager(); }
    juce::ValueTree& state() { return host->getValueTreeState().state; }

    PresetBox& openBox()
    {
        box = std::make_unique<PresetBox> (manager());
        return *box;
    }

    static void pump (int milliseconds = 60) { TestHost::pumpMessages (milliseconds); }

    /** Delivers messages until the condition holds or the time is up, in ms. */
    template <typename Condition>
    static bool pumpUntil (Condition condition, int timeoutMilliseconds = 3000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            pump (10);
        }

        return true;
    }

    //==============================================================================
    juce::String currentName() { return state().getProperty ("Current_Selected_Preset").toString(); }
    bool modifiedMark() { return (bool) state().getProperty ("Preset_Has_Been_Modified"); }

    void setCurrentName (const juce::String& name) { state().setProperty ("Current_Selected_Preset", name, nullptr); }

    /** The ParameterIds::wetDry (wet/dry) value the processor reads, in percent; each test preset holds its own. */
    float wetDry() const { return host->getParameterValue (ParameterIds::wetDry); }

    /** Moves a parameter as a host or knob does and waits until the value-tree state has copied it into the tree. */
    void turnKnob (const char* parameterId, float value)
    {
        host->setParameter (parameterId, value);
        const auto copied = pumpUntil ([&] {
            const auto stored = parameterChild (state(), parameterId).getProperty ("value");
            return ! stored.isVoid() && std::abs ((double) stored - (double) host->getParameterValue (parameterId)) < 1.0e-6;
        });
        ASSERT_TRUE (copied) << "the value-tree state never copied " << parameterId;
    }

    /** A whole state like the current one, with the given name, mark and wet/dry value (%). */
    juce::ValueTree stateWith (const juce::String& name, bool modified, float wetDryValue)
    {
        auto tree = treeOf (host->saveState());
        tree.setProperty ("Current_Selected_Preset", name, nullptr);
        tree.setProperty ("Preset_Has_Been_Modified", modified, nullptr);
        parameterChild (tree, ParameterIds::wetDry).setProperty ("value", (double) wetDryValue, nullptr);
        return tree;
    }

    /** Writes a preset file below the preset folder that holds the given wet/dry value (%),
        named inside after its file unless a stored name is given.
    */
    juce::File writePreset (const juce::String& relativePath, float wetDryValue, juce::String storedName = {})
    {
        const auto file = presetFile (relativePath);

        if (storedName.isEmpty())
            storedName = file.getFileNameWithoutExtension();

        const auto bytes = streamOf (stateWith (storedName, false, wetDryValue));
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << file.getFullPathName();
        return file;
    }

    //==============================================================================
    /** The texts of the box's items, depth-first. */
    juce::StringArray itemTexts() const
    {
        juce::StringArray texts;

        for (int index = 0; index < box->getNumItems(); ++index)
            texts.add (box->getItemText (index));

        return texts;
    }

    /** The files the manager holds for the box's items, relative to the preset folder. */
    juce::StringArray listedFiles()
    {
        juce::StringArray paths;

        for (const auto& file : manager().presetFiles)
            paths.add (file.getRelativePathFrom (presetFolder()));

        return paths;
    }

    /** The index of the first item with the given text (-1 when none has it). */
    int indexOf (const juce::String& text) const { return itemTexts().indexOf (text); }

    /** Picks an item from the popup, as the user does: the box selects it and notifies later. */
    void pick (const juce::String& text)
    {
        const auto index = indexOf (text);
        ASSERT_GE (index, 0) << "no item " << text;
        box->setSelectedId (box->getItemId (index));
    }

    std::unique_ptr<TestHost> host;
    std::unique_ptr<PresetBox> box;
    StateReplacementCounter replacements;

    int saveDialogs = 0;
    int openDialogs = 0;
    juce::File answerToSaveDialog;
    juce::File answerToOpenDialog;
};
} // namespace veltraxon::test
