#include "GuardedValueTreeState.h"

const juce::CriticalSection& GuardedValueTreeState::lockOf (const juce::AudioProcessorValueTreeState& parameters)
{
    if (const auto* guarded = dynamic_cast<const GuardedValueTreeState*> (&parameters))
        return guarded->treeLock;

    // Every processor makes a guarded state; anything else shares one lock.
    static juce::CriticalSection sharedLock;
    return sharedLock;
}

juce::ValueTree GuardedValueTreeState::copyWithCurrentValues() const
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    juce::ValueTree copy;

    {
        const juce::ScopedLock scope (treeLock);
        copy = state.createCopy();
    }

    // As the framework's timer would write them, but into the copy: a value the tree already
    // holds (as a float) stays as it is written.
    for (auto child : copy)
    {
        auto* value = getRawParameterValue (child.getProperty (idProperty).toString());

        if (value == nullptr || ! child.hasType ("PARAM"))
            continue;

        const auto current = value->load();
        const auto* stored = child.getPropertyPointer (valueProperty);

        if (stored == nullptr || (float) *stored != current)
            child.setProperty (valueProperty, current, nullptr);
    }

    return copy;
}

void GuardedValueTreeState::flushPendingValues()
{
    const juce::ScopedLock scope (treeLock);

    // The framework's copy flushes pending values into the tree first; the copy itself goes.
    copyState();
}

void GuardedValueTreeState::timerCallback()
{
    flushPendingValues();
}
