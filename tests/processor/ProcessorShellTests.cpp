/*
 * Tests the processor's fixed shell: the factory, the layout of a fresh value tree, the parameter
 * list with its ranges and defaults, the cached values, the display atomics, the program queries,
 * the bus layouts and the editor. The tables floatParameters and switchParameters give the
 * expected host order, which ends with the oversampling choice. treeOrder gives the order of the
 * tree's children, and defaultOf maps an id to the default expected in that tree. Each test builds
 * its own processor or TestHost, so no state carries from one test to the next.
 */
#include <gtest/gtest.h>

#include "DovuvaruvAudioProcessor.h"
#include "ParameterIds.h"
#include "support/StateHelpers.h"
#include "support/TestHost.h"

#include <cmath>

// Declared here so the tests can call the factory that a JUCE plug-in wrapper normally calls to
// create the processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using namespace veltraxon::test;

namespace
{
// Expected properties of one parameter. The float loop compares every field, while the switch loop
// compares only id, name and label, so the numbers in the switch rows are not checked.
struct ParameterRow
{
    const char* id;
    const char* name;
    const char* label;
    // These match the parameter's NormalisableRange field by field, and defaultValue is in the
    // parameter's own units rather than normalised.
    float start, end, interval, skew, defaultValue;
};

// Host order, as users and hosts see the parameters.
const ParameterRow floatParameters[] = {
    { "knob1", "Wet/Dry", "Knob1", 0.0f, 100.0f, 0.0001f, 1.0f, 0.0f },
    { "knob2", "Input Gain", "Knob2", -48.0f, 24.0f, 0.1f, 1.8f, 0.0f },
    { "knob3", "Threshold", "Knob3", -10.0f, 24.0f, 0.001f, 1.0f, -10.0f },
    { "knob4", "Ratio", "Knob4", 1.0f, 4.0f, 1.0f, 1.0f, 1.0f },
    { "knob5", "Attack", "Knob5", 1.0f, 6.0f, 1.0f, 1.0f, 1.0f },
    { "knob6", "Release", "Knob6", 1.0f, 6.0f, 1.0f, 1.0f, 1.0f },
    { "knob7", "Makeup Gain", "Knob7", -48.0f, 24.0f, 0.1f, 1.8f, 0.0f },
    { "knob8", "Freq", "Knob8", 1.0f, 5.0f, 1.0f, 1.0f, 1.0f },
    { "knob9", "Lift", "Knob9", 1.0f, 2.0f, 0.0001f, 1.0f, 1.0f },
};

// The three switches come right after the nine floats in host order, at parameter indices 9 to 11.
const ParameterRow switchParameters[] = {
    { "AutoGain power", "AutoGain Power", "AutoGain Power", 0, 1, 1, 1, 0 },
    { "sideChain power", "sideChain Power", "sideChain Power", 0, 1, 1, 1, 0 },
    { "transX power", "transX Power", "transX Power", 0, 1, 1, 1, 0 },
};

// The children sorted by code point: 'A' (0x41) sorts before 'k' (0x6B), so "AutoGain power" comes
// first, and "os" falls between "knob9" and "sideChain power". 13 entries in all, one per
// parameter.
const char* const treeOrder[] = { "AutoGain power", "knob1", "knob2", "knob3", "knob4", "knob5", "knob6",
                                  "knob7", "knob8", "knob9", "os", "sideChain power", "transX power" };

// Linear search over the float table by id. Any id not found there falls through to 0, which for
// the oversampling choice is index 0, "off".
float defaultOf (const juce::String& id)
{
    for (const auto& row : floatParameters)
        if (id == row.id)
            return row.defaultValue;

    return 0.0f; // switches and ParameterIds::oversampling
}

// Wraps getStateInformation so that tests can compare whole saved blocks. MemoryBlock equality
// compares both size and bytes.
juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace

TEST (ProcessorShell, TheFactoryMakesANamedProcessor)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    // The dynamic_cast proves the factory returns the concrete processor type, not just some
    // AudioProcessor.
    ASSERT_NE (dynamic_cast<DovuvaruvAudioProcessor*> (processor.get()), nullptr);
    EXPECT_EQ (processor->getName(), "Veltraxon");
}

