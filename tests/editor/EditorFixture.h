#pragma once

#include <gtest/gtest.h>

#include "DovuvaruvAudioProcessorEditor.h"
#include "support/CommonSettingsGuard.h"
#include "support/PresetFolder.h"
#include "support/TestHost.h"

#include <memory>
#include <type_traits>

namespace veltraxon::test
{
/** A prepared processor in the test host, a fresh preset folder and no settings file on the machine. */
class EditorTest : public PresetFolderTest
{
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        CommonSettingsGuard::removeSettingsFiles();
        host = std::make_unique<TestHost>();
    }

    void TearDown() override
    {
        host.reset();
        PresetFolderTest::TearDown();
    }

    /** Opens the editor as a host does, through the processor's createEditor. */
    juce::AudioProcessorEditor& openEditor()
    {
        auto* editor = host->openEditor();

        if (editor == nullptr)
        {
            ADD_FAILURE() << "the processor made no editor";
            std::abort();
        }

        return *editor;
    }

    /** Closes the editor and opens a new one, as a host does when the user closes and reopens the window. */
    juce::AudioProcessorEditor& reopenEditor()
    {
        host->closeEditor();
        return openEditor();
    }

    CommonSettingsGuard settingsGuard;
    std::unique_ptr<TestHost> host;
};

//==============================================================================
/** The editor's first direct child with the given component name, or null. */
inline juce::Component* findChild (juce::Component& editor, const juce::String& name)
{
    for (auto* child : editor.getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

/** The editor's direct child of the given type with the given name; fails the test when there is none. */
template <typename Type>
Type& childNamed (juce::Component& editor, const juce::String& name)
{
    auto* child = dynamic_cast<Type*> (findChild (editor, name));

    if (child == nullptr)
    {
        ADD_FAILURE() << "the editor has no child \"" << name << "\" of the expected type";
        std::abort();
    }

    return *child;
}

inline juce::Slider& knob (juce::Component& editor, int number)
{
    return childNamed<juce::Slider> (editor, "Knob" + juce::String (number));
}

/** The first direct child of the given type that is not of the excluded type; fails the test when there is none. */
template <typename Type, typename Excluded = void>
Type& childOfType (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
    {
        auto* typed = dynamic_cast<Type*> (child);

        if (typed == nullptr)
            continue;

        if constexpr (! std::is_void_v<Excluded>)
            if (dynamic_cast<Excluded*> (child) != nullptr)
                continue;

        return *typed;
    }

    ADD_FAILURE() << "the editor has no child of the expected type";
    std::abort();
}

inline juce::ComboBox& oversamplingBox (juce::Component& editor)
{
    return childOfType<juce::ComboBox, PresetBox> (editor);
}

inline PresetBox& presetBoxOf (juce::Component& editor)
{
    return childOfType<PresetBox> (editor);
}

/** The direct child of the editor that a click at a point in the editor's pixels reaches, or null. */
inline juce::Component* childAt (juce::Component& editor, juce::Point<float> position)
{
    auto* hit = editor.getComponentAt (position);

    while (hit != nullptr && hit->getParentComponent() != &editor)
        hit = hit->getParentComponent();

    return hit;
}

//==============================================================================
/** The "sizeRatio" text a settings file holds, or an empty string when it has no such value.
    Read from the file's XML as it stands, with no framework cache in between.
*/
inline juce::String storedRatioText (const juce::File& file)
{
    const auto xml = juce::parseXML (file);

    if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
        return {};

    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name") == "sizeRatio")
            return value->getStringAttribute ("val");

    return {};
}

/** Writes a settings file holding "sizeRatio" as the given text, as an edited file could. */
inline void storeRatioText (const juce::File& file, const juce::String& text)
{
    juce::XmlElement root ("PROPERTIES");
    auto* value = root.createNewChildElement ("VALUE");
    value->setAttribute ("name", "sizeRatio");
    value->setAttribute ("val", text);
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (root.writeTo (file)) << file.getFullPathName();
}
} // namespace veltraxon::test
