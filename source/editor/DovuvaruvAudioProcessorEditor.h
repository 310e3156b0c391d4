#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "CustomLookAndFeel.h"
#include "CustomLookAndFeelTT.h"
#include "DovedEzerudoSimpleButton.h"
#include "DovuvaruvAudioProcessor.h"
#include "FilmStripComponent.h"
#include "MeterComponent.h"
#include "PresetBox.h"
#include "PresetLookAndFeel.h"
#include "Retrotogglebutton.h"

#include <memory>

/** The plug-in's window: a 900 x 388 design drawn over the background picture and scaled as one,
    from half to one and a half times; the last scale is kept in the "Veltraxon" settings file.
*/
class DovuvaruvAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit DovuvaruvAudioProcessorEditor (DovuvaruvAudioProcessor& processor);
    ~DovuvaruvAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The design size, in units at scale 1 (pixels of the background picture). */
    static constexpr int designWidth = 900;
    static constexpr int designHeight = 388;

    /** The smallest and largest scale the window takes, as a factor of the design size. */
    static constexpr double minimumSizeRatio = 0.5;
    static constexpr double maximumSizeRatio = 1.5;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    // The constructor's steps, in the order it runs them: each child is added in front of the last.
    void setUpTooltips();
    void addKnobs();
    void addNeedles();
    void addPresetBox();
    void addPresetButtons();
    void addToggles();
    void addOversamplingBox();
    void attachParameters();
    void restoreSize();

    juce::Image background;
    DovuvaruvAudioProcessor& audioProcessor;

    PresetBox presetBox;

    CustomLookAndFeel knobLook1;
    CustomLookAndFeel2 knobLook2;
    CustomLookAndFeel3 knobLook3;
    CustomLookAndFeel4 knobLook4;
    CustomLookAndFeel5 knobLook5;
    CustomLookAndFeel6 knobLook6;
    CustomLookAndFeel7 knobLook7;
    CustomLookAndFeel8 knobLook8;
    CustomLookAndFeel9 knobLook9;

    PresetLookAndFeel presetLook;

    DovedEzerudoSimpleButton saveButton { "Save Button" };
    DovedEzerudoSimpleButton deleteButton { "Delete Button" };
    DovedEzerudoSimpleButton previousButton { "Previous Preset Button" };
    DovedEzerudoSimpleButton nextButton { "Next Preset Button" };

    Retrotogglebutton autoGainButton { "AutoGain Button" };
    Retrotogglebutton sideChainButton { "sideChain Button" };
    Retrotogglebutton transXButton { "transX Button" };

    juce::ComboBox osBox;

    juce::TooltipWindow tooltipWindow;
    CustomLookAndFeelTT tooltipLook;

    std::unique_ptr<juce::Slider> knobSlider1;
    std::unique_ptr<juce::Slider> knobSlider2;
    std::unique_ptr<juce::Slider> knobSlider3;
    std::unique_ptr<juce::Slider> knobSlider4;
    std::unique_ptr<juce::Slider> knobSlider5;
    std::unique_ptr<juce::Slider> knobSlider6;
    std::unique_ptr<juce::Slider> knobSlider7;
    std::unique_ptr<juce::Slider> knobSlider8;
    std::unique_ptr<juce::Slider> knobSlider9;

    std::unique_ptr<SliderAttachment> knobAttachment1;
    std::unique_ptr<SliderAttachment> knobAttachment2;
    std::unique_ptr<SliderAttachment> knobAttachment3;
    std::unique_ptr<SliderAttachment> knobAttachment4;
    std::unique_ptr<SliderAttachment> knobAttachment5;
    std::unique_ptr<SliderAttachment> knobAttachment6;
    std::unique_ptr<SliderAttachment> knobAttachment7;
    std::unique_ptr<SliderAttachment> knobAttachment8;
    std::unique_ptr<SliderAttachment> knobAttachment9;

    std::unique_ptr<ButtonAttachment> autoGainAttachment;
    std::unique_ptr<ButtonAttachment> sideChainAttachment;
    std::unique_ptr<ButtonAttachment> transXAttachment;

    std::unique_ptr<ComboBoxAttachment> osAttachment;

    FilmStripComponent needle1;
    FilmStripComponent needle2;

    MeterComponent meter1;
    MeterComponent meter2;

    juce::ApplicationProperties appProperties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DovuvaruvAudioProcessorEditor)
};
