/*
 * A step-by-step reference for the processor's signal chain, used to check that the processor
 * sounds exactly like it. ChainSettings reads the thirteen parameter values from a TestHost.
 * ReferenceChain::prepare must run before process: it builds three oversamplers for each of the
 * main, key and dry paths, one each for 2x, 4x and 8x. It also resets the filters, puts the engine
 * on its first steps and sets every gain ramp. process then handles one block in this order: gains
 * and engine settings, copies of the dry and key signals, input gain, meters, key filtering, the
 * per-sample engine at the chosen rate, the bells, the wet/dry sum, makeup, and finally the
 * needle. latency, needle, meter and compressor are public so tests can read them back.
 */
#pragma once

#include <juce_dsp/juce_dsp.h>

#include "CompressorEngine.h"
#include "ParameterIds.h"
#include "RmsWindow.h"
#include "support/TestHost.h"

#include <array>
#include <cmath>
#include <memory>

namespace veltraxon::test
{
/** The thirteen parameter values one block reads, in the parameters' own units. */
struct ChainSettings
{
    // The defaults are what a host that was never read would hand over; readFrom replaces every
    // one of them.
    float wetDry = 0.0f, inputGain = 0.0f, threshold = -10.0f, ratio = 1.0f, attack = 1.0f, release = 1.0f,
          makeup = 0.0f, freq = 1.0f, lift = 1.0f, oversampling = 0.0f, autoGain = 0.0f, sideChain = 0.0f, transX = 0.0f;

    static ChainSettings readFrom (const TestHost& host)
    {
        ChainSettings s;
        s.wetDry = host.getParameterValue (ParameterIds::wetDry);
        s.inputGain = host.getParameterValue (ParameterIds::inputGain);
        s.threshold = host.getParameterValue (ParameterIds::threshold);
        s.ratio = host.getParameterValue (ParameterIds::ratio);
        s.attack = host.getParameterValue (ParameterIds::attack);
        s.release = host.getParameterValue (ParameterIds::release);
        s.makeup = host.getParameterValue (ParameterIds::makeupGain);
        s.freq = host.getParameterValue (ParameterIds::freq);
        s.lift = host.getParameterValue (ParameterIds::lift);
        s.oversampling = host.getParameterValue (ParameterIds::oversampling);
        s.autoGain = host.getParameterValue (ParameterIds::autoGain);
        s.sideChain = host.getParameterValue (ParameterIds::sideChain);
        s.transX = host.getParameterValue (ParameterIds::transX);
        return s;
    }
};

/** The signal chain written out step by step in its plainest form: full copies, the key
    filtered and up-sampled on every channel, new bell coefficient objects every block, the
    detector switch set before every sample. The processor must sound exactly like it.
*/
class ReferenceChain
{
public:
    // The bells start with placeholder coefficients so that each filter owns a coefficient object;
    // process overwrites that object's values in place on every block.
    explicit ReferenceChain (int channels)
        : numChannels (channels)
        , liftLeft (juce::dsp::IIR::Coefficients<float>::makePeakFilter (44100.0, 20.0f, 1.0f, 1.0f))
        , liftRight (juce::dsp::IIR::Coefficients<float>::makePeakFilter (44100.0, 20.0f, 1.0f, 1.0f))
    {
    }

