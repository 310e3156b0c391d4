/*
 * Loads an LV2 plug-in with lilv and drives it the way a host does, to check what a bundle
 * describes and how the plug-in behaves. Host builds a lilv world from one LV2 folder, picks the
 * plug-in and fills info with its ports, class, maintainer, parameters in file order and presets.
 * Instance borrows the Host's world, plug-in and URID map, instantiates the plug-in with
 * buffer-size options and connects every port to its own buffer. Calls to setParameter and
 * requestParameterValues only queue messages; run writes them into the atom input, processes one
 * block and collects patch:Set replies into announced. State is saved and restored through lilv
 * with the control ports' values passed by symbol.
 */
#include "Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <serd/serd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace lv2host
{
namespace
{
// Full URIs of the RDF label and value properties, used to read labels and scale point values.
constexpr auto rdfsLabelUri = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr auto rdfValueUri = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";

// Room for one patch:Set per parameter many times over; the plug-in's own minimum is far below.
constexpr size_t sequenceBytes = 1 << 16;

/** Owns a LilvNode for the length of a scope. */
struct Node
{
    explicit Node (LilvNode* n)
        : node (n)
    {
    }
    ~Node() { lilv_node_free (node); }
    // Copying is deleted so each node is freed exactly once.
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
    LilvNode* get() const noexcept { return node; }
    explicit operator bool() const noexcept { return node != nullptr; }
    LilvNode* node;
};

/** How a Turtle literal is typed, as a validator sees it. */
std::string literalKind (const LilvNode* node)
{
    // A missing value reads "none", so an absent bound can be told apart from an integer one.
    if (node == nullptr)
        return "none";

    // Checked before the integer test, so a decimal literal such as 3.0 reads "float" while 3
    // reads "int".
    if (lilv_node_is_float (node))
        return "float";

    return lilv_node_is_int (node) ? "int" : "other";
}

// Accepts both float and integer literals, so "lv2:maximum 3" gives 3.0f; a missing node or any
// other literal gives fallback.
float nodeAsFloat (const LilvNode* node, float fallback)
{
    if (node != nullptr && (lilv_node_is_float (node) || lilv_node_is_int (node)))
        return lilv_node_as_float (node);

    return fallback;
}

/** Collects, in document order, the objects of "<plugin> patch:writable ?x" in one Turtle file. */
struct WritableReader
{
    // Compared with the expanded subject of each statement; set by the caller before read.
    std::string pluginUri;
    // Lives only for one read call, holding the base URI and prefixes seen so far in that file.
    SerdEnv* env = nullptr;
    std::vector<std::string> found;

    // Resolves prefixed names and relative URIs against env; when serd cannot expand, a URI node
    // is kept as written and anything else becomes an empty string, which matches no URI.
    std::string expand (const SerdNode* node) const
    {
        SerdNode expanded = serd_env_expand_node (env, node);

        if (expanded.buf == nullptr)
            return node->type == SERD_URI ? std::string (reinterpret_cast<const char*> (node->buf), node->n_bytes)
                                          : std::string();

        std::string result (reinterpret_cast<const char*> (expanded.buf), expanded.n_bytes);
        serd_node_free (&expanded);
        return result;
    }

    // Appends to found on every call, so reading several files collects their objects one file
    // after another, in statement order within each.
    void read (const std::string& fileUri)
    {
        SerdNode base = serd_node_from_string (SERD_URI, reinterpret_cast<const uint8_t*> (fileUri.c_str()));
        env = serd_env_new (&base);

        // The base and prefix callbacks update env as the file declares them, so later statements
        // expand against the right names.
        auto* reader = serd_reader_new (
            SERD_TURTLE, this, nullptr,
            [] (void* handle, const SerdNode* uri) { return serd_env_set_base_uri (static_cast<WritableReader*> (handle)->env, uri); },
            [] (void* handle, const SerdNode* name, const SerdNode* uri) { return serd_env_set_prefix (static_cast<WritableReader*> (handle)->env, name, uri); },
            [] (void* handle, SerdStatementFlags, const SerdNode*, const SerdNode* subject,
                const SerdNode* predicate, const SerdNode* object, const SerdNode*, const SerdNode*) {
                auto& self = *static_cast<WritableReader*> (handle);

                if (self.expand (predicate) == LV2_PATCH__writable && self.expand (subject) == self.pluginUri)
                    self.found.push_back (self.expand (object));

                return SERD_SUCCESS;
            },
            nullptr);

        serd_reader_read_file (reader, reinterpret_cast<const uint8_t*> (fileUri.c_str()));
        serd_reader_free (reader);
        serd_env_free (env);
        env = nullptr;
    }
};
} // namespace

// Turns a parameter id into symbol characters: letters, digits, underscore and hyphen stay; . ~ (
// ) become one underscore; every other byte becomes an underscore plus two upper-case hex digits,
// so "gain dB" gives "gain_20dB" and "a/b" gives "a_2Fb".
std::string escapeParameterId (const std::string& id)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;

    for (const auto byte : id)
    {
        const auto c = static_cast<unsigned char> (byte);

        if (std::isalnum (c) || c == '_' || c == '-')
            result += static_cast<char> (c);
        else if (c == '.' || c == '~' || c == '(' || c == ')')
            result += '_';
        else
            result += { '_', hex[c >> 4], hex[c & 15] };
    }

    // A first character that is a digit or hyphen is replaced, not prefixed, so "2x" gives "_x".
    if (! result.empty() && (std::isdigit (static_cast<unsigned char> (result[0])) || result[0] == '-'))
        result[0] = '_';

    return result;
}

