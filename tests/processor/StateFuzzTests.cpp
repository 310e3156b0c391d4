/*
 * Throws many seeded, malformed state inputs at the processor's state restore and preset loading,
 * and checks afterwards that every parameter is finite and within its range and that saving still
 * gives a parseable tree. Mutator derives inputs from a Corpus of a default state, a changed state
 * and a foreign tree, by byte mutations, random bytes or tree edits that still serialise.
 * TextScrambler rewrites text inside a saved stream at equal length. The third test requires that
 * an input StateStream::holdsCompleteTree refuses leaves the saved state byte-identical, and that
 * an accepted one is written back as the live tree with current values, which then restores
 * unchanged.
 */
#include <gtest/gtest.h>

#include "DovuvaruvAudioProcessor.h"
#include "ParameterIds.h"
#include "StateStream.h"
#include "support/StateHelpers.h"
#include "support/TestHost.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace veltraxon::test;

namespace
{
using Bytes = juce::MemoryBlock;

/** Seeded mutations of valid states: the same inputs on every run and every machine. */
class Mutator
{
public:
    // Both the byte and the tree mutations draw only from this generator, so one seed fixes every
    // input.
    explicit Mutator (std::uint32_t seed)
        : random (seed)
    {
    }

    // A value in [0, limit), and 0 when limit is 0 or 1, so an empty buffer still yields index 0:
    // below (256) gives 0 to 255.
    int below (int limit) { return limit <= 1 ? 0 : (int) (random() % (std::uint32_t) limit); }

    // Mutates a copy one to three times; other supplies the tail for splicing.
    Bytes mutateBytes (const Bytes& original, const Bytes& other)
    {
        auto bytes = original;

        // steps starts at 1 to 3 and the pre-decrement runs the body exactly that many times.
        for (int steps = 1 + below (3); --steps >= 0;)
            mutateOnce (bytes, other);

        return bytes;
    }

    Bytes randomBytes()
    {
        // Length 0 to 1999, so an empty input also occurs.
        Bytes bytes ((size_t) below (2000));

        for (size_t i = 0; i < bytes.getSize(); ++i)
            bytes[i] = (char) below (256);

        return bytes;
    }

    // Parses, but holds values and shapes no state of ours would.
    Bytes mutateTree (const juce::ValueTree& original)
    {
        // A deep copy, so the corpus trees stay as they were for later calls.
        auto tree = original.createCopy();

        for (int steps = 1 + below (3); --steps >= 0;)
        {
            auto child = tree.getChild (below (tree.getNumChildren()));

            switch (below (7))
            {
                case 0:
                    child.setProperty ("value", oddValue(), nullptr);
                    break;
                case 1:
                    child.removeProperty ("id", nullptr);
                    break;
                case 2:
                    child.removeProperty ("value", nullptr);
                    break;
                case 3:
                    // Copies the id of a random child, possibly this one, so two children can end
                    // up with the same id.
                    child.setProperty ("id", tree.getChild (below (tree.getNumChildren())).getProperty ("id"), nullptr);
                    break;
                case 4:
                    tree.appendChild (child.createCopy(), nullptr);
                    break;
                case 5:
                    // Gives the top-level preset properties values of the wrong kind.
                    tree.setProperty (below (2) == 0 ? "Current_Selected_Preset" : "Preset_Has_Been_Modified", oddValue(), nullptr);
                    break;
                default:
                    // Nests a PARAM inside a child, one level deeper than the saved states hold
                    // them.
                    child.appendChild (juce::ValueTree ("PARAM", { { "id", ParameterIds::wetDry }, { "value", oddValue() } }), nullptr);
                    break;
            }
        }

        // Serialised, so the result parses as a tree even though its content is odd.
        return streamOf (tree);
    }

private:
    // One mutation on bytes in place; each case copes with a size of 0.
    void mutateOnce (Bytes& bytes, const Bytes& other)
    {
        static const juce::uint8 interesting[] = { 0x00, 0x01, 0x04, 0x05, 0x07, 0x08, 0x09, 0x7f, 0x80, 0x84, 0xff };
        const auto size = (int) bytes.getSize();

        switch (below (7))
        {
            case 0: // truncate
                // Keeps 0 to size bytes, so the whole stream can vanish.
                bytes.setSize ((size_t) below (size + 1));
                break;

            case 1: // flip bits
                // One to four single-bit flips; none when the buffer is empty.
                for (int flips = 1 + below (4); size > 0 && --flips >= 0;)
                    bytes[below (size)] ^= (char) (1 << below (8));
                break;

            case 2: // an interesting byte
                if (size > 0)
                    bytes[below (size)] = (char) interesting[below ((int) std::size (interesting))];
                break;

            case 3: // an interesting four-byte value
                if (size >= 4)
                {
                    const juce::uint32 values[] = { 0x7fffffffu, 0x80000000u, 0xffffffffu, 0x00010000u };
                    const auto value = values[below (4)];
                    // at runs from 0 to size - 4, so all four bytes fit; they are written low byte
                    // first, so 0x00010000u becomes 00 00 01 00.
                    const auto at = below (size - 3);

                    for (int i = 0; i < 4; ++i)
                        bytes[at + i] = (char) (value >> (8 * i));
                }
                break;

            case 4: // insert random bytes
            {
                // One to sixteen random bytes, inserted anywhere including at the end.
                Bytes inserted ((size_t) (1 + below (16)));

                for (size_t i = 0; i < inserted.getSize(); ++i)
                    inserted[i] = (char) below (256);

                bytes.insert (inserted.getData(), inserted.getSize(), (size_t) below (size + 1));
                break;
            }

            case 5: // delete a range
                if (size > 0)
                {
                    const auto at = below (size);
                    // Removes 1 to size - at bytes, never past the end: with size 10 and at 7, one
                    // to three bytes.
                    bytes.removeSection ((size_t) at, (size_t) (1 + below (size - at)));
                }
                break;

            default: // splice: this head, the other's tail
            {
                const auto head = below (size + 1);
                // A tail offset equal to other's size appends nothing, leaving only the head.
                const auto tail = below ((int) other.getSize() + 1);
                bytes.setSize ((size_t) head);
                bytes.append (static_cast<const char*> (other.getData()) + tail, other.getSize() - (size_t) tail);
                break;
            }
        }
    }

