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

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing beyond U+10FFFF, no
// sequence cut short. The framework's own check lets overlong forms through, and the framework
// writes such a string back with its decoded length, which no longer matches its bytes.
bool isStrictUtf8 (const juce::uint8* text, size_t numBytes)
{
    const auto* end = text + numBytes;

    while (text < end)
    {
        const auto lead = *text++;

        if (lead < 0x80)
            continue;

        int numContinuations = 0;
        juce::uint8 lowest = 0x80, highest = 0xbf; // the range of the first continuation byte

        if (lead >= 0xc2 && lead <= 0xdf)
            numContinuations = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            numContinuations = 2;
            lowest = lead == 0xe0 ? 0xa0 : 0x80;  // overlong below U+0800
            highest = lead == 0xed ? 0x9f : 0xbf; // surrogates U+D800 to U+DFFF
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            numContinuations = 3;
            lowest = lead == 0xf0 ? 0x90 : 0x80;  // overlong below U+10000
            highest = lead == 0xf4 ? 0x8f : 0xbf; // beyond U+10FFFF
        }
        else
        {
            return false; // a stray continuation byte, an overlong C0/C1 or a lead beyond F4
        }

        if (end - text < numContinuations || *text < lowest || *text > highest)
            return false;

        for (int i = 0; i < numContinuations; ++i)
            if ((*text++ & 0xc0) != 0x80)
                return false;
    }

    return true;
}

class StreamWalker
{
public:
    StreamWalker (const void* data, size_t numBytes)
        : next (static_cast<const juce::uint8*> (data))
        , remaining (data != nullptr ? numBytes : 0)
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
            case intMarker:
                return skip (4);
            case int64Marker:
                return skip (8);
            case doubleMarker:
                return skip (8);
            case boolTrueMarker:
                return true;
            case boolFalseMarker:
                return true;

            case stringMarker:
            {
                const auto length = (size_t) numBytes - 1;
                const auto* text = next;

                return skip (length) && isStrictUtf8 (text, length);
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
        const auto* text = next;
        skip (length + 1);
        return isStrictUtf8 (text, length);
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
