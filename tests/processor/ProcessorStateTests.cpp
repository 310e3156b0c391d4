/*
 * Tests saving and restoring the processor's state. Saving writes the value tree's stream,
 * including parameter changes the value-tree state's timer has not yet copied into the tree.
 * Restoring ignores incomplete or malformed data, keeps parameters with no child, clamps or
 * defaults odd stored values, reads values that went through XML as text, and tells the host about
 * every switch it moves. Most tests first move every parameter to nonDefaultValues and pump
 * messages so that the tree catches up. Trees and bytes are converted with the support helpers
 * streamOf, treeOf and parameterChild.
 */
#include <gtest/gtest.h>

#include "DovuvaruvAudioProcessor.h"
#include "ParameterIds.h"
#include "support/StateHelpers.h"
#include "support/TestHost.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

using namespace veltraxon::test;

namespace
{
// Long enough for the value-tree state's timer to copy pending parameter values into the tree.
constexpr int copyPeriodMs = 250;

// One value per parameter, in its own units. Each lies in range and differs from its default (for
// example threshold 12.25 against -10), so a restore that leaves a value alone or resets it shows.
// Oversampling 2 is choice index 2, "4x".
const std::pair<const char*, float> nonDefaultValues[] = {
    { ParameterIds::wetDry, 42.5f },
    { ParameterIds::inputGain, -7.3f },
    { ParameterIds::threshold, 12.25f },
    { ParameterIds::ratio, 3.0f },
    { ParameterIds::attack, 4.0f },
    { ParameterIds::release, 6.0f },
    { ParameterIds::makeupGain, 3.1f },
    { ParameterIds::freq, 2.0f },
    { ParameterIds::lift, 1.5f },
    { ParameterIds::autoGain, 1.0f },
    { ParameterIds::sideChain, 1.0f },
    { ParameterIds::transX, 1.0f },
    { ParameterIds::oversampling, 2.0f },
};

// For every parameter: the cached value is finite and within [start, end], and the normalised
// value is finite. The reference dynamic_cast throws if a parameter is not ranged, and gtest
// reports that as an error.
void expectEveryParameterInRange (TestHost& host)
{
    for (auto* parameter : host.getProcessor().getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        SCOPED_TRACE (ranged.paramID);
        const auto value = host.getParameterValue (ranged.paramID);
        const auto& range = ranged.getNormalisableRange();
        EXPECT_TRUE (std::isfinite (value));
        EXPECT_GE (value, range.start);
        EXPECT_LE (value, range.end);
        EXPECT_TRUE (std::isfinite (ranged.getValue()));
    }
}

// The tree passed by value is still a shared handle, so createCopy deep-copies it first and the
// caller's tree stays unchanged. Only the named child's value is replaced.
juce::ValueTree withParameterValue (juce::ValueTree state, const juce::String& id, const juce::var& value)
{
    state = state.createCopy();
    parameterChild (state, id).setProperty ("value", value, nullptr);
    return state;
}

/** What a host's plug-in wrapper hears: the last normalised value told for each parameter index. */
struct HostListener : juce::AudioProcessorListener
{
    // Only the last value per index is kept, so the map's size counts distinct parameters told,
    // not notifications.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { heard[index] = value; }
    // Both callbacks are pure virtual in AudioProcessorListener, so this empty override is needed
    // to make the struct concrete.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, float> heard;
};
} // namespace

TEST (ProcessorState, FillsABlockThatHeldOtherBytesWithExactlyTheTreesStream)
{
    TestHost host;
    // A 5000-byte block filled with other bytes. The equality below checks the size as well, so
    // the save must replace the contents rather than append or leave trailing bytes.
    juce::MemoryBlock block (5000, true);
    block.fillWith (0xab);

    host.getProcessor().getStateInformation (block);

    EXPECT_EQ (block, streamOf (host.getValueTreeState().state));
}

TEST (ProcessorState, GivesIdenticalBytesTwiceAndChangesNothingInTheTree)
{
    TestHost host;
    // A deep copy, because the handle alone would change along with the tree and the comparison
    // would always pass.
    const auto treeBefore = host.getValueTreeState().state.createCopy();

    const auto first = host.saveState();
    const auto second = host.saveState();

    EXPECT_EQ (first, second);
    EXPECT_TRUE (host.getValueTreeState().state.isEquivalentTo (treeBefore));
}