    // Values no stored parameter value would hold: NaN, infinities, huge doubles, a 64-bit
    // integer, text, an array, binary data, void, or a whole number from -100 to 99 as a double.
    juce::var oddValue()
    {
        juce::Array<juce::var> list;
        list.add (1.0, "x");

        switch (below (10))
        {
            case 0:
                return std::numeric_limits<double>::quiet_NaN();
            case 1:
                return std::numeric_limits<double>::infinity();
            case 2:
                return -std::numeric_limits<double>::infinity();
            case 3:
                return (double) (below (2) == 0 ? -1.0e300 : 1.0e300);
            case 4:
                // Puts a 32-bit draw into the upper half of a 64-bit integer.
                return (juce::int64) random() << 32;
            case 5:
                return juce::String ("nan");
            case 6:
                return list;
            case 7:
                return juce::MemoryBlock (8, true);
            case 8:
                return juce::var();
            default:
                return (double) below (200) - 100.0;
        }
    }

    std::mt19937 random;
};

// The two trees feed mutateTree; seeds feed the byte mutations and hold three entries.
struct Corpus
{
    juce::ValueTree defaultTree, changedTree;
    juce::Array<Bytes> seeds;
};

Corpus makeCorpus()
{
    Corpus corpus;
    TestHost host;
    // Seed 0 is the default state; seed 1, after the changes, is the one restored at the end of
    // the first test.
    corpus.defaultTree = treeOf (host.saveState());
    corpus.seeds.add (host.saveState());

    const std::pair<const char*, float> changes[] = { { ParameterIds::inputGain, -30.0f }, { ParameterIds::ratio, 4.0f }, { ParameterIds::lift, 1.7f }, { ParameterIds::oversampling, 3.0f }, { ParameterIds::transX, 1.0f } };

    for (const auto& [id, value] : changes)
        host.setParameter (id, value);

    // Waits so that the state saved next already contains the parameter changes.
    EXPECT_TRUE (host.waitForStateToCatchUp());
    corpus.changedTree = treeOf (host.saveState());
    corpus.seeds.add (host.saveState());

    // Seed 2: a tree of a different type, with a list, binary data, a 64-bit number and a PARAM
    // child.
    juce::ValueTree foreign ("Other", { { "name", "x" }, { "big", (juce::int64) 1 << 40 }, { "flag", true } });
    juce::Array<juce::var> list;
    list.add (1.5, "two", juce::var (juce::MemoryBlock (4, true)));
    foreign.setProperty ("list", list, nullptr);
    foreign.appendChild (juce::ValueTree ("PARAM", { { "id", ParameterIds::wetDry }, { "value", 50.0 } }), nullptr);
    corpus.seeds.add (streamOf (foreign));
    return corpus;
}

::testing::AssertionResult everyParameterInRange (TestHost& host)
{
    for (auto* parameter : host.getProcessor().getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto value = host.getParameterValue (ranged.paramID);
        const auto& range = ranged.getNormalisableRange();

        if (! std::isfinite (value) || value < range.start || value > range.end)
            return ::testing::AssertionFailure() << ranged.paramID << " holds " << value;
    }

    return ::testing::AssertionSuccess();
}

::testing::AssertionResult savesAValidTree (TestHost& host)
{
    const auto bytes = host.saveState();

    if (! treeOf (bytes).isValid())
        return ::testing::AssertionFailure() << "the saved state does not parse";

    return ::testing::AssertionSuccess();
}
} // namespace

