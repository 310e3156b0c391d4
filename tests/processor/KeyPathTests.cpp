/*
 * Checks that KeyPath gives the same key signal, bit for bit, as a ladder high-pass followed by
 * JUCE's oversampler and a gain. It also checks that KeyPath's work counters advance by exactly
 * each block's samples. RunningKey builds the reference from the framework's own objects.
 * mismatchesOf drives both through stretches of fixed Freq step and exponent on one varied signal,
 * cycling block lengths, and counts the blocks that differ. The cases cover gliding steps,
 * changing factors, tiny blocks and long 8x blocks at 192 kHz.
 */
#include <gtest/gtest.h>

#include "KeyPath.h"
#include "support/StereoSignals.h"

#include <juce_dsp/juce_dsp.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace veltraxon::test;

namespace
{
/** The key as the framework's own objects give it when they run on every block. */
class RunningKey
{
public:
    void prepare (double rate, int blockSize)
    {
        ladder.reset();
        ladder.prepare ({ rate, (juce::uint32) blockSize, 1 });
        ladder.setMode (juce::dsp::LadderFilterMode::HPF24);

        for (int e = 1; e <= 3; ++e)
        {
            // One oversampler per exponent 1 to 3 is created and kept, and only the one chosen for
            // a block processes it, so an idle factor resumes later with its old state. Each is
            // initialised for blockSize << e samples, e.g. 4096 for 512 at 8x.
            oversamplers[(size_t) e - 1] = std::make_unique<juce::dsp::Oversampling<float>> (1, (size_t) e, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
            oversamplers[(size_t) e - 1]->initProcessing ((size_t) blockSize << e);
        }

        copy.setSize (1, blockSize);
    }

    std::vector<float> process (const float* input, int numSamples, const SignalChain::FreqRow& row, int exponent)
    {
        // Resizes without keeping content, and without reallocating where capacity allows, then
        // copies the input, so the ladder works on a private copy.
        copy.setSize (1, numSamples, false, false, true);
        copy.copyFrom (0, 0, input, numSamples);
        juce::dsp::AudioBlock<float> block (copy);
        ladder.setCutoffFrequencyHz (row.ladderCutoffHz);
        ladder.setResonance (row.ladderResonance);
        ladder.process (juce::dsp::ProcessContextReplacing<float> (block));

        // At exponent 0 the ladder output is the key; otherwise it is up-sampled to numSamples <<
        // exponent samples before keyGain scales each one.
        auto key = exponent > 0 ? oversamplers[(size_t) exponent - 1]->processSamplesUp (block) : block;
        std::vector<float> result (key.getNumSamples());

        for (size_t i = 0; i < result.size(); ++i)
            result[i] = key.getSample (0, (int) i) * row.keyGain;

        return result;
    }

private:
    juce::dsp::LadderFilter<float> ladder;
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 3> oversamplers;
    juce::AudioBuffer<float> copy;
};

/** One stretch of blocks with the same settings. */
struct Stretch
{
    double seconds;
    int freqStep, exponent;
};

struct Case
{
    const char* label;
    double rate;
    std::vector<int> blockLengths; // cycled through
    std::vector<Stretch> stretches;
};

/** Runs a case through the key path and through the framework's objects; returns the number
    of blocks whose key differs in any bit or whose work is not exactly the block's.
*/
int mismatchesOf (const Case& c)
{
    juce::ScopedNoDenormals noDenormals;
    // Both sides are prepared for the largest length in the cycle.
    const auto maxBlock = *std::max_element (c.blockLengths.begin(), c.blockLengths.end());

    KeyPath ours;
    RunningKey theirs;
    ours.prepare (c.rate, maxBlock);
    theirs.prepare (c.rate, maxBlock);

    double totalSeconds = 0.0;

    for (const auto& stretch : c.stretches)
        totalSeconds += stretch.seconds;

    // The extra maxBlock samples let the last block overrun the stretches' end: 0.92 s at 48 kHz
    // is 44160 samples, plus 512.
    const auto signal = makeVariedSignal ((int) (totalSeconds * c.rate) + maxBlock, (float) c.rate, 4242u);
    int position = 0, blockIndex = 0, mismatches = 0;
    double stretchEnd = 0.0;

    for (const auto& stretch : c.stretches)
    {
        stretchEnd += stretch.seconds;
        const auto& row = SignalChain::getFreqRow ((float) stretch.freqStep);

        // A block may reach past the stretch's end while still using this stretch's row and
        // exponent; blockIndex keeps cycling across stretches.
        while (position < (int) (stretchEnd * c.rate))
        {
            const auto length = c.blockLengths[(size_t) blockIndex++ % c.blockLengths.size()];
            const auto* input = signal.left.data() + position;
            const auto expected = theirs.process (input, length, row, stretch.exponent);
            const auto before = ours.getWork();
            const auto* key = ours.process (input, length, row, stretch.exponent);
            const auto after = ours.getWork();

            const auto sameKey = std::memcmp (key, expected.data(), expected.size() * sizeof (float)) == 0;
            // Filtered work must grow by the block length. Up-sampled work must grow by length <<
            // exponent, e.g. 441 samples at exponent 2 add 1764, and not at all at exponent 0.
            const auto sameWork = after.filtered - before.filtered == length
                                  && after.upsampled - before.upsampled == (stretch.exponent > 0 ? (int64_t) length << stretch.exponent : 0);

            // Only the first mismatch is reported, tagged as key or work; later ones are just
            // counted.
            if (! (sameKey && sameWork) && mismatches++ == 0)
                ADD_FAILURE() << c.label << ": first difference at sample " << position << (sameKey ? " (work)" : " (key)");

            position += length;
        }
    }

    return mismatches;
}

} // namespace

TEST (KeyPath, GivesTheFrameworksKeyBitForBitWorkingExactlyEachBlocksSamples)
{
    const Case cases[] = {
        { "the Freq gliding from step to step", 48000.0, { 512 }, { { 0.3, 1, 0 }, { 0.02, 3, 0 }, { 0.2, 4, 0 }, { 0.4, 2, 0 } } },
        { "full resonance, then a lower step", 48000.0, { 512 }, { { 0.2, 5, 0 }, { 0.3, 2, 0 }, { 0.5, 5, 1 }, { 0.2, 1, 1 } } },
        { "the factor changed, the old factor's key coming back later", 44100.0, { 441, 1024 }, { { 0.3, 2, 2 }, { 0.4, 2, 0 }, { 0.3, 1, 3 }, { 0.5, 2, 2 }, { 0.2, 2, 3 } } },
        { "blocks of one and of seven samples", 48000.0, { 1, 7, 1, 1, 7 }, { { 0.05, 1, 2 }, { 0.3, 2, 2 }, { 0.1, 3, 0 }, { 0.1, 3, 1 } } },
        { "long blocks at 192 kHz, 8x", 192000.0, { 4096 }, { { 0.1, 1, 3 }, { 0.5, 4, 3 }, { 0.2, 1, 3 } } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (mismatchesOf (c), 0) << c.label;
}