// A host that saves right after a change (or a validator that sets values and saves at once)
// gets the new value, while the tree waits for the value-tree state's timer as before.
TEST (ProcessorState, WritesAParameterChangeTheTimerHasNotCopiedYetWithItsNewValueAndLeavesTheTreeAlone)
{
    TestHost host;
    // Pumping first lets the tree settle on its defaults, so every change below is still pending
    // in the tree when the state is saved.
    TestHost::pumpMessages (copyPeriodMs);

    for (const auto& [id, value] : nonDefaultValues)
        host.setParameter (id, value);

    // Bytes of the tree taken before saving, compared afterwards to prove the save did not write
    // the pending values into the tree.
    const auto before = streamOf (host.getValueTreeState().state);
    const auto saved = treeOf (host.saveState());

    // Each saved value matches the cached parameter value, not the tree's older value.
    for (const auto& [id, value] : nonDefaultValues)
        EXPECT_NEAR ((double) parameterChild (saved, id).getProperty ("value"), (double) host.getParameterValue (id), 1.0e-6) << id;

    EXPECT_EQ (streamOf (host.getValueTreeState().state), before);
    // -10 is the threshold default, so the tree still holds the old value although the save wrote
    // 12.25.
    EXPECT_DOUBLE_EQ ((double) parameterChild (host.getValueTreeState().state, ParameterIds::threshold).getProperty ("value"), -10.0);

    TestHost target;
    // Bytes saved before the timer ran must restore every new value in a fresh instance.
    target.restoreState (host.saveState());

    for (const auto& [id, value] : nonDefaultValues)
        EXPECT_NEAR (target.getParameterValue (id), host.getParameterValue (id), 1.0e-6f) << id;

    // Once the timer has copied the values, the tree and the saved bytes agree again.
    TestHost::pumpMessages (copyPeriodMs);
    EXPECT_EQ (host.saveState(), streamOf (host.getValueTreeState().state));
}

TEST (ProcessorState, RestoresEveryParameterAndBothPresetMarksInAnotherInstance)
{
    TestHost source;

    for (const auto& [id, value] : nonDefaultValues)
        source.setParameter (id, value);

    TestHost::pumpMessages (copyPeriodMs);
    // Preset marks are set on the tree after pumping, so the save carries both the parameter
    // values and these properties.
    source.getValueTreeState().state.setProperty ("Current_Selected_Preset", "Drum Bus", nullptr);
    source.getValueTreeState().state.setProperty ("Preset_Has_Been_Modified", true, nullptr);

    TestHost target;
    target.restoreState (source.saveState());

    for (const auto& [id, value] : nonDefaultValues)
    {
        SCOPED_TRACE (id);
        // Exact equality: the same stored value decodes to the same cached float in both
        // instances.
        EXPECT_EQ (target.getParameterValue (id), source.getParameterValue (id));
        EXPECT_NEAR (target.getParameterValue (id), value, 1.0e-4f);
    }

    const auto& restored = target.getValueTreeState().state;
    EXPECT_EQ (restored.getProperty ("Current_Selected_Preset"), juce::var ("Drum Bus"));
    EXPECT_TRUE ((bool) restored.getProperty ("Preset_Has_Been_Modified"));
    // Identical bytes mean the restored tree has the same properties, children and order as the
    // source.
    EXPECT_EQ (target.saveState(), source.saveState());
}

