// What an LV2 host's generic controls learn from the plug-in: every parameter's value on the first
// block of a new instance, in answer to patch:Get, and after a state restore.

#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "hosts/HostExpectations.h"
#include "hosts/HostRun.h"

using namespace veltraxon::hosts;

namespace
{
/** The values announced at each moment of the lilv host's "announcements" run, by moment and symbol. */
std::map<juce::String, std::map<juce::String, float>> announcementsWith (const std::map<juce::String, float>& settings)
{
    juce::StringArray arguments { "announcements" };

    for (const auto& [id, value] : settings)
        arguments.addArray ({ "--set", id + "=" + juce::String (value, 9) });

    juce::String output;
    const auto exitCode = runProgram (lv2Host(), arguments, output);
    EXPECT_EQ (exitCode, 0) << output;

    std::map<juce::String, std::map<juce::String, float>> result;

    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");

        if (fields.size() == 3)
            result[fields[0]][fields[1]] = fields[2].getFloatValue();
    }

    return result;
}

/** Checks that a moment announced every parameter, each with the value that valueOf gives for it. */
template <typename ValueOf>
void expectEveryParameter (const std::map<juce::String, float>& announced, ValueOf valueOf)
{
    EXPECT_EQ (announced.size(), std::size (expectedParameters));

    for (const auto& expected : expectedParameters)
    {
        SCOPED_TRACE (expected.id);
        const auto found = announced.find (expected.lv2Symbol);
        ASSERT_NE (found, announced.end()) << "not announced";
        EXPECT_NEAR (found->second, valueOf (expected), 1.0e-4f * (expected.maximum - expected.minimum));
    }
}
} // namespace

TEST (Lv2ParameterReport, ANewInstanceAnnouncesEveryDefaultOnceAndAnswersPatchGet)
{
    auto moments = announcementsWith ({});

    {
        SCOPED_TRACE ("first block");
        expectEveryParameter (moments["on-instantiation"], [] (const auto& p) { return p.defaultValue; });
    }

    EXPECT_TRUE (moments["unasked"].empty()) << "a later block repeats nothing unasked";

    {
        SCOPED_TRACE ("patch:Get without a property");
        expectEveryParameter (moments["on-get"], [] (const auto& p) { return p.defaultValue; });
    }

    const auto& one = moments["on-get-one"];
    ASSERT_EQ (one.size(), 1u) << "patch:Get for one property answers that one";
    EXPECT_EQ (one.begin()->first, ParameterIds::oversampling);
    EXPECT_EQ (one.begin()->second, 0.0f);
}

TEST (Lv2ParameterReport, ARestoredStateIsAnnouncedInFullIncludingValuesThatDidNotChange)
{
    // Half the parameters keep their defaults, which a restore changes nothing about.
    std::map<juce::String, float> settings;
    const auto changed = everyParameterChanged();

    for (const auto* id : { ParameterIds::wetDry, ParameterIds::threshold, ParameterIds::attack, ParameterIds::lift, ParameterIds::autoGain, ParameterIds::oversampling })
        settings[id] = changed.at (id);

    auto moments = announcementsWith (settings);

    const auto restored = [&] (const auto& p) {
        const auto found = settings.find (p.id);
        return found != settings.end() ? found->second : p.defaultValue;
    };

    {
        SCOPED_TRACE ("after the restore");
        expectEveryParameter (moments["after-restore"], restored);
    }

    {
        // A host may probe a new instance's latency in a run of its own before it activates it again.
        SCOPED_TRACE ("after deactivating and activating again");
        expectEveryParameter (moments["after-reactivation"], restored);
    }
}
