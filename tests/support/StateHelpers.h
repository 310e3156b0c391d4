#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace veltraxon::test
{
/** The framework's binary stream of a tree. */
inline juce::MemoryBlock streamOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

/** The tree that state bytes hold (invalid when they hold none). */
inline juce::ValueTree treeOf (const juce::MemoryBlock& bytes)
{
    return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
}

/** The whole content of a file (empty when it cannot be read). */
inline juce::MemoryBlock fileContent (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** The "PARAM" child of a state tree for the given ID (invalid when there is none). */
inline juce::ValueTree parameterChild (const juce::ValueTree& state, const juce::String& parameterId)
{
    return state.getChildWithProperty ("id", parameterId);
}
} // namespace veltraxon::test