TEST (ProcessorState, IgnoresBytesThatDoNotFormACompleteTree)
{
    TestHost host;
    // Makeup gain is moved to 5 and pumped, so good equals the tree and any row that changed the
    // state would show.
    host.setParameter (ParameterIds::makeupGain, 5.0f);
    TestHost::pumpMessages (copyPeriodMs);

    const auto good = host.saveState();
    const auto goodBytes = static_cast<const char*> (good.getData());

    struct Row
    {
        const char* label;
        juce::MemoryBlock bytes;
    };

    // Junk rows and cuts of the good stream, from its first 10 bytes up to one byte short of its
    // full length. None of them is a complete tree.
    const Row rows[] = {
        { "empty", {} },
        { "a lone zero byte", juce::MemoryBlock ("\0", 1) },
        { "text", juce::MemoryBlock ("not a state at all", 18) },
        { "the root's type only", juce::MemoryBlock (goodBytes, 10) },
        { "cut before the last child", juce::MemoryBlock (goodBytes, good.getSize() - 30) },
        { "cut one byte short", juce::MemoryBlock (goodBytes, good.getSize() - 1) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        // Each rejected restore must leave both the saved bytes and the makeup gain exactly as
        // they were.
        host.restoreState (row.bytes);
        EXPECT_EQ (host.saveState(), good);
        EXPECT_NEAR (host.getParameterValue (ParameterIds::makeupGain), 5.0f, 1.0e-4f);
    }

    // A null pointer with a positive size, and a valid pointer with a negative size, must both be
    // ignored as well.
    host.getProcessor().setStateInformation (nullptr, 100);
    host.getProcessor().setStateInformation (goodBytes, -5);
    EXPECT_EQ (host.saveState(), good);
}

TEST (ProcessorState, AcceptsATreeOfAnotherRootTypeAndWritesThatTypeFromThenOn)
{
    TestHost host;
    // The root type differs from "Veltraxon" and the tree holds only the wet/dry child.
    juce::ValueTree other ("SomethingElse");
    other.appendChild (juce::ValueTree ("PARAM", { { "id", ParameterIds::wetDry }, { "value", 50.0 } }), nullptr);

    host.restoreState (streamOf (other));

    // The restore takes the stored tree's root type, so later saves write "SomethingElse" too.
    EXPECT_EQ (host.getValueTreeState().state.getType().toString(), "SomethingElse");
    EXPECT_NEAR (host.getParameterValue (ParameterIds::wetDry), 50.0f, 1.0e-4f);
    EXPECT_EQ (treeOf (host.saveState()).getType().toString(), "SomethingElse");
}

TEST (ProcessorState, AParameterWithoutAChildKeepsItsValueAndGainsAChildAtTheEnd)
{
    TestHost host;
    host.setParameter (ParameterIds::threshold, 5.0f);
    TestHost::pumpMessages (copyPeriodMs);

    // The stored copy lacks a threshold child and has wet/dry set to 25, so one restore tests both
    // a missing child and a present one.
    auto stored = host.getValueTreeState().state.createCopy();
    stored.removeChild (parameterChild (stored, ParameterIds::threshold), nullptr);
    stored = withParameterValue (stored, ParameterIds::wetDry, 25.0);

    host.restoreState (streamOf (stored));

    // With no child to read, threshold keeps its 5 instead of dropping to its default.
    EXPECT_NEAR (host.getParameterValue (ParameterIds::threshold), 5.0f, 1.0e-4f);
    EXPECT_NEAR (host.getParameterValue (ParameterIds::wetDry), 25.0f, 1.0e-4f);

    const auto& state = host.getValueTreeState().state;
    // The tree is back to 13 children, and the missing parameter's child is appended last, at
    // index 12.
    ASSERT_EQ (state.getNumChildren(), 13);
    const auto appended = state.getChild (12);
    EXPECT_EQ (appended.getProperty ("id").toString(), ParameterIds::threshold);
    EXPECT_NEAR ((double) appended.getProperty ("value"), 5.0, 1.0e-4);

    // appended is a handle into the live tree. Its value following the next change proves the new
    // child is the one bound to the parameter.
    host.setParameter (ParameterIds::threshold, 7.0f);
    TestHost::pumpMessages (copyPeriodMs);
    EXPECT_NEAR ((double) appended.getProperty ("value"), 7.0, 1.0e-4);
}

TEST (ProcessorState, AChildWithoutAValueSetsItsParameterToTheDefault)
{
    TestHost host;
    host.setParameter (ParameterIds::attack, 4.0f);
    TestHost::pumpMessages (copyPeriodMs);

    auto stored = host.getValueTreeState().state.createCopy();
    // The child and its id stay, and only the value property goes.
    parameterChild (stored, ParameterIds::attack).removeProperty ("value", nullptr);
    host.restoreState (streamOf (stored));

    // 1 is attack's default, so the parameter is reset rather than left at 4.
    EXPECT_EQ (host.getParameterValue (ParameterIds::attack), 1.0f);
}

TEST (ProcessorState, OddStoredValuesLeaveEveryParameterInsideItsRange)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();

    juce::Array<juce::var> anArray;
    anArray.add (3.0);

    struct Row
    {
        const char* label;
        const char* id;
        juce::var value;
        float expected;
    };

    // As the rows show: numbers outside the range clamp to the nearest end (ratio 10 gives 4,
    // input gain -1000 gives -48), NaN and non-numeric kinds give the default, and a boolean true
    // gives 1. Text counts only when all of it reads as a finite number, so "50" gives 50 while
    // "50abc", " 50", "inf" and "1e400" give the default. Real infinity clamps to the end of the
    // range, unlike the text "inf".
    const Row rows[] = {
        { "above the range", ParameterIds::ratio, 10.0, 4.0f },
        { "below the range", ParameterIds::inputGain, -1000.0, -48.0f },
        { "far beyond a float", ParameterIds::makeupGain, 1.0e300, 24.0f },
        { "plus infinity", ParameterIds::wetDry, infinity, 100.0f },
        { "minus infinity", ParameterIds::lift, -infinity, 1.0f },
        { "NaN", ParameterIds::threshold, nan, -10.0f },
        { "NaN on a switch", ParameterIds::transX, nan, 0.0f },
        { "a huge integer", ParameterIds::oversampling, juce::var ((juce::int64) 1 << 60), 3.0f },
        { "a negative integer", ParameterIds::oversampling, -7, 0.0f },
        { "a boolean", ParameterIds::sideChain, true, 1.0f },
        { "text", ParameterIds::release, "fast", 1.0f },
        { "text that reads as NaN", ParameterIds::freq, "nan", 1.0f },
        { "text that reads as infinity", ParameterIds::wetDry, "inf", 0.0f },
        { "text beyond a double", ParameterIds::makeupGain, "1e400", 0.0f },
        { "a number followed by text", ParameterIds::wetDry, "50abc", 0.0f },
        { "a number after a blank", ParameterIds::wetDry, " 50", 0.0f },
        { "empty text", ParameterIds::threshold, "", -10.0f },
        { "text holding a number", ParameterIds::wetDry, "50", 50.0f },
        { "text holding a negative fraction", ParameterIds::inputGain, "-7.5", -7.5f },
        { "text holding an exponent", ParameterIds::threshold, "2.05e1", 20.5f },
        { "text holding a number above the range", ParameterIds::ratio, "10", 4.0f },
        { "text holding a choice index", ParameterIds::oversampling, "3", 3.0f },
        { "text holding a switch", ParameterIds::autoGain, "0", 0.0f },
        { "an array", ParameterIds::attack, anArray, 1.0f },
        { "binary", ParameterIds::inputGain, juce::var (juce::MemoryBlock (16, true)), 0.0f },
        { "void", ParameterIds::wetDry, juce::var(), 0.0f },
    };

    // Every row starts away from its expected value, so that a value left alone shows.
    TestHost host;

    for (const auto& [id, value] : nonDefaultValues)
        host.setParameter (id, value);

    TestHost::pumpMessages (copyPeriodMs);
    const auto start = host.saveState();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        // Restoring start first puts every row on the same non-default state, so a value left by
        // an earlier row cannot hide a result.
        host.restoreState (start);
        // Only row.id's value differs from start in the restored tree.
        host.restoreState (streamOf (withParameterValue (treeOf (start), row.id, row.value)));

        expectEveryParameterInRange (host);
        EXPECT_NEAR (host.getParameterValue (row.id), row.expected, 1.0e-4f);
    }
}

