// The built LV2 bundle, loaded by our lilv host (tools/lv2host) that sees the build's LV2 folder only.

#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "hosts/HostExpectations.h"
#include "hosts/HostRun.h"
#include "support/Signals.h"

using namespace veltraxon::hosts;
using namespace veltraxon::test;

namespace
{
// The rate for every processWithHost run in this file.
constexpr double sampleRate = 44100.0;

/** Runs the lilv host and fails the test when it does not succeed. */
juce::String runLv2Host (const juce::StringArray& arguments)
{
    // EXPECT rather than ASSERT, so the output is still returned and the calling test goes on to
    // report its own mismatches.
    juce::String output;
    const auto exitCode = runProgram (lv2Host(), arguments, output);
    EXPECT_EQ (exitCode, 0) << output;
    return output;
}

/** The "parameter" lines of the host's description, split into fields. */
std::vector<juce::StringArray> parameterLines (const juce::String& output)
{
    // Each line is kept whole, with "parameter" as field 0. The test then reads the index, symbol,
    // URI, name, minimum, maximum and default from fields 1 to 7, which makes eight fields.
    std::vector<juce::StringArray> result;

    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("parameter\t"))
            result.push_back (juce::StringArray::fromTokens (line, "\t", ""));

    return result;
}

/** The "value" lines of a state round trip, by parameter symbol. */
std::map<juce::String, float> valueLines (const juce::String& output)
{
    std::map<juce::String, float> result;

    for (const auto& line : juce::StringArray::fromLines (output))
    {
        // Only lines of exactly three fields starting with "value" count; a symbol listed twice
        // keeps its last value.
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");

        if (fields.size() == 3 && fields[0] == "value")
            result[fields[1]] = fields[2].getFloatValue();
    }

    return result;
}

// Each setting becomes two arguments, "--set" and "id=value", with the value written to 9 decimal
// places, for example 37.5 as 37.500000000.
juce::StringArray setArguments (const std::map<juce::String, float>& settings)
{
    juce::StringArray arguments;

    for (const auto& [id, value] : settings)
        arguments.addArray ({ "--set", id + "=" + juce::String (value, 9) });

    return arguments;
}
} // namespace

TEST (Lv2Plugin, TheBundleDescribesVeltraxonWithStereoAudioPortsAndNoLatency)
{
    // With default settings oversampling is off, so the latency field reads 0.
    const auto output = runLv2Host ({ "info" });

    EXPECT_EQ (findField (output, "name"), "Veltraxon");
    EXPECT_EQ (findField (output, "uri"), VELTRAXON_LV2_URI);

    // JUCE's LV2 wrapper offers the processor's default layout only: stereo in, stereo out.
    EXPECT_EQ (findField (output, "audio-inputs"), "2");
    EXPECT_EQ (findField (output, "audio-outputs"), "2");
    EXPECT_EQ (findField (output, "latency"), "0");
}

TEST (Lv2Plugin, DeclaresTheThirteenParametersInHostOrderWithTheirUrisRangesAndDefaults)
{
    const auto lines = parameterLines (runLv2Host ({ "info" }));
    ASSERT_EQ (lines.size(), std::size (expectedParameters));

    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        const auto& fields = lines[i];
        ASSERT_EQ (fields.size(), 8) << fields.joinIntoString ("|");

        // The tolerance scales with the range: Input Gain spans -48 to 24, a range of 72, which
        // gives 0.0072.
        const auto tolerance = 1.0e-4f * (expected.maximum - expected.minimum);
        // Parameter indices are 1-based and in host order, so the i-th line must carry i + 1.
        EXPECT_EQ (fields[1].getIntValue(), static_cast<int> (i) + 1);
        EXPECT_EQ (fields[2], expected.lv2Symbol);
        // A parameter's URI is the plug-in URI, a colon, then the symbol.
        EXPECT_EQ (fields[3], juce::String (VELTRAXON_LV2_URI) + ":" + expected.lv2Symbol);
        EXPECT_EQ (fields[4], expected.name);
        EXPECT_NEAR (fields[5].getFloatValue(), expected.minimum, tolerance);
        EXPECT_NEAR (fields[6].getFloatValue(), expected.maximum, tolerance);
        EXPECT_NEAR (fields[7].getFloatValue(), expected.defaultValue, tolerance);
    }
}

