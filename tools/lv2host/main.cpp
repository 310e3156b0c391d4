// An offline LV2 host for checking the built bundle: describes the plug-in, processes a WAV file
// in blocks of a chosen size, and carries the plug-in's state from one instance into another.
// Parameters are patch properties here, so they are set with patch:Set messages on the control port.

#include "Lv2Host.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Implements a command-line tool that drives Host and Instance to describe a plug-in, process a
// WAV file, save and restore plug-in state, and report the parameter values a plug-in announces.
// main parses the arguments and loads one Host for the folder. It then hands that Host to one
// command function, which creates Instances as it needs them. Parameter values from --set are only
// queued by setParameter and reach the plug-in in the next run call, so each command runs a block
// before it reads latency, announcements or state. Every failure is a thrown exception that main
// turns into a message and exit code 1.
constexpr auto usage =
    "usage: veltraxon-lv2host [--lv2-path DIR] [--plugin URI] COMMAND [options]\n"
    "\n"
    "  info              name, audio ports, parameters in host order, latency after one block\n"
    "  process IN OUT    processes the WAV file IN into the 32-bit float WAV file OUT\n"
    "  state-roundtrip   sets parameters in one instance, saves its state as Turtle, restores it\n"
    "                    into a second instance and prints that instance's parameter values\n"
    "  announcements     the parameter values the plug-in announces in a new instance: on its first\n"
    "                    block, on a later block unasked, after a patch:Get for all and for the last\n"
    "                    parameter, after restoring a state saved with the --set values, and after\n"
    "                    deactivating and activating again\n"
    "\n"
    "options:\n"
    "  --lv2-path DIR    the only folder searched for bundles (default: $LV2_PATH, which must be set)\n"
    "  --plugin URI      the plug-in to load (default: the only one found)\n"
    "  --rate HZ         sample rate for info and state-roundtrip (default 44100; process uses the file's)\n"
    "  --block N         frames per run call, 1 or more (default 512)\n"
    "  --set ID=VALUE    parameter value in its own units, sent before the first block; ID is the\n"
    "                    plug-in's parameter ID, the URI's last part or the whole URI\n"
    "  --settle-ms MS    state-roundtrip, announcements: the longest wait for the set values to reach\n"
    "                    the plug-in's state, which its own timers copy them into (default 3000)\n"
    "  --print-state     state-roundtrip: also print the saved Turtle\n"
    "\n"
    "Output lines are tab-separated: name, uri, audio-inputs, audio-outputs, class (uri, label),\n"
    "maintainer-email, parameter (index, symbol, uri, label, minimum, maximum, default), literal-kinds\n"
    "(symbol and, for minimum, maximum and default, float, int, other or none), scale-point (symbol,\n"
    "label, value), presets (count), preset (uri, label), latency, value (symbol, value), frames;\n"
    "announcements prints on-instantiation, unasked, on-get, on-get-one, after-restore and\n"
    "after-reactivation (symbol, value).\n";

struct Options
{
    // lv2Path starts from LV2_PATH and is replaced by --lv2-path, command is the first bare
    // argument, and every later bare argument lands in files.
    std::string lv2Path, pluginUri, command;
    std::vector<std::string> files;
    // Kept in command-line order with duplicates, so two --set for one ID queue two patch:Set
    // messages, the later one after the earlier.
    std::vector<std::pair<std::string, float>> settings;
    double rate = 44100.0;
    int block = 512;
    int settleMs = 3000;
    bool printState = false;
};

