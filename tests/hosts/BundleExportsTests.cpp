// What the built binaries export to the host's process: the format entry points and nothing else,
// so that no symbol of ours binds to, or is replaced by, another module's symbol of the same name.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <set>

namespace
{
/** The dynamic symbols that a binary defines, as `nm -D --defined-only` lists them. */
std::set<juce::String> definedDynamicSymbols (const juce::String& binary, juce::String& log)
{
    juce::ChildProcess nm;
    std::set<juce::String> names;

    if (! nm.start (juce::StringArray { "nm", "-D", "--defined-only", "--format=posix", binary }))
    {
        log = "could not run nm";
        return names;
    }

    log = nm.readAllProcessOutput();
    nm.waitForProcessToFinish (60000);

    if (nm.getExitCode() != 0)
        return names;

    for (const auto& line : juce::StringArray::fromLines (log))
        if (line.isNotEmpty())
            names.insert (line.upToFirstOccurrenceOf (" ", false, false));

    return names;
}
} // namespace

TEST (BundleExports, EachBinaryExportsOnlyItsFormatsEntryPoints)
{
    const struct
    {
        const char* format;
        juce::String binary;
        std::set<juce::String> entryPoints;
    } cases[] = {
        { "LV2", VELTRAXON_LV2_BINARY, { "lv2_descriptor", "lv2ui_descriptor" } },
        { "VST3", VELTRAXON_VST3_BINARY, { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.format);
        ASSERT_TRUE (juce::File (c.binary).existsAsFile()) << c.binary;

        juce::String log;
        const auto exported = definedDynamicSymbols (c.binary, log);
        EXPECT_EQ (exported, c.entryPoints) << log;
    }
}
