// Mends the Turtle that JUCE 7.0.5's juce_lv2_helper writes into an LV2 bundle, in place:
//
//  - the plug-in's class (the wrapper writes a plain lv2:Plugin for every effect);
//  - scale points of choice parameters, which the wrapper writes in normalised units (0, 0.333333,
//    0.666667, 1) while hosts send scale point values as the parameter's own value (0, 1, 2, 3);
//  - lv2:minimum, lv2:maximum, lv2:default and scale point values written as integer literals on
//    atom:Float parameters;
//  - a maintainer mailbox without its mailto: scheme, which hosts read as a file beside the bundle;
//  - program presets with an empty label, which preset menus show as blank entries.
//
// Runs after every juce_lv2_helper run. Running it again on mended files changes nothing; a file
// that does not look as expected stops the build, so a change in JUCE's output is noticed.
//
// usage: veltraxon-mend-lv2-turtle BUNDLE_DIR PLUGIN_CLASS   (PLUGIN_CLASS e.g. lv2:CompressorPlugin)

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);

    if (! in)
        throw std::runtime_error ("cannot read " + path);

    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile (const std::string& path, const std::string& text)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << text;

    if (! out)
        throw std::runtime_error ("cannot write " + path);
}

/** A Turtle decimal literal for a value: "3.0", "-48.0", "0.5". */
std::string floatLiteral (double value)
{
    char text[40];
    std::snprintf (text, sizeof (text), "%.9g", value);
    std::string result = text;

    if (result.find_first_of (".eEn") == std::string::npos)
        result += ".0";

    return result;
}

/** The subject line of a statement, to name it in an error. */
std::string subjectOf (const std::string& block)
{
    return block.substr (0, block.find ('\n'));
}

/** Splits a Turtle file into statements separated by blank lines, the way the wrapper writes them. */
std::vector<std::string> splitBlocks (const std::string& text)
{
    std::vector<std::string> blocks;
    size_t start = 0;

    while (start < text.size())
    {
        const auto end = text.find ("\n\n", start);

        if (end == std::string::npos)
        {
            blocks.push_back (text.substr (start));
            break;
        }

        blocks.push_back (text.substr (start, end + 2 - start));
        start = end + 2;
    }

    return blocks;
}

std::string joinBlocks (const std::vector<std::string>& blocks)
{
    std::string result;

    for (const auto& block : blocks)
        result += block;

    return result;
}

double requireNumber (const std::string& block, const std::string& predicate)
{
    std::smatch match;

    if (! std::regex_search (block, match, std::regex ("\t" + predicate + " (-?[0-9.eE+-]+)[\t ]*[;.]\n")))
        throw std::runtime_error ("no " + predicate + " in " + subjectOf (block));

    return std::stod (match[1]);
}

/** Integer literals of one parameter's bounds and default become decimals. */
std::string mendRangeLiterals (const std::string& block)
{
    static const std::regex integer ("(\tlv2:(?:default|minimum|maximum) -?[0-9]+)([\t ]*[;.]\n)");
    return std::regex_replace (block, integer, "$1.0$2");
}

/** Rewrites the scale points of one parameter block in the parameter's own units. */
std::string mendScalePoints (const std::string& block)
{
    static const std::regex pointValue ("(\t\trdf:value )(-?[0-9.eE+-]+)( ;\n)");

    std::vector<double> values;

    for (std::sregex_iterator it (block.begin(), block.end(), pointValue), end; it != end; ++it)
        values.push_back (std::stod ((*it)[2]));

    if (values.size() < 2)
        return block;

    const auto minimum = requireNumber (block, "lv2:minimum");
    const auto maximum = requireNumber (block, "lv2:maximum");
    const auto last = static_cast<double> (values.size() - 1);

    const auto matches = [&] (auto valueAt) {
        for (size_t i = 0; i < values.size(); ++i)
            if (std::abs (values[i] - valueAt (static_cast<double> (i))) > 1.0e-5 * std::max (1.0, std::abs (maximum - minimum)))
                return false;

        return true;
    };

    const auto plain = [&] (double i) { return minimum + (maximum - minimum) * i / last; };
    const auto normalised = [&] (double i) { return i / last; };

    if (! matches (plain) && ! matches (normalised))
        throw std::runtime_error ("scale points that are neither normalised nor plain values in " + subjectOf (block));

    std::string result;
    size_t index = 0;
    auto position = block.cbegin();

    for (std::sregex_iterator it (block.begin(), block.end(), pointValue), end; it != end; ++it, ++index)
    {
        result.append (position, (*it)[0].first);
        result += (*it)[1].str() + floatLiteral (plain (static_cast<double> (index))) + (*it)[3].str();
        position = (*it)[0].second;
    }

    result.append (position, block.cend());
    return result;
}

