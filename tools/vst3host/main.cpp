// An offline VST3 host on JUCE's hosting classes, the twin of tools/lv2host: it describes the
// plug-in and processes a WAV file in blocks of a chosen size with parameters set by their IDs.

#include "Vst3Host.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
// Printed only after a UsageError.
constexpr auto usage =
    "usage: veltraxon-vst3host --vst3 BUNDLE COMMAND [options]\n"
    "\n"
    "  info              name, buses, parameters in host order, latency\n"
    "  process IN OUT    processes the WAV file IN (mono or stereo) into the 32-bit float WAV file OUT\n"
    "\n"
    "options:\n"
    "  --rate HZ         sample rate for info (default 44100; process uses the file's)\n"
    "  --block N         samples per processBlock call, 1 or more (default 512)\n"
    "  --set ID=VALUE    parameter value in its own units, set before the first block; ID is the\n"
    "                    plug-in's parameter ID (\"knob3\", \"AutoGain power\")\n"
    "\n"
    "Output lines are tab-separated: name, inputs, outputs, parameter (index, VST3 ID, name, unit,\n"
    "minimum, maximum, default), frames, latency.\n";

// Filled by parseArguments; rate only drives info, since process loads at the WAV file's own rate.
struct Options
{
    juce::File bundle;
    juce::String command;
    juce::StringArray files;
    std::map<juce::String, float> settings;
    double rate = 44100.0;
    int block = 512;
};

// Kept as its own type so main shows the usage text for argument mistakes but not for load or file
// failures.
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

Options parseArguments (const juce::StringArray& arguments)
{
    Options options;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto argument = arguments[i];

        // Advances i past the value it returns, so that value is never read again as an option,
        // command or file.
        const auto next = [&] {
            if (i + 1 >= arguments.size())
                throw UsageError ((argument + " needs a value").toStdString());

            return arguments[++i];
        };

        if (argument == "--vst3")
            options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (argument == "--rate")
            options.rate = next().getDoubleValue();
        else if (argument == "--block")
            options.block = next().getIntValue();
        else if (argument == "--set")
        {
            const auto setting = next();
            // Splits at the last '=', so "AutoGain power=1.5" gives ID "AutoGain power" and value
            // 1.5, and an ID may itself contain '='.
            const auto equals = setting.lastIndexOfChar ('=');

            // -1 means there is no '=', and 0 means an empty ID; both are rejected.
            if (equals <= 0)
                throw UsageError (("--set takes ID=VALUE, not " + setting).toStdString());

            // A repeated ID keeps its last value.
            options.settings[setting.substring (0, equals)] = setting.substring (equals + 1).getFloatValue();
        }
        else if (argument.startsWith ("-"))
            throw UsageError (("unknown option " + argument).toStdString());
        else if (options.command.isEmpty())
            options.command = argument;
        else
            options.files.add (argument);
    }

    if (options.command.isEmpty() || options.bundle == juce::File())
        throw UsageError ("give --vst3 and a command");

    // A block of 0 would never advance processInBlocks.
    if (options.block < 1 || options.rate <= 0.0)
        throw UsageError ("--block must be at least 1 and --rate above 0");

    return options;
}

std::unique_ptr<juce::AudioPluginInstance> load (const Options& options, double rate, int channels)
{
    juce::String error;
    auto plugin = veltraxon::hosts::loadVst3 (options.bundle, rate, options.block, error);

    if (plugin == nullptr)
        throw std::runtime_error (error.toStdString());

    // Only a count of 1 picks mono; every other count asks for stereo in and out.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);

    // The layout is fixed before prepareToPlay and the parameters are set after it, so the
    // instance is prepared for the buses it will process.
    if (! plugin->setBusesLayout (layout))
        throw std::runtime_error ("the plug-in does not take " + std::to_string (channels) + " channels in and out");

    plugin->prepareToPlay (rate, options.block);

    // Failures here are plain runtime_error, so main prints the message without the usage text.
    if (! veltraxon::hosts::applySettings (*plugin, options.settings, error))
        throw std::runtime_error (error.toStdString());

    return plugin;
}