TEST (ProcessorState, ChildrenWithoutAnIdOrWithUnknownIdsChangeNoParameter)
{
    TestHost host;
    host.setParameter (ParameterIds::inputGain, 6.0f);
    TestHost::pumpMessages (copyPeriodMs);

    auto stored = host.getValueTreeState().state.createCopy();
    // Three extra children: one with no id, one with an unknown id, and one whose id is the
    // integer 3.
    stored.appendChild (juce::ValueTree ("PARAM", { { "value", 99.0 } }), nullptr);
    stored.appendChild (juce::ValueTree ("PARAM", { { "id", "knob10" }, { "value", 99.0 } }), nullptr);
    stored.appendChild (juce::ValueTree ("PARAM", { { "id", 3 }, { "value", 99.0 } }), nullptr);
    // The input gain's own child also loses its id, so that parameter behaves as if it had no
    // child and keeps its 6.
    parameterChild (stored, ParameterIds::inputGain).removeProperty ("id", nullptr);

    host.restoreState (streamOf (stored));

    expectEveryParameterInRange (host);
    EXPECT_NEAR (host.getParameterValue (ParameterIds::inputGain), 6.0f, 1.0e-4f);
}

TEST (ProcessorState, AHostChunkSavedWhileModifiedKeepsTheMarkWhenRestored)
{
    TestHost host;
    // The mark is set and the chunk saved at once, with no message pumping between them.
    host.getValueTreeState().state.setProperty ("Preset_Has_Been_Modified", true, nullptr);
    const auto chunk = host.saveState();

    TestHost later;
    later.restoreState (chunk);
    EXPECT_TRUE ((bool) later.getValueTreeState().state.getProperty ("Preset_Has_Been_Modified"));
}

