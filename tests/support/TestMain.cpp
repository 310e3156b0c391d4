#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/TemporaryHome.h"
#include "support/WindowManagerAtoms.h"

// Every test process gets a home folder of its own, so nothing a test writes
// (presets, settings) reaches the real user's folders.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    veltraxon::test::TemporaryHome home;
    veltraxon::test::createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juceInit;

    return RUN_ALL_TESTS();
}
