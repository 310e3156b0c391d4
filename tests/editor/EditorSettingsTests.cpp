// The editor's size, kept as "sizeRatio" in the machine-wide settings file and restored at each opening.

#include "EditorFixture.h"

using namespace veltraxon::test;

namespace
{
juce::File commonFile() { return CommonSettingsGuard::commonFile(); }
juce::File userFile() { return CommonSettingsGuard::userFile(); }

double storedRatio (const juce::File& file)
{
    return storedRatioText (file).getDoubleValue();
}

/** Keeps a file unchangeable for its lifetime, so that saving it fails. */
struct ImmutableFile
{
    explicit ImmutableFile (juce::File f)
        : file (std::move (f))
        , active (CommonSettingsGuard::setImmutable (file, true))
    {
    }

    ~ImmutableFile()
    {
        if (active)
            CommonSettingsGuard::setImmutable (file, false);
    }

    juce::File file;
    bool active;
};
} // namespace

TEST_F (EditorTest, TheFirstOpeningOnAMachineShowsTheDesignSizeAndClosingStoresRatioOne)
{
    ASSERT_FALSE (commonFile().exists());

    auto& editor = openEditor();
    EXPECT_EQ (editor.getWidth(), 900);
    EXPECT_EQ (editor.getHeight(), 388);

    // Opening checks that the common file can be written, which creates it, still without a ratio.
    EXPECT_TRUE (commonFile().existsAsFile());
    EXPECT_EQ (storedRatioText (commonFile()), "");

    host->closeEditor();

    EXPECT_EQ (storedRatio (commonFile()), 1.0);
    EXPECT_FALSE (userFile().exists());
}

TEST_F (EditorTest, OpensAtTheStoredRatioAndBringsRatiosNoEditorWritesWithinTheLimits)
{
    const struct
    {
        const char* stored;
        int width, height;
    } rows[] = {
        { "1", 900, 388 },
        { "0.5", 450, 194 },
        { "1.5", 1350, 582 },
        { "0.75", 675, 291 },
        { "1.2000000476837158", 1080, 466 },
        // Never written by the editor; only an edited file holds these.
        { "0.49", 450, 194 },
        { "0.1", 450, 194 },
        { "0", 450, 194 },
        { "-1", 450, 194 },
        { "-inf", 450, 194 },
        { "1.51", 1350, 582 },
        { "40", 1350, 582 },
        { "1e300", 1350, 582 },
        { "inf", 1350, 582 },
        { "big", 450, 194 }, // not a number: reads as 0
        { "", 450, 194 },
        { "nan", 900, 388 }, // no nearest size: the design size
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String ("stored \"") + row.stored + "\"");
        host->closeEditor();
        storeRatioText (commonFile(), row.stored);

        auto& editor = openEditor();
        EXPECT_EQ (editor.getWidth(), row.width);
        EXPECT_EQ (editor.getHeight(), row.height);

        // The first layout stores the ratio actually shown.
        host->closeEditor();
        EXPECT_EQ ((float) storedRatio (commonFile()), (float) row.width / 900.0f);
    }
}

TEST_F (EditorTest, AResizeStoresTheFloatRatioAndTheEditorReopensAtThatWidth)
{
    auto& editor = openEditor();
    editor.setSize (1080, 466);
    host->closeEditor();

    // The float 1.2 widened to double, in the framework's text form of a double (16 digits).
    EXPECT_EQ (storedRatioText (commonFile()), "1.200000047683716");
    EXPECT_NEAR (storedRatio (commonFile()), 1.2000000476837158, 1.0e-15);

    auto& reopened = openEditor();
    EXPECT_EQ (reopened.getWidth(), 1080);
    EXPECT_EQ (reopened.getHeight(), 466);
}

TEST_F (EditorTest, EveryWidthFromHalfToOneAndAHalfTimesReopensExactly)
{
    std::vector<int> misses;

    for (int width = 450; width <= 1350; ++width)
    {
        auto& editor = openEditor();
        editor.setSize (width, juce::roundToInt (width * 388.0 / 900.0));
        auto& reopened = reopenEditor();

        if (reopened.getWidth() != width)
            misses.push_back (width);

        host->closeEditor();
    }

    EXPECT_TRUE (misses.empty()) << misses.size() << " widths reopened at another width, the first " << (misses.empty() ? 0 : misses.front());
}

TEST_F (EditorTest, ResizesWithinThreeSecondsAreWrittenOnceThreeSecondsAfterTheLast)
{
    storeRatioText (commonFile(), "0.75");
    auto& editor = openEditor();

    // Each change restarts the wait; had the first been written on its own, 1.0 would show below.
    editor.setSize (900, 388);
    TestHost::pumpMessages (1000);
    editor.setSize (1125, 485);
    TestHost::pumpMessages (1000);
    editor.setSize (1350, 582);
    TestHost::pumpMessages (1500);

    EXPECT_EQ (storedRatioText (commonFile()), "0.75") << "3.5 s after the first change";

    TestHost::pumpMessages (1000);
    EXPECT_EQ (storedRatioText (commonFile()), "0.75") << "2.5 s after the last change";

    TestHost::pumpMessages (1000);
    EXPECT_EQ (storedRatio (commonFile()), 1.5) << "3.5 s after the last change";
}

TEST_F (EditorTest, WhenTheCommonFileCannotBeWrittenTheRatioLivesInTheUsersFile)
{
    // A folder where the common file belongs: it can be neither read nor written.
    ASSERT_TRUE (commonFile().createDirectory());

    auto& editor = openEditor();
    EXPECT_EQ (editor.getWidth(), 900);
    editor.setSize (1350, 582);
    host->closeEditor();

    EXPECT_TRUE (commonFile().isDirectory());
    EXPECT_EQ (storedRatio (userFile()), 1.5);

    auto& reopened = openEditor();
    EXPECT_EQ (reopened.getWidth(), 1350);
}

TEST_F (EditorTest, AReadOnlyCommonFileIsStillReadWhileTheUsersFileHasNoRatio)
{
    storeRatioText (commonFile(), "0.75");
    const ImmutableFile readOnly (commonFile());

    if (! readOnly.active)
        GTEST_SKIP() << "this system cannot make " << commonFile().getFullPathName() << " read-only";

    auto& editor = openEditor();
    EXPECT_EQ (editor.getWidth(), 675);

    editor.setSize (1350, 582);
    host->closeEditor();

    EXPECT_EQ (storedRatioText (commonFile()), "0.75");
    EXPECT_EQ (storedRatio (userFile()), 1.5);

    // From now on the user's own ratio wins over the common one.
    auto& reopened = openEditor();
    EXPECT_EQ (reopened.getWidth(), 1350);
    host->closeEditor();
}

TEST_F (EditorTest, TheSettingsFileIsThePropertiesXmlWithOneValueForTheRatio)
{
    auto& editor = openEditor();
    editor.setSize (675, 291);
    host->closeEditor();

    const auto xml = juce::parseXML (commonFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
    ASSERT_EQ (xml->getNumChildElements(), 1);

    const auto* value = xml->getChildElement (0);
    EXPECT_TRUE (value->hasTagName ("VALUE"));
    EXPECT_EQ (value->getStringAttribute ("name"), "sizeRatio");
    EXPECT_EQ (value->getStringAttribute ("val").getDoubleValue(), 0.75);
    EXPECT_EQ (commonFile().getFullPathName(), "/var/.Veltraxon/Veltraxon.settings");
}