TEST (ProcessorState, AStateThatWentThroughXmlRestoresEveryValue)
{
    TestHost source;

    for (const auto& [id, value] : nonDefaultValues)
        source.setParameter (id, value);

    // The test stops unless waitForStateToCatchUp reports that the tree has caught up, since the
    // XML is built from the saved tree.
    ASSERT_TRUE (source.waitForStateToCatchUp());

    // XML keeps every property as text: "42.5", "1", "Default".
    const auto xml = treeOf (source.saveState()).createXml();
    ASSERT_NE (xml, nullptr);
    const auto throughXml = juce::ValueTree::fromXml (*xml);
    // Confirms the round trip really turned the values into strings, so the restore below
    // exercises text parsing.
    ASSERT_TRUE (parameterChild (throughXml, ParameterIds::wetDry).getProperty ("value").isString());

    TestHost target;
    target.restoreState (streamOf (throughXml));

    for (const auto& [id, value] : nonDefaultValues)
    {
        SCOPED_TRACE (id);
        EXPECT_NEAR (target.getParameterValue (id), value, 1.0e-4f);
    }

    expectEveryParameterInRange (target);
}

TEST (ProcessorState, RefusesAStateHoldingMalformedUtf8AndChangesNothing)
{
    struct Row
    {
        const char* label;
        std::vector<juce::uint8> text;
    };

    const Row rows[] = {
        { "overlong C0 AD", { 0xc0, 0xad } },
        { "overlong C1 81", { 0xc1, 0x81 } },
        { "overlong E0 81 A9", { 0xe0, 0x81, 0xa9 } },
        { "surrogate ED A0 80", { 0xed, 0xa0, 0x80 } },
        { "beyond U+10FFFF", { 0xf4, 0x90, 0x80, 0x80 } },
        { "cut short E2 82", { 0xe2, 0x82 } },
    };

    TestHost host;

    for (const auto& [id, value] : nonDefaultValues)
        host.setParameter (id, value);

    ASSERT_TRUE (host.waitForStateToCatchUp());
    const auto before = host.saveState();
    auto& manager = host.getProcessor().getPresetManager();
    // The same bytes are also written as a preset file in the preset directory and loaded through
    // the preset manager. The file is deleted after the loop.
    const auto file = manager.presetDirectory.getChildFile ("Malformed.rcp");

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);

        // A preset name with a placeholder of the same length, then the malformed bytes put in its place.
        const auto placeholder = juce::String::repeatedString ("#", (int) row.text.size());
        auto tree = treeOf (before).createCopy();
        tree.setProperty ("Current_Selected_Preset", "Bus " + placeholder, nullptr);
        // Wet/dry is changed to 5, so if any part of a refused state were applied, the saved bytes
        // would differ from before.
        parameterChild (tree, ParameterIds::wetDry).setProperty ("value", 5.0, nullptr);
        auto bytes = streamOf (tree);
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        // Finds the placeholder's bytes in the stream. The ASSERT stops the test if the name was
        // not stored as plain UTF-8 bytes.
        auto* at = std::search (data, data + bytes.getSize(), placeholder.toRawUTF8(), placeholder.toRawUTF8() + row.text.size());
        ASSERT_NE (at, data + bytes.getSize());
        std::copy (row.text.begin(), row.text.end(), at);

        host.restoreState (bytes);
        // Equal to before means the whole state was refused, neither the preset name nor the
        // wet/dry value applied.
        EXPECT_EQ (host.saveState(), before);

        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        // The preset manager path must refuse the same bytes and leave the state unchanged as
        // well.
        manager.loadPreset (file, nullptr);
        EXPECT_EQ (host.saveState(), before);
    }

    file.deleteFile();
}

