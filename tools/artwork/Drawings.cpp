/*
 * Builds the full list of generated files in a fixed order. Each entry pairs a file name with
 * either a Picture drawn by one of the family files or raw bytes, as for the manual PDF. The
 * contact sheet converts those pictures back into JUCE images and looks them up by file name. It
 * lays out two editor mock-ups and then rows of sampled frames and button faces, so a renamed file
 * must be renamed here in both places.
 */
#include "Drawings.h"

#include "ButtonDrawings.h"
#include "DrawingKit.h"
#include "KnobDrawings.h"
#include "ManualPdf.h"
#include "MeterDrawings.h"
#include "PanelDrawing.h"

#include <algorithm>
#include <cmath>
#include <map>

// The catalogue of generated files, in the order the plug-in embeds them, and the review sheet.
// Each drawing family lives in its own file: knobs, meters, buttons, the panel and the manual.

namespace artwork
{
namespace
{
Artwork pictureFile (const std::string& name, Picture picture)
{
    Artwork a;
    a.fileName = name;
    a.picture = std::move (picture);
    return a;
}
} // namespace

std::vector<Artwork> drawAllArtwork()
{
    std::vector<Artwork> all;

    // Each strip is drawn once and stored under several names: Attack and Release share timeStrip,
    // Input, Lift and Mix share smallKnob, and MarkUpGain and Threshold share bigKnob.
    const auto timeStrip = knobStrip (117, 6, timeKnob);
    const auto smallKnob = knobStrip (60, 129, continuousKnob);
    const auto bigKnob = knobStrip (117, 129, continuousKnob);

    all.push_back (pictureFile ("Attack_117x117px_6_Frames.png", timeStrip));
    all.push_back (pictureFile ("Freq_60x60pix_5_frames.png", knobStrip (60, 5, freqKnob)));
    // Two 37 by 52 faces side by side make a 74 by 52 picture.
    all.push_back (pictureFile ("AutoGain_74_52px.png", twoStates (37, 52, [] (juce::Graphics& g, bool on) { drawToggle (g, { 0.0f, 0.0f, 37.0f, 52.0f }, on); })));
    all.push_back (pictureFile ("Input_60x60pix_128_Frames.png", smallKnob));
    all.push_back (pictureFile ("Lift_60x60pix_128_Frames.png", smallKnob));
    all.push_back (pictureFile ("MarkUpGain_117x117px_128_Frames.png", bigKnob));
    all.push_back (pictureFile ("Mix_60x60px_128_Frames.png", smallKnob));
    // The switch is inset by one pixel on each side of its 62 by 31 face.
    all.push_back (pictureFile ("SideChain_124x31px.png", twoStates (62, 31, [] (juce::Graphics& g, bool on) { drawLitSwitch (g, { 1.0f, 1.0f, 60.0f, 29.0f }, "SIDE\nCHAIN", on, 8.5f); })));
    all.push_back (pictureFile ("Ratio_117x117px_3_Frames.png", knobStrip (117, 4, ratioKnob)));
    all.push_back (pictureFile ("Threshold_117_117px_128_Frames.png", bigKnob));
    all.push_back (pictureFile ("Release_117x117px_6_Frames.png", timeStrip));
    all.push_back (pictureFile ("btn_delete.png", twoStates (26, 21, [] (juce::Graphics& g, bool down) { drawPresetButton (g, Icon::remove, down); })));
    // Each face is 52 by 28, so the whole picture is 104 by 28.
    all.push_back (pictureFile ("TransX_52x58px.png", twoStates (52, 28, [] (juce::Graphics& g, bool on) { drawLitSwitch (g, { 1.0f, 1.0f, 50.0f, 26.0f }, "TRANS\nX", on, 8.5f); })));
    all.push_back (pictureFile ("btn_left.png", twoStates (26, 21, [] (juce::Graphics& g, bool down) { drawPresetButton (g, Icon::previous, down); })));
    all.push_back (pictureFile ("btn_right.png", twoStates (26, 21, [] (juce::Graphics& g, bool down) { drawPresetButton (g, Icon::next, down); })));
    all.push_back (pictureFile ("btn_save.png", twoStates (26, 21, [] (juce::Graphics& g, bool down) { drawPresetButton (g, Icon::save, down); })));
    all.push_back (pictureFile ("clip_led.png", clipLed()));
    all.push_back (pictureFile ("Needle_130x56px_129_Frames.png", needleStrip()));
    all.push_back (pictureFile ("meter_led.png", ledStrip()));
    all.push_back (pictureFile ("VELTRAXON.png", drawBackground()));

    // The manual has bytes and no picture, so it is written raw and compared byte for byte, and
    // the contact sheet leaves it out.
    Artwork manual;
    manual.fileName = "script manual video.pdf";
    manual.bytes = manualPdf();
    all.push_back (manual);

    all.push_back (pictureFile ("switch_auto.png", twoStates (55, 31, [] (juce::Graphics& g, bool on) { drawLitSwitch (g, { 1.0f, 1.0f, 53.0f, 29.0f }, "AUTO", on, 9.0f); })));
    all.push_back (pictureFile ("switch_CL.png", twoStates (108, 46, [] (juce::Graphics& g, bool on) { drawLitSwitch (g, { 2.0f, 2.0f, 104.0f, 42.0f }, "CLIP", on, 14.0f); })));
    // The toggle sits 2 pixels in from the left. The "SC" label is centred at x 20.5, the middle
    // of the 41-wide face, and at y 58, below the 52-high toggle area.
    all.push_back (pictureFile ("switch_SC.png", twoStates (41, 64, [] (juce::Graphics& g, bool on) {
                                                                drawToggle (g, { 2.0f, 0.0f, 37.0f, 52.0f }, on);
                                                                g.setColour (palette::silkscreen);
                                                                drawTextCentred (g, "SC", { 20.5f, 58.0f }, labelFont (9.0f, 0.1f)); })));
    all.push_back (pictureFile ("vu_needle.png", standaloneMeterStrip()));

    return all;
}

// Converts a Picture back into a JUCE image. Colour samples from 16-bit pictures are divided by
// 257 and rounded, so 65535 becomes 255. A 4-channel picture keeps its alpha sample as it is; a
// 3-channel picture is fully opaque.
juce::Image toImage (const Picture& picture)
{
    juce::Image image (picture.format == Picture::Format::rgba8 ? juce::Image::ARGB : juce::Image::RGB, picture.width, picture.height, true, juce::SoftwareImageType());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    const int channels = picture.channels();
    const float scale = picture.bitDepth() == 16 ? 1.0f / 257.0f : 1.0f;

    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            const auto* s = picture.samples.data() + (size_t) ((y * picture.width + x) * channels);
            const auto channel = [&] (int c) { return (juce::uint8) std::lround (s[c] * scale); };
            data.setPixelColour (x, y, juce::Colour (channel (0), channel (1), channel (2), channels == 4 ? (juce::uint8) s[3] : (juce::uint8) 255));
        }
    }

    return image;
}

