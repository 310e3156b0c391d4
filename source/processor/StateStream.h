#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Reading the binary value-tree stream that the host chunk and the preset files hold.

    The framework's reader trusts its input: a count read from corrupt bytes can make it
    reserve gigabytes, loop for billions of steps or recurse until the stack runs out, and
    bytes cut short still give a valid, incomplete tree. These checks walk the stream the
    way the reader will, without allocating, before the reader is allowed to see it.
*/
namespace StateStream
{
/** True when the bytes begin with one complete, well-formed value tree (trailing bytes are allowed). */
bool holdsCompleteTree (const void* data, size_t numBytes);

/** The tree that the bytes begin with, or an invalid tree when they do not hold a complete one. */
juce::ValueTree read (const void* data, size_t numBytes);
} // namespace StateStream