Options parseArguments (int argc, char** argv)
{
    Options options;

    // The environment is read before the loop, so --lv2-path overrides it wherever it appears on
    // the line.
    if (const char* path = std::getenv ("LV2_PATH"))
        options.lv2Path = path;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];

        // Increments the shared loop index, so the consumed value is not seen again as an
        // argument; throws when the option is the last argument.
        const auto next = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::runtime_error (argument + " needs a value");

            return argv[++i];
        };

        if (argument == "--lv2-path")
            options.lv2Path = next();
        else if (argument == "--plugin")
            options.pluginUri = next();
        else if (argument == "--rate")
            options.rate = std::stod (next());
        else if (argument == "--block")
            options.block = std::stoi (next());
        else if (argument == "--settle-ms")
            options.settleMs = std::stoi (next());
        else if (argument == "--print-state")
            options.printState = true;
        else if (argument == "--set")
        {
            const auto setting = next();
            // The last '=' splits the setting, so an ID may itself contain '=': "a=b=0.5" gives ID
            // "a=b" and value 0.5; "=0.5" is rejected, and "gain=" makes std::stof throw.
            const auto equals = setting.rfind ('=');

            if (equals == std::string::npos || equals == 0)
                throw std::runtime_error ("--set takes ID=VALUE, not " + setting);

            options.settings.emplace_back (setting.substr (0, equals), std::stof (setting.substr (equals + 1)));
        }
        else if (argument == "--help" || argument == "-h")
        {
            // Exits before the command and path checks, so --help works with no other arguments.
            std::cout << usage;
            std::exit (0);
        }
        else if (! argument.empty() && argument[0] == '-')
            throw std::runtime_error ("unknown option " + argument);
        else if (options.command.empty())
            options.command = argument;
        else
            options.files.push_back (argument);
    }

    if (options.command.empty())
        throw std::runtime_error ("no command given");

    if (options.lv2Path.empty())
        throw std::runtime_error ("set LV2_PATH or --lv2-path to the folder that holds the bundle, and nothing else");

    // Instance takes this as its largest block, and every run call below passes at most this many
    // frames.
    if (options.block < 1)
        throw std::runtime_error ("--block must be at least 1");

    return options;
}

// Nine significant digits are enough to tell any two floats apart; 0.1f prints as 0.100000001.
std::string number (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", value);
    return text;
}

// Only queues the values, which the plug-in sees at frame 0 of the next run; an unknown key throws
// after the earlier settings are already queued.
void applySettings (lv2host::Host& host, lv2host::Instance& instance, const Options& options)
{
    for (const auto& [key, value] : options.settings)
    {
        const auto* parameter = host.findParameter (key);

        if (parameter == nullptr)
            throw std::runtime_error ("the plug-in has no parameter " + key);

        instance.setParameter (*parameter, value);
    }
}

/** Runs one block of silence, so the plug-in takes queued messages and reports its latency. */
void runSilentBlock (lv2host::Host& host, lv2host::Instance& instance, int frames)
{
    const auto& info = host.getInfo();
    // Value-initialised vectors are zero, so the input is silence; the output is thrown away, and
    // frames must not exceed the instance's maximum block size.
    std::vector<std::vector<float>> in (static_cast<size_t> (info.audioInputs), std::vector<float> (static_cast<size_t> (frames)));
    std::vector<std::vector<float>> out (static_cast<size_t> (info.audioOutputs), std::vector<float> (static_cast<size_t> (frames)));
    std::vector<const float*> inPointers;
    std::vector<float*> outPointers;

    for (auto& channel : in)
        inPointers.push_back (channel.data());

    for (auto& channel : out)
        outPointers.push_back (channel.data());

    instance.run (inPointers.data(), outPointers.data(), frames);
}

int describe (lv2host::Host& host, const Options& options)
{
    const auto& info = host.getInfo();
    std::cout << "name\t" << info.name << "\n"
              << "uri\t" << info.uri << "\n"
              << "audio-inputs\t" << info.audioInputs << "\n"
              << "audio-outputs\t" << info.audioOutputs << "\n";

    std::cout << "class\t" << info.classUri << "\t" << info.classLabel << "\n"
              << "maintainer-email\t" << info.maintainerEmail << "\n";

    // Pre-incremented below, so parameters are numbered from 1 in the bundle's order.
    int index = 0;

    for (const auto& p : info.parameters)
    {
        std::cout << "parameter\t" << ++index << "\t" << p.symbol << "\t" << p.uri << "\t" << p.label << "\t"
                  << number (p.minimum) << "\t" << number (p.maximum) << "\t" << number (p.defaultValue) << "\n"
                  << "literal-kinds\t" << p.symbol << "\t" << p.minimumKind << "\t" << p.maximumKind << "\t"
                  << p.defaultKind << "\n";

        for (const auto& point : p.scalePoints)
            std::cout << "scale-point\t" << p.symbol << "\t" << point.label << "\t" << number (point.value) << "\n";
    }

    std::cout << "presets\t" << info.presets.size() << "\n";

    for (const auto& preset : info.presets)
        std::cout << "preset\t" << preset.uri << "\t" << preset.label << "\n";

    // Instantiated only after the description is printed, so a failure here still leaves the
    // static information on stdout.
    lv2host::Instance instance (host, options.rate, options.block);
    // getLatency reports -1 until a run has happened, so one block is needed before the latency
    // line.
    runSilentBlock (host, instance, options.block);
    std::cout << "latency\t" << instance.getLatency() << "\n";
    return 0;
}