TEST (ProcessorShell, AFreshTreeHoldsBothPresetMarksAndEveryParameterAtItsDefaultInCodePointOrder)
{
    DovuvaruvAudioProcessor processor;
    // ValueTree is a reference-counted handle, so this reads the processor's live tree rather than
    // a snapshot.
    const auto state = processor.getValueTreeState().state;

    EXPECT_EQ (state.getType().toString(), "Veltraxon");
    // Exactly two root properties, and their index order is checked as well as their presence.
    ASSERT_EQ (state.getNumProperties(), 2);
    EXPECT_EQ (state.getPropertyName (0).toString(), "Current_Selected_Preset");
    EXPECT_EQ (state.getPropertyName (1).toString(), "Preset_Has_Been_Modified");
    EXPECT_EQ (state.getProperty ("Current_Selected_Preset"), juce::var ("Default"));
    // isBool requires a real boolean var, so an integer 0 stored here would fail even though it
    // reads as false.
    EXPECT_TRUE (state.getProperty ("Preset_Has_Been_Modified").isBool());
    EXPECT_FALSE ((bool) state.getProperty ("Preset_Has_Been_Modified"));

    // 13 children: nine floats, three switches and the oversampling choice.
    ASSERT_EQ (state.getNumChildren(), 13);

    for (int i = 0; i < 13; ++i)
    {
        SCOPED_TRACE (treeOrder[i]);
        const auto child = state.getChild (i);
        EXPECT_EQ (child.getType().toString(), "PARAM");
        ASSERT_EQ (child.getNumProperties(), 2);
        EXPECT_EQ (child.getPropertyName (0).toString(), "id");
        EXPECT_EQ (child.getPropertyName (1).toString(), "value");
        EXPECT_EQ (child.getProperty ("id").toString(), treeOrder[i]);
        // The value must be held as a double var, not as text or an integer, for every parameter
        // including switches and the choice.
        EXPECT_TRUE (child.getProperty ("value").isDouble());
        // The skewed gains take their default through the skew and back.
        EXPECT_NEAR ((double) child.getProperty ("value"), defaultOf (treeOrder[i]), 1.0e-5);
    }
}

TEST (ProcessorShell, ParametersComeInHostOrderWithTheirNamesRangesDefaultsAndLabels)
{
    DovuvaruvAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // 13 parameters in total. A null bypass parameter means none of them is the host's bypass.
    ASSERT_EQ (parameters.size(), 13);
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    // A single running index through both loops and then the choice, so the tables' order is the
    // host order: floats 0–8, switches 9–11, oversampling 12.
    int index = 0;

    for (const auto& row : floatParameters)
    {
        SCOPED_TRACE (row.id);
        // A failed ASSERT inside the loop ends the whole test, not just this row.
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (parameters[index++]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->paramID, row.id);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        // getName (100) allows up to 100 characters, enough to compare every full name.
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getLabel(), row.label);
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // Exact float comparisons, so each range field must equal the literal in the table.
        EXPECT_EQ (parameter->range.start, row.start);
        EXPECT_EQ (parameter->range.end, row.end);
        EXPECT_EQ (parameter->range.interval, row.interval);
        EXPECT_EQ (parameter->range.skew, row.skew);
        // symmetricSkew false means the skew runs from the range start rather than mirroring about
        // the centre.
        EXPECT_FALSE (parameter->range.symmetricSkew);
        // get() returns the value in parameter units. NEAR allows for the skew-1.8 gains, whose
        // default goes through normalisation.
        EXPECT_NEAR (parameter->get(), row.defaultValue, 1.0e-5f);
    }

    for (const auto& row : switchParameters)
    {
        SCOPED_TRACE (row.id);
        auto* parameter = dynamic_cast<juce::AudioParameterBool*> (parameters[index++]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->paramID, row.id);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getLabel(), row.label);
        EXPECT_FALSE (parameter->get());
    }

    // After the two loops the index is 12, the last parameter.
    auto* oversampling = dynamic_cast<juce::AudioParameterChoice*> (parameters[index]);
    ASSERT_NE (oversampling, nullptr);
    EXPECT_EQ (oversampling->paramID, ParameterIds::oversampling);
    EXPECT_EQ (oversampling->getVersionHint(), 0);
    EXPECT_EQ (oversampling->getName (100), "OverSampling");
    EXPECT_EQ (oversampling->getLabel(), "Oversampling Factor");
    EXPECT_EQ (oversampling->choices, juce::StringArray ({ "off", "2x", "4x", "8x" }));
    EXPECT_EQ (oversampling->getIndex(), 0);
    // The public oversamplingChoices list must equal the parameter's own choices, so the two
    // cannot drift apart.
    EXPECT_EQ (processor.oversamplingChoices, oversampling->choices);
}

