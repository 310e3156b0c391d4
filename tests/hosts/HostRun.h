#pragma once

// Runs one of the offline host programs (veltraxon-lv2host, veltraxon-vst3host) on a buffer and
// hands back what the real binary made of it, so any test can compare a host's output with its own.
// Needs only juce_core and juce_audio_formats; the tool and bundle paths come from the build
// (cmake/HostTests.cmake defines them for the real-binary test executables, which also have the
// programs and bundles built first).

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>

namespace veltraxon::hosts
{
/** What a host program made of one input. */
struct HostOutput
{
    bool ok = false;
    juce::String log;                 // everything the program printed
    juce::AudioBuffer<float> samples; // one channel per plug-in output, as long as the input
    int latency = -1;                 // as the plug-in reported it, in samples
};

/** One host program and the arguments that point it at the built plug-in. */
struct HostProgram
{
    juce::String name;
    juce::File executable;
    juce::StringArray pluginArguments;
};

#if defined(VELTRAXON_LV2HOST) && defined(VELTRAXON_LV2_DIR)
/** The lilv host, seeing only the build's LV2 folder. */
inline HostProgram lv2Host()
{
    return { "LV2", juce::File (VELTRAXON_LV2HOST), { "--lv2-path", VELTRAXON_LV2_DIR } };
}
#endif

#if defined(VELTRAXON_VST3HOST) && defined(VELTRAXON_VST3_BUNDLE)
/** The VST3 host on JUCE's hosting classes, loading the build's bundle. */
inline HostProgram vst3Host()
{
    return { "VST3", juce::File (VELTRAXON_VST3HOST), { "--vst3", VELTRAXON_VST3_BUNDLE } };
}
#endif

/** Runs a host program's command line and returns its exit code and everything it printed. */
inline int runProgram (const HostProgram& program, const juce::StringArray& commandArguments, juce::String& output,
                       int timeoutMs = 120000)
{
    juce::StringArray command;
    command.add (program.executable.getFullPathName());
    command.addArray (program.pluginArguments);
    command.addArray (commandArguments);

    juce::ChildProcess child;

    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        output = "could not start " + command.joinIntoString (" ");
        return -1;
    }

    output = child.readAllProcessOutput();

    if (! child.waitForProcessToFinish (timeoutMs))
    {
        child.kill();
        output << "\n(timed out)";
        return -1;
    }

    return static_cast<int> (child.getExitCode());
}

/** The value of a "key<TAB>value" line in a host program's output, or an empty string. */
inline juce::String findField (const juce::String& output, const juce::String& key)
{
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith (key + "\t"))
            return line.fromFirstOccurrenceOf ("\t", false, false);

    return {};
}

/** Processes input with the host program in blocks of blockSize, with parameters set by ID in their own units. */
inline HostOutput processWithHost (const HostProgram& program, const juce::AudioBuffer<float>& input,
                                   double sampleRate, const std::map<juce::String, float>& settings, int blockSize)
{
    HostOutput result;
    juce::TemporaryFile inFile (".wav"), outFile (".wav");
    juce::WavAudioFormat wav;

    {
        auto stream = inFile.getFile().createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            stream != nullptr ? wav.createWriterFor (stream.get(), sampleRate,
                                                     static_cast<unsigned int> (input.getNumChannels()), 32, {}, 0)
                              : nullptr);

        if (writer == nullptr)
        {
            result.log = "cannot write " + inFile.getFile().getFullPathName();
            return result;
        }

        stream.release();
        writer->writeFromAudioSampleBuffer (input, 0, input.getNumSamples());
    }

    juce::StringArray arguments { "process", inFile.getFile().getFullPathName(), outFile.getFile().getFullPathName(),
                                  "--block", juce::String (blockSize) };

    for (const auto& [id, value] : settings)
        arguments.addArray ({ "--set", id + "=" + juce::String (value, 9) });

    if (runProgram (program, arguments, result.log) != 0)
        return result;

    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (outFile.getFile().createInputStream().release(), true));

    if (reader == nullptr)
    {
        result.log << "\n(no output file)";
        return result;
    }

    result.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&result.samples, 0, result.samples.getNumSamples(), 0, true, true);

    const auto latency = findField (result.log, "latency");
    result.latency = latency.isNotEmpty() ? latency.getIntValue() : -1;
    result.ok = latency.isNotEmpty();
    return result;
}
} // namespace veltraxon::hosts