int process (lv2host::Host& host, const Options& options)
{
    if (options.files.size() != 2)
        throw std::runtime_error ("process takes an input and an output file");

    const auto& info = host.getInfo();

    SF_INFO inFormat {};
    auto* inFile = sf_open (options.files[0].c_str(), SFM_READ, &inFormat);

    // Passing null to sf_strerror gives the error of the failed open.
    if (inFile == nullptr)
        throw std::runtime_error ("cannot read " + options.files[0] + ": " + sf_strerror (nullptr));

    const auto channels = static_cast<size_t> (inFormat.channels);
    // The whole file is read into memory at once.
    std::vector<float> interleaved (static_cast<size_t> (inFormat.frames) * channels);
    const auto framesRead = sf_readf_float (inFile, interleaved.data(), inFormat.frames);
    sf_close (inFile);

    if (framesRead != inFormat.frames)
        throw std::runtime_error ("short read from " + options.files[0]);

    // The output channel count may differ from the input; only the inputs must match the file.
    if (inFormat.channels != info.audioInputs)
        throw std::runtime_error ("the plug-in has " + std::to_string (info.audioInputs) + " audio inputs, the file " + std::to_string (inFormat.channels) + " channels");

    // The file's own sample rate is used, so --rate has no effect on this command.
    lv2host::Instance instance (host, static_cast<double> (inFormat.samplerate), options.block);
    // Queued before the loop, so the settings apply from frame 0 of the first block.
    applySettings (host, instance, options);

    const auto totalFrames = static_cast<size_t> (inFormat.frames);
    const auto outChannels = static_cast<size_t> (info.audioOutputs);
    std::vector<std::vector<float>> in (channels, std::vector<float> (totalFrames));
    std::vector<std::vector<float>> out (outChannels, std::vector<float> (totalFrames));

    // De-interleaves: for stereo, frame 3 of channel 1 is read from index 3 * 2 + 1 = 7.
    for (size_t frame = 0; frame < totalFrames; ++frame)
        for (size_t channel = 0; channel < channels; ++channel)
            in[channel][frame] = interleaved[frame * channels + channel];

    std::vector<const float*> inPointers (channels);
    std::vector<float*> outPointers (outChannels);

    // 1000 frames with --block 512 give runs of 512 and 488 frames; an empty file gives no run, so
    // the latency printed is -1.
    for (size_t start = 0; start < totalFrames; start += static_cast<size_t> (options.block))
    {
        const auto frames = std::min (static_cast<size_t> (options.block), totalFrames - start);

        for (size_t channel = 0; channel < channels; ++channel)
            inPointers[channel] = in[channel].data() + start;

        for (size_t channel = 0; channel < outChannels; ++channel)
            outPointers[channel] = out[channel].data() + start;

        // Each call writes into the matching slice of out, so the output keeps the input's timing
        // and is not shifted by the plug-in's latency.
        instance.run (inPointers.data(), outPointers.data(), static_cast<int> (frames));
    }

    SF_INFO outFormat {};
    outFormat.samplerate = inFormat.samplerate;
    outFormat.channels = static_cast<int> (outChannels);
    // Always 32-bit float WAV, whatever the input's format.
    outFormat.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

    auto* outFile = sf_open (options.files[1].c_str(), SFM_WRITE, &outFormat);

    if (outFile == nullptr)
        throw std::runtime_error ("cannot write " + options.files[1] + ": " + sf_strerror (nullptr));

    std::vector<float> outInterleaved (totalFrames * outChannels);

    for (size_t frame = 0; frame < totalFrames; ++frame)
        for (size_t channel = 0; channel < outChannels; ++channel)
            outInterleaved[frame * outChannels + channel] = out[channel][frame];

    const auto written = sf_writef_float (outFile, outInterleaved.data(), static_cast<sf_count_t> (totalFrames));
    sf_close (outFile);

    if (written != static_cast<sf_count_t> (totalFrames))
        throw std::runtime_error ("short write to " + options.files[1]);

    // The latency is the value from the last block.
    std::cout << "frames\t" << totalFrames << "\n"
              << "latency\t" << instance.getLatency() << "\n";
    return 0;
}