// A host may leave a switch anywhere between its ends (0.21 reads as off, 0.79 as on). The
// framework skips a restored value that its parameter already reads as, so the host went on
// showing and automating 0.21 for a state that holds 0.
TEST (ProcessorState, ARestorePutsEverySwitchOnExactlyTheValueTheStateHoldsAndTellsTheHost)
{
    // The three switch parameters. Each is tested with both in-between host values and both stored
    // states.
    const char* const switches[] = { ParameterIds::autoGain, ParameterIds::sideChain, ParameterIds::transX };

    TestHost host;
    auto& processor = host.getProcessor();
    HostListener listener;
    // Registered as a host wrapper would be, so every parameter change the processor reports is
    // heard.
    processor.addListener (&listener);

    for (const auto* id : switches)
    {
        // Four cases per switch. In two of them (0.21 with 0, 0.79 with 1) the switch already
        // reads as the stored state, which is the case described in the comment above the test.
        for (const auto hostValue : { 0.21f, 0.79f })
        {
            for (const auto stored : { 0.0f, 1.0f })
            {
                SCOPED_TRACE (juce::String (id) + " at " + juce::String (hostValue) + ", stored " + juce::String (stored));
                auto& parameter = host.getParameter (id);
                const auto index = parameter.getParameterIndex();

                // Saved right after setting, without pumping. This relies on the save writing
                // pending values, as tested above.
                host.setParameter (id, stored);
                const auto state = host.saveState();
                // Moves the normalised value to an in-between point, and the ASSERT confirms it
                // holds exactly.
                parameter.setValueNotifyingHost (hostValue);
                ASSERT_EQ (parameter.getValue(), hostValue);
                // Cleared so that only notifications from the restore are counted.
                listener.heard.clear();

                host.restoreState (state);

                // After the restore the switch sits exactly on 0 or 1, both normalised and cached.
                EXPECT_EQ (parameter.getValue(), stored);
                EXPECT_EQ (host.getParameterValue (id), stored);
                // The switch is heard with its stored value, and the size check proves no other
                // parameter was reported.
                ASSERT_EQ (listener.heard.count (index), 1u);
                EXPECT_EQ (listener.heard[index], stored);
                EXPECT_EQ (listener.heard.size(), 1u) << "only the switch that moved";

                // Every parameter reads the normalised value of what the state holds, to the bit.
                const auto restored = treeOf (state);

                for (auto* each : processor.getParameters())
                {
                    auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*each);
                    // The stored var is cast to float and normalised, then compared bit for bit
                    // with each parameter's normalised value.
                    const auto held = (float) parameterChild (restored, ranged.paramID).getProperty ("value");
                    EXPECT_EQ (ranged.getValue(), ranged.convertTo0to1 (held)) << ranged.paramID;
                }
            }
        }
    }

    // A state restored over itself moves nothing, so the host hears nothing.
    for (const auto& [id, value] : nonDefaultValues)
        host.setParameter (id, value);

    // Saved right after setting, so the restore below applies exactly the values the parameters
    // already hold.
    const auto state = host.saveState();
    listener.heard.clear();
    host.restoreState (state);
    EXPECT_TRUE (listener.heard.empty());

    // The listener is destroyed before the host and its processor, so it is removed to leave no
    // dangling pointer in the processor.
    processor.removeListener (&listener);
}
