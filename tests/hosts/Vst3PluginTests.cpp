// The built VST3 bundle, loaded in this process through JUCE's hosting classes as a DAW would load it.

#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "hosts/HostExpectations.h"
#include "support/Signals.h"
#include "vst3host/Vst3Host.h"

#include <vector>

using namespace veltraxon::hosts;
using namespace veltraxon::test;

namespace
{
constexpr double sampleRate = 44100.0;

// The plug-in copies parameter changes into its saved state from a timer that waits up to 500 ms.
constexpr int stateSettleMs = 3000;

// The path comes from the build as the VELTRAXON_VST3_BUNDLE definition, so every test here loads
// the same bundle.
juce::File bundle()
{
    return juce::File (VELTRAXON_VST3_BUNDLE);
}

// Exactly one main input bus and one main output bus; no side-chain bus is added, so the plug-in
// is asked about its main layout alone.
juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// Each test builds its own instances from the bundle with these helpers; every load is prepared at
// the file's sample rate and with the block size the test later processes in.
class Vst3Plugin : public testing::Test
{
protected:
    /** Loads the bundle with a main bus of the given width and prepares it; null (with a failure) when it cannot. */
    std::unique_ptr<juce::AudioPluginInstance> load (int channels = 2, int blockSize = 512)
    {
        juce::String error;
        auto plugin = loadVst3 (bundle(), sampleRate, blockSize, error);

        if (plugin == nullptr)
        {
            ADD_FAILURE() << error;
            return {};
        }

        // Any count other than 1 asks for stereo, so load (2) and load (6) give the same layout.
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

        // The layout is set before prepareToPlay, so the plug-in is prepared at the width the test
        // will feed it.
        if (! plugin->setBusesLayout (layoutOf (set, set)))
        {
            ADD_FAILURE() << "the plug-in refused " << channels << " channels";
            return {};
        }

        plugin->prepareToPlay (sampleRate, blockSize);
        return plugin;
    }

    // One block of silence, as wide as the outputs; tests call it after a settings change or a
    // restore, so the change has gone through a process call before values or latency are read
    // back.
    static void runSilence (juce::AudioProcessor& plugin, int blockSize = 512)
    {
        juce::AudioBuffer<float> silence (plugin.getTotalNumOutputChannels(), blockSize);
        silence.clear();
        processInBlocks (plugin, silence, blockSize);
    }

    // An unknown id gives NaN, and any EXPECT_NEAR against NaN fails, so a missing parameter
    // cannot pass as a matching value.
    static float plainValueOf (juce::AudioProcessor& plugin, const juce::String& id)
    {
        auto* parameter = findParameter (plugin, id);
        return parameter != nullptr ? getPlainValue (*parameter, parameter->getValue()) : std::nanf ("");
    }

    // Wraps the raw bytes as the IComponent text of a VST3PluginState element, in the binary form
    // copyXmlToBinary writes, so they reach the plug-in through the same hosting path as a saved
    // state.
    static juce::MemoryBlock componentStateChunk (const juce::MemoryBlock& bytes)
    {
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (bytes.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (state, result);
        return result;
    }
};
} // namespace

TEST_F (Vst3Plugin, TheBundleDescribesVeltraxonByMorvandelAsAnEffect)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle().getFullPathName());

    // The scan must find exactly one plug-in type in the bundle; a second type or none fails here
    // before the fields are read.
    ASSERT_EQ (types.size(), 1);
    const auto& description = *types.getFirst();
    EXPECT_EQ (description.name, "Veltraxon");
    EXPECT_EQ (description.manufacturerName, "Morvandel");
    EXPECT_EQ (description.version, "2.5.0");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    // A loaded and prepared instance must agree with the scanned description, and report no MIDI
    // and no tail.
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Veltraxon");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

