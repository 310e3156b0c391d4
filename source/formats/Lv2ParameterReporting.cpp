// The LV2 entry points: JUCE's LV2 wrapper, plus the parameter values that it never reports.
//
// JUCE 7.0.5's wrapper exposes the parameters as patch properties, but it ignores patch:Get and only
// sends patch:Set for a parameter that changes on the plug-in's side. A host that shows generic
// controls therefore never learns the values of a new instance, nor those of a restored state
// that equal the values before it. This layer wraps the wrapper's descriptors without touching its
// sources (the build renames JUCE's two entry points, see cmake/Bundles.cmake) and, on the control
// output port, sends a patch:Set for every parameter on the first run after each activation and
// after each state restore, and for the asked parameter (or all of them) in answer to a patch:Get.
// Every activation, because a host may run a new instance once on its own to learn its latency
// and read nothing else from that run (Ardour activates, runs, deactivates and activates again).
//
// The values come from the processor's parameters, read as JUCE's wrapper reads them when it
// reports a change: atomics only, so the audio thread neither locks nor allocates here.

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

extern "C" const LV2_Descriptor* juceLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* juceLv2uiDescriptor (uint32_t index);
extern "C" juce::AudioProcessor* __real__Z18createPluginFilterv();

namespace
{
// JUCE's wrapper makes its processor inside its instantiate call, on the calling thread; the
// linker routes that call through here (--wrap), so instantiate can find the processor it made.
thread_local juce::AudioProcessor* processorJustCreated = nullptr;

/** The parameter's URI as JUCE's wrapper writes it into the bundle: "<plug-in URI>:<escaped ID>". */
juce::String parameterUri (const juce::AudioProcessorParameter& parameter)
{
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter);
    const auto escaped = juce::URL::addEscapeChars (withId != nullptr ? withId->paramID : juce::String (parameter.getParameterIndex()), true);
    juce::String name;

    for (int i = 0; i < escaped.length(); ++i)
    {
        const auto c = escaped[i];
        const bool allowed = juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || (i > 0 && c == '-');
        name += allowed && (i > 0 || ! juce::CharacterFunctions::isDigit (c)) ? juce::String::charToString (c) : "_";
    }

    return juce::String (JucePlugin_LV2URI) + ":" + name;
}

class ReportingInstance
{
public:
    ReportingInstance (LV2_Handle juceInstance, juce::AudioProcessor& processorToReport, const LV2_URID_Map& map)
        : inner (juceInstance)
        , parameters (processorToReport.getParameters())
        , controlPortIndex (static_cast<uint32_t> (processorToReport.getTotalNumInputChannels() + processorToReport.getTotalNumOutputChannels()))
        , requested (static_cast<size_t> (parameters.size()), false)
    {
        const auto urid = [&] (const char* uri) { return map.map (map.handle, uri); };

        for (auto* parameter : parameters)
            parameterUrids.push_back (urid (parameterUri (*parameter).toRawUTF8()));

        pluginUrid = urid (JucePlugin_LV2URI);
        atomObject = urid (LV2_ATOM__Object);
        atomSequence = urid (LV2_ATOM__Sequence);
        atomUrid = urid (LV2_ATOM__URID);
        patchGet = urid (LV2_PATCH__Get);
        patchSet = urid (LV2_PATCH__Set);
        patchSubject = urid (LV2_PATCH__subject);
        patchProperty = urid (LV2_PATCH__property);
        patchValue = urid (LV2_PATCH__value);
        lv2_atom_forge_init (&forge, const_cast<LV2_URID_Map*> (&map));
    }

    LV2_Handle getJuceInstance() const noexcept { return inner; }

    void connect (uint32_t port, void* data)
    {
        if (port == controlPortIndex)
            controlIn = static_cast<const LV2_Atom_Sequence*> (data);
        else if (port == controlPortIndex + 1)
            controlOut = static_cast<LV2_Atom_Sequence*> (data);
    }

    /** Every parameter is reported at the end of the next run. Any thread. */
    void reportAll() noexcept { reportAllPending.store (true); }