TEST (ProcessorShell, TheCachedParameterValuesFollowEveryParameterInItsOwnUnits)
{
    TestHost host;
    // Every value lies inside its range and on its interval grid, so no snapping is expected. For
    // example, ratio 3 is on its step of 1 in 1..4, input gain -12 is on its 0.1 grid, and
    // oversampling 3 is choice index 3, "8x". Switches use 1 for on.
    const std::pair<const char*, float> changes[] = {
        { ParameterIds::wetDry, 37.5f },
        { ParameterIds::inputGain, -12.0f },
        { ParameterIds::threshold, 20.0f },
        { ParameterIds::ratio, 3.0f },
        { ParameterIds::attack, 6.0f },
        { ParameterIds::release, 2.0f },
        { ParameterIds::makeupGain, 6.5f },
        { ParameterIds::freq, 5.0f },
        { ParameterIds::lift, 1.25f },
        { ParameterIds::autoGain, 1.0f },
        { ParameterIds::sideChain, 1.0f },
        { ParameterIds::transX, 1.0f },
        { ParameterIds::oversampling, 3.0f },
    };

    for (const auto& [id, value] : changes)
    {
        SCOPED_TRACE (id);
        // The value is set and read back in the parameter's own units, to within 1e-4.
        host.setParameter (id, value);
        EXPECT_NEAR (host.getParameterValue (id), value, 1.0e-4f);
    }
}

TEST (ProcessorShell, DisplayValuesStartAtZero)
{
    DovuvaruvAudioProcessor processor;
    // A fresh processor must show a resting needle before any audio is processed.
    EXPECT_EQ (processor.vuNeedlePosition.load(), 0.0f);

    // Both meter arrays are two channels by two slots, and every slot starts at zero.
    for (int channel = 0; channel < 2; ++channel)
    {
        for (int slot = 0; slot < 2; ++slot)
        {
            EXPECT_EQ (processor.meterLevels1[channel][slot].load(), 0.0f);
            EXPECT_EQ (processor.meterLevels2[channel][slot].load(), 0.0f);
        }
    }
}

TEST (ProcessorShell, AnswersTheFrameworksFixedQueries)
{
    DovuvaruvAudioProcessor processor;
    // Snapshot taken before the program calls, so the final comparison proves none of them changed
    // the saved state.
    const auto before = stateOf (processor);

    EXPECT_EQ (processor.getName(), "Veltraxon");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // With a single program, 0 is the only valid index. -1, 1 and 7 test indices outside it, and
    // none may move the current program or give a name.
    for (int index : { -1, 0, 1, 7 })
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (processor.getProgramName (index), juce::String());
        processor.setCurrentProgram (index);
        processor.changeProgramName (index, "Renamed");
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (processor.getProgramName (index), juce::String());
    }

    EXPECT_EQ (stateOf (processor), before);
}

TEST (ProcessorShell, StartsWithStereoInputAndOutputBuses)
{
    DovuvaruvAudioProcessor processor;
    // Exactly one input bus and one output bus, both stereo and enabled by default.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
}

TEST (ProcessorShell, SupportsOnlyMonoToMonoAndStereoToStereo)
{
    using Set = juce::AudioChannelSet;

    struct Row
    {
        const char* label;
        Set input, output;
        bool supported;
    };

    // Only matching mono or matching stereo pairs pass. "discrete 2" has two channels like stereo
    // but is refused, so the check compares channel sets, not channel counts. Disabled buses on
    // either side are refused too.
    const Row rows[] = {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "stereo to disabled", Set::stereo(), Set::disabled(), false },
        { "disabled to disabled", Set::disabled(), Set::disabled(), false },
        { "disabled to stereo", Set::disabled(), Set::stereo(), false },
        { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false },
        { "LCR to LCR", Set::createLCR(), Set::createLCR(), false },
        { "discrete 2 to discrete 2", Set::discreteChannels (2), Set::discreteChannels (2), false },
    };

    DovuvaruvAudioProcessor processor;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        // Each row is a layout with exactly one input bus and one output bus.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.input);
        layout.outputBuses.add (row.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), row.supported);
    }

    // A layout with no buses at all is also refused.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noBuses));
}

TEST (ProcessorShell, CreatesAnEditorForItself)
{
    TestHost host;
    // The editor must be bound to this processor and registered as its active editor. After
    // closeEditor, the processor reports none.
    auto* editor = host.openEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getAudioProcessor(), &host.getProcessor());
    EXPECT_EQ (host.getProcessor().getActiveEditor(), editor);
    host.closeEditor();
    EXPECT_EQ (host.getProcessor().getActiveEditor(), nullptr);
}
