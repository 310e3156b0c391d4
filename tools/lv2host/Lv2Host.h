#pragma once

#include "UridMap.h"

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lv2host
{
/** A labelled value that a host offers in a parameter's menu. */
struct ScalePoint
{
    std::string label;
    float value = 0.0f;
};

/** One plug-in parameter as the bundle's Turtle declares it (a patch property, not a port). */
struct ParameterInfo
{
    std::string uri;
    std::string symbol; // the URI's part after "<plug-in URI>:"
    std::string label;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;

    // The literal kinds of lv2:minimum, lv2:maximum and lv2:default: "float", "int", "other" or "none".
    std::string minimumKind, maximumKind, defaultKind;

    std::vector<ScalePoint> scalePoints; // by value
};

/** A preset that the bundle offers for the plug-in. */
struct PresetInfo
{
    std::string uri;
    std::string label; // empty when the preset has none
};

struct PluginInfo
{
    std::string uri;
    std::string name;
    std::string classUri, classLabel; // the plug-in class by which hosts file it
    std::string maintainerEmail;      // the maintainer's foaf:mbox, as an absolute URI
    int audioInputs = 0;
    int audioOutputs = 0;
    std::vector<ParameterInfo> parameters; // in the order the bundle lists them
    std::vector<PresetInfo> presets;       // by URI
};

/** The escaping that turns a parameter ID into the last part of its URI ("AutoGain power" -> "AutoGain_20power"). */
std::string escapeParameterId (const std::string& id);

/** A lilv world that sees only the bundles under one folder, and the plug-in chosen there. */
class Host
{
public:
    /** Loads the bundles under lv2Path only; an empty pluginUri picks the only plug-in there. Throws std::runtime_error. */
    Host (const std::string& lv2Path, const std::string& pluginUri);
    ~Host();

    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

    const PluginInfo& getInfo() const noexcept { return info; }

    /** Finds a parameter by its full URI, its symbol or the plug-in's own parameter ID; null when none matches. */
    const ParameterInfo* findParameter (const std::string& key) const;

    LilvWorld* getWorld() const noexcept { return world; }
    const LilvPlugin* getPlugin() const noexcept { return plugin; }
    UridMap& getUrids() noexcept { return urids; }

private:
    void readParameters();
    void readPresets();

    UridMap urids;
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    PluginInfo info;
};

/** One running instance: features, port buffers, parameter messages and the state interface. */
class Instance
{
public:
    /** Instantiates and activates the plug-in; blocks may hold 1 to maxBlockSize frames. Throws std::runtime_error. */
    Instance (Host& host, double sampleRate, int maxBlockSize);
    ~Instance();

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    /** Queues a patch:Set of a parameter's plain value (its own units), sent at frame 0 of the next run. */
    void setParameter (const ParameterInfo& parameter, float value);

    /** Queues a patch:Get for one parameter, or for all of them when parameter is null, sent with the next run. */
    void requestParameterValues (const ParameterInfo* parameter);

    /** Deactivates and activates the plug-in again, as a host does around a latency probe or a reconfiguration. */
    void reactivate();

    /** Forgets the values the plug-in has announced so far. */
    void clearAnnouncedValues() { announced.clear(); }

    /** Runs one block; in and out hold one pointer per audio input and output. */
    void run (const float* const* in, float* const* out, int numFrames);

    /** The latency the plug-in wrote to its latency port in the last run, in samples (-1 before any run). */
    int getLatency() const noexcept;

    /** Every parameter value the plug-in has announced on its output port, by URI (the last value wins). */
    const std::map<std::string, float>& getAnnouncedValues() const noexcept { return announced; }

    /** Saves the plug-in's state through lilv and returns it as Turtle text. Throws std::runtime_error. */
    std::string saveState();

    /** Restores a state from Turtle text made by saveState. Throws std::runtime_error. */
    void restoreState (const std::string& turtle);

private:
    struct ControlPort
    {
        std::string symbol;
        float value = 0.0f;
    };

    void writeInputSequence();
    void readOutputSequence();
    const void* getPortValue (const char* symbol, uint32_t* size, uint32_t* type);
    void setPortValue (const char* symbol, const void* value, uint32_t size, uint32_t type);

    Host& host;
    const int maxBlockSize;
    LilvInstance* instance = nullptr;

    int32_t minBlockLength = 1, maxBlockLength = 0, sequenceSize = 0;
    float sampleRateOption = 0.0f;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedBlockFeature {};
    std::vector<const LV2_Feature*> features;

    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<uint64_t> sequenceIn, sequenceOut; // 64-bit words keep atoms aligned
    std::vector<std::unique_ptr<ControlPort>> controlPorts;
    const float* latencyValue = nullptr;
    bool hasRun = false;

    std::vector<std::pair<LV2_URID, float>> pendingSets;
    std::vector<LV2_URID> pendingGets; // 0 asks for every parameter
    std::map<std::string, float> announced;

    LV2_URID atomFloat, atomInt, atomUrid, atomObject, atomSequence, atomChunk;
    LV2_URID patchSet, patchGet, patchProperty, patchValue;
};
} // namespace lv2host