//==============================================================================
Host::Host (const std::string& lv2Path, const std::string& pluginUri)
    : world (lilv_world_new())
{
    if (world == nullptr)
        throw std::runtime_error ("lilv could not make a world");

    if (! lv2Path.empty())
    {
        // Only this folder: the machine may hold other bundles, even other builds of this plug-in.
        // lilv turns each folder into a file URI, which only works for absolute paths.
        const auto absolute = std::filesystem::absolute (lv2Path).lexically_normal().string();
        Node path (lilv_new_string (world, absolute.c_str()));
        lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path.get());
    }

    // A host's LV2 path also holds the LV2 specifications, from which lilv learns the plug-in
    // classes; without the core one every plug-in would read as a plain lv2:Plugin.
    for (const auto* folder : { "/usr/lib/lv2/core.lv2/", "/usr/local/lib/lv2/core.lv2/", "/usr/lib/x86_64-linux-gnu/lv2/core.lv2/" })
    {
        // Only the first of these folders that holds a manifest is loaded.
        if (std::filesystem::exists (std::filesystem::path (folder) / "manifest.ttl"))
        {
            Node bundle (lilv_new_file_uri (world, nullptr, folder));
            lilv_world_load_bundle (world, bundle.get());
            break;
        }
    }

    // Scans the LV2 path after the core bundle has been loaded by hand.
    lilv_world_load_all (world);

    const auto* plugins = lilv_world_get_all_plugins (world);

    // With no URI given, the path must hold exactly one plug-in.
    if (pluginUri.empty())
    {
        if (lilv_plugins_size (plugins) != 1)
            throw std::runtime_error ("expected exactly one plug-in under the LV2 path, found " + std::to_string (lilv_plugins_size (plugins)));

        plugin = lilv_plugins_get (plugins, lilv_plugins_begin (plugins));
    }
    else
    {
        Node uri (lilv_new_uri (world, pluginUri.c_str()));
        plugin = lilv_plugins_get_by_uri (plugins, uri.get());

        if (plugin == nullptr)
            throw std::runtime_error ("no plug-in " + pluginUri + " under the LV2 path");
    }

    info.uri = lilv_node_as_uri (lilv_plugin_get_uri (plugin));

    if (Node name (lilv_plugin_get_name (plugin)); name)
        info.name = lilv_node_as_string (name.get());

    Node audioPort (lilv_new_uri (world, LV2_CORE__AudioPort));
    Node inputPort (lilv_new_uri (world, LV2_CORE__InputPort));
    Node outputPort (lilv_new_uri (world, LV2_CORE__OutputPort));

    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);

        // Audio ports that are neither input nor output are counted in neither total.
        if (! lilv_port_is_a (plugin, port, audioPort.get()))
            continue;

        if (lilv_port_is_a (plugin, port, inputPort.get()))
            ++info.audioInputs;
        else if (lilv_port_is_a (plugin, port, outputPort.get()))
            ++info.audioOutputs;
    }

    // The class may be missing, in which case classUri and classLabel keep their defaults.
    if (const auto* pluginClass = lilv_plugin_get_class (plugin))
    {
        info.classUri = lilv_node_as_uri (lilv_plugin_class_get_uri (pluginClass));
        info.classLabel = lilv_node_as_string (lilv_plugin_class_get_label (pluginClass));
    }

    if (Node email (lilv_plugin_get_author_email (plugin)); email)
        info.maintainerEmail = lilv_node_as_string (email.get());

    // Both readers rely on info.uri, set above, and append to info, so they run once and after it.
    readParameters();
    readPresets();
}

