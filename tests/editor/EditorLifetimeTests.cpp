// Opening and closing the editor again and again while a host plays audio and automates parameters.

#include "EditorFixture.h"
#include "ParameterIds.h"
#include "support/Rendering.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

using namespace veltraxon::test;

TEST_F (EditorTest, OpensAndClosesManyTimesWhileAudioRunsAndTheHostAutomates)
{
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        juce::Random random (7);
        juce::AudioBuffer<float> block (2, 512);

        while (running)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (channel, i, random.nextFloat() * 1.6f - 0.8f);

            host->processBlock (block);
            ++blocks;
        }
    });

    std::thread automation ([&] {
        const char* const ids[] = { ParameterIds::wetDry, ParameterIds::inputGain, ParameterIds::threshold, ParameterIds::ratio, ParameterIds::freq, ParameterIds::autoGain, ParameterIds::transX, ParameterIds::oversampling };
        int step = 0;

        while (running)
        {
            const auto* id = ids[step % 8];
            auto& parameter = host->getParameter (id);
            parameter.setValueNotifyingHost ((float) (step % 5) / 4.0f);
            ++step;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    juce::Random random (11);

    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE (round);
        auto& editor = openEditor();
        ASSERT_EQ (host->getProcessor().getActiveEditor(), &editor);

        editor.setSize (450 + random.nextInt (901), 194 + random.nextInt (389));
        TestHost::pumpMessages (round % 4 == 0 ? 60 : 5);

        if (round % 5 == 0)
            render (editor);

        host->closeEditor();
        EXPECT_EQ (host->getProcessor().getActiveEditor(), nullptr);
        TestHost::pumpMessages (2);
    }

    running = false;
    audio.join();
    automation.join();

    EXPECT_GT (blocks.load(), 40);
}

namespace
{
/** Collects what the framework writes to the error stream meanwhile: a debug build reports a
    failed framework assertion there and goes on.
*/
class ErrorStreamCapture
{
public:
    ErrorStreamCapture()
        : previous (std::cerr.rdbuf (captured.rdbuf()))
    {
    }
    ~ErrorStreamCapture() { std::cerr.rdbuf (previous); }

    std::string text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};
} // namespace

TEST_F (EditorTest, ClosesWhileEitherBoxHasItsMenuOpen)
{
    // The menu is a window of its own on the desktop.
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (the EditorMenusOnScreen test runs this under Xvfb)";

    struct Row
    {
        const char* label;
        juce::ComboBox& (*box) (juce::Component&);
    };

    const Row rows[] = {
        { "preset box", [] (juce::Component& editor) -> juce::ComboBox& { return presetBoxOf (editor); } },
        { "oversampling box", [] (juce::Component& editor) -> juce::ComboBox& { return oversamplingBox (editor); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        auto& editor = openEditor();
        editor.addToDesktop (0);
        editor.setVisible (true);
        TestHost::pumpMessages (20);

        auto& box = row.box (editor);
        // Closed at once: without a window manager the process never becomes the active
        // application, and the menu would hide itself at its first timer tick.
        box.showPopup();
        ASSERT_TRUE (box.isPopupActive());
        ASSERT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

        std::string reported;

        {
            ErrorStreamCapture capture;
            host->closeEditor();
            TestHost::pumpMessages (50);
            reported = capture.text();
        }

        EXPECT_EQ (reported.find ("Assertion failure"), std::string::npos) << reported;
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}