    /** Reads the patch:Get messages of this run; call before JUCE's run, which may reuse the input. */
    void readRequests() noexcept
    {
        outputRoom = controlOut != nullptr ? controlOut->atom.size : 0;

        if (controlIn == nullptr || controlIn->atom.type != atomSequence)
            return;

        LV2_ATOM_SEQUENCE_FOREACH (controlIn, event)
        {
            if (event->body.type != atomObject)
                continue;

            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

            if (object->body.otype != patchGet)
                continue;

            const LV2_Atom* subject = nullptr;
            const LV2_Atom* property = nullptr;
            lv2_atom_object_get (object, patchSubject, &subject, patchProperty, &property, 0);

            if (subject != nullptr && (subject->type != atomUrid || reinterpret_cast<const LV2_Atom_URID*> (subject)->body != pluginUrid))
                continue;

            if (property == nullptr)
            {
                reportAll();
                continue;
            }

            if (property->type != atomUrid)
                continue;

            const auto asked = reinterpret_cast<const LV2_Atom_URID*> (property)->body;

            for (size_t i = 0; i < parameterUrids.size(); ++i)
                if (parameterUrids[i] == asked)
                    requested[i] = true;
        }
    }

    /** Appends the reports after the events that JUCE's run wrote to the control output. */
    void writeReports() noexcept
    {
        const bool all = reportAllPending.exchange (false);

        if (controlOut == nullptr || controlOut->atom.type != atomSequence)
            return;

        // JUCE's forge was given the room the host announced, counted from the buffer's start.
        const auto used = sizeof (LV2_Atom) + lv2_atom_pad_size (controlOut->atom.size);

        if (outputRoom <= used)
        {
            if (all)
                reportAll();

            return;
        }

        auto* end = reinterpret_cast<uint8_t*> (controlOut) + used;
        lv2_atom_forge_set_buffer (&forge, end, outputRoom - used);

        for (size_t i = 0; i < parameterUrids.size(); ++i)
        {
            if (! (all || requested[i]))
                continue;

            requested[i] = false;
            const auto* parameter = parameters.getUnchecked (static_cast<int> (i));
            const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
            const auto value = ranged != nullptr ? ranged->convertFrom0to1 (ranged->getValue()) : parameter->getValue();

            const auto start = forge.offset;
            LV2_Atom_Forge_Frame frame;
            bool written = lv2_atom_forge_frame_time (&forge, 0) != 0 && lv2_atom_forge_object (&forge, &frame, 0, patchSet) != 0;
            written = written && lv2_atom_forge_key (&forge, patchProperty) != 0 && lv2_atom_forge_urid (&forge, parameterUrids[i]) != 0;
            written = written && lv2_atom_forge_key (&forge, patchValue) != 0 && lv2_atom_forge_float (&forge, value) != 0;

            if (! written)
            {
                // No room left: the sequence keeps the whole events before this one; the rest waits
                // for the next run.
                forge.offset = start;
                forge.stack = nullptr;
                requested[i] = true;
                continue;
            }

            lv2_atom_forge_pop (&forge, &frame);
        }

        controlOut->atom.size = static_cast<uint32_t> (used - sizeof (LV2_Atom) + forge.offset);
    }

private:
    LV2_Handle inner;
    const juce::Array<juce::AudioProcessorParameter*>& parameters;
    const uint32_t controlPortIndex;

    std::vector<LV2_URID> parameterUrids;
    std::vector<bool> requested;
    std::atomic<bool> reportAllPending { false };

    const LV2_Atom_Sequence* controlIn = nullptr;
    LV2_Atom_Sequence* controlOut = nullptr;
    size_t outputRoom = 0;

    LV2_Atom_Forge forge {};
    LV2_URID pluginUrid = 0, atomObject = 0, atomSequence = 0, atomUrid = 0;
    LV2_URID patchGet = 0, patchSet = 0, patchSubject = 0, patchProperty = 0, patchValue = 0;
};

ReportingInstance& self (LV2_Handle handle)
{
    return *static_cast<ReportingInstance*> (handle);
}

const LV2_Descriptor& juceDescriptor()
{
    return *juceLv2Descriptor (0);
}