// 15000 byte mutations, 1000 random buffers and 4000 tree mutations, all through restoreState on
// one host.
TEST (StateFuzz, SeededMutationsOfStatesNeverCrashAndLeaveEveryParameterInRange)
{
    const auto corpus = makeCorpus();
    // A fixed seed gives the same 20000 inputs on every run.
    Mutator mutator (20240611);
    TestHost host;
    int tried = 0, wellFormed = 0;

    const auto attempt = [&] (const Bytes& bytes) {
        host.restoreState (bytes);
        ++tried;
        // Only counted for the report; a refused input is still checked.
        wellFormed += StateStream::holdsCompleteTree (bytes.getData(), bytes.getSize()) ? 1 : 0;

        auto result = everyParameterInRange (host);

        // The save check runs on every 64th input that passed the range check, to keep the run
        // short.
        if (result && tried % 64 == 0)
            result = savesAValidTree (host);

        // Appends the input's number so a failure can be replayed.
        return result << " (input " << tried << ")";
    };

    for (int i = 0; i < 15000; ++i)
    {
        // Seed and splice partner are drawn independently and may be the same state.
        const auto& seed = corpus.seeds.getReference (mutator.below (corpus.seeds.size()));
        const auto& other = corpus.seeds.getReference (mutator.below (corpus.seeds.size()));
        // ASSERT stops at the first bad input rather than flooding the log.
        ASSERT_TRUE (attempt (mutator.mutateBytes (seed, other)));
    }

    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE (attempt (mutator.randomBytes()));

    for (int i = 0; i < 4000; ++i)
        ASSERT_TRUE (attempt (mutator.mutateTree (i % 2 == 0 ? corpus.defaultTree : corpus.changedTree)));

    // After all that, a good state still restores exactly.
    host.restoreState (corpus.seeds[1]);
    // Restoring seed 1 after all the mutations must give back exactly the changed tree.
    EXPECT_TRUE (treeOf (host.saveState()).isEquivalentTo (corpus.changedTree));

    std::cout << "[ fuzz     ] " << tried << " state inputs tried, " << wellFormed << " of them whole trees\n";
    RecordProperty ("inputs", tried);
    RecordProperty ("wholeTrees", wellFormed);
}

// Loads 400 mutated files through the preset manager and checks both conditions after each one.
TEST (StateFuzz, SeededMutationsOfPresetFilesNeverCrashAndLeaveEveryParameterInRange)
{
    const auto corpus = makeCorpus();
    Mutator mutator (7);
    TestHost host;
    auto& manager = host.getProcessor().getPresetManager();
    // One file, rewritten for every input.
    const auto file = manager.presetDirectory.getChildFile ("Fuzzed.rcp");
    int tried = 0;

    for (int i = 0; i < 400; ++i)
    {
        const auto& seed = corpus.seeds.getReference (mutator.below (corpus.seeds.size()));
        // Every fourth file is a tree mutation of the changed state; the others are byte mutations
        // spliced with the default state.
        const auto bytes = i % 4 == 3 ? mutator.mutateTree (corpus.changedTree)
                                      : mutator.mutateBytes (seed, corpus.seeds.getReference (0));
        // An empty file, not a missing one: a missing file would open the file dialog.
        file.deleteFile();
        ASSERT_TRUE (file.create());
        // An empty mutation leaves the file as just created, with no data written.
        ASSERT_TRUE (bytes.isEmpty() || file.replaceWithData (bytes.getData(), bytes.getSize()));
        ASSERT_TRUE (file.existsAsFile());

        // nullptr is passed as loadPreset's second argument.
        manager.loadPreset (file, nullptr);
        ++tried;

        // Both checks run after every file, not just every 64th.
        ASSERT_TRUE (everyParameterInRange (host)) << "after file " << tried;
        ASSERT_TRUE (savesAValidTree (host)) << "after file " << tried;
    }

    std::cout << "[ fuzz     ] " << tried << " preset files tried\n";
    RecordProperty ("files", tried);
}

namespace
{
/** Overwrites stretches of a state's stream that hold text with byte sequences of the same length,
    well-formed UTF-8 or not, so the stream's structure and lengths stay as they were.
*/
class TextScrambler
{
public:
    // A generator of its own, so these inputs do not depend on Mutator's draws.
    explicit TextScrambler (std::uint32_t seed)
        : random (seed)
    {
    }

