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
            oversamplers[(size_t) e - 1] = std::make_unique<juce::dsp::Oversampling<float>> (1, (size_t) e, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
            oversamplers[(size_t) e - 1]->initProcessing ((size_t) blockSize << e);
        }

        copy.setSize (1, blockSize);
    }

    std::vector<float> process (const float* input, int numSamples, const SignalChain::FreqRow& row, int exponent)
    {
        copy.setSize (1, numSamples, false, false, true);
        copy.copyFrom (0, 0, input, numSamples);
        juce::dsp::AudioBlock<float> block (copy);
        ladder.setCutoffFrequencyHz (row.ladderCutoffHz);
        ladder.setResonance (row.ladderResonance);
        ladder.process (juce::dsp::ProcessContextReplacing<float> (block));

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
    bool keyOn;
};

struct Case
{
    const char* label;
    double rate;
    std::vector<int> blockLengths; // cycled through
    std::vector<Stretch> stretches;
};

/** Runs a case through the key path and through the framework's objects running all along;
    returns the number of blocks whose key differs in any bit.
*/
int mismatchesOf (const Case& c)
{
    juce::ScopedNoDenormals noDenormals;
    const auto maxBlock = *std::max_element (c.blockLengths.begin(), c.blockLengths.end());

    KeyPath ours;
    RunningKey theirs;
    ours.prepare (c.rate, maxBlock);
    theirs.prepare (c.rate, maxBlock);

    double totalSeconds = 0.0;

    for (const auto& stretch : c.stretches)
        totalSeconds += stretch.seconds;

    const auto signal = makeVariedSignal ((int) (totalSeconds * c.rate) + maxBlock, (float) c.rate, 4242u);
    int position = 0, blockIndex = 0, mismatches = 0;
    double stretchEnd = 0.0;

    for (const auto& stretch : c.stretches)
    {
        stretchEnd += stretch.seconds;
        const auto& row = SignalChain::getFreqRow ((float) stretch.freqStep);

        while (position < (int) (stretchEnd * c.rate))
        {
            const auto length = c.blockLengths[(size_t) blockIndex++ % c.blockLengths.size()];
            const auto* input = signal.left.data() + position;
            const auto expected = theirs.process (input, length, row, stretch.exponent);
            const auto* key = ours.process (input, length, row, stretch.exponent, stretch.keyOn);

            if (stretch.keyOn && (key == nullptr || std::memcmp (key, expected.data(), expected.size() * sizeof (float)) != 0))
                if (mismatches++ == 0)
                    ADD_FAILURE() << c.label << ": first difference at sample " << position;

            position += length;
        }
    }

    return mismatches;
}

/** Samples until a ladder started silent gives bit for bit what the warm one gives, or -1. */
int coldLadderCatchesUpAfter (double rate, int freqStep, const StereoSignal& signal, int coldStart, int limit)
{
    KeyFilter warm, cold;
    const auto& row = SignalChain::getFreqRow ((float) freqStep);

    for (auto* filter : { &warm, &cold })
    {
        filter->prepare ({ rate, 512, 1 });
        filter->setCutoffFrequencyHz (row.ladderCutoffHz);
        filter->setResonance (row.ladderResonance);
        filter->reset();
    }

    for (int i = 0; i < coldStart; ++i)
        warm.processNextSample (signal.left[(size_t) i]);

    int sameSince = -1;

    for (int i = 0; i < limit; ++i)
    {
        const auto x = signal.left[(size_t) (coldStart + i)];
        const auto a = warm.processNextSample (x), b = cold.processNextSample (x);
        const auto same = std::memcmp (&a, &b, sizeof (float)) == 0 && warm.getMemory().state == cold.getMemory().state;

        if (! same)
            sameSince = -1;
        else if (sameSince < 0)
            sameSince = i;
    }

    return sameSince;
}
} // namespace

TEST (KeyPath, AColdLadderCatchesUpBitForBitWellInsideTheReplayWindowExceptAtFullResonance)
{
    juce::ScopedNoDenormals noDenormals;

    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const auto window = (int) std::ceil (KeyPath::windowSeconds * rate);
        const auto signal = makeVariedSignal (window * 8, (float) rate, 99u);
        int worst = 0;

        for (int step = 1; step <= 4; ++step)
        {
            // Cold starts in every character of the signal: tones, noise, hits, silence.
            for (int start = 0; start < window * 4; start += window / 3)
            {
                const auto after = coldLadderCatchesUpAfter (rate, step, signal, start, window);
                ASSERT_GE (after, 0) << "rate " << rate << ", step " << step << ", cold from " << start;
                worst = std::max (worst, after);
            }
        }

        // The rest of the window is for the key oversampler, which forgets far sooner.
        EXPECT_LT (worst, window * 6 / 10) << "rate " << rate;
        std::cout << "[ figures  ] " << rate << " Hz: a cold ladder at steps 1-4 is exact after at most " << worst << " samples (window "
                  << window << ")\n";

        EXPECT_LT (coldLadderCatchesUpAfter (rate, 5, signal, window, window * 3), 0) << "rate " << rate;
    }
}

TEST (KeyPath, GivesTheKeyBitForBitAsIfItHadRunAllAlong)
{
    const Case cases[] = {
        { "on, off briefly while the Freq glides, on again", 48000.0, { 512 }, { { 0.3, 1, 0, true }, { 0.02, 3, 0, false }, { 0.2, 4, 0, false }, { 0.4, 2, 0, true } } },
        { "off much longer than the window, Freq moving, then on", 48000.0, { 480 }, { { 0.2, 1, 1, true }, { 0.9, 2, 1, false }, { 0.8, 1, 1, false }, { 0.9, 4, 1, false }, { 1.1, 3, 1, false }, { 0.3, 3, 1, true } } },
        { "factor changed while off, the old factor's key coming back later", 44100.0, { 441, 1024 }, { { 0.3, 2, 2, true }, { 1.5, 2, 2, false }, { 1.4, 2, 0, false }, { 0.3, 1, 3, false }, { 0.5, 2, 2, true }, { 0.2, 2, 3, true } } },
        { "full resonance while off, then a lower step", 48000.0, { 512 }, { { 0.2, 5, 0, true }, { 0.7, 5, 0, false }, { 0.3, 2, 0, false }, { 1.5, 5, 1, false }, { 0.2, 1, 1, false }, { 0.3, 1, 1, true } } },
        { "blocks of one and of seven samples", 48000.0, { 1, 7, 1, 1, 7 }, { { 0.05, 1, 2, true }, { 1.3, 2, 2, false }, { 0.1, 2, 2, true }, { 0.4, 3, 0, false }, { 0.1, 3, 0, true } } },
        { "long blocks at 192 kHz, 8x", 192000.0, { 4096 }, { { 0.1, 1, 3, true }, { 2.5, 4, 3, false }, { 0.2, 4, 3, true }, { 0.2, 1, 3, false }, { 0.1, 1, 3, true } } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (mismatchesOf (c), 0) << c.label;
}
