/*
 * Builds and lays out the plug-in window. The constructor adds every child in a fixed order and
 * gives each knob and box its look. It then binds the knobs, toggles and oversampling box to the
 * processor's parameter state, and last restores the window size from a settings file. resized
 * places each child at its design bounds and scales it by one shared factor. It also writes that
 * factor back to the settings on every resize, so the size the user leaves is the one restoreSize
 * reads next time.
 */
#include "DovuvaruvAudioProcessorEditor.h"

#include "EmbeddedArtwork.h"
#include "ParameterIds.h"

#include <cmath>

namespace
{
constexpr auto sizeRatioKey = "sizeRatio";
constexpr int needleFrames = 129;

juce::Image artwork (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

DovuvaruvAudioProcessorEditor::DovuvaruvAudioProcessorEditor (DovuvaruvAudioProcessor& processor)
    : juce::AudioProcessorEditor (&processor)
    , audioProcessor (processor)
    , presetBox (processor.getPresetManager())
    , needle1 (processor.vuNeedlePosition, 1.0f)
    , needle2 (processor.vuNeedlePosition, 1.0f)
    , meter1 (processor.meterLevels1[0], processor.meterLevels1[1])
    , meter2 (processor.meterLevels2[0], processor.meterLevels2[1])
{
    setUpTooltips();
    addKnobs();
    addNeedles();
    addPresetBox();
    addPresetButtons();
    addToggles();
    addOversamplingBox();
    // Runs after addKnobs, since the attachments dereference the slider pointers it creates.
    attachParameters();
    // Last, because setSize calls resized, which dereferences every knob slider and writes to the
    // settings file that restoreSize first points at.
    restoreSize();
}

DovuvaruvAudioProcessorEditor::~DovuvaruvAudioProcessorEditor()
{
    // Every slider pointer was set in addKnobs, so none is null here.
    for (auto* slider : { knobSlider1.get(), knobSlider2.get(), knobSlider3.get(), knobSlider4.get(), knobSlider5.get(),
                          knobSlider6.get(), knobSlider7.get(), knobSlider8.get(), knobSlider9.get() })
        slider->setLookAndFeel (nullptr);

    // An open menu of either box is drawn by presetLook, which goes before the preset box does.
    presetBox.hidePopup();
    osBox.hidePopup();

    // presetLook is declared after presetBox and so is destroyed first; osBox, declared after
    // presetLook, is destroyed before it and needs no reset.
    presetBox.setLookAndFeel (nullptr);

    // The tooltip look is declared after the window that uses it and so goes first.
    tooltipWindow.setLookAndFeel (nullptr);
}

void DovuvaruvAudioProcessorEditor::setUpTooltips()
{
    // Tips show after 100 ms of hovering.
    tooltipWindow.setMillisecondsBeforeTipAppears (100);
    tooltipWindow.setLookAndFeel (&tooltipLook);
}

void DovuvaruvAudioProcessorEditor::addKnobs()
{
    std::unique_ptr<juce::Slider>* const sliders[] = { &knobSlider1, &knobSlider2, &knobSlider3,
                                                       &knobSlider4, &knobSlider5, &knobSlider6,
                                                       &knobSlider7, &knobSlider8, &knobSlider9 };
    juce::LookAndFeel* const knobLooks[] = { &knobLook1, &knobLook2, &knobLook3, &knobLook4, &knobLook5,
                                             &knobLook6, &knobLook7, &knobLook8, &knobLook9 };

    // Index i pairs slider i with look i here, with ParameterIds::knobs[i] in attachParameters and
    // with row i of the layout in resized; all three must keep the same order.
    for (int i = 0; i < 9; ++i)
    {
        auto& slider = *sliders[i];
        slider = std::make_unique<juce::Slider> ("Knob" + juce::String (i + 1));
        addAndMakeVisible (*slider);
        slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // With no text box the look draws over the whole slider; the other arguments are the slider's own defaults.
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        slider->setLookAndFeel (knobLooks[i]);
    }
}

void DovuvaruvAudioProcessorEditor::addNeedles()
{
    // Each needle fetches its strip on its own; the image cache hands both the same picture.
    for (auto* needle : { &needle1, &needle2 })
    {
        // The needle picture holds 129 frames stacked top to bottom; FilmStripComponent divides
        // its height by that count.
        needle->setFilmstrip (artwork (EmbeddedArtwork::Needle_130x56px_129_Frames_png,
                                       EmbeddedArtwork::Needle_130x56px_129_Frames_pngSize),
                              needleFrames);
        addAndMakeVisible (*needle);
    }
}

void DovuvaruvAudioProcessorEditor::addPresetBox()
{
    addAndMakeVisible (presetBox);
    presetBox.setLookAndFeel (&presetLook);
}

void DovuvaruvAudioProcessorEditor::addPresetButtons()
{
    saveButton.buttonImage = artwork (EmbeddedArtwork::btn_save_png, EmbeddedArtwork::btn_save_pngSize);
    // The preset buttons only forward clicks to the preset box.
    saveButton.onClick = [this] { presetBox.saveClicked(); };
    addAndMakeVisible (saveButton);

    deleteButton.buttonImage = artwork (EmbeddedArtwork::btn_delete_png, EmbeddedArtwork::btn_delete_pngSize);
    deleteButton.onClick = [this] { presetBox.deleteClicked(); };
    addAndMakeVisible (deleteButton);

    previousButton.buttonImage = artwork (EmbeddedArtwork::btn_left_png, EmbeddedArtwork::btn_left_pngSize);
    previousButton.onClick = [this] { presetBox.previousClicked(); };
    addAndMakeVisible (previousButton);

    nextButton.buttonImage = artwork (EmbeddedArtwork::btn_right_png, EmbeddedArtwork::btn_right_pngSize);
    nextButton.onClick = [this] { presetBox.nextClicked(); };
    addAndMakeVisible (nextButton);
}

void DovuvaruvAudioProcessorEditor::addToggles()
{
    // The toggles get no click handlers: their state flows through the button attachments made in
    // attachParameters.
    autoGainButton.buttonImage = artwork (EmbeddedArtwork::AutoGain_74_52px_png, EmbeddedArtwork::AutoGain_74_52px_pngSize);
    addAndMakeVisible (autoGainButton);

    sideChainButton.buttonImage = artwork (EmbeddedArtwork::SideChain_124x31px_png, EmbeddedArtwork::SideChain_124x31px_pngSize);
    addAndMakeVisible (sideChainButton);

    transXButton.buttonImage = artwork (EmbeddedArtwork::TransX_52x58px_png, EmbeddedArtwork::TransX_52x58px_pngSize);
    addAndMakeVisible (transXButton);
}

void DovuvaruvAudioProcessorEditor::addOversamplingBox()
{
    // Item IDs start at 1 because a ComboBox treats ID 0 as no selection.
    osBox.addItemList (audioProcessor.oversamplingChoices, 1);
    addAndMakeVisible (osBox);
    // Shares presetLook with the preset box, which is why the destructor closes this popup too.
    osBox.setLookAndFeel (&presetLook);
}

void DovuvaruvAudioProcessorEditor::attachParameters()
{
    auto& state = audioProcessor.getValueTreeState();

    std::unique_ptr<SliderAttachment>* const knobAttachments[] = { &knobAttachment1, &knobAttachment2, &knobAttachment3,
                                                                   &knobAttachment4, &knobAttachment5, &knobAttachment6,
                                                                   &knobAttachment7, &knobAttachment8, &knobAttachment9 };
    juce::Slider* const sliders[] = { knobSlider1.get(), knobSlider2.get(), knobSlider3.get(),
                                      knobSlider4.get(), knobSlider5.get(), knobSlider6.get(),
                                      knobSlider7.get(), knobSlider8.get(), knobSlider9.get() };

    for (int i = 0; i < 9; ++i)
        *knobAttachments[i] = std::make_unique<SliderAttachment> (state, ParameterIds::knobs[i], *sliders[i]);

    autoGainAttachment = std::make_unique<ButtonAttachment> (state, ParameterIds::autoGain, autoGainButton);
    sideChainAttachment = std::make_unique<ButtonAttachment> (state, ParameterIds::sideChain, sideChainButton);
    transXAttachment = std::make_unique<ButtonAttachment> (state, ParameterIds::transX, transXButton);

    osAttachment = std::make_unique<ComboBoxAttachment> (state, ParameterIds::oversampling, osBox);
}

void DovuvaruvAudioProcessorEditor::restoreSize()
{
    juce::PropertiesFile::Options options;
    // Names the file Veltraxon with the suffix settings; the library subfolder applies only on
    // macOS.
    options.applicationName = "Veltraxon";
    options.filenameSuffix = "settings";
    options.folderName = "";
    options.osxLibrarySubFolder = "Application Support";
    appProperties.setStorageParameters (options);

    auto* constrainer = getConstrainer();
    constrainer->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    // Drag limits run from 450 x 194 up to 1350 x 582.
    constrainer->setSizeLimits (juce::roundToInt (minimumSizeRatio * designWidth),
                                juce::roundToInt (minimumSizeRatio * designHeight),
                                juce::roundToInt (maximumSizeRatio * designWidth),
                                juce::roundToInt (maximumSizeRatio * designHeight));

    auto ratio = 1.0;

    if (auto* settings = appProperties.getCommonSettings (true))
        ratio = settings->getDoubleValue (sizeRatioKey, 1.0);

    // Only an edited file holds a ratio outside the limits (text that is no number reads as 0),
    // and setSize bypasses the constrainer: keep the window within the sizes a drag can reach.
    if (std::isnan (ratio))
        ratio = 1.0;

    // A stored 2.0 becomes 1.5, giving 1350 x 582; a stored 0 becomes 0.5, giving 450 x 194.
    ratio = juce::jlimit (minimumSizeRatio, maximumSizeRatio, ratio);

    // The second argument asks for a corner resizer. A ratio of 1.2 then gives 1080 x 466, since
    // 388 x 1.2 = 465.6 rounds up.
    setResizable (true, true);

    // The stored ratio is a float widened to double, a hair off the width it came from: round, never truncate.
    setSize (juce::roundToInt (ratio * designWidth), juce::roundToInt (ratio * designHeight));
}

void DovuvaruvAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
    g.setColour (juce::Colours::black);

    background = artwork (EmbeddedArtwork::VELTRAXON_png, EmbeddedArtwork::VELTRAXON_pngSize);
    // The picture's 900 x 388 design area is stretched over the whole window, so the background
    // scales with it.
    g.drawImage (background, 0, 0, getWidth(), getHeight(), 0, 0, designWidth, designHeight, false);
}

void DovuvaruvAudioProcessorEditor::resized()
{
    // Width alone sets the scale; the fixed aspect ratio keeps height in step. A 1080-wide window
    // gives 1.2.
    const auto scale = (float) getWidth() / (float) designWidth;

    // Written on every resize, including the one restoreSize triggers, so the file holds the last
    // scale.
    if (auto* settings = appProperties.getCommonSettings (true))
        settings->setValue (sizeRatioKey, (double) scale);

    // Bounds in design units at scale 1; they never change with the window size.
    const struct
    {
        juce::Component& child;
        juce::Rectangle<int> bounds;
    } layout[] = {
        { *knobSlider1, { 84, 259, 60, 60 } },
        { *knobSlider2, { 149, 259, 60, 60 } },
        { *knobSlider3, { 242, 212, 117, 117 } },
        { *knobSlider4, { 355, 212, 117, 117 } },
        { *knobSlider5, { 475, 212, 117, 117 } },
        { *knobSlider6, { 592, 212, 117, 117 } },
        { *knobSlider7, { 710, 212, 117, 117 } },
        { *knobSlider8, { 681, 104, 60, 60 } },
        { *knobSlider9, { 756, 104, 60, 60 } },
        { presetBox, { 75, 55, 150, 30 } },
        { saveButton, { 90, 93, 52, 21 } },
        { deleteButton, { 120, 93, 52, 21 } },
        { previousButton, { 152, 93, 52, 21 } },
        { nextButton, { 184, 93, 52, 21 } },
        { autoGainButton, { 424, 92, 74, 52 } },
        { sideChainButton, { 713, 62, 62, 31 } },
        { transXButton, { 82, 218, 52, 58 } },
        { needle1, { 261, 84, 130, 56 } },
        { needle2, { 494, 84, 130, 56 } },
        { meter1, { 10, 294, 16, 147 } },
        { meter2, { 278, 294, 16, 147 } },
        { osBox, { 765, 30, 75, 21 } },
    };

    // Children keep their design bounds and are scaled as one, so looks and strips always draw at design size.
    for (const auto& item : layout)
    {
        item.child.setBounds (item.bounds);
        // The transform scales about the editor's origin: at 0.5, knob 1 at 84, 259, 60 x 60 shows
        // at 42, 129.5, 30 x 30.
        item.child.setTransform (juce::AffineTransform::scale (scale));
    }
}
