/*
 * Tests the two entry points of StateStream, holdsCompleteTree and read, on streams written by the
 * framework's ValueTree writer and on streams built by hand. A valid tree must be accepted, with
 * or without trailing bytes, and read back equivalent. Every truncation, oversized or negative
 * count, deep nesting and malformed UTF-8 must make holdsCompleteTree return false and read return
 * an invalid tree. StreamBuilder lays bytes out as a serialized tree, so each bad case differs
 * from a valid stream in a single field. Each input goes through both functions, so the tests also
 * check that the two agree.
 */
#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "StateStream.h"
#include "support/StateHelpers.h"

#include <cstdlib>
#include <vector>

using namespace veltraxon::test;

namespace
{
using Bytes = std::vector<juce::uint8>;

// Copies the block's bytes into a vector, so tests can append to it, cut it short and pass
// prefixes of it.
Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const juce::uint8*> (block.getData());
    return Bytes (data, data + block.getSize());
}

// Hand-made streams: a tree is its type, its property count, its properties and its children.
struct StreamBuilder
{
    Bytes bytes;

    // Appends the characters and then a NUL terminator. text ("") therefore adds a single 0 byte,
    // which is how the empty-name row is built.
    StreamBuilder& text (const char* s)
    {
        while (*s != 0)
            bytes.push_back ((juce::uint8) *s++);

        bytes.push_back (0);
        return *this;
    }

    StreamBuilder& raw (std::initializer_list<int> values)
    {
        for (auto v : values)
            bytes.push_back ((juce::uint8) v);

        return *this;
    }

    // A compressed int as the framework writes it: a size byte, then that many bytes.
    StreamBuilder& num (int value)
    {
        // Worked example: num (300) gives digits 2c 01, so the stream gets 02 2c 01. num (0) adds
        // no digits and writes a single 0 byte. num (-5) writes 81 05.
        auto magnitude = (juce::uint32) std::abs (value);
        Bytes digits;

        for (; magnitude > 0; magnitude >>= 8)
            digits.push_back ((juce::uint8) magnitude);

        // The low bits hold the digit count and 0x80 marks a negative value.
        bytes.push_back ((juce::uint8) (digits.size() | (value < 0 ? 0x80 : 0)));
        bytes.insert (bytes.end(), digits.begin(), digits.end());
        return *this;
    }

    // A compressed int that always takes four bytes, for values no int can hold.
    StreamBuilder& count (juce::uint32 n, bool negative = false)
    {
        // The size byte is always 4, or 0x84 when negative, and n follows least significant byte
        // first. For example, count (0x7fffffff) writes 04 ff ff ff 7f.
        bytes.push_back ((juce::uint8) (4 | (negative ? 0x80 : 0)));

        for (int i = 0; i < 4; ++i)
            bytes.push_back ((juce::uint8) (n >> (8 * i)));

        return *this;
    }
};

bool accepted (const Bytes& bytes)
{
    // Asks only whether the whole vector holds a complete tree.
    return StateStream::holdsCompleteTree (bytes.data(), bytes.size());
}
} // namespace