Host::~Host()
{
    lilv_world_free (world);
}

// Builds info.parameters in the order the bundle's data files list the patch:writable properties,
// then fills each entry by lilv queries.
void Host::readParameters()
{
    // lilv answers queries as unordered sets; the host order is the order the bundle writes them in.
    WritableReader reader;
    reader.pluginUri = info.uri;

    const auto* dataUris = lilv_plugin_get_data_uris (plugin);

    LILV_FOREACH (nodes, i, dataUris)
    reader.read (lilv_node_as_uri (lilv_nodes_get (dataUris, i)));

    Node label (lilv_new_uri (world, rdfsLabelUri));
    Node minimum (lilv_new_uri (world, LV2_CORE__minimum));
    Node maximum (lilv_new_uri (world, LV2_CORE__maximum));
    Node defaultValue (lilv_new_uri (world, LV2_CORE__default));
    Node scalePoint (lilv_new_uri (world, LV2_CORE__scalePoint));
    Node value (lilv_new_uri (world, rdfValueUri));
    const auto prefix = info.uri + ":";

    for (const auto& uri : reader.found)
    {
        // A property listed twice keeps only its first entry.
        if (std::any_of (info.parameters.begin(), info.parameters.end(), [&] (const auto& p) { return p.uri == uri; }))
            continue;

        ParameterInfo parameter;
        parameter.uri = uri;
        // The symbol is the URI with the plug-in URI and a colon stripped: plug-in "urn:p" and
        // property "urn:p:gain" give "gain"; any other URI is kept whole.
        parameter.symbol = uri.compare (0, prefix.size(), prefix) == 0 ? uri.substr (prefix.size()) : uri;

        Node subject (lilv_new_uri (world, uri.c_str()));

        if (Node text (lilv_world_get (world, subject.get(), label.get(), nullptr)); text)
            parameter.label = lilv_node_as_string (text.get());

        Node low (lilv_world_get (world, subject.get(), minimum.get(), nullptr));
        Node high (lilv_world_get (world, subject.get(), maximum.get(), nullptr));
        Node initial (lilv_world_get (world, subject.get(), defaultValue.get(), nullptr));
        parameter.minimum = nodeAsFloat (low.get(), 0.0f);
        // A missing range reads as 0..1 and a missing default as the minimum.
        parameter.maximum = nodeAsFloat (high.get(), 1.0f);
        parameter.defaultValue = nodeAsFloat (initial.get(), parameter.minimum);
        parameter.minimumKind = literalKind (low.get());
        parameter.maximumKind = literalKind (high.get());
        parameter.defaultKind = literalKind (initial.get());

        auto* points = lilv_world_find_nodes (world, subject.get(), scalePoint.get(), nullptr);

        LILV_FOREACH (nodes, p, points)
        {
            const auto* point = lilv_nodes_get (points, p);
            Node pointLabel (lilv_world_get (world, point, label.get(), nullptr));
            Node pointValue (lilv_world_get (world, point, value.get(), nullptr));

            // Scale points lacking a label or a value are dropped.
            if (pointLabel && pointValue)
                parameter.scalePoints.push_back ({ lilv_node_as_string (pointLabel.get()), nodeAsFloat (pointValue.get(), 0.0f) });
        }

        lilv_nodes_free (points);
        // lilv returns the scale points unordered, so they are sorted by value to be compared
        // stably.
        std::sort (parameter.scalePoints.begin(), parameter.scalePoints.end(), [] (const auto& a, const auto& b) { return a.value < b.value; });

        info.parameters.push_back (std::move (parameter));
    }
}

void Host::readPresets()
{
    // As a host fills its preset menu: the presets related to the plug-in, each with its label.
    Node presetClass (lilv_new_uri (world, LV2_PRESETS__Preset));
    Node label (lilv_new_uri (world, rdfsLabelUri));
    auto* presets = lilv_plugin_get_related (plugin, presetClass.get());

    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        // Loads the preset's own data so its label can be read.
        lilv_world_load_resource (world, preset);

        PresetInfo entry;
        entry.uri = lilv_node_as_uri (preset);

        if (Node text (lilv_world_get (world, preset, label.get(), nullptr)); text)
            entry.label = lilv_node_as_string (text.get());

        info.presets.push_back (std::move (entry));
    }

    lilv_nodes_free (presets);
    // Sorted by URI so the list does not depend on lilv's set order.
    std::sort (info.presets.begin(), info.presets.end(), [] (const auto& a, const auto& b) { return a.uri < b.uri; });
}

