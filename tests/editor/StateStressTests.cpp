// Everything that touches the state at once: the audio thread processing, a host thread saving
// and restoring, an automation thread moving parameters, and the message thread working the
// presets, the editor and the preset box. Each scenario runs for a few seconds, then ends with
// writes whose order the test knows, so that what the parameters hold afterwards is exact.

#include "ParameterIds.h"
#include "PresetBox.h"
#include "StateStream.h"
#include "support/EngineProbe.h"
#include "support/PresetFolder.h"
#include "support/StateHelpers.h"
#include "support/TestHost.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <thread>
#include <vector>

using namespace veltraxon::test;

namespace
{
struct Scenario
{
    const char* name;
    bool audio, hostStates, automation, presets, editor, box;

    /** Nothing but the host changes the state, so each restore reads back exactly as it went in. */
    bool isQuiet() const { return ! automation && ! presets && ! editor && ! box; }
};

// clang-format off
const Scenario scenarios[] = {
    //  name                                      audio  host   autom. presets editor box
    { "EverythingAtOnce",                         true,  true,  true,  true,   true,  true  },
    { "HostRestoresWhileTheAudioPlays",           true,  true,  false, false,  false, false },
    { "HostRestoresWhilePresetsAreSaved",         true,  true,  false, true,   false, false },
    { "HostRestoresWhileTheEditorComesAndGoes",   true,  true,  false, false,  true,  true  },
    { "AutomationWhileTheBoxWorksPresets",        true,  false, true,  true,   false, true  },
};
// clang-format on

constexpr int runMilliseconds = 2500;

/** Automation steps made after the last restore, each one recorded. */
constexpr int lastAutomationSteps = 8;

/** Names the scenario in the test's description. */
void PrintTo (const Scenario& scenario, std::ostream* stream)
{
    *stream << scenario.name;
}

/** Two states are the same when their names, marks and parameter values agree (values within float rounding). */
bool sameState (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (! a.isValid() || ! b.isValid() || a.getType() != b.getType() || a.getNumChildren() != b.getNumChildren())
        return false;

    for (const auto* name : { "Current_Selected_Preset", "Preset_Has_Been_Modified" })
        if (a.getProperty (name).toString() != b.getProperty (name).toString())
            return false;

    for (const auto& child : a)
    {
        const auto other = parameterChild (b, child.getProperty ("id").toString());
        const auto x = (double) child.getProperty ("value"), y = (double) other.getProperty ("value");

        if (! other.isValid() || std::abs (x - y) > 1.0e-5 * (1.0 + std::abs (x)))
            return false;
    }

    return true;
}

/** A state the processor hands out: a whole tree holding every parameter. */
bool isWholeState (const juce::ValueTree& tree)
{
    int parameters = 0;

    for (const auto& child : tree)
        parameters += child.hasProperty ("id") && child.hasProperty ("value") ? 1 : 0;

    return tree.isValid() && parameters >= 13;
}

PresetBox* presetBoxIn (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* box = dynamic_cast<PresetBox*> (child))
            return box;

    return nullptr;
}

// The host takes the machine-wide settings guard itself when it first opens the editor, so the
// scenarios without an editor need not wait for other processes' editor tests.
class StateStress : public PresetFolderTest
    , public ::testing::WithParamInterface<Scenario>
{
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();

        if (! HasFatalFailure())
            host = std::make_unique<TestHost>();
    }

    void TearDown() override
    {
        host.reset();
        PresetFolderTest::TearDown();
    }

    std::unique_ptr<TestHost> host;

    juce::File stressPreset (int number) { return presetFile ("Stress " + juce::String (number) + ".rcp"); }

    /** Three states told apart by their values and names, made on a quiet processor. */
    std::vector<juce::MemoryBlock> makeHostStates()
    {
        std::vector<juce::MemoryBlock> states;
        const float wetDry[] = { 10.0f, 50.0f, 90.0f };

        for (int i = 0; i < 3; ++i)
        {
            host->setParameter (ParameterIds::wetDry, wetDry[i]);
            host->setParameter (ParameterIds::ratio, (float) (i + 1));
            host->setParameter (ParameterIds::oversampling, (float) i);
            auto tree = treeOf (host->saveState());
            tree.setProperty ("Current_Selected_Preset", "Host " + juce::String (i), nullptr);
            tree.setProperty ("Preset_Has_Been_Modified", i == 1, nullptr);
            states.push_back (streamOf (tree));
        }

        return states;
    }

    /** A state unlike the host's three, every parameter at a value of its own, named "Host last". */
    juce::MemoryBlock makeLastState()
    {
        juce::Random random (11);

        for (auto* parameter : rangedParameters())
            host->setParameter (parameter->paramID, legalValue (*parameter, random.nextFloat()));

        auto tree = treeOf (host->saveState());
        tree.setProperty ("Current_Selected_Preset", "Host last", nullptr);
        tree.setProperty ("Preset_Has_Been_Modified", false, nullptr);
        return streamOf (tree);
    }

    std::vector<juce::RangedAudioParameter*> rangedParameters()
    {
        std::vector<juce::RangedAudioParameter*> parameters;

        for (auto* parameter : host->getProcessor().getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                parameters.push_back (ranged);

        return parameters;
    }

    /** The value at a proportion (0 to 1) of a parameter's range, in its own units, on a step the parameter can hold. */
    static float legalValue (const juce::RangedAudioParameter& parameter, float proportion)
    {
        const auto& range = parameter.getNormalisableRange();
        return range.snapToLegalValue (range.convertFrom0to1 (proportion));
    }
};