TEST_F (Vst3Plugin, TakesMonoAndStereoButNoMixedOrSurroundLayouts)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto surround = juce::AudioChannelSet::create5point1();

    const struct
    {
        const char* label;
        juce::AudioChannelSet in, out;
        bool supported;
    } cases[] = {
        { "mono to mono", mono, mono, true },
        { "stereo to stereo", stereo, stereo, true },
        { "mono to stereo", mono, stereo, false },
        { "stereo to mono", stereo, mono, false },
        { "5.1 to 5.1", surround, surround, false },
    };

    juce::String error;
    // Loaded directly rather than through load(), so no layout is set yet and each case only asks
    // whether it would be accepted.
    auto plugin = loadVst3 (bundle(), sampleRate, 512, error);
    ASSERT_NE (plugin, nullptr) << error;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.supported);
    }

    // A supported layout really takes effect.
    ASSERT_TRUE (plugin->setBusesLayout (layoutOf (mono, mono)));
    // Only after setBusesLayout do the channel totals change; checkBusesLayoutSupported alone
    // leaves them.
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 1);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 1);
}

TEST_F (Vst3Plugin, ShowsTheThirteenParametersInHostOrderWithTheirRangesAndDefaults)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const auto& parameters = plugin->getParameters();
    constexpr auto count = static_cast<int> (std::size (expectedParameters));

    // The wrapper adds its own bypass after ours, because the processor has none.
    ASSERT_EQ (parameters.size(), count + 1);
    // The bypass is the one parameter past ours: with 13 expected ones, parameters[13] must be the
    // bypass.
    EXPECT_EQ (plugin->getBypassParameter(), parameters[count]);

    for (int i = 0; i < count; ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        const auto& parameter = *parameters[i];
        // The tolerance scales with the range: a range of 0 to 100 allows 0.01, one of 0 to 1
        // allows 0.0001.
        const auto tolerance = 1.0e-4f * (expected.maximum - expected.minimum);

        // The VST3 parameter id is only reachable on the hosted parameter type, so a failed cast
        // stops this parameter's checks.
        const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), vst3ParameterIdFor (expected.id));
        EXPECT_EQ (parameter.getName (256), expected.name);
        EXPECT_EQ (parameter.getLabel(), expected.unit);
        EXPECT_TRUE (parameter.isAutomatable());
        EXPECT_NEAR (getPlainValue (parameter, 0.0f), expected.minimum, tolerance);
        EXPECT_NEAR (getPlainValue (parameter, 1.0f), expected.maximum, tolerance);
        EXPECT_NEAR (getPlainValue (parameter, parameter.getDefaultValue()), expected.defaultValue, tolerance);
        // The current value is checked as well as the default, since a fresh load must start at
        // its defaults.
        EXPECT_NEAR (getPlainValue (parameter, parameter.getValue()), expected.defaultValue, tolerance);

        if (expected.listSteps != 0)
        {
            EXPECT_TRUE (isListParameter (parameter));
            EXPECT_EQ (parameter.getNumSteps(), expected.listSteps);
        }
        else
        {
            EXPECT_FALSE (isListParameter (parameter));
        }
    }

    // The last of ours must be the oversampling list: with four choices, a normalised 1/3 is
    // choice 1 and reads 2x, while 1.0 is choice 3 and reads 8x.
    EXPECT_EQ (parameters[count - 1]->getText (1.0f / 3.0f, 64), "2x");
    EXPECT_EQ (parameters[count - 1]->getText (1.0f, 64), "8x");
}

TEST_F (Vst3Plugin, StateSavedByOneInstanceRestoresEveryParameterInAnother)
{
    const auto settings = everyParameterChanged();
    juce::MemoryBlock saved;
    int sourceLatency = -1;

    {
        auto source = load();
        ASSERT_NE (source, nullptr);
        juce::MemoryBlock before;
        // The state before the change lets waitForStateChange tell when the timer has written the
        // new values in.
        source->getStateInformation (before);

        juce::String error;
        ASSERT_TRUE (applySettings (*source, settings, error)) << error;
        runSilence (*source);
        // The wait is bounded by stateSettleMs, well past the timer's 500 ms, so a slow machine
        // does not fail the test.
        ASSERT_TRUE (waitForStateChange (*source, before, stateSettleMs));

        // The state holds the new values at once; the new latency reaches the host on its message thread.
        settle (100);

        for (const auto& [id, value] : settings)
        {
            SCOPED_TRACE ("source " + id);
            EXPECT_NEAR (plainValueOf (*source, id), value, 1.0e-3f);
        }

        sourceLatency = source->getLatencySamples();
        source->getStateInformation (saved);
        // The source is released and destroyed before the restore, so nothing the second instance
        // shows can come from the first.
        source->releaseResources();
    }

    // The source must report the latency expected for oversampling choice 2.
    EXPECT_EQ (sourceLatency, expectedLatency (2));
    ASSERT_GT (saved.getSize(), 0u);

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    runSilence (*restored);
    // As with the source, the restored latency reaches the host on its message thread, so messages
    // run before it is read.
    settle (100);

    for (const auto& [id, value] : settings)
    {
        SCOPED_TRACE ("restored " + id);
        EXPECT_NEAR (plainValueOf (*restored, id), value, 1.0e-3f);
    }

    // The restored oversampling choice brings its latency with it.
    EXPECT_EQ (restored->getLatencySamples(), sourceLatency);
}