// Tries the URI and the symbol as given before the escaped form, so "gain.db" still finds the
// symbol "gain_db"; the pointer refers into info.parameters and holds while that vector is
// unchanged.
const ParameterInfo* Host::findParameter (const std::string& key) const
{
    for (const auto& parameter : info.parameters)
        if (parameter.uri == key || parameter.symbol == key)
            return &parameter;

    const auto escaped = escapeParameterId (key);

    for (const auto& parameter : info.parameters)
        if (parameter.symbol == escaped)
            return &parameter;

    return nullptr;
}

//==============================================================================
Instance::Instance (Host& h, double sampleRate, int maxBlock)
    : host (h)
    , maxBlockSize (maxBlock)
{
    if (maxBlockSize < 1)
        throw std::runtime_error ("the block size must be at least 1");

    // Maps each URID once; the atom writers and readers below compare against these numbers.
    auto& urids = host.getUrids();
    atomFloat = urids.map (LV2_ATOM__Float);
    atomInt = urids.map (LV2_ATOM__Int);
    atomUrid = urids.map (LV2_ATOM__URID);
    atomObject = urids.map (LV2_ATOM__Object);
    atomSequence = urids.map (LV2_ATOM__Sequence);
    atomChunk = urids.map (LV2_ATOM__Chunk);
    patchSet = urids.map (LV2_PATCH__Set);
    patchGet = urids.map (LV2_PATCH__Get);
    patchProperty = urids.map (LV2_PATCH__property);
    patchValue = urids.map (LV2_PATCH__value);

    // The options hold pointers to these members, so the values live in the Instance for as long
    // as the plug-in may read them.
    maxBlockLength = maxBlockSize;
    sequenceSize = static_cast<int32_t> (sequenceBytes);
    sampleRateOption = static_cast<float> (sampleRate);

    const auto option = [&] (const char* key, LV2_URID type, const void* value) {
        return LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, urids.map (key), sizeof (int32_t), type, value };
    };

    // The nominal block length is given as the maximum; the last, all-zero entry ends the list.
    options = { option (LV2_BUF_SIZE__minBlockLength, atomInt, &minBlockLength),
                option (LV2_BUF_SIZE__maxBlockLength, atomInt, &maxBlockLength),
                option (LV2_BUF_SIZE__nominalBlockLength, atomInt, &maxBlockLength),
                option (LV2_BUF_SIZE__sequenceSize, atomInt, &sequenceSize),
                option (LV2_PARAMETERS__sampleRate, atomFloat, &sampleRateOption),
                LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };

    mapFeature = { LV2_URID__map, urids.getMapFeature() };
    unmapFeature = { LV2_URID__unmap, urids.getUnmapFeature() };
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    boundedBlockFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // Null-terminated, as lilv_plugin_instantiate expects; the same array is passed again when
    // state is saved or restored.
    features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedBlockFeature, nullptr };

    instance = lilv_plugin_instantiate (host.getPlugin(), sampleRate, features.data());

    if (instance == nullptr)
        throw std::runtime_error ("the plug-in refused to instantiate");

    auto* world = host.getWorld();
    const auto* plugin = host.getPlugin();
    Node audioPort (lilv_new_uri (world, LV2_CORE__AudioPort));
    Node controlPort (lilv_new_uri (world, LV2_CORE__ControlPort));
    Node atomPort (lilv_new_uri (world, LV2_ATOM__AtomPort));
    Node inputPort (lilv_new_uri (world, LV2_CORE__InputPort));
    Node outputPort (lilv_new_uri (world, LV2_CORE__OutputPort));

    // -1 stands for no latency port and never matches an index.
    const auto latencyIndex = lilv_plugin_has_latency (plugin) ? static_cast<int64_t> (lilv_plugin_get_latency_port_index (plugin))
                                                               : int64_t { -1 };

    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        const bool isInput = lilv_port_is_a (plugin, port, inputPort.get());

        if (lilv_port_is_a (plugin, port, audioPort.get()))
        {
            auto& buffers = isInput ? audioIn : audioOut;
            // Each buffer holds maxBlockSize floats; moving the outer vector keeps each inner
            // buffer's storage, so the pointer handed to the plug-in stays valid.
            buffers.emplace_back (static_cast<size_t> (maxBlockSize), 0.0f);
            lilv_instance_connect_port (instance, i, buffers.back().data());
        }
        else if (lilv_port_is_a (plugin, port, atomPort.get()))
        {
            auto& buffer = isInput ? sequenceIn : sequenceOut;

            if (! buffer.empty())
                throw std::runtime_error ("the plug-in has more than one atom port each way");

            // Held as uint64_t so the atom buffer is 8-byte aligned; its size in bytes is still
            // sequenceBytes.
            buffer.assign (sequenceBytes / sizeof (uint64_t), 0);
            lilv_instance_connect_port (instance, i, buffer.data());
        }
        else if (lilv_port_is_a (plugin, port, controlPort.get()))
        {
            // Kept on the heap so the address connected to the plug-in stays fixed as controlPorts
            // grows.
            auto control = std::make_unique<ControlPort>();
            control->symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));

            LilvNode* initial = nullptr;
            lilv_port_get_range (plugin, port, &initial, nullptr, nullptr);
            // Starts at the port's default, or 0 when it has none.
            control->value = nodeAsFloat (initial, 0.0f);
            lilv_node_free (initial);

            lilv_instance_connect_port (instance, i, &control->value);

            // The latency port is an output control port, so its value is read only after run.
            if (static_cast<int64_t> (i) == latencyIndex)
                latencyValue = &control->value;

            controlPorts.push_back (std::move (control));
        }
        else if (! lilv_port_is_a (plugin, port, outputPort.get()))
        {
            throw std::runtime_error ("the plug-in has a port of a kind this host does not know");
        }
    }

    lilv_instance_activate (instance);
}