const LV2_State_Interface* juceStateInterface()
{
    return static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
}

const LV2_Feature* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return *feature;

    return nullptr;
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
{
    const auto* mapFeature = findFeature (features, LV2_URID__map);

    if (mapFeature == nullptr)
        return nullptr;

    processorJustCreated = nullptr;
    const auto& wrapped = juceDescriptor();
    auto* inner = wrapped.instantiate (&wrapped, sampleRate, bundlePath, features);
    auto* processor = std::exchange (processorJustCreated, nullptr);

    if (inner == nullptr || processor == nullptr)
    {
        if (inner != nullptr)
            wrapped.cleanup (inner);

        return nullptr;
    }

    return new ReportingInstance (inner, *processor, *static_cast<const LV2_URID_Map*> (mapFeature->data));
}

const void* extensionData (const char* uri)
{
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
    {
        static const LV2_State_Interface state {
            [] (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle stateHandle, uint32_t flags, const LV2_Feature* const* features) { return juceStateInterface()->save (self (handle).getJuceInstance(), store, stateHandle, flags, features); },
            [] (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle stateHandle, uint32_t flags, const LV2_Feature* const* features) {
                const auto status = juceStateInterface()->restore (self (handle).getJuceInstance(), retrieve, stateHandle, flags, features);
                self (handle).reportAll();
                return status;
            }
        };

        return juceStateInterface() != nullptr ? &state : nullptr;
    }

    // Everything else JUCE offers takes no instance (its Turtle writer), so it passes unchanged;
    // an interface on JUCE's instance would need wrapping like the state interface above.
    if (std::strcmp (uri, "https://lv2-extensions.juce.com/turtle_recall") == 0)
        return juceDescriptor().extension_data (uri);

    return nullptr;
}

LV2UI_Handle instantiateUi (const LV2UI_Descriptor* descriptor, const char* pluginUri, const char* bundlePath,
                            LV2UI_Write_Function writeFunction, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    // JUCE's editor reaches its processor through instance access: hand it JUCE's own instance.
    std::vector<LV2_Feature> copies;
    std::vector<const LV2_Feature*> pointers;

    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        copies.push_back (**feature);

    for (auto& feature : copies)
    {
        if (std::strcmp (feature.URI, LV2_INSTANCE_ACCESS_URI) == 0 && feature.data != nullptr)
            feature.data = self (feature.data).getJuceInstance();

        pointers.push_back (&feature);
    }

    pointers.push_back (nullptr);
    const auto* wrapped = juceLv2uiDescriptor (0);
    return wrapped->instantiate (descriptor, pluginUri, bundlePath, writeFunction, controller, widget, pointers.data());
}
} // namespace

extern "C" juce::AudioProcessor* __wrap__Z18createPluginFilterv()
{
    processorJustCreated = __real__Z18createPluginFilterv();
    return processorJustCreated;
}

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || juceLv2Descriptor (0) == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor {
        juceDescriptor().URI,
        instantiate,
        [] (LV2_Handle handle, uint32_t port, void* data) {
            self (handle).connect (port, data);
            juceDescriptor().connect_port (self (handle).getJuceInstance(), port, data);
        },
        [] (LV2_Handle handle) {
            juceDescriptor().activate (self (handle).getJuceInstance());
            self (handle).reportAll();
        },
        [] (LV2_Handle handle, uint32_t frames) {
            auto& instance = self (handle);
            instance.readRequests();
            juceDescriptor().run (instance.getJuceInstance(), frames);
            instance.writeReports();
        },
        [] (LV2_Handle handle) { juceDescriptor().deactivate (self (handle).getJuceInstance()); },
        [] (LV2_Handle handle) {
            juceDescriptor().cleanup (self (handle).getJuceInstance());
            delete &self (handle);
        },
        extensionData
    };

    return &descriptor;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    const auto* wrapped = juceLv2uiDescriptor (index);

    if (wrapped == nullptr)
        return nullptr;

    static const LV2UI_Descriptor descriptor = [wrapped] {
        auto copy = *wrapped;
        copy.instantiate = instantiateUi;
        return copy;
    }();

    return &descriptor;
}
