#include <gtest/gtest.h>

#include "DovuvaruvAudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

TEST (ProcessorShell, TheFactoryMakesANamedProcessor)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (dynamic_cast<DovuvaruvAudioProcessor*> (processor.get()), nullptr);
    EXPECT_EQ (processor->getName(), "Veltraxon");
}