juce::String number (float value)
{
    // Nine decimals, then trimmed: 2.5 prints "2.500000000" and becomes "2.5", while 3 becomes
    // "3." and then "3".
    return juce::String (value, 9).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

int describe (const Options& options)
{
    auto plugin = load (options, options.rate, 2);

    std::cout << "name\t" << plugin->getName() << "\n"
              << "inputs\t" << plugin->getTotalNumInputChannels() << "\n"
              << "outputs\t" << plugin->getTotalNumOutputChannels() << "\n";

    int index = 0;

    for (auto* parameter : plugin->getParameters())
    {
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        // Indices count from 1, and a parameter without a hosted ID gets an empty ID column.
        std::cout << "parameter\t" << ++index << "\t" << (hosted != nullptr ? hosted->getParameterID() : juce::String())
                  << "\t" << parameter->getName (256) << "\t" << parameter->getLabel() << "\t"
                  << number (veltraxon::hosts::getPlainValue (*parameter, 0.0f)) << "\t"
                  << number (veltraxon::hosts::getPlainValue (*parameter, 1.0f)) << "\t"
                  << number (veltraxon::hosts::getPlainValue (*parameter, parameter->getDefaultValue())) << "\n";
    }

    // One block of silence and a settle run before latency is read, giving the plug-in a chance to
    // report latency it sets while processing or from its message thread.
    juce::AudioBuffer<float> silence (2, options.block);
    silence.clear();
    veltraxon::hosts::processInBlocks (*plugin, silence, options.block);
    veltraxon::hosts::settle (100);
    std::cout << "latency\t" << plugin->getLatencySamples() << "\n";
    plugin->releaseResources();
    return 0;
}

int process (const Options& options)
{
    if (options.files.size() != 2)
        throw UsageError ("process takes an input and an output file");

    juce::WavAudioFormat wav;
    const juce::File inFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.files[0]);
    // With the true flag the reader takes the stream and deletes it even when the file is not a
    // readable WAV.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (inFile.createInputStream().release(), true));

    if (reader == nullptr)
        throw std::runtime_error (("cannot read the WAV file " + inFile.getFullPathName()).toStdString());

    const auto channels = static_cast<int> (reader->numChannels);
    const auto length = static_cast<int> (reader->lengthInSamples);
    juce::AudioBuffer<float> buffer (channels, length);
    // The two true flags let the reader fill the left and right channels from the file.
    reader->read (&buffer, 0, length, 0, true, true);

    // Loaded only after reading, so the plug-in runs at the file's rate with its channel count.
    auto plugin = load (options, reader->sampleRate, channels);
    veltraxon::hosts::processInBlocks (*plugin, buffer, options.block);
    veltraxon::hosts::settle (100);
    const auto latency = plugin->getLatencySamples();
    plugin->releaseResources();

    const juce::File outFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.files[1]);
    // Removed first because a JUCE file output stream appends to a file that already exists.
    outFile.deleteFile();
    auto stream = outFile.createOutputStream();

    if (stream == nullptr)
        throw std::runtime_error (("cannot write " + outFile.getFullPathName()).toStdString());

    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), reader->sampleRate, static_cast<unsigned int> (channels), 32, {}, 0));

    if (writer == nullptr)
        throw std::runtime_error ("cannot make a float WAV writer");

    // Released only once the writer exists; if createWriterFor fails, the unique_ptr still deletes
    // the stream.
    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (buffer, 0, length))
        throw std::runtime_error (("short write to " + outFile.getFullPathName()).toStdString());

    // The output keeps exactly the input's frame count, and the latency is reported beside it
    // while the audio stays unshifted.
    std::cout << "frames\t" << length << "\n"
              << "latency\t" << latency << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Creates the message manager on this thread, which settle needs in order to run the dispatch
    // loop rather than sleep.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        const auto options = parseArguments (arguments);

        if (options.command == "info")
            return describe (options);

        if (options.command == "process")
            return process (options);

        // Thrown inside the try so that an unknown command gets the usage text like other argument
        // errors.
        throw UsageError (("unknown command " + options.command).toStdString());
    }
    catch (const UsageError& e)
    {
        // This catch must stay before the std::exception one, which would otherwise take
        // UsageError too.
        std::cerr << "veltraxon-vst3host: " << e.what() << "\n\n"
                  << usage;
    }
    catch (const std::exception& e)
    {
        std::cerr << "veltraxon-vst3host: " << e.what() << "\n";
    }

    return 1;
}
