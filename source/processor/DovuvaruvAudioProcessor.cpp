#include "DovuvaruvAudioProcessor.h"
#include "DovuvaruvAudioProcessorEditor.h"
#include "ParameterIds.h"
#include "StateStream.h"

#include <charconv>
#include <cmath>

namespace
{
juce::File getPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Morvandel/Presets/Veltraxon/");
}

// A stored number, or text that is one number and nothing else (XML keeps every property as
// text); NaN and text such as "inf" or "50 dB" are no number here.
bool readNumber (const juce::var& value, double& number)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
    {
        number = static_cast<double> (value);
        return ! std::isnan (number);
    }

    if (! value.isString())
        return false;

    // Parsed the same way whatever locale the host has set.
    const auto text = value.toString().toStdString();
    const auto* begin = text.data();
    const auto* end = begin + text.size();

    if (begin != end && *begin == '+' && (end - begin < 2 || begin[1] != '-'))
        ++begin;

    const auto [stop, error] = std::from_chars (begin, end, number, std::chars_format::general);
    return error == std::errc() && stop == end && begin != end && std::isfinite (number);
}

// The framework clamps a restored value into its parameter's range, but a NaN passes its
// clamps untouched and a value of another type converts to whatever it happens to be.
// A value that is not a number is dropped (the parameter takes its default, as for a
// missing value); a number outside the range is brought to the nearest end of it.
void keepValuesInRange (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    for (auto child : tree)
    {
        auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString());

        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        double number = 0.0;

        if (! readNumber (child.getProperty (valueProperty), number))
        {
            child.removeProperty (valueProperty, nullptr);
            continue;
        }

        // A number that came as text (a state that went through XML) is kept as a number.
        if (child.getProperty (valueProperty).isString())
            child.setProperty (valueProperty, number, nullptr);

        const auto& range = parameter->getNormalisableRange();

        if (number < (double) range.start)
            child.setProperty (valueProperty, (double) range.start, nullptr);
        else if (number > (double) range.end)
            child.setProperty (valueProperty, (double) range.end, nullptr);
    }
}

// A parameter the stored tree has no child for keeps its current value. The framework would
// append a child holding only the "id" and, as it binds that child, reset the parameter to
// its default; a child that already holds the current value leaves the parameter alone.
void addMissingParameters (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    juce::StringArray missing;

    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! tree.getChildWithProperty (idProperty, ranged->paramID).isValid())
                missing.add (ranged->paramID);

    // In the order in which the framework would have appended them.
    missing.sort (false);

    for (const auto& id : missing)
        tree.appendChild (juce::ValueTree ("PARAM", { { idProperty, id }, { valueProperty, (double) parameters.getRawParameterValue (id)->load() } }),
                          nullptr);
}

// A switch keeps whatever normalised value a host gives it (0.21 reads as off), and the framework
// skips a restored value that its parameter already reads as; the host would then go on showing
// and automating 0.21 for a state that holds 0. Each parameter is put on the exact normalised
// value of the setting it has, which changes no setting, and the host is told.
void putParametersOnTheirSettings (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto value = ranged->getValue();
        const auto exact = ranged->convertTo0to1 (ranged->convertFrom0to1 (value));

        if (value != exact)
            ranged->setValueNotifyingHost (exact);
    }
}
} // namespace

DovuvaruvAudioProcessor::DovuvaruvAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // Designed here once, so that no preparation on the audio thread has to.
    HalfBand::getLatencySamples (1);

    valueTreeState = std::make_unique<GuardedValueTreeState> (*this, nullptr, "Veltraxon", createParameterLayout());

    // Writes the "Default" preset, which takes the state from getStateInformation.
    presetManager = std::make_unique<ProcessorPresetManager> (*this, *valueTreeState, getPresetFolder(), ".rcp");

    namespace id = ParameterIds;
    inputGainParameter = valueTreeState->getRawParameterValue (id::inputGain);
    makeupGainParameter = valueTreeState->getRawParameterValue (id::makeupGain);
    wetDryParameter = valueTreeState->getRawParameterValue (id::wetDry);
    autoGainParameter = valueTreeState->getRawParameterValue (id::autoGain);
    sideChainParameter = valueTreeState->getRawParameterValue (id::sideChain);
    transXParameter = valueTreeState->getRawParameterValue (id::transX);
    oversamplingParameter = valueTreeState->getRawParameterValue (id::oversampling);
    attackParameter = valueTreeState->getRawParameterValue (id::attack);
    ratioParameter = valueTreeState->getRawParameterValue (id::ratio);
    releaseParameter = valueTreeState->getRawParameterValue (id::release);
    freqParameter = valueTreeState->getRawParameterValue (id::freq);
    thresholdParameter = valueTreeState->getRawParameterValue (id::threshold);
    liftParameter = valueTreeState->getRawParameterValue (id::lift);
}

DovuvaruvAudioProcessor::~DovuvaruvAudioProcessor() = default;

const juce::String DovuvaruvAudioProcessor::getName() const
{
    return "Veltraxon";
}

double DovuvaruvAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool DovuvaruvAudioProcessor::acceptsMidi() const
{
    return false;
}

bool DovuvaruvAudioProcessor::producesMidi() const
{
    return false;
}

bool DovuvaruvAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* DovuvaruvAudioProcessor::createEditor()
{
    return new DovuvaruvAudioProcessorEditor (*this);
}

bool DovuvaruvAudioProcessor::hasEditor() const
{
    return true;
}

int DovuvaruvAudioProcessor::getNumPrograms()
{
    return 1;
}

int DovuvaruvAudioProcessor::getCurrentProgram()
{
    return 0;
}

void DovuvaruvAudioProcessor::setCurrentProgram (int)
{
}

const juce::String DovuvaruvAudioProcessor::getProgramName (int)
{
    return {};
}

void DovuvaruvAudioProcessor::changeProgramName (int, const juce::String&)
{
}

void DovuvaruvAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Every parameter's current value, also one that the value-tree state's timer has not yet
    // copied into the tree; the tree itself is left as it is.
    const auto state = valueTreeState->copyWithCurrentValues();

    juce::MemoryOutputStream stream (destData, false);
    state.writeToStream (stream);
}

void DovuvaruvAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto tree = StateStream::read (data, (size_t) sizeInBytes);

    if (! tree.isValid())
        return;

    keepValuesInRange (tree, *valueTreeState);

    {
        // Under the tree lock, so that the tree this thread installs is the one every other thread
        // sees whole; the framework re-binds the parameters to it on this thread before it returns.
        const juce::ScopedLock scope (valueTreeState->getTreeLock());

        addMissingParameters (tree, *valueTreeState);
        valueTreeState->replaceState (tree);
    }

    // Outside the tree lock: the host's listeners run here and may wait on a thread that wants it.
    putParametersOnTheirSettings (*this);
}

bool DovuvaruvAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessorValueTreeState& DovuvaruvAudioProcessor::getValueTreeState()
{
    return *valueTreeState;
}

ProcessorPresetManager& DovuvaruvAudioProcessor::getPresetManager()
{
    return *presetManager;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DovuvaruvAudioProcessor();
}