Instance::~Instance()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

// Only queues the value; it reaches the plug-in as a patch:Set on the next run, unclamped.
void Instance::setParameter (const ParameterInfo& parameter, float value)
{
    pendingSets.emplace_back (host.getUrids().map (parameter.uri.c_str()), value);
}

void Instance::reactivate()
{
    lilv_instance_deactivate (instance);
    lilv_instance_activate (instance);
}

// A null parameter queues a patch:Get with no property, which asks for every parameter.
void Instance::requestParameterValues (const ParameterInfo* parameter)
{
    pendingGets.push_back (parameter != nullptr ? host.getUrids().map (parameter->uri.c_str()) : 0);
}

// Writes all queued sets, then all gets, each at frame 0, into the input sequence and empties both
// queues.
void Instance::writeInputSequence()
{
    if (sequenceIn.empty())
        return;

    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, host.getUrids().getMapFeature());
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (sequenceIn.data()), sequenceBytes);

    LV2_Atom_Forge_Frame sequenceFrame;
    lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);

    for (const auto& [property, value] : pendingSets)
    {
        LV2_Atom_Forge_Frame objectFrame;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &objectFrame, 0, patchSet);
        lv2_atom_forge_key (&forge, patchProperty);
        lv2_atom_forge_urid (&forge, property);
        lv2_atom_forge_key (&forge, patchValue);
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &objectFrame);
    }

    for (const auto property : pendingGets)
    {
        LV2_Atom_Forge_Frame objectFrame;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &objectFrame, 0, patchGet);

        if (property != 0)
        {
            lv2_atom_forge_key (&forge, patchProperty);
            lv2_atom_forge_urid (&forge, property);
        }

        lv2_atom_forge_pop (&forge, &objectFrame);
    }

    lv2_atom_forge_pop (&forge, &sequenceFrame);
    pendingSets.clear();
    pendingGets.clear();
}

// Keeps only patch:Set objects with a URID property and a float value; a later message for the
// same URI overwrites the earlier one in announced.
void Instance::readOutputSequence()
{
    if (sequenceOut.empty())
        return;

    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (sequenceOut.data());

    if (sequence->atom.type != atomSequence)
        return;

    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != atomObject)
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != patchSet)
            continue;

        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, patchProperty, &property, patchValue, &value, 0);

        if (property == nullptr || value == nullptr || property->type != atomUrid || value->type != atomFloat)
            continue;

        if (const auto* uri = host.getUrids().unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body))
            announced[uri] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
    }
}