/** The state of an instance with the --set values, saved as Turtle once the plug-in has taken them in. */
std::string saveStateWithSettings (lv2host::Host& host, const Options& options)
{
    lv2host::Instance source (host, options.rate, options.block);
    // The baseline taken before any setting, against which the loop below detects that the plug-in
    // has taken the values in.
    const auto before = source.saveState();
    applySettings (host, source, options);
    // The queued patch:Set messages reach the plug-in only inside this run.
    runSilentBlock (host, source, options.block);
    auto saved = source.saveState();

    // The plug-in copies parameter values into its state from a timer of its own.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (options.settleMs);

    // Polls every 20 ms until the saved Turtle differs from the baseline or --settle-ms runs out;
    // with no --set it does not wait. When the settings equal the current values the text never
    // changes, so it waits the full time and returns the unchanged state without an error.
    while (! options.settings.empty() && saved == before && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        saved = source.saveState();
    }

    return saved;
}

/** Prints what the plug-in announced since the last clear, one "<moment>\tsymbol\tvalue" line each, and clears it. */
void printAnnounced (lv2host::Host& host, lv2host::Instance& instance, const char* moment)
{
    const auto& announced = instance.getAnnouncedValues();

    // Prints in the bundle's parameter order, not the map's URI order; announced URIs that match
    // no listed parameter are never printed but are still cleared.
    for (const auto& parameter : host.getInfo().parameters)
        if (const auto found = announced.find (parameter.uri); found != announced.end())
            std::cout << moment << "\t" << parameter.symbol << "\t" << number (found->second) << "\n";

    instance.clearAnnouncedValues();
}

int announcements (lv2host::Host& host, const Options& options)
{
    // Saved from a separate instance, so the instance below starts without the --set values and
    // only gets them through restoreState.
    const auto saved = saveStateWithSettings (host, options);

    lv2host::Instance instance (host, options.rate, options.block);
    runSilentBlock (host, instance, options.block);
    printAnnounced (host, instance, "on-instantiation");

    // A second block with nothing queued shows what the plug-in announces without being asked.
    runSilentBlock (host, instance, options.block);
    printAnnounced (host, instance, "unasked");

    // Null asks for every parameter at once.
    instance.requestParameterValues (nullptr);
    runSilentBlock (host, instance, options.block);
    printAnnounced (host, instance, "on-get");

    // Skipped when there are no parameters, since back() on an empty vector is undefined.
    if (! host.getInfo().parameters.empty())
    {
        instance.requestParameterValues (&host.getInfo().parameters.back());
        runSilentBlock (host, instance, options.block);
        printAnnounced (host, instance, "on-get-one");
    }

    // Restoring goes through setPortValue and the state interface, and the announcements it causes
    // are collected in the following run.
    instance.restoreState (saved);
    runSilentBlock (host, instance, options.block);
    printAnnounced (host, instance, "after-restore");

    // Clears nothing by itself; only what the plug-in announces in the next block is printed.
    instance.reactivate();
    runSilentBlock (host, instance, options.block);
    printAnnounced (host, instance, "after-reactivation");
    return 0;
}

int stateRoundTrip (lv2host::Host& host, const Options& options)
{
    // The source instance is destroyed inside saveStateWithSettings, so this restore crosses
    // instances.
    const auto saved = saveStateWithSettings (host, options);

    if (options.printState)
        std::cout << saved << "\n";

    lv2host::Instance restored (host, options.rate, options.block);
    // Restored before the first run, so the first block carries whatever the plug-in announces
    // after the restore.
    restored.restoreState (saved);
    runSilentBlock (host, restored, options.block);

    const auto& announced = restored.getAnnouncedValues();

    for (const auto& parameter : host.getInfo().parameters)
    {
        const auto found = announced.find (parameter.uri);
        // A parameter the plug-in did not announce prints its declared default, so the output
        // cannot tell an unannounced value from a restored default.
        const auto value = found != announced.end() ? found->second : parameter.defaultValue;
        std::cout << "value\t" << parameter.symbol << "\t" << number (value) << "\n";
    }

    std::cout << "latency\t" << restored.getLatency() << "\n";
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    try
    {
        const auto options = parseArguments (argc, argv);
        // The bundle is loaded before the command is checked, so a bad path or plug-in URI is
        // reported even for an unknown command.
        lv2host::Host host (options.lv2Path, options.pluginUri);

        if (options.command == "info")
            return describe (host, options);

        if (options.command == "process")
            return process (host, options);

        if (options.command == "state-roundtrip")
            return stateRoundTrip (host, options);

        if (options.command == "announcements")
            return announcements (host, options);

        throw std::runtime_error ("unknown command " + options.command);
    }
    catch (const std::exception& e)
    {
        // Every error, including failures inside a command, is followed by the usage text on
        // stderr.
        std::cerr << "veltraxon-lv2host: " << e.what() << "\n\n"
                  << usage;
        return 1;
    }
}