// A host may leave a switch anywhere between its ends (0.21 reads as off, 0.79 as on). After a
// restore the host's own view of each switch, which its lane and its saved value show, is exactly
// the value the state holds, whether or not the switch's setting changed.
TEST_F (Vst3Plugin, ARestoredStateLeavesEverySwitchAtExactlyTheValueItHolds)
{
    // Records the last value the parameter reported to its listeners; -1 means none was heard
    // since the reset.
    struct LastHeard : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override { heard = value; }
        void parameterGestureChanged (int, bool) override {}

        float heard = -1.0f;
    };

    const char* const switches[] = { ParameterIds::autoGain, ParameterIds::sideChain, ParameterIds::transX };

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    std::vector<juce::AudioProcessorParameter*> parameters;
    // One listener per switch, at the same index as its parameter in parameters.
    LastHeard listeners[std::size (switches)];

    for (size_t i = 0; i < std::size (switches); ++i)
    {
        parameters.push_back (findParameter (*plugin, switches[i]));
        ASSERT_NE (parameters.back(), nullptr) << switches[i];
        parameters.back()->addListener (&listeners[i]);
    }

    // Four rounds in all: each stored value is met by a host value on the same side and by one on
    // the other, e.g. stored 0 with the host at 0.79, which reads as on.
    for (const auto stored : { 0.0f, 1.0f })
    {
        for (const auto hostValue : { 0.21f, 0.79f })
        {
            SCOPED_TRACE ("stored " + juce::String (stored) + ", the host at " + juce::String (hostValue));
            juce::String error;
            std::map<juce::String, float> settings;

            for (const auto* id : switches)
                settings[id] = stored;

            ASSERT_TRUE (applySettings (*plugin, settings, error)) << error;
            runSilence (*plugin);
            juce::MemoryBlock state;
            plugin->getStateInformation (state);

            // The host moves every switch to an in-between value after the state is taken, so the
            // restore has something to undo.
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (hostValue);

            runSilence (*plugin);

            // Reset, so only notifications from the restore itself count.
            for (auto& listener : listeners)
                listener.heard = -1.0f;

            plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            runSilence (*plugin);

            for (size_t i = 0; i < std::size (switches); ++i)
            {
                SCOPED_TRACE (switches[i]);
                EXPECT_EQ (parameters[i]->getValue(), stored);
                // The restore must notify the host with the exact value too, e.g. stored 1 with
                // the host at 0.79 must be heard as 1.0, not left at 0.79.
                EXPECT_EQ (listeners[i].heard, stored);
            }
        }
    }

    // The listeners are declared after the plugin and so destroyed before it; removing them first
    // keeps the parameters from holding pointers to dead listeners.
    for (size_t i = 0; i < std::size (switches); ++i)
        parameters[i]->removeListener (&listeners[i]);
}