// Each of in and out must point to as many channels as the plug-in has audio inputs and outputs.
void Instance::run (const float* const* in, float* const* out, int numFrames)
{
    if (numFrames < 1 || numFrames > maxBlockSize)
        throw std::runtime_error ("a block must hold 1 to " + std::to_string (maxBlockSize) + " frames");

    for (size_t channel = 0; channel < audioIn.size(); ++channel)
        std::copy (in[channel], in[channel] + numFrames, audioIn[channel].begin());

    writeInputSequence();

    if (! sequenceOut.empty())
    {
        // The output port starts as an empty chunk whose size tells the plug-in its room.
        auto* atom = reinterpret_cast<LV2_Atom*> (sequenceOut.data());
        atom->type = atomChunk;
        // The body room is the buffer less its header, 65536 - 8 = 65528 bytes.
        atom->size = static_cast<uint32_t> (sequenceBytes - sizeof (LV2_Atom));
    }

    lilv_instance_run (instance, static_cast<uint32_t> (numFrames));
    // Marks that latency can now be read from the latency port.
    hasRun = true;

    for (size_t channel = 0; channel < audioOut.size(); ++channel)
        std::copy (audioOut[channel].begin(), audioOut[channel].begin() + numFrames, out[channel]);

    readOutputSequence();

    if (! sequenceIn.empty())
    {
        // An empty sequence until the next messages are queued.
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (sequenceIn.data());
        sequence->atom.type = atomSequence;
        sequence->atom.size = sizeof (LV2_Atom_Sequence_Body);
        // Resets the input so a block without queued messages sends an empty sequence.
        sequence->body = { 0, 0 };
    }
}

int Instance::getLatency() const noexcept
{
    if (latencyValue == nullptr || ! hasRun)
        return -1;

    return static_cast<int> (std::lround (*latencyValue));
}

// The port value callback for saving state: any control port but the latency port matches its
// symbol; an unknown symbol gives size 0, type 0 and null.
const void* Instance::getPortValue (const char* symbol, uint32_t* size, uint32_t* type)
{
    for (const auto& control : controlPorts)
    {
        if (control->symbol == symbol && &control->value != latencyValue)
        {
            *size = sizeof (float);
            *type = atomFloat;
            return &control->value;
        }
    }

    *size = 0;
    *type = 0;
    return nullptr;
}

// The matching callback for restoring: only float values of float size are taken, written to every
// control port with the symbol and never to the latency port.
void Instance::setPortValue (const char* symbol, const void* value, uint32_t size, uint32_t type)
{
    if (type != atomFloat || size != sizeof (float))
        return;

    for (const auto& control : controlPorts)
        if (control->symbol == symbol && &control->value != latencyValue)
            std::memcpy (&control->value, value, sizeof (float));
}

std::string Instance::saveState()
{
    auto& urids = host.getUrids();

    // No directories are passed and the state is flagged plain and portable, so everything stays
    // in the returned text.
    auto* state = lilv_state_new_from_instance (
        host.getPlugin(), instance, urids.getMapFeature(), nullptr, nullptr, nullptr, nullptr,
        [] (const char* symbol, void* self, uint32_t* size, uint32_t* type) { return static_cast<Instance*> (self)->getPortValue (symbol, size, type); },
        this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());

    if (state == nullptr)
        throw std::runtime_error ("the plug-in's state could not be saved");

    char* text = lilv_state_to_string (host.getWorld(), urids.getMapFeature(), urids.getUnmapFeature(), state,
                                       "urn:veltraxon:lv2host:state", nullptr);
    lilv_state_free (state);

    if (text == nullptr)
        throw std::runtime_error ("the plug-in's state could not be written as Turtle");

    // The text was allocated by lilv, so it is copied before lilv_free releases it.
    std::string result (text);
    lilv_free (text);
    return result;
}

void Instance::restoreState (const std::string& turtle)
{
    auto* state = lilv_state_new_from_string (host.getWorld(), host.getUrids().getMapFeature(), turtle.c_str());

    if (state == nullptr)
        throw std::runtime_error ("the state text could not be read");

    // Control ports are set through setPortValue, and the plug-in's own state through the same
    // features it was made with.
    lilv_state_restore (
        state, instance,
        [] (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type) { static_cast<Instance*> (self)->setPortValue (symbol, value, size, type); },
        this, 0, features.data());

    lilv_state_free (state);
}
} // namespace lv2host
