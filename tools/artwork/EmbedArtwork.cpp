// Turns the files of resources/ into the EmbeddedArtwork catalogue: one header,
// one source with the look-ups and lists, and one source per file holding its bytes.
//
// Usage: EmbedArtwork <output folder> <file>...   (files in catalogue order)
//
// Plain C++ without JUCE, so it builds before the plug-in's shared code.

#include "ArtworkNameHash.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One input file as it goes into the catalogue: its C++ identifier, the bare file name it came
// from, its full contents, and the nameHash of the identifier that the generated switch matches
// on.
struct Resource
{
    std::string identifier;
    std::string fileName;
    std::vector<unsigned char> bytes;
    uint32_t hash = 0;
};

// Builds an identifier by turning every character other than an ASCII letter, digit or underscore
// into an underscore. For example, "knob-big.png" becomes "knob_big_png". Different names can give
// the same identifier ("a-b" and "a.b" both give "a_b"), and main rejects such a clash.
std::string identifierFor (const std::string& fileName)
{
    std::string result;

    for (auto c : fileName)
    {
        const bool keeps = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        result += keeps ? c : '_';
    }

    // An identifier may not be empty or start with a digit, so an underscore goes in front:
    // "60px.png" gives "_60px_png".
    if (result.empty() || (result[0] >= '0' && result[0] <= '9'))
        result = "_" + result;

    return result;
}

// Quotes text as a C++ string literal, escaping only double quotes and backslashes; every other
// character passes through unchanged.
std::string cString (const std::string& text)
{
    std::string result = "\"";

    for (auto c : text)
    {
        if (c == '"' || c == '\\')
            result += '\\';

        result += c;
    }

    return result + "\"";
}

// Keeps what follows the last forward or back slash, so both path styles give the bare file name;
// a path without any slash comes back whole.
std::string baseName (const std::string& path)
{
    const auto slash = path.find_last_of ("/\\");
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

// Leaves an unchanged file alone so that nothing downstream rebuilds.
bool writeIfChanged (const std::string& path, const std::string& content)
{
    {
        // The inner scope closes this reading stream before the same path is opened again for
        // writing.
        std::ifstream existing (path, std::ios::binary);

        if (existing)
        {
            // Compares the whole existing file byte for byte, so any difference, including a
            // different length, leads to a rewrite.
            const std::string old ((std::istreambuf_iterator<char> (existing)), std::istreambuf_iterator<char>());

            if (old == content)
                return true;
        }
    }

    // Returns false when the file cannot be opened or written, and main turns that into exit code
    // 1.
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool> (out);
}

// Builds EmbeddedArtwork.h: an extern pointer and a compile-time Size constant for each resource,
// the two name arrays sized to the resource count, and declarations of the two look-ups that
// catalogueFor defines.
std::string headerFor (const std::vector<Resource>& resources)
{
    std::ostringstream out;
    out << "// Generated from resources/ when the plug-in is built; edit the files there, not this one.\n\n"
           "#pragma once\n\n"
           "namespace EmbeddedArtwork\n{\n";

    for (const auto& r : resources)
        out << "    extern const char* " << r.identifier << ";\n"
            << "    const int " << r.identifier << "Size = " << r.bytes.size() << ";\n\n";

    out << "    /** The identifiers of every resource, in catalogue order. */\n"
        << "    extern const char* const artworkNames[" << resources.size() << "];\n\n"
        << "    /** The file name each resource was made from; entry i belongs to artworkNames[i]. */\n"
        << "    extern const char* const artworkFileNames[" << resources.size() << "];\n\n"
        << "    /** The data of the resource with this identifier and its size in bytes; null with a size of 0 when there is none. */\n"
        << "    const char* findArtwork (const char* name, int& size) noexcept;\n\n"
        << "    /** The file name of the resource with this identifier, or null when there is none. */\n"
        << "    const char* findArtworkFileName (const char* name) noexcept;\n"
        << "}\n";
    return out.str();
}

// Builds EmbeddedArtwork.cpp. The byte arrays are only declared here, in namespace Data, because
// each one is defined in its own source by dataFor; each public pointer is then bound to its
// array. Both name arrays are written in the same resource order, so index i pairs them.
// findArtwork switches on the hash, and findArtworkFileName searches with strcmp.
std::string catalogueFor (const std::vector<Resource>& resources)
{
    std::ostringstream out;
    out << "// Generated from resources/ when the plug-in is built; edit the files there, not this one.\n\n"
           "#include \"EmbeddedArtwork.h\"\n"
           "#include \"ArtworkNameHash.h\"\n\n"
           "#include <cstring>\n\n"
           "namespace EmbeddedArtwork\n{\n"
           "namespace Data\n{\n";

    for (const auto& r : resources)
        out << "    extern const unsigned char " << r.identifier << "[" << r.bytes.size() << "];\n";

    out << "}\n\n";

    for (const auto& r : resources)
        out << "const char* " << r.identifier << " = reinterpret_cast<const char*> (Data::" << r.identifier << ");\n";

    out << "\nconst char* const artworkNames[" << resources.size() << "] =\n{\n";
    for (const auto& r : resources)
        out << "    " << cString (r.identifier) << ",\n";

    out << "};\n\nconst char* const artworkFileNames[" << resources.size() << "] =\n{\n";
    for (const auto& r : resources)
        out << "    " << cString (r.fileName) << ",\n";

    out << "};\n\n"
           "const char* findArtwork (const char* name, int& size) noexcept\n"
           "{\n"
           "    // The hash alone decides: the generator made sure that no two identifiers share one.\n"
           "    switch (nameHash (name))\n"
           "    {\n";

    // nameHash appears in case labels, so it must be usable at compile time, and two equal hashes
    // would be duplicate case labels; main checks for this before writing anything.
    for (const auto& r : resources)
        out << "        case nameHash (" << cString (r.identifier) << "): size = " << r.identifier << "Size; return " << r.identifier << ";\n";

    out << "        default: break;\n"
           "    }\n\n"
           "    size = 0;\n"
           "    return nullptr;\n"
           "}\n\n"
           "const char* findArtworkFileName (const char* name) noexcept\n"
           "{\n"
           "    if (name == nullptr)\n"
           "        return nullptr;\n\n"
           "    for (int i = 0; i < "
        << resources.size() << "; ++i)\n"
                               "        if (std::strcmp (artworkNames[i], name) == 0)\n"
                               "            return artworkFileNames[i];\n\n"
                               "    return nullptr;\n"
                               "}\n"
                               "}\n";
    return out.str();
}

// Writes the source that defines one file's bytes as decimal values, 32 per line. The reserve
// allows 4 characters per byte ("255,") plus room for the surrounding text.
std::string dataFor (const Resource& r)
{
    std::string out;
    out.reserve (r.bytes.size() * 4 + 512);
    out += "// Generated from resources/" + r.fileName + " when the plug-in is built.\n\n";
    out += "namespace EmbeddedArtwork\n{\nnamespace Data\n{\n";
    // The extern declaration gives the const array external linkage, which a namespace-scope const
    // would otherwise lack, so the catalogue's declaration can reach it.
    out += "extern const unsigned char " + r.identifier + "[" + std::to_string (r.bytes.size()) + "];\n";
    out += "const unsigned char " + r.identifier + "[" + std::to_string (r.bytes.size()) + "] =\n{";

    // Eight characters are enough for the longest entry, "255," plus the terminator.
    char number[8];

    for (size_t i = 0; i < r.bytes.size(); ++i)
    {
        if (i % 32 == 0)
            out += "\n    ";

        std::snprintf (number, sizeof (number), "%u,", (unsigned) r.bytes[i]);
        out += number;
    }

    out += "\n};\n}\n}\n";
    return out;
}
} // namespace

