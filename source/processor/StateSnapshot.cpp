#include "StateSnapshot.h"

StateSnapshot::~StateSnapshot()
{
    if (tree != nullptr)
        tree->removeListener (this);
}

void StateSnapshot::follow (juce::ValueTree& treeToFollow)
{
    if (tree != nullptr)
        tree->removeListener (this);

    tree = &treeToFollow;
    tree->addListener (this);
    update();
}

void StateSnapshot::copyTo (juce::MemoryBlock& destination) const
{
    const juce::ScopedLock scope (lock);
    destination.replaceAll (bytes.getData(), bytes.getSize());
}

void StateSnapshot::update()
{
    // Written under the lock, so that of two threads changing the tree at once the one that
    // writes last also read the tree last.
    const juce::ScopedLock scope (lock);
    juce::MemoryOutputStream stream (bytes, false);
    tree->writeToStream (stream);
}
