#include "GuardedValueTreeState.h"

/** Copies pending parameter values into the tree on the message thread, for as long as its
    owner is there: the owner signs off under ownerLock, so no pass is under way once it has. */
class GuardedValueTreeState::PendingValueCopier final : public juce::Timer
{
public:
    explicit PendingValueCopier (GuardedValueTreeState& ownerToServe)
        : owner (&ownerToServe)
    {
    }

    void signOff()
    {
        stopTimer();
        const juce::ScopedLock scope (ownerLock);
        owner = nullptr;
    }

    void timerCallback() override
    {
        const juce::ScopedLock scope (ownerLock);

        if (owner != nullptr)
            owner->flushPendingValues();
    }

private:
    juce::CriticalSection ownerLock;
    GuardedValueTreeState* owner;
};

GuardedValueTreeState::GuardedValueTreeState (juce::AudioProcessor& processorToConnectTo,
                                              juce::UndoManager* undoManagerToUse,
                                              const juce::Identifier& valueTreeType,
                                              ParameterLayout parameterLayout)
    : juce::AudioProcessorValueTreeState (processorToConnectTo, undoManagerToUse, valueTreeType, std::move (parameterLayout))
    , copier (std::make_shared<PendingValueCopier> (*this))
{
    // The framework's timer is a private base; a C-style cast is the one way to stop it.
    ((juce::Timer*) this)->stopTimer();
    copier->startTimer (100);
}

GuardedValueTreeState::~GuardedValueTreeState()
{
    copier->signOff();

    // The message thread may already have picked the copier for a timer pass that has not
    // begun yet: off that thread, the copier goes only once the message thread gets to it.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager != nullptr && ! messageManager->isThisTheMessageThread())
        juce::MessageManager::callAsync ([lastReference = std::move (copier)] {});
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
