// The built VST3 bundle's editor, opened, resized and closed through JUCE's hosting classes as a DAW does.
//
// The host's window embeds the plug-in's view only once it is on screen, so these tests need an X display:
// ctest runs them as Vst3EditorOnScreen under xvfb-run (cmake/EditorTests.cmake); without a display they skip.

#include <gtest/gtest.h>

// JUCE comes before the X11 headers, whose macros clash with its names.
#include "vst3host/Vst3Host.h"

#include "support/OnScreenEditorTest.h"

#include <cstdlib>

using namespace veltraxon::hosts;
using veltraxon::test::CommonSettingsGuard;
using veltraxon::test::OnScreenEditorTest;
using veltraxon::test::otherXErrors;

namespace
{
double storedRatio()
{
    const auto xml = juce::parseXML (CommonSettingsGuard::commonFile());

    if (xml != nullptr)
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "sizeRatio")
                return value->getStringAttribute ("val").getDoubleValue();

    return -1.0;
}

class Vst3Editor : public OnScreenEditorTest
{
protected:
    void SetUp() override
    {
        OnScreenEditorTest::SetUp();

        if (IsSkipped())
            return;

        juce::String error;
        plugin = loadVst3 (juce::File (VELTRAXON_VST3_BUNDLE), 44100.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
    }

    void TearDown() override
    {
        closeWindow();
        plugin.reset();
        EXPECT_EQ (otherXErrors().load(), 0) << "X errors other than missing atoms";
    }

    /** Opens the plug-in's editor in a window of the host's own, on screen. */
    juce::AudioProcessorEditor& openWindow()
    {
        window.reset (plugin->createEditorIfNeeded());

        if (window == nullptr)
        {
            ADD_FAILURE() << "the plug-in gave no editor";
            std::abort();
        }

        window->addToDesktop (0);
        window->setVisible (true);
        settle (300);
        return *window;
    }

    void closeWindow()
    {
        // The framework's host window queues messages to itself from the X events of the embedded
        // view without guarding against its own deletion: let them all arrive while it still exists.
        if (window != nullptr)
        {
            window->setVisible (false);
            settle (300);
        }

        window.reset();
        settle (100);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> window;
};
} // namespace

TEST_F (Vst3Editor, OpensAtTheDesignSizeAndClosingStoresItsRatio)
{
    auto& editor = openWindow();
    EXPECT_EQ (editor.getWidth(), 900);
    EXPECT_EQ (editor.getHeight(), 388);
    EXPECT_TRUE (CommonSettingsGuard::commonFile().existsAsFile());

    closeWindow();
    EXPECT_EQ (storedRatio(), 1.0);
}

TEST_F (Vst3Editor, AHostResizeIsHeldWithinTheLimitsAtTheDesignShape)
{
    auto& editor = openWindow();

    const struct
    {
        int requestedWidth, requestedHeight;
        int minWidth, maxWidth;
    } requests[] = {
        { 3000, 3000, 1350, 1350 },
        { 100, 100, 450, 450 },
        { 1080, 466, 1079, 1081 },
        { 700, 900, 450, 1350 },
        { 1300, 200, 450, 1350 },
    };

    for (const auto& request : requests)
    {
        SCOPED_TRACE (juce::String (request.requestedWidth) + " x " + juce::String (request.requestedHeight));
        editor.setSize (request.requestedWidth, request.requestedHeight);
        settle (50);

        EXPECT_GE (editor.getWidth(), request.minWidth);
        EXPECT_LE (editor.getWidth(), request.maxWidth);
        EXPECT_GE (editor.getHeight(), 194);
        EXPECT_LE (editor.getHeight(), 582);
        EXPECT_NEAR ((double) editor.getWidth() * 388.0 / 900.0, (double) editor.getHeight(), 1.0);
    }
}

TEST_F (Vst3Editor, ReopensAtTheSizeItWasClosedAt)
{
    openWindow().setSize (1080, 466);
    settle (50);
    closeWindow();

    EXPECT_NEAR (storedRatio(), 1.2, 1.0e-6);

    auto& reopened = openWindow();
    EXPECT_EQ (reopened.getWidth(), 1080);
    EXPECT_EQ (reopened.getHeight(), 466);
}
