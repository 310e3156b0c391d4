#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <filesystem>

namespace veltraxon::test
{
/** A test that starts and ends without a preset folder in the (temporary) documents folder. */
class PresetFolderTest : public ::testing::Test
{
protected:
    static juce::File documents() { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }
    static juce::File manufacturerFolder() { return documents().getChildFile ("Morvandel"); }
    static juce::File presetFolder() { return documents().getChildFile ("Morvandel/Presets/Veltraxon"); }
    static juce::File presetFile (const juce::String& name) { return presetFolder().getChildFile (name); }

    /** Every entry of the preset folder, hidden ones included, sorted by name. */
    static juce::StringArray presetFolderEntries()
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (presetFolder(), false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }

    void SetUp() override
    {
        // The test runner points HOME at a temporary folder; never delete anything elsewhere.
        const auto temporary = juce::String (std::filesystem::temp_directory_path().string());
        ASSERT_TRUE (documents().getFullPathName().startsWith (temporary)) << documents().getFullPathName();
        manufacturerFolder().deleteRecursively();
    }

    void TearDown() override
    {
        manufacturerFolder().deleteRecursively();
    }
};
} // namespace veltraxon::test
