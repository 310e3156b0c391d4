// The built LV2 binary's editor, opened as an LV2 host does: the UI reaches the plug-in instance
// through instance access and embeds itself in a window of the host's own.
//
// Needs an X display: ctest runs these as Lv2EditorOnScreen under xvfb-run (cmake/Bundles.cmake);
// without a display they skip.

#include <gtest/gtest.h>

// JUCE comes before the X11 headers, whose macros clash with its names.
#include "vst3host/Vst3Host.h"

#include "support/OnScreenEditorTest.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <string>

using veltraxon::hosts::settle;
using veltraxon::test::CommonSettingsGuard;
using veltraxon::test::OnScreenEditorTest;
using veltraxon::test::otherXErrors;

namespace
{
/** The few URIDs a plug-in and its UI ask for. */
struct UridMap
{
    // Returns a URI's existing ID, or gives it the next one. In C++17 the right side of the
    // assignment is evaluated before ids[uri] inserts the key, so the first URI gets 1, the second
    // gets 2, and no URI gets 0.
    LV2_URID map (const char* uri)
    {
        const auto found = ids.find (uri);
        return found != ids.end() ? found->second : (ids[uri] = static_cast<LV2_URID> (ids.size() + 1));
    }

    std::map<std::string, LV2_URID> ids;
    // The handle is this, and the callback casts it back, so a copy of UridMap would still map
    // into the original's table.
    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };
};

class Lv2Editor : public OnScreenEditorTest
{
protected:
    // A skipped base SetUp means there is no display, and nothing is loaded. Otherwise the binary
    // is opened, both entry points are resolved, and the plug-in is instantiated before any test
    // opens the UI.
    void SetUp() override
    {
        OnScreenEditorTest::SetUp();

        if (IsSkipped())
            return;

        // RTLD_LOCAL keeps the binary's symbols out of the global namespace, as a host loading
        // several plug-ins would.
        library = dlopen (VELTRAXON_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (library, nullptr) << dlerror();

        const auto pluginEntry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
        const auto uiEntry = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
        ASSERT_TRUE (pluginEntry != nullptr && uiEntry != nullptr);
        // Index 0 asks each entry point for the first descriptor the binary provides.
        pluginDescriptor = pluginEntry (0);
        uiDescriptor = uiEntry (0);
        ASSERT_TRUE (pluginDescriptor != nullptr && uiDescriptor != nullptr);

        const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
        const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        // The options array ends with an all-zero entry. maxBlock is passed by address, so it is
        // read from the member rather than from this local array.
        const LV2_Options_Option options[] = {
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &maxBlock },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
        };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
        const LV2_Feature* features[] = { &mapFeature, &boundedFeature, &optionsFeature, nullptr };

        // The bundle path ends in a slash.
        plugin = pluginDescriptor->instantiate (pluginDescriptor, 44100.0, VELTRAXON_LV2_DIR "/Veltraxon.lv2/", features);
        ASSERT_NE (plugin, nullptr);
    }

    // The UI was given the plug-in instance, so it is cleaned up before the instance. dlclose
    // comes last, because the code of both lives in the library.
    void TearDown() override
    {
        closeUi();

        if (plugin != nullptr)
            pluginDescriptor->cleanup (plugin);

        parentWindow.reset();
        settle (100);

        if (library != nullptr)
            dlclose (library);

        EXPECT_EQ (otherXErrors().load(), 0) << "X errors other than missing atoms";
    }

    /** Opens the UI inside a window of the test's own; returns false when the UI refused. */
    bool openUi()
    {
        // The parent is 900 by 388, the size the test expects the UI to request through the resize
        // feature.
        parentWindow = std::make_unique<juce::Component>();
        parentWindow->setSize (900, 388);
        parentWindow->addToDesktop (0);
        parentWindow->setVisible (true);
        settle (100);

        // The callback records the size the UI requests and returns 0.
        LV2UI_Resize resize { this, [] (LV2UI_Feature_Handle self, int width, int height) {
                                 static_cast<Lv2Editor*> (self)->requestedSize = { width, height };
                                 return 0;
                             } };
        const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
        const LV2_Feature instanceFeature { LV2_INSTANCE_ACCESS_URI, plugin };
        const LV2_Feature parentFeature { LV2_UI__parent, parentWindow->getWindowHandle() };
        const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
        const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
        const LV2_Feature* features[] = { &mapFeature, &instanceFeature, &parentFeature, &idleFeature, &resizeFeature, nullptr };

        LV2UI_Widget widget = nullptr;
        // The write callback does nothing, so control changes from the UI are not passed on to the
        // plug-in in this test.
        ui = uiDescriptor->instantiate (
            uiDescriptor, VELTRAXON_LV2_URI, VELTRAXON_LV2_DIR "/Veltraxon.lv2/",
            [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}, this, &widget, features);

        // The UI counts as refused when either the handle or the widget is null.
        if (ui == nullptr || widget == nullptr)
            return false;

        // May be null; pump checks for that before each idle call.
        idle = static_cast<const LV2UI_Idle_Interface*> (uiDescriptor->extension_data (LV2_UI__idleInterface));
        pump (300);
        return true;
    }

    /** Drives the UI's event loop, as an LV2 host's idle calls do, and the test's own. */
    void pump (int milliseconds)
    {
        // Each pass makes one idle call and then settles 10 ms, so pump (300) makes 30 passes.
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 10)
        {
            if (idle != nullptr && ui != nullptr)
                idle->idle (ui);

            settle (10);
        }
    }

    void closeUi()
    {
        if (ui != nullptr)
        {
            // The UI's event loop runs once more before cleanup, as it would in a host that keeps
            // calling idle.
            pump (100);
            uiDescriptor->cleanup (ui);
            ui = nullptr;
            settle (100);
        }
    }

    UridMap urids;
    int32_t maxBlock = 512;
    void* library = nullptr;
    const LV2_Descriptor* pluginDescriptor = nullptr;
    const LV2UI_Descriptor* uiDescriptor = nullptr;
    LV2_Handle plugin = nullptr;
    std::unique_ptr<juce::Component> parentWindow;
    LV2UI_Handle ui = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    // Stays {0, 0} unless the UI calls the resize feature.
    std::pair<int, int> requestedSize { 0, 0 };
};
} // namespace

// The settings file is checked as evidence that the editor opened.
TEST_F (Lv2Editor, OpensOnTheInstanceItWasGivenAtTheDesignSizeAndCloses)
{
    ASSERT_TRUE (openUi()) << "the UI refused to open";
    EXPECT_EQ (requestedSize, std::make_pair (900, 388));
    EXPECT_TRUE (CommonSettingsGuard::commonFile().existsAsFile()) << "the editor did not open";
}
