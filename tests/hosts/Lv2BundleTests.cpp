// The built LV2 bundle's description as a host reads it through lilv: the class a host files the
// plug-in under, the oversampling menu, the literal types validators check, the maintainer and the
// preset menu.

#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "hosts/HostExpectations.h"
#include "hosts/HostRun.h"
#include "support/Signals.h"

using namespace veltraxon::hosts;
using namespace veltraxon::test;

namespace
{
/** The lilv host's description of the bundle; fails the test when the host does not succeed. */
juce::String describeBundle()
{
    juce::String output;
    const auto exitCode = runProgram (lv2Host(), { "info" }, output);
    EXPECT_EQ (exitCode, 0) << output;
    return output;
}

/** The description's lines that start with key, split into their tab-separated fields after the key. */
std::vector<juce::StringArray> linesOf (const juce::String& output, const juce::String& key)
{
    std::vector<juce::StringArray> result;

    for (const auto& line : juce::StringArray::fromLines (output))
    {
        if (line.startsWith (key + "\t"))
        {
            auto fields = juce::StringArray::fromTokens (line, "\t", "");
            fields.remove (0);
            result.push_back (fields);
        }
    }

    return result;
}
} // namespace

TEST (Lv2Bundle, HostsFileThePluginAsACompressor)
{
    const auto classLine = linesOf (describeBundle(), "class");
    ASSERT_EQ (classLine.size(), 1u);
    EXPECT_EQ (classLine[0][0], "http://lv2plug.in/ns/lv2core#CompressorPlugin") << classLine[0].joinIntoString (" ");
}

TEST (Lv2Bundle, EachOversamplingMenuEntrySentAsItsValueGivesTheLatencyOfItsLabel)
{
    const auto points = linesOf (describeBundle(), "scale-point");
    const juce::StringArray labels { "off", "2x", "4x", "8x" };
    std::vector<std::pair<juce::String, float>> menu;

    for (const auto& fields : points)
        if (fields.size() == 3 && fields[0] == "os")
            menu.emplace_back (fields[1], fields[2].getFloatValue());

    ASSERT_EQ (menu.size(), 4u);

    const auto sampleRate = 44100.0;
    const auto input = burstOverTone (2, 1024, sampleRate);

    for (const auto& [label, value] : menu)
    {
        SCOPED_TRACE ("menu entry " + label + " sent as " + juce::String (value, 9));
        const auto choice = labels.indexOf (label);
        ASSERT_GE (choice, 0);

        const auto result = processWithHost (lv2Host(), input, sampleRate, { { ParameterIds::oversampling, value } }, 256);
        ASSERT_TRUE (result.ok) << result.log;
        EXPECT_EQ (result.latency, expectedLatency (choice));
    }

    // The figures the labels stand for, so that a change in the oversampler is noticed here too.
    EXPECT_EQ (expectedLatency (0), 0);
    EXPECT_EQ (expectedLatency (1), 3);
    EXPECT_EQ (expectedLatency (2), 4);
    EXPECT_EQ (expectedLatency (3), 4);
}

TEST (Lv2Bundle, EveryParameterBoundAndDefaultIsAFloatLiteral)
{
    const auto kinds = linesOf (describeBundle(), "literal-kinds");
    ASSERT_EQ (kinds.size(), std::size (expectedParameters));

    for (const auto& fields : kinds)
    {
        SCOPED_TRACE (fields[0]);
        ASSERT_EQ (fields.size(), 4);
        EXPECT_EQ (fields[1], "float") << "lv2:minimum";
        EXPECT_EQ (fields[2], "float") << "lv2:maximum";
        EXPECT_EQ (fields[3], "float") << "lv2:default";
    }
}

TEST (Lv2Bundle, TheMaintainersMailboxIsAMailtoUri)
{
    EXPECT_EQ (findField (describeBundle(), "maintainer-email"), "mailto:support@morvandel.com");
}

TEST (Lv2Bundle, OffersNoPresetWithoutALabel)
{
    const auto output = describeBundle();
    ASSERT_TRUE (findField (output, "presets").isNotEmpty()) << output;

    for (const auto& fields : linesOf (output, "preset"))
    {
        SCOPED_TRACE (fields[0]);
        EXPECT_TRUE (fields.size() == 2 && fields[1].trim().isNotEmpty()) << "a preset menu would show a blank entry";
    }
}