TEST_F (Vst3Plugin, AChunkThatIsNotItsStateLeavesEveryParameterAsItWas)
{
    const juce::String text ("not a Veltraxon state");

    const struct
    {
        const char* label;
        juce::MemoryBlock bytes;
    } cases[] = {
        { "empty", {} },
        { "zero bytes", juce::MemoryBlock (32, true) },
        { "a short text", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()) },
    };

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // Values away from the defaults, so a chunk that wrongly reset the plug-in would show.
    const std::map<juce::String, float> settings { { ParameterIds::threshold, 12.5f }, { ParameterIds::ratio, 2.0f }, { ParameterIds::transX, 1.0f } };
    juce::String error;
    ASSERT_TRUE (applySettings (*plugin, settings, error)) << error;
    runSilence (*plugin);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto chunk = componentStateChunk (c.bytes);
        plugin->setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
        runSilence (*plugin);

        for (const auto& [id, value] : settings)
            EXPECT_NEAR (plainValueOf (*plugin, id), value, 1.0e-3f) << id;
    }

    // After all the rejected chunks, the plug-in must still process a signal to finite samples.
    auto signal = burstOverTone (2, 2048, sampleRate);
    processInBlocks (*plugin, signal, 512);
    EXPECT_TRUE (allFinite (signal));
}

TEST_F (Vst3Plugin, ProcessesAShortSignalToFiniteSoundAtEveryBlockSizeAndWidth)
{
    const struct
    {
        // Block sizes of 1 and 64 test blocks far below the 512 used elsewhere, with choices 1 and
        // 3 adding oversampling to the smallest blocks.
        int channels, blockSize, oversampling;
    } cases[] = {
        { 2, 512, 0 },
        { 2, 1, 0 },
        { 1, 512, 0 },
        { 1, 1, 0 },
        { 2, 1, 3 },
        { 1, 64, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " channels, blocks of " + juce::String (c.blockSize) + ", oversampling choice " + juce::String (c.oversampling));

        auto plugin = load (c.channels, c.blockSize);
        ASSERT_NE (plugin, nullptr);
        juce::String error;
        ASSERT_TRUE (applySettings (*plugin, { { ParameterIds::oversampling, static_cast<float> (c.oversampling) } }, error)) << error;

        const auto input = burstOverTone (c.channels, 4410, sampleRate);
        // Processed in place on a copy, so the input stays for the length comparison.
        auto output = input;
        processInBlocks (*plugin, output, c.blockSize);
        plugin->releaseResources();

        EXPECT_EQ (output.getNumSamples(), input.getNumSamples());
        EXPECT_TRUE (allFinite (output));
        // A magnitude above 0.01 rules out an output that is finite only because it is silent.
        EXPECT_GT (output.getMagnitude (0, output.getNumSamples()), 0.01f) << "the signal should come through";
    }
}

TEST_F (Vst3Plugin, ReportsTheLatencyOfEachOversamplingChoiceAsItChanges)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    // The order rises, falls and returns to earlier choices, so latency must follow each change
    // both ways and not only once from the default.
    for (const int choice : { 0, 2, 3, 1, 0, 2 })
    {
        SCOPED_TRACE ("oversampling choice " + juce::String (choice));
        juce::String error;
        ASSERT_TRUE (applySettings (*plugin, { { ParameterIds::oversampling, static_cast<float> (choice) } }, error)) << error;
        runSilence (*plugin);
        // The new latency reaches the host on its message thread, so messages run before it is
        // read.
        settle (150);
        EXPECT_EQ (plugin->getLatencySamples(), expectedLatency (choice));
    }

    // Without this, a plug-in reporting 0 for every choice would pass as long as expectedLatency
    // also gave 0.
    EXPECT_GT (expectedLatency (1), 0) << "the oversamplers should delay the sound";
}

TEST_F (Vst3Plugin, TheHostsBypassPassesTheInputThroughUntouchedAndUndelayed)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    juce::String error;
    // Settings that would change the sound and add latency if they were processed: choice 3, a
    // high threshold and 12 dB of makeup.
    ASSERT_TRUE (applySettings (*plugin, { { ParameterIds::oversampling, 3.0f }, { ParameterIds::threshold, 20.0f }, { ParameterIds::makeupGain, 12.0f } }, error)) << error;

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);

    const auto input = burstOverTone (2, 4096, sampleRate);
    auto output = input;
    processInBlocks (*plugin, output, 512);

    // Exact equality: with the bypass on, the output must match the input sample for sample, with
    // no oversampling delay.
    EXPECT_EQ (maxDifference (output, input), 0.0f);
}