TEST (Lv2Plugin, StateSavedByOneInstanceRestoresEveryParameterInAnother)
{
    const auto settings = everyParameterChanged();
    auto arguments = setArguments (settings);
    // The mode word must come before the --set pairs.
    arguments.insert (0, "state-roundtrip");
    const auto output = runLv2Host (arguments);
    const auto values = valueLines (output);

    ASSERT_EQ (values.size(), std::size (expectedParameters)) << output;

    for (const auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.id);
        const auto found = values.find (expected.lv2Symbol);
        ASSERT_NE (found, values.end());
        // This check uses an absolute tolerance of 1e-3, unlike the range-scaled one above.
        EXPECT_NEAR (found->second, settings.at (expected.id), 1.0e-3f);
    }

    // The restored oversampling choice brings its latency with it.
    EXPECT_EQ (findField (output, "latency").getIntValue(), expectedLatency (2));
}

TEST (Lv2Plugin, AStateRoundTripWithNothingChangedKeepsTheDefaults)
{
    // Without any --set arguments, every restored value must equal its default.
    const auto values = valueLines (runLv2Host ({ "state-roundtrip" }));
    ASSERT_EQ (values.size(), std::size (expectedParameters));

    for (const auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.id);
        EXPECT_NEAR (values.at (expected.lv2Symbol), expected.defaultValue,
                     1.0e-4f * (expected.maximum - expected.minimum));
    }
}

// The block sizes include 1 and 100, and oversampling 3 runs with blocks of 1, so resampling must
// work on blocks that are not powers of two.
TEST (Lv2Plugin, ProcessesAShortSignalToFiniteSoundOfTheSameLengthAtEveryBlockSize)
{
    const struct
    {
        int blockSize, oversampling;
    } cases[] = { { 512, 0 }, { 1, 0 }, { 1, 3 }, { 100, 1 } };

    const auto input = burstOverTone (2, 4410, sampleRate);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("blocks of " + juce::String (c.blockSize) + ", oversampling choice " + juce::String (c.oversampling));
        const auto result = processWithHost (lv2Host(), input, sampleRate, { { ParameterIds::oversampling, static_cast<float> (c.oversampling) } },
                                             c.blockSize);

        ASSERT_TRUE (result.ok) << result.log;
        EXPECT_EQ (result.samples.getNumChannels(), 2);
        // The output must be exactly as long as the input, whatever the latency or block size.
        EXPECT_EQ (result.samples.getNumSamples(), input.getNumSamples());
        // The host's "frames" field must count every input sample, so no last partial block is
        // dropped.
        EXPECT_EQ (findField (result.log, "frames").getIntValue(), input.getNumSamples());
        EXPECT_TRUE (allFinite (result.samples));
        // getMagnitude covers all channels; a peak above 0.01 shows the signal was not silenced.
        EXPECT_GT (result.samples.getMagnitude (0, result.samples.getNumSamples()), 0.01f)
            << "the signal should come through";
    }
}

TEST (Lv2Plugin, ReportsTheLatencyOfEachOversamplingChoiceOnItsLatencyPort)
{
    const auto input = burstOverTone (2, 1024, sampleRate);

    // One run for each oversampling index, 0 (off) through 3 (8x).
    for (const int choice : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE ("oversampling choice " + juce::String (choice));
        const auto result = processWithHost (lv2Host(), input, sampleRate, { { ParameterIds::oversampling, static_cast<float> (choice) } }, 256);
        ASSERT_TRUE (result.ok) << result.log;
        EXPECT_EQ (result.latency, expectedLatency (choice));
    }
}