std::string mendDsp (const std::string& text, const std::string& pluginClass)
{
    auto blocks = splitBlocks (text);
    int parameters = 0, pluginBlocks = 0, mailboxes = 0;

    for (auto& block : blocks)
    {
        if (block.find ("\ta lv2:Parameter ;\n") != std::string::npos)
        {
            ++parameters;
            block = mendScalePoints (mendRangeLiterals (block));
            continue;
        }

        if (block.find ("\tdoap:maintainer [\n") == std::string::npos)
            continue;

        ++pluginBlocks;
        const std::string plainClass = "\ta lv2:Plugin ;\n";
        const std::string withClass = "\ta lv2:Plugin , " + pluginClass + " ;\n";

        if (const auto found = block.find (plainClass); found != std::string::npos)
            block.replace (found, plainClass.size(), withClass);
        else if (block.find (withClass) == std::string::npos)
            throw std::runtime_error ("no plug-in class line \"a lv2:Plugin ;\" in " + subjectOf (block));

        static const std::regex mailbox ("(\t\tfoaf:mbox <)(mailto:)?([^>:]+@[^>:]+)(> ;\n)");

        if (! std::regex_search (block, mailbox))
            throw std::runtime_error ("no maintainer mailbox in " + subjectOf (block));

        ++mailboxes;
        block = std::regex_replace (block, mailbox, "$1mailto:$3$4");
    }

    if (parameters == 0 || pluginBlocks != 1 || mailboxes != 1)
        throw std::runtime_error ("dsp.ttl does not describe one plug-in with parameters as expected");

    return joinBlocks (blocks);
}

std::string mendManifest (const std::string& text)
{
    if (text.find ("\ta lv2:Plugin ;\n") == std::string::npos)
        throw std::runtime_error ("manifest.ttl does not declare the plug-in as expected");

    // A program preset with an empty name is the processor's one unnamed program, not a preset.
    static const std::regex unnamedPreset ("<[^>\n]+>\n"
                                           "\ta pset:Preset ;\n"
                                           "\tlv2:appliesTo <[^>\n]+> ;\n"
                                           "\trdfs:label \"\" ;\n"
                                           "\tstate:state \\[[^\\]\n]*\\] \\.\n\n?");
    return std::regex_replace (text, unnamedPreset, "");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: veltraxon-mend-lv2-turtle BUNDLE_DIR PLUGIN_CLASS\n";
        return 2;
    }

    try
    {
        const std::string bundle = argv[1];
        const std::string dspPath = bundle + "/dsp.ttl", manifestPath = bundle + "/manifest.ttl";

        const auto dsp = readFile (dspPath);
        const auto manifest = readFile (manifestPath);
        const auto mendedDsp = mendDsp (dsp, argv[2]);
        const auto mendedManifest = mendManifest (manifest);

        if (mendedDsp != dsp)
            writeFile (dspPath, mendedDsp);

        if (mendedManifest != manifest)
            writeFile (manifestPath, mendedManifest);

        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << "veltraxon-mend-lv2-turtle: " << e.what() << "\n";
        return 1;
    }
}
