/*
 * Checks that the plug-in factory returns a processor whose name is "Veltraxon".
 */
#include <gtest/gtest.h>

#include "DovuvaruvAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

TEST (Processor, TheFactoryMakesANamedProcessor)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getName(), "Veltraxon");
}