    void prepare (double rate, int blockSize, float oversamplingValue)
    {
        sampleRate = rate;
        // The oversampling value is truncated to an index: 0 is off, and 1, 2 and 3 pick the 2x,
        // 4x and 8x oversamplers.
        currentIndex = (int) oversamplingValue;

        for (auto* set : { &main, &key, &dry })
        {
            // Stage 0, 1 and 2 build factor 2^(stage+1). Each is prepared for blockSize times 2, 4
            // or 8 samples, so a 512-sample block gives 4096 at stage 2.
            for (int stage = 0; stage < 3; ++stage)
            {
                (*set)[(size_t) stage] = std::make_unique<juce::dsp::Oversampling<float>> ((size_t) numChannels, (size_t) stage + 1,
                                                                                           juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
                (*set)[(size_t) stage]->initProcessing ((size_t) (blockSize * (2 << stage)));
            }
        }

        const juce::dsp::ProcessSpec spec { rate, (juce::uint32) blockSize, (juce::uint32) numChannels };
        // Sets the latency and the engine's sample rate for the starting index before any block
        // runs.
        chooseOversampling (currentIndex);

        liftLeft.reset();
        liftRight.reset();

        // The engine goes back to its first ratio, attack and release steps with the key detector
        // off; process sets them again on the next block.
        compressor.setSidechainDetect (false);
        compressor.setAttackIndex (0);
        compressor.setRatioIndex (0);
        compressor.setReleaseIndex (0);
        compressor.setOutputGainDb (1.0f);

        ladder.reset();
        ladder.prepare (spec);
        // The ladder works only on the key copy, as a 24 dB high-pass.
        ladder.setMode (juce::dsp::LadderFilterMode::HPF24);

        for (auto* gain : { &inputGain, &makeupGain, &dryGain, &wetGain })
        {
            gain->prepare (spec);
            // Every gain ramps over 20 ms, for example 882 samples at 44.1 kHz.
            gain->setRampDurationSeconds (0.02);
        }

        for (auto& window : windows)
            window.prepare ((float) rate, (float) blockSize, 300);
    }

    /** What a host's release does: the ladder and the bells forget their signal. */
    void release()
    {
        ladder.reset();
        liftLeft.reset();
        liftRight.reset();
    }

    void process (juce::AudioBuffer<float>& buffer, const ChainSettings& s)
    {
        juce::ScopedNoDenormals noDenormals;
        const int n = buffer.getNumSamples();

        const int k = (int) s.oversampling;

        // On a change of factor, only the latency and the engine rate are switched; the
        // oversamplers keep their filter state.
        if (k != currentIndex)
        {
            chooseOversampling (k);
            currentIndex = k;
        }

        const bool a = s.autoGain != 0.0f, sc = s.sideChain != 0.0f, t = s.transX != 0.0f;

        // wetDry is the dry share: 100 gives the dry copy alone, and 0 gives the processed signal
        // alone.
        dryGain.setGainLinear (s.wetDry / 100.0f);
        wetGain.setGainLinear (1.0f - s.wetDry / 100.0f);
        inputGain.setGainDecibels (s.inputGain);

        // Only exact whole steps select an index; a value between steps leaves the previous one in
        // place. Ratio steps 1 to 4 become indices 0 to 3.
        for (int step = 1; step <= 4; ++step)
            if (s.ratio == (float) step)
                compressor.setRatioIndex (step - 1);

        for (int step = 1; step <= 6; ++step)
            if (s.attack == (float) step)
                compressor.setAttackIndex (step - 1);

        for (int step = 1; step <= 6; ++step)
            if (s.release == (float) step)
                compressor.setReleaseIndex (step - 1);

        makeupGain.setGainDecibels (s.makeup);
        // nn is the engine threshold before the key: threshold -10 with input gain 0 gives 10, and
        // threshold 24 with input gain 24 gives -48.
        const float nn = (-s.threshold) - s.inputGain;

        // Automatic makeup adds -2nn/12 dB at ratio step 1 and -2nn/9 above it. With threshold
        // -10, nn is 10, which gives -1.667 dB and -2.222 dB.
        if (a)
        {
            if (s.ratio == 1.0f)
                makeupGain.setGainDecibels (s.makeup + (nn + nn) / -12.0f);
            else if (s.ratio > 1.0f)
                makeupGain.setGainDecibels (s.makeup + (nn + nn) / -9.0f);
        }

        compressor.setPrefilter (0);

        struct Row
        {
            float cutoff, resonance, bellFrequency, bellQ, keyGain;
        };

        // Each Freq step sets the ladder cutoff and resonance, the bell frequency and Q, and the
        // key gain. Any value that is not a whole step from 1 to 5 keeps the default row, whose
        // key gain is 0.
        const Row rows[] = { { 30, 0.1f, 40, 0.1f, 3.0f }, { 60, 0.3f, 60, 0.3f, 0.5f }, { 105, 0.5f, 80, 0.3f, 0.2f }, { 125, 0.7f, 100, 0.5f, 0.2f }, { 185, 1.0f, 150, 1.0f, 0.1f } };
        Row row { 40, 0.1f, 40, 0.1f, 0.0f };

        for (int r = 1; r <= 5; ++r)
            if (s.freq == (float) r)
                row = rows[r - 1];

        ladder.setCutoffFrequencyHz (row.cutoff);
        ladder.setResonance (row.resonance);
        *liftLeft.coefficients = *juce::dsp::IIR::Coefficients<float>::makePeakFilter (sampleRate, row.bellFrequency, row.bellQ, s.lift);
        *liftRight.coefficients = *juce::dsp::IIR::Coefficients<float>::makePeakFilter (sampleRate, row.bellFrequency, row.bellQ, s.lift);

        // With the key on, the threshold drops 10 dB further.
        compressor.setThreshold (sc ? nn - 10.0f : nn);

        // Both copies are taken before the input gain, so neither the dry share nor the key ever
        // hears it.
        dryCopy.makeCopyOf (buffer, true);
        keyCopy.makeCopyOf (buffer, true);

        juce::dsp::AudioBlock<float> block (buffer);
        inputGain.process (juce::dsp::ProcessContextReplacing<float> (block));

        // The meters read each channel after the input gain; a mono chain shows its one window on
        // both meters.
        windows[0].push (buffer.getRMSLevel (0, 0, n));
        meter[0] = windows[0].getRms();

        if (buffer.getNumChannels() >= 2)
        {
            windows[1].push (buffer.getRMSLevel (1, 0, n));
            meter[1] = windows[1].getRms();
        }
        else
        {
            meter[1] = windows[0].getRms();
        }

        juce::dsp::AudioBlock<float> keyBlock (keyCopy);
        // The ladder filters every channel of the key copy, but only channel 0 feeds the engine
        // later.
        ladder.process (juce::dsp::ProcessContextReplacing<float> (keyBlock));

        // An odd, rising curve applied to the engine's output sample by sample when transX is on.
        auto clip = [] (float x) { return 2.0f * (std::atan (x) * 0.63661975f); };
        const bool stereo = numChannels >= 2;

        // The detector switch is set again before every sample. The key sample is scaled by the
        // Freq row's key gain, and it reaches the engine only when the key is on.
        auto runSamples = [&] (float* const* audio, const float* keySamples, size_t length) {
            for (size_t i = 0; i < length; ++i)
            {
                const float keyValue = keySamples[i] * row.keyGain;
                compressor.setSidechainDetect (sc);

                if (stereo)
                {
                    compressor.processStereo (&audio[0][i], &audio[1][i], sc ? keyValue : 0.0f);

                    if (t)
                    {
                        audio[1][i] = clip (audio[1][i]);
                        audio[0][i] = clip (audio[0][i]);
                    }
                }
                else
                {
                    compressor.processMono (&audio[0][i], sc ? keyValue : 0.0f);

                    if (t)
                        audio[0][i] = clip (audio[0][i]);
                }
            }
        };

        juce::dsp::AudioBlock<float> dryBlock (dryCopy);

        // With oversampling off, the engine works directly on the buffer and on channel 0 of the
        // filtered key.
        if (k == 0)
        {
            runSamples (buffer.getArrayOfWritePointers(), keyCopy.getReadPointer (0), (size_t) n);
        }
        else
        {
            // The dry copy also goes up and back down, so it is delayed just like the processed
            // path. The key is only up-sampled, because it never returns to the output.
            dry[(size_t) k - 1]->processSamplesUp (dryBlock);
            auto keyUp = key[(size_t) k - 1]->processSamplesUp (keyBlock);
            auto up = main[(size_t) k - 1]->processSamplesUp (block);

            // In mono the second pointer is null and runSamples never reads it.
            float* channels[] = { up.getChannelPointer (0), stereo ? up.getChannelPointer (1) : nullptr };
            runSamples (channels, keyUp.getChannelPointer (0), up.getNumSamples());

            // The down-sampled result is written back into block, which wraps buffer.
            main[(size_t) k - 1]->processSamplesDown (block);
            dry[(size_t) k - 1]->processSamplesDown (dryBlock);
        }

        // The bells run at the base rate after down-sampling, the left bell on channel 0 and the
        // right bell on channel 1.
        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, liftLeft.processSample (buffer.getSample (0, i)));

            if (stereo)
                buffer.setSample (1, i, liftRight.processSample (buffer.getSample (1, i)));
        }