juce::Image drawContactSheet (const std::vector<Artwork>& artwork)
{
    // Images are keyed by file name. std::map's operator[] inserts an empty image for a name that
    // is not present, so a misspelt name draws nothing instead of failing.
    std::map<std::string, juce::Image> images;

    for (const auto& a : artwork)
        if (a.isPicture())
            images[a.fileName] = toImage (a.picture);

    // Cuts frame index out of a vertical strip whose frames are size pixels high. For example,
    // index 3 with size 117 covers rows 351 to 467.
    const auto frame = [&] (const std::string& name, int size, int index) { return images[name].getClippedImage ({ 0, index * size, images[name].getWidth(), size }); };

    const int sheetWidth = 1840;
    // The sheet starts at 1840 by 1900 and is cropped at the end to the height actually used.
    auto sheet = juce::Image (juce::Image::RGB, sheetWidth, 1900, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff808080));

    // The editor at two settings: at rest, and working hard.
    struct Setting
    {
        float mix, input, threshold, ratio, attack, release, makeup, freq, lift, needle;
        bool autoGain, sideChain, transX;
    };

    // Continuous controls use proportions from 0 to 1. Ratio, attack, release and freq hold step
    // numbers that are divided by their step counts below. needle is the proportion of the meter's
    // swing.
    const Setting settings[] = {
        { 0.0f, 48.0f / 72.0f, 0.0f, 0, 0, 0, 48.0f / 72.0f, 0, 0.0f, 0.741922f, false, false, false },
        { 0.35f, 0.8f, 0.7f, 2, 3, 5, 0.75f, 3, 0.6f, 0.2f, true, true, true },
    };

    for (int s = 0; s < 2; ++s)
    {
        const auto& set = settings[s];
        // The two mock-ups are placed side by side, 920 pixels apart.
        const int ox = 20 + s * 920, oy = 20;
        // The saved state restores the origin after each pass, so the second mock-up's offset does
        // not add to the first.
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (ox, oy);
        g.drawImageAt (images["VELTRAXON.png"], 0, 0);

        // The frame index is ceil of proportion times (frames - 1). Mix 0.35 on 129 frames gives
        // 44.8, so frame 45.
        const auto knob = [&] (const std::string& name, int size, int frames, float proportion, int x, int y) { g.drawImageAt (frame (name, size, (int) std::ceil (proportion * (float) (frames - 1))), x, y); };

        knob ("Mix_60x60px_128_Frames.png", 60, 129, set.mix, 84, 259);
        knob ("Input_60x60pix_128_Frames.png", 60, 129, set.input, 149, 259);
        knob ("Threshold_117_117px_128_Frames.png", 117, 129, set.threshold, 242, 212);
        knob ("Ratio_117x117px_3_Frames.png", 117, 4, set.ratio / 3.0f, 355, 212);
        knob ("Attack_117x117px_6_Frames.png", 117, 6, set.attack / 5.0f, 475, 212);
        knob ("Release_117x117px_6_Frames.png", 117, 6, set.release / 5.0f, 592, 212);
        knob ("MarkUpGain_117x117px_128_Frames.png", 117, 129, set.makeup, 710, 212);
        knob ("Freq_60x60pix_5_frames.png", 60, 5, set.freq / 4.0f, 681, 104);
        knob ("Lift_60x60pix_128_Frames.png", 60, 129, set.lift, 756, 104);

        // needle times 129, truncated and capped at 128. 0.741922 gives frame 95, and 0.2 gives
        // frame 25. Both meters show the same frame.
        const int needle = std::min ((int) (set.needle * 129.0f), 128);
        g.drawImageAt (frame ("Needle_130x56px_129_Frames.png", 56, needle), 261, 84);
        g.drawImageAt (frame ("Needle_130x56px_129_Frames.png", 56, needle), 494, 84);

        // Takes the left half, the resting face, or the right half, the on or pressed face, of a
        // two-state picture.
        const auto half = [&] (const std::string& name, bool right) {
            const auto& im = images[name];
            return im.getClippedImage ({ right ? im.getWidth() / 2 : 0, 0, im.getWidth() / 2, im.getHeight() });
        };

        // In the second setting only the save button is shown pressed.
        g.drawImageAt (half ("btn_save.png", s == 1), 90, 93);
        g.drawImageAt (half ("btn_delete.png", false), 120, 93);
        g.drawImageAt (half ("btn_left.png", false), 152, 93);
        g.drawImageAt (half ("btn_right.png", false), 184, 93);
        g.drawImageAt (half ("AutoGain_74_52px.png", set.autoGain), 424, 92);
        g.drawImageAt (half ("SideChain_124x31px.png", set.sideChain), 713, 62);
        g.drawImageAt (half ("TransX_52x58px.png", set.transX), 82, 218);

        g.setColour (juce::Colour (0xffe0e0e0));
        g.setFont (14.0f);
        g.drawText ("Default", 80, 55, 140, 30, juce::Justification::centredLeft);
        g.drawText ("off", 770, 30, 65, 21, juce::Justification::centredLeft);
    }

    // Every strip, sampled.
    int y = 430;
    const auto row = [&] (const std::string& name, int size, std::vector<int> indices) {
        int x = 20;

        for (int i : indices)
        {
            const auto f = frame (name, size, i);
            g.drawImageAt (f, x, y);
            x += f.getWidth() + 6;
        }

        y += size + 10;
    };

    row ("Threshold_117_117px_128_Frames.png", 117, { 0, 1, 16, 32, 48, 64, 80, 86, 96, 112, 127, 128 });
    row ("Ratio_117x117px_3_Frames.png", 117, { 0, 1, 2, 3 });
    row ("Attack_117x117px_6_Frames.png", 117, { 0, 1, 2, 3, 4, 5 });
    row ("Mix_60x60px_128_Frames.png", 60, { 0, 1, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 128 });
    row ("Freq_60x60pix_5_frames.png", 60, { 0, 1, 2, 3, 4 });
    row ("Needle_130x56px_129_Frames.png", 56, { 0, 16, 32, 48, 64, 80, 96, 112, 128, 129 });
    row ("vu_needle.png", 79, { 0, 19, 38, 57, 76, 95 });

    int x = 20;

    // Each two-state picture is drawn whole at double size, so both faces appear next to each
    // other.
    for (const auto* name : { "btn_save.png", "btn_delete.png", "btn_left.png", "btn_right.png", "AutoGain_74_52px.png", "SideChain_124x31px.png",
                              "TransX_52x58px.png", "switch_auto.png", "switch_CL.png", "switch_SC.png" })
    {
        const auto& im = images[name];
        g.drawImage (im, x, y, im.getWidth() * 2, im.getHeight() * 2, 0, 0, im.getWidth(), im.getHeight());
        x += im.getWidth() * 2 + 12;
    }

    y += 140;
    x = 20;

    // Shows every tenth frame of the LED strip, frames 0 to 140 at 140 rows each. The 4-pixel-wide
    // source is stretched to 8 pixels wide.
    for (int k = 0; k <= 140; k += 10)
    {
        g.drawImage (frame ("meter_led.png", 140, k), x, y, 8, 140, 0, 0, 4, 140);
        x += 14;
    }

    // The 4 by 2 clip LED is drawn four times larger, at 16 by 8.
    g.drawImage (images["clip_led.png"], x + 10, y, 16, 8, 0, 0, 4, 2);

    // Crops the sheet to 160 pixels below the last row's top edge.
    return sheet.getClippedImage ({ 0, 0, sheetWidth, y + 160 });
}
} // namespace artwork