TEST (StateStream, AcceptsEveryTreeTheFrameworkWritesWithOrWithoutTrailingBytes)
{
    // Puts string, bool, int, 64-bit, array (double, string and binary), void and non-ASCII UTF-8
    // values into one tree, with a grandchild, so the checker has to walk each of these encodings
    // the writer emits.
    juce::ValueTree root ("Veltraxon", { { "name", "Bus" }, { "flag", true }, { "count", 3 }, { "big", (juce::int64) 1 << 40 } });
    juce::Array<juce::var> list;
    list.add (1.5, "two", juce::var (juce::MemoryBlock (3, true)));
    root.setProperty ("list", list, nullptr);
    root.setProperty ("nothing", juce::var(), nullptr);
    juce::ValueTree child ("PARAM", { { "id", ParameterIds::wetDry }, { "value", 12.5 } });
    child.appendChild (juce::ValueTree ("Nested", { { "text", juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9")) } }), nullptr);
    root.appendChild (child, nullptr);

    auto bytes = bytesOf (streamOf (root));
    EXPECT_TRUE (accepted (bytes));
    EXPECT_TRUE (StateStream::read (bytes.data(), bytes.size()).isEquivalentTo (root));

    // Bytes after a complete tree must not matter, even ones that could look like the start of a
    // tree.
    bytes.insert (bytes.end(), { 0, 0, 0, 7, 0xff });
    EXPECT_TRUE (accepted (bytes));
    EXPECT_TRUE (StateStream::read (bytes.data(), bytes.size()).isEquivalentTo (root));
}

TEST (StateStream, RefusesEveryTruncationOfAValidTree)
{
    juce::ValueTree root ("Veltraxon", { { "Current_Selected_Preset", "Default" } });
    root.appendChild (juce::ValueTree ("PARAM", { { "id", ParameterIds::wetDry }, { "value", 1.0 } }), nullptr);
    root.appendChild (juce::ValueTree ("PARAM", { { "id", ParameterIds::inputGain }, { "value", 2.0 } }), nullptr);
    const auto bytes = bytesOf (streamOf (root));

    // The framework's own reader turns most of these into a valid tree that lacks children.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        SCOPED_TRACE (length);
        // Each prefix from empty up to one byte short of the whole stream must be refused.
        EXPECT_FALSE (StateStream::holdsCompleteTree (bytes.data(), length));
        EXPECT_FALSE (StateStream::read (bytes.data(), length).isValid());
    }

    // A null pointer with a nonzero size must be refused, not read.
    EXPECT_FALSE (StateStream::holdsCompleteTree (nullptr, 10));
}

TEST (StateStream, RefusesCountsAndNestingThatWouldExhaustTheReader)
{
    struct Row
    {
        const char* label;
        Bytes bytes;
    };

    // Each level is a tree "t" with no properties and one child, and the innermost tree has none.
    // So depth d nests d + 1 trees.
    auto deepTrees = [] (int depth) {
        StreamBuilder b;

        for (int i = 0; i < depth; ++i)
            b.text ("t").num (0).num (1);

        b.text ("t").num (0).num (0);
        return b.bytes;
    };

    // Root "t" has one property "p". Each level writes a size field, the array marker 7 and an
    // element count of 1, so depth d nests d arrays.
    auto deepArrays = [] (int depth) {
        StreamBuilder b;
        b.text ("t").num (1).text ("p");

        for (int i = 0; i < depth; ++i)
            b.num (3).raw ({ 7 }).num (1); // an array var holding one element

        b.num (0).num (0); // a void innermost element, no children
        return b.bytes;
    };

    // Root "t" with one property "p", ready for the property's var.
    auto withProperty = [] { return StreamBuilder().text ("t").num (1).text ("p"); };

    // Each row breaks one rule. For example, in "more children than bytes left" the count says 9
    // but only one child follows, and "a count of five bytes" uses a size byte larger than the
    // four-byte form.
    const Row rows[] = {
        { "an empty root type", StreamBuilder().num (0).num (0).num (0).bytes },
        { "two billion children", StreamBuilder().text ("t").num (0).count (0x7fffffff).bytes },
        { "more children than bytes left", StreamBuilder().text ("t").num (0).num (9).text ("c").num (0).num (0).bytes },
        { "a negative child count", StreamBuilder().text ("t").num (0).count (5, true).bytes },
        { "a property count of minus 2^31", StreamBuilder().text ("t").count (0x80000000u, true).num (0).bytes },
        { "a property count of 2^31 - 1", StreamBuilder().text ("t").count (0x7fffffff).bytes },
        { "a count of five bytes", StreamBuilder().text ("t").raw ({ 5, 1, 0, 0, 0, 0 }).num (0).bytes },
        { "an empty property name", StreamBuilder().text ("t").num (1).text ("").num (1).raw ({ 2 }).num (0).bytes },
        { "a binary value of 2 GB", withProperty().count (0x7fffffff).raw ({ 8, 0, 0 }).num (0).bytes },
        { "an array of 2^31 - 1 values", withProperty().num (9).raw ({ 7 }).count (0x7fffffff).bytes },
        { "a string longer than the stream", withProperty().num (90).raw ({ 5, 'a', 0 }).num (0).bytes },
        { "a double cut short", withProperty().num (9).raw ({ 4, 0, 0, 0 }).bytes },
        { "a type that is not UTF-8", StreamBuilder().raw ({ 0xc3, 0x28, 0 }).num (0).num (0).bytes },
        { "a string value that is not UTF-8", withProperty().num (4).raw ({ 5, 0xff, 0xfe, 0 }).num (0).bytes },
        { "trees nested 100 deep", deepTrees (100) },
        { "trees nested 100000 deep", deepTrees (100000) },
        { "arrays nested 100000 deep", deepArrays (100000) },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        // Both functions must refuse, so read cannot build a partial tree from something
        // holdsCompleteTree rejects.
        EXPECT_FALSE (accepted (row.bytes));
        EXPECT_FALSE (StateStream::read (row.bytes.data(), row.bytes.size()).isValid());
    }

    // Nesting a state never needs comes close to the limit, but a modest depth is fine.
    EXPECT_TRUE (accepted (deepTrees (10)));
    // Ten levels must still pass. Together with the rows above, this puts the tree depth limit
    // between 10 and 100 levels, and the array limit between 10 and 100000.
    EXPECT_TRUE (accepted (deepArrays (10)));
}

TEST (StateStream, TakesOnlyWellFormedUtf8InTypesNamesAndStrings)
{
    struct Row
    {
        const char* label;
        Bytes text; // without a terminating NUL
        bool wellFormed;
    };

    // Rows sit on UTF-8 boundaries: the lowest code point of each length, the code points on
    // either side of the surrogate range, and U+10FFFF. They are set against overlong forms,
    // surrogates, values above U+10FFFF, invalid lead bytes, and stray or missing continuation
    // bytes.
    const Row rows[] = {
        { "plain ASCII", { 'B', 'u', 's' }, true },
        { "two bytes, lowest (U+0080)", { 0xc2, 0x80 }, true },
        { "three bytes, lowest (U+0800)", { 0xe0, 0xa0, 0x80 }, true },
        { "last before the surrogates (U+D7FF)", { 0xed, 0x9f, 0xbf }, true },
        { "first after the surrogates (U+E000)", { 0xee, 0x80, 0x80 }, true },
        { "four bytes, lowest (U+10000)", { 0xf0, 0x90, 0x80, 0x80 }, true },
        { "highest code point (U+10FFFF)", { 0xf4, 0x8f, 0xbf, 0xbf }, true },
        { "overlong hyphen C0 AD", { 'a', 0xc0, 0xad }, false },
        { "overlong A C1 81", { 0xc1, 0x81 }, false },
        { "overlong three bytes E0 81 A9", { 0xe0, 0x81, 0xa9 }, false },
        { "overlong four bytes F0 8F BF BF", { 0xf0, 0x8f, 0xbf, 0xbf }, false },
        { "high surrogate ED A0 80", { 0xed, 0xa0, 0x80 }, false },
        { "low surrogate ED BF BF", { 0xed, 0xbf, 0xbf }, false },
        { "beyond U+10FFFF F4 90 80 80", { 0xf4, 0x90, 0x80, 0x80 }, false },
        { "lead F5", { 0xf5, 0x80, 0x80, 0x80 }, false },
        { "lead FF", { 0xff }, false },
        { "five-byte form", { 0xf8, 0x88, 0x80, 0x80, 0x80 }, false },
        { "stray continuation byte", { 'a', 0x80 }, false },
        { "two-byte sequence cut short", { 'a', 0xc3 }, false },
        { "three-byte sequence cut short", { 0xe2, 0x82 }, false },
        { "four-byte sequence cut short", { 0xf0, 0x9f, 0x98 }, false },
        { "continuation replaced by ASCII", { 0xe2, 0x28, 0xa1 }, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);

        // Takes the builder by value and returns a copy with the row's text and a NUL appended.
        const auto withText = [&] (StreamBuilder b) {
            b.bytes.insert (b.bytes.end(), row.text.begin(), row.text.end());
            b.bytes.push_back (0);
            return b;
        };

        // The same text as the root's type, a property's name and a property's string value
        // (the var holds the marker, the text and its NUL).
        const auto asType = withText ({}).num (0).num (0).bytes;
        // The text is the name of the single property. The var that follows has size 0, and the
        // tree has no children.
        const auto asName = withText (StreamBuilder().text ("t").num (1)).num (0).num (0).bytes;
        // The size field counts the marker byte, the text and its NUL. For "Bus" that is 3 + 2 =
        // 5.
        const auto asValue = withText (StreamBuilder().text ("t").num (1).text ("p").num ((int) row.text.size() + 2).raw ({ 5 }))
                                 .num (0)
                                 .bytes;
        // The same string var, wrapped as the only element of an array var, so validation must
        // reach into arrays.
        const auto inArray = withText (StreamBuilder().text ("t").num (1).text ("p").num (1).raw ({ 7 }).num (1) //
                                           .num ((int) row.text.size() + 2)
                                           .raw ({ 5 }))
                                 .num (0)
                                 .bytes;

        // All four placements must give the row's verdict, from both functions.
        for (const auto* bytes : { &asType, &asName, &asValue, &inArray })
        {
            EXPECT_EQ (accepted (*bytes), row.wellFormed);
            EXPECT_EQ (StateStream::read (bytes->data(), bytes->size()).isValid(), row.wellFormed);
        }
    }
}