TEST_P (StateStress, NoCrashNoRecoveryEveryStateWholeAndTheLastWritesStand)
{
    const auto& scenario = GetParam();
    auto& processor = host->getProcessor();
    auto& manager = processor.getPresetManager();
    const auto hostStates = makeHostStates();
    const auto lastState = makeLastState();
    const auto parameters = rangedParameters();

    for (int i = 0; i < 3; ++i)
        manager.savePreset (nullptr, stressPreset (i));

    int saveNumber = 0;
    manager.chooseFileToSave = [&] { return stressPreset (saveNumber++ % 4); };
    manager.chooseFileToOpen = [] { return juce::File(); };

    std::atomic<bool> running { true }, playing { true };
    std::atomic<int> blocks { 0 }, hostSaves { 0 }, brokenHostSaves { 0 }, restoresChecked { 0 }, restoresNotKept { 0 };
    std::atomic<int> automationSteps { 0 }, fileReads { 0 }, brokenFiles { 0 };

    // The end of the run: the automation thread holds still while the last state goes in, and
    // then makes the last writes of all.
    std::atomic<bool> automationHolds { false }, lastWritesMayStart { false }, lastWritesDone { false };

    // What each parameter must hold at the end, in its own units, in the order of `parameters`:
    // the last state's value, or the automation thread's last write after it.
    std::vector<float> lastWritten (parameters.size());

    // Saved states kept for the check after the run; only the host thread touches them until then.
    std::vector<juce::MemoryBlock> keptSaves;

    std::thread audio, automation;
    std::vector<std::thread> threads;

    if (scenario.audio)
        audio = std::thread ([&] {
            juce::Random random (3);
            juce::AudioBuffer<float> block (2, 256);

            while (playing)
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < block.getNumSamples(); ++i)
                        block.setSample (channel, i, random.nextFloat() * 1.8f - 0.9f);

                host->processBlock (block);
                ++blocks;
            } });

    if (scenario.hostStates)
        threads.emplace_back ([&] {
            juce::MemoryBlock block;

            for (int step = 0; running; ++step)
            {
                processor.getStateInformation (block);
                ++hostSaves;

                if (! isWholeState (StateStream::read (block.getData(), block.getSize())))
                    ++brokenHostSaves;
                else if (step % 25 == 0 && keptSaves.size() < 40)
                    keptSaves.push_back (block);

                const auto& state = hostStates[(size_t) step % hostStates.size()];
                processor.setStateInformation (state.getData(), (int) state.getSize());

                // Nothing else changes the state here, so the restore reads back byte for byte.
                if (scenario.isQuiet())
                {
                    processor.getStateInformation (block);
                    ++restoresChecked;

                    if (block != state)
                        ++restoresNotKept;
                }

                std::this_thread::sleep_for (std::chrono::microseconds (300));
            } });

    if (scenario.automation)
        automation = std::thread ([&] {
            juce::Random random (5);
            auto& all = processor.getParameters();

            while (running)
            {
                all[random.nextInt (all.size())]->setValueNotifyingHost (random.nextFloat());
                ++automationSteps;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }

            automationHolds = true;

            while (! lastWritesMayStart)
                std::this_thread::yield();

            for (int step = 0; step < lastAutomationSteps; ++step)
            {
                const auto index = (size_t) random.nextInt ((int) parameters.size());
                const auto value = legalValue (*parameters[index], random.nextFloat());
                host->setParameter (parameters[index]->paramID, value);
                lastWritten[index] = value;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }

            lastWritesDone = true;
        });

    // Any preset file, read at any moment, is a whole state.
    threads.emplace_back ([&] {
        while (running)
        {
            for (const auto& entry : juce::RangedDirectoryIterator (presetFolder(), false, "*.rcp"))
            {
                std::ifstream stream (entry.getFile().getFullPathName().toStdString(), std::ios::binary);

                if (! stream)
                    continue; // deleted since it was listed

                const std::vector<char> bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
                ++fileReads;

                if (! isWholeState (StateStream::read (bytes.data(), bytes.size())))
                    ++brokenFiles;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        } });

    // The message thread: presets, the editor and a box of its own, in a random order.
    juce::Random random (9);
    std::unique_ptr<PresetBox> looseBox;
    int boxSteps = 0;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) runMilliseconds;

    for (int step = 0; juce::Time::getMillisecondCounter() < end; ++step)
    {
        if (scenario.editor && step % 15 == 0)
        {
            if (host->getEditor() != nullptr)
                host->closeEditor();
            else
                host->openEditor();
        }

        if (scenario.box && ! scenario.editor && step % 20 == 0)
            looseBox = looseBox == nullptr ? std::make_unique<PresetBox> (manager) : nullptr;

        auto* box = looseBox.get();

        if (auto* editor = host->getEditor())
            box = presetBoxIn (*editor);

        const auto preset = stressPreset (random.nextInt (4));
        boxSteps += box != nullptr ? 1 : 0;

        switch (random.nextInt (6))
        {
            case 0:
                if (scenario.presets)
                    manager.savePreset (nullptr, preset);
                break;
            case 1:
                if (scenario.presets)
                    manager.loadPreset (preset, box);
                break;
            case 2:
                if (box != nullptr)
                    box->saveClicked();
                break;
            case 3:
                if (box != nullptr)
                    box->nextClicked();
                break;
            case 4:
                if (box != nullptr)
                    box->previousClicked();
                break;
            case 5:
                if (box != nullptr && step % 4 == 0)
                    box->deleteClicked();
                break;
        }

        TestHost::pumpMessages (random.nextInt (4));
    }

    running = false;

    for (auto& thread : threads)
        thread.join();

    // With the box gone, no change it still has queued can load a preset from here on.
    looseBox.reset();
    host->closeEditor();

    while (scenario.automation && ! automationHolds)
        std::this_thread::yield();

    // The last restore, with the audio still playing; the automation thread writes after it.
    host->restoreState (lastState);

    for (size_t i = 0; i < parameters.size(); ++i)
        lastWritten[i] = (float) parameterChild (treeOf (lastState), parameters[i]->paramID).getProperty ("value");

    lastWritesMayStart = true;

    while (scenario.automation && ! lastWritesDone)
        TestHost::pumpMessages (1);

    if (automation.joinable())
        automation.join();

    playing = false;

    if (audio.joinable())
        audio.join();

    EXPECT_TRUE (host->waitForStateToCatchUp());

    // Once everything has stopped, each parameter holds the last value written to it, in what
    // the audio thread reads and in what a host saves; the last state's name stays.
    const auto saved = treeOf (host->saveState());

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (parameters[i]->paramID);
        EXPECT_EQ (host->getParameterValue (parameters[i]->paramID), lastWritten[i]);
        EXPECT_EQ ((float) parameterChild (saved, parameters[i]->paramID).getProperty ("value"), lastWritten[i]);
    }

    EXPECT_EQ (saved.getProperty ("Current_Selected_Preset").toString(), "Host last");
    EXPECT_FALSE ((bool) saved.getProperty ("Preset_Has_Been_Modified"));

    // The input was finite throughout, so the chain never had to silence a block.
    EXPECT_EQ (EngineProbe::chainRecoveriesOf (processor), 0);

    EXPECT_EQ (brokenHostSaves.load(), 0);
    EXPECT_EQ (restoresNotKept.load(), 0);
    EXPECT_EQ (brokenFiles.load(), 0);
    EXPECT_GT (fileReads.load(), 0);

    EXPECT_TRUE (! scenario.audio || blocks.load() > 10);
    EXPECT_TRUE (! scenario.hostStates || hostSaves.load() > 10);
    EXPECT_TRUE (! scenario.isQuiet() || restoresChecked.load() > 10);
    EXPECT_TRUE (! scenario.automation || automationSteps.load() > 10);
    EXPECT_TRUE (! scenario.box || boxSteps > 0);

    // Every state the host saved comes back as it was saved, now that nothing else runs.
    for (const auto& kept : keptSaves)
    {
        host->restoreState (kept);
        EXPECT_TRUE (sameState (treeOf (host->saveState()), treeOf (kept)));
    }
}

INSTANTIATE_TEST_SUITE_P (Scenarios,
                          StateStress,
                          ::testing::ValuesIn (scenarios),
                          [] (const ::testing::TestParamInfo<Scenario>& info) { return std::string (info.param.name); });
} // namespace
