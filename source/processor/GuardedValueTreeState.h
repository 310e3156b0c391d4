#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The processor's value-tree state, with the lock that guards its tree.

    Who may touch the tree (the `state` member): any thread may read, change or replace it, but
    only while it holds getTreeLock(), and the tree's listeners are called with that lock held by
    the thread that made the change. Readers that hand a state out copy the tree under the lock
    and write the parameters' current values into the copy, never into the tree. The value-tree
    state's own timer copies parameter values into the tree under the lock too. The audio thread
    never touches the tree: it reads the parameters' atomics only, so the lock never reaches it.

    Hosts may delete the processor on a thread of their own while the message thread runs that
    timer, so the timer is a separate object that outlives this one until the message thread lets
    it go.
*/
class GuardedValueTreeState : public juce::AudioProcessorValueTreeState
{
public:
    GuardedValueTreeState (juce::AudioProcessor& processorToConnectTo,
                           juce::UndoManager* undoManagerToUse,
                           const juce::Identifier& valueTreeType,
                           ParameterLayout parameterLayout);

    ~GuardedValueTreeState() override;

    /** The lock held around every read, change and replacement of `state`. */
    const juce::CriticalSection& getTreeLock() const noexcept { return treeLock; }

    /** A copy of the tree that holds every parameter's current value; the tree itself stays as it is. */
    juce::ValueTree copyWithCurrentValues() const;

    /** Copies pending parameter values into the tree now instead of at the next timer pass. */
    void flushPendingValues();

private:
    // Replaces the framework's pass, which holds only the framework's own lock while it writes
    // into the tree and tells the tree's listeners; the framework's own timer stays stopped.
    void timerCallback() override {}

    class PendingValueCopier;

    juce::CriticalSection treeLock;
    std::shared_ptr<PendingValueCopier> copier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuardedValueTreeState)
};
