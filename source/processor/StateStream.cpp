#include "StateStream.h"

namespace
{
// Far deeper than any state this plug-in writes, far shallower than the stack allows.
constexpr int maximumNesting = 64;

// The type markers of juce::var's stream format.
enum VarMarker : juce::uint8
{
    intMarker = 1,
    boolTrueMarker = 2,
    boolFalseMarker = 3,
    doubleMarker = 4,
    stringMarker = 5,
    int64Marker = 6,
    arrayMarker = 7,
    binaryMarker = 8
};

class StreamWalker
{
public:
    StreamWalker (const void* data, size_t numBytes)
        : next (static_cast<const juce::uint8*> (data)), remaining (data != nullptr ? numBytes : 0)
    {
    }

    bool tree (int nesting)
    {
        size_t typeLength = 0;

        if (nesting > maximumNesting || ! string (typeLength) || typeLength == 0)
            return false;

        int numProperties = 0;

        if (! count (numProperties))
            return false;

        for (int i = 0; i < numProperties; ++i)
        {
            size_t nameLength = 0;

            // The reader skips the value after an empty name and loses its place.
            if (! string (nameLength) || nameLength == 0 || ! var (nesting))
                return false;
        }

        int numChildren = 0;

        if (! count (numChildren))
            return false;

        for (int i = 0; i < numChildren; ++i)
            if (! tree (nesting + 1))
                return false;

        return true;
    }

private:
    bool var (int nesting)
    {
        int numBytes = 0;

        if (! compressedInt (numBytes))
            return false;

        if (numBytes <= 0)
            return true; // read as a void var, nothing more consumed

        juce::uint8 marker = 0;

        if (! byte (marker))
            return false;

        switch (marker)
        {
            case intMarker:       return skip (4);
            case int64Marker:     return skip (8);
            case doubleMarker:    return skip (8);
            case boolTrueMarker:  return true;
            case boolFalseMarker: return true;

            case stringMarker:
            {
                const auto length = (size_t) numBytes - 1;
                const auto* text = next;

                return skip (length)
                       && juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (text), (int) length);
            }

            case arrayMarker:
            {
                int numElements = 0;

                if (nesting >= maximumNesting || ! count (numElements))
                    return false;

                for (int i = 0; i < numElements; ++i)
                    if (! var (nesting + 1))
                        return false;

                return true;
            }

            case binaryMarker:
            default:
                return skip ((size_t) numBytes - 1);
        }
    }

    // A count of things still to come: every one of them takes at least one byte,
    // so a count beyond the bytes left is corrupt (and would make the reader reserve it).
    bool count (int& result)
    {
        return compressedInt (result) && result >= 0 && (size_t) result <= remaining;
    }

    bool compressedInt (int& result)
    {
        juce::uint8 sizeByte = 0;

        if (! byte (sizeByte))
            return false;

        const int numBytes = sizeByte & 0x7f;

        if (numBytes > 4 || (size_t) numBytes > remaining)
            return false;

        juce::uint32 value = 0;

        for (int i = 0; i < numBytes; ++i)
            value |= (juce::uint32) next[i] << (8 * i);

        skip ((size_t) numBytes);

        // The reader negates a magnitude of 2^31 or more, which overflows.
        if (value > (juce::uint32) std::numeric_limits<int>::max())
            return false;

        result = (sizeByte & 0x80) != 0 ? -(int) value : (int) value;
        return true;
    }

    bool string (size_t& length)
    {
        if (remaining == 0)
            return false;

        const auto* terminator = static_cast<const juce::uint8*> (std::memchr (next, 0, remaining));

        if (terminator == nullptr)
            return false;

        length = (size_t) (terminator - next);
        const auto* text = reinterpret_cast<const char*> (next);
        skip (length + 1);
        return juce::CharPointer_UTF8::isValidString (text, (int) juce::jmin (length, (size_t) std::numeric_limits<int>::max()));
    }

    bool byte (juce::uint8& result)
    {
        if (remaining == 0)
            return false;

        result = *next;
        return skip (1);
    }

    bool skip (size_t numBytes)
    {
        if (numBytes > remaining)
            return false;

        next += numBytes;
        remaining -= numBytes;
        return true;
    }

    const juce::uint8* next;
    size_t remaining;
};
} // namespace

bool StateStream::holdsCompleteTree (const void* data, size_t numBytes)
{
    return StreamWalker (data, numBytes).tree (0);
}

juce::ValueTree StateStream::read (const void* data, size_t numBytes)
{
    if (! holdsCompleteTree (data, numBytes))
        return {};

    return juce::ValueTree::readFromData (data, numBytes);
}