        dryGain.process (juce::dsp::ProcessContextReplacing<float> (dryBlock));
        wetGain.process (juce::dsp::ProcessContextReplacing<float> (block));

        // After the dry and wet gains, the dry copy is added onto the processed buffer; jmin keeps
        // the addition within the shorter of the two.
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::add (buffer.getWritePointer (channel), dryCopy.getReadPointer (channel), juce::jmin (n, dryCopy.getNumSamples()));

        // Makeup acts on the sum, so it scales the dry share as well.
        makeupGain.process (juce::dsp::ProcessContextReplacing<float> (block));

        // The needle target comes from the engine's gain change through a fifth-order polynomial
        // clamped to 0..1; the needle then moves 15% of the way per block. With 0 dB of gain
        // change the target is 0.741922, and the first block from rest gives 0.1112883.
        const double gr = compressor.getGainDb();
        const double b = std::pow (10.0, (gr - 2.15) / 20.0);
        const double p = ((((0.3941142 * b + 0.000265126) + 1.47376 * b * b) - 2.784559 * std::pow (b, 3.0)) + 3.744436 * std::pow (b, 4.0))
                         - 1.828593 * std::pow (b, 5.0);
        const float pf = (float) p;
        const float v = pf < 0.0f ? 0.0f : std::min (pf, 1.0f);
        needle = v * 0.15f + needle * 0.85f;
    }

    int latency = 0;
    float needle = 0.0f;
    float meter[2] {};
    CompressorEngine compressor;

private:
    void chooseOversampling (int k)
    {
        if (k == 0)
        {
            latency = 0;
            compressor.setSampleRate ((float) sampleRate);
        }
        else
        {
            // The latency is that of the main oversampler in use; the key and dry oversamplers are
            // built the same way.
            latency = (int) main[(size_t) k - 1]->getLatencyInSamples();
            // The engine runs at the oversampled rate: 48 kHz at index 2 becomes 192 kHz.
            compressor.setSampleRate ((float) (sampleRate * std::pow (2.0, k)));
        }
    }

    int numChannels;
    double sampleRate = 44100.0;
    // Stays -1 until prepare sets it from the oversampling value.
    int currentIndex = -1;

    juce::dsp::IIR::Filter<float> liftLeft, liftRight;
    juce::dsp::LadderFilter<float> ladder;
    juce::AudioBuffer<float> dryCopy, keyCopy;
    // Index k-1 holds factor 2^k.
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, 3> main, key, dry;
    RmsWindow windows[2];
    juce::dsp::Gain<float> inputGain, makeupGain, dryGain, wetGain;
};
} // namespace veltraxon::test