// Exits with 2 on bad usage and with 1 on an unreadable, empty or clashing input or a failed
// write. Every input is checked before the first write, so a failed check writes nothing.
int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: EmbedArtwork <output folder> <file>...\n";
        return 2;
    }

    const std::string outputFolder = argv[1];
    std::vector<Resource> resources;
    std::set<std::string> identifiers;
    std::set<uint32_t> hashes;

    // Arguments from index 2 on are the files, taken in the given order, and that order becomes
    // the catalogue order.
    for (int i = 2; i < argc; ++i)
    {
        Resource r;
        r.fileName = baseName (argv[i]);
        r.identifier = identifierFor (r.fileName);
        r.hash = EmbeddedArtwork::nameHash (r.identifier.c_str());

        std::ifstream in (argv[i], std::ios::binary);

        if (! in)
        {
            std::cerr << "EmbedArtwork: cannot read " << argv[i] << "\n";
            return 1;
        }

        r.bytes.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());

        // A zero-length array is not valid C++, and a picture without bytes is a broken file anyway.
        if (r.bytes.empty())
        {
            std::cerr << "EmbedArtwork: " << argv[i] << " is empty\n";
            return 1;
        }

        // insert reports false in .second when the identifier is already in the set, which means a
        // second file gave the same identifier.
        if (! identifiers.insert (r.identifier).second)
        {
            std::cerr << "EmbedArtwork: two files give the identifier " << r.identifier << "\n";
            return 1;
        }

        // The look-up trusts the hash alone, so two identifiers must never share one, and none
        // may share the hash of an empty name.
        if (r.hash == 0 || ! hashes.insert (r.hash).second)
        {
            std::cerr << "EmbedArtwork: the identifier " << r.identifier << " shares its hash with another\n";
            return 1;
        }

        resources.push_back (std::move (r));
    }

    // The header and catalogue are written first. Because && short-circuits, once one write fails
    // the remaining files are not attempted.
    bool ok = writeIfChanged (outputFolder + "/EmbeddedArtwork.h", headerFor (resources))
              && writeIfChanged (outputFolder + "/EmbeddedArtwork.cpp", catalogueFor (resources));

    // Writing ok = ok && ... stops the remaining data files once any earlier write has failed.
    for (const auto& r : resources)
        ok = ok && writeIfChanged (outputFolder + "/EmbeddedArtwork_" + r.identifier + ".cpp", dataFor (r));

    if (! ok)
    {
        std::cerr << "EmbedArtwork: cannot write into " << outputFolder << "\n";
        return 1;
    }

    return 0;
}