    // Picks one text, finds its first occurrence and overwrites exactly its UTF-8 byte count; when
    // the text is absent, the stream is returned unchanged.
    Bytes scramble (const Bytes& original, const juce::StringArray& texts)
    {
        auto bytes = original;
        const auto& text = texts[(int) (random() % (std::uint32_t) texts.size())];
        const auto at = find (bytes, text);

        if (at < 0)
            return bytes;

        auto* data = static_cast<juce::uint8*> (bytes.getData()) + at;
        auto length = (size_t) text.getNumBytesAsUTF8();
        size_t written = 0;

        // Half of the inputs use only the well-formed pieces, so that plenty of them are taken.
        const auto numPieces = random() % 2 == 0 ? numWellFormedPieces : std::size (pieces);

        // The last piece may be cut short: for the 2-byte text "id" a 3-byte piece writes only its
        // first two bytes, so even well-formed mode can leave a partial sequence.
        while (written < length)
        {
            const auto& piece = pieces[random() % numPieces];

            for (size_t i = 0; i < piece.size() && written < length; ++i)
                data[written++] = piece[i];
        }

        return bytes;
    }

private:
    // The byte offset of the first match, or -1 when there is none.
    static int find (const Bytes& bytes, const juce::String& text)
    {
        const auto* begin = static_cast<const char*> (bytes.getData());
        const auto* end = begin + bytes.getSize();
        const auto* found = std::search (begin, end, text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
        return found == end ? -1 : (int) (found - begin);
    }

    // Never a NUL: that would end a name early and shift the rest of the stream.
    static constexpr size_t numWellFormedPieces = 5;
    // The first numWellFormedPieces entries are the ones drawn in well-formed mode; the rest are
    // used only when the full table is chosen.
    const std::vector<juce::uint8> pieces[15] = {
        { 'a' },
        { '-' },
        { 0xc3, 0xa9 },
        { 0xe2, 0x82, 0xac },
        { 0xf0, 0x9f, 0x8e, 0x9b },
        { 0xc0, 0xad },
        { 0xc1, 0x81 },
        { 0xe0, 0x81, 0xa9 },
        { 0xf0, 0x8f, 0xbf, 0xbf },
        { 0xed, 0xa0, 0x80 },
        { 0xf4, 0x90, 0x80, 0x80 },
        { 0x80 },
        { 0xc3 },
        { 0xe2, 0x82 },
        { 0xff },
    };

    std::mt19937 random;
};
} // namespace

// 6000 scrambled states, each checked for being refused without change or taken and written back
// whole.
TEST (StateFuzz, WhateverStateIsTakenIsWrittenBackWhole)
{
    const auto corpus = makeCorpus();
    TextScrambler scrambler (1234);
    TestHost host;
    // The live tree, used to build the expected write-back.
    auto& state = host.getValueTreeState().state;

    auto named = corpus.changedTree.createCopy();
    // A preset name in the state gives the scrambler one more text to hit.
    named.setProperty ("Current_Selected_Preset", "Drum Bus Preset", nullptr);
    const auto original = streamOf (named);
    const juce::StringArray texts { "Veltraxon", "Current_Selected_Preset", "Drum Bus Preset", "PARAM", ParameterIds::ratio, "value", "id" };

    int taken = 0, refused = 0;

    for (int i = 0; i < 6000; ++i)
    {
        // Each input scrambles the same original, so mutations never pile up.
        const auto input = scrambler.scramble (original, texts);
        const auto before = host.saveState();
        host.restoreState (input);
        const auto after = host.saveState();

        // The same check decides here which outcome the restore must show.
        if (! StateStream::holdsCompleteTree (input.getData(), input.getSize()))
        {
            // Refused: not a thing changes.
            ++refused;
            ASSERT_EQ (after, before) << "input " << i;
            continue;
        }

        ++taken;
        ASSERT_TRUE (StateStream::holdsCompleteTree (after.getData(), after.getSize())) << "input " << i;
        // What is written back is the live tree with every parameter's current value, so it
        // matches the tree once those values are in it.
        auto withValues = state.createCopy();
        // For each child whose id names a parameter, a PARAM missing its value or holding a
        // different one gets the live value.
        for (auto child : withValues)
            if (auto* value = host.getValueTreeState().getRawParameterValue (child.getProperty ("id").toString()))
                if (child.hasType ("PARAM") && ! (child.hasProperty ("value") && (float) child["value"] == value->load()))
                    child.setProperty ("value", value->load(), nullptr);
        ASSERT_TRUE (treeOf (after).isEquivalentTo (withValues)) << "input " << i;

        // And the state written back is taken again as it stands.
        host.restoreState (after);
        // A second restore of the written-back state must reproduce it byte for byte.
        ASSERT_EQ (host.saveState(), after) << "input " << i;
    }

    // Both branches must have run more than 500 times, so neither check passes merely for lack of
    // cases.
    EXPECT_GT (taken, 500);
    EXPECT_GT (refused, 500);
    std::cout << "[ fuzz     ] " << taken << " scrambled states taken, " << refused << " refused\n";
}
