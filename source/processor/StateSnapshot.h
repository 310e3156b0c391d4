#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The stream bytes of a value tree, brought up to date after every change of the tree.

    Hosts save their projects on threads of their own while the message thread keeps writing
    parameter values and preset marks into the tree. Reading these bytes instead of the tree
    lets a saving thread see the tree exactly as its last change left it without ever walking
    a tree that another thread is changing.
*/
class StateSnapshot : private juce::ValueTree::Listener
{
public:
    StateSnapshot() = default;
    ~StateSnapshot() override;

    /** Starts following the given tree (which must outlive this object) and takes its bytes now. */
    void follow (juce::ValueTree& treeToFollow);

    /** Replaces the block's content with the bytes of the tree as its last change left it. */
    void copyTo (juce::MemoryBlock& destination) const;

private:
    void update();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { update(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { update(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { update(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { update(); }
    void valueTreeRedirected (juce::ValueTree&) override { update(); }

    juce::ValueTree* tree = nullptr;
    juce::MemoryBlock bytes;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateSnapshot)
};
