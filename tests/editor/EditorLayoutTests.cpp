// Where the editor's children stand at each size, which child a click reaches, and how the window resizes.

#include "EditorFixture.h"

using namespace veltraxon::test;

namespace
{
// A child's label, as describeChildren gives it, paired with its bounds in design units.
struct Placement
{
    const char* child;
    juce::Rectangle<int> designBounds;
};

// Design units of the 900 x 388 background.
const Placement placements[] = {
    { "Knob1", { 84, 259, 60, 60 } },
    { "Knob2", { 149, 259, 60, 60 } },
    { "Knob3", { 242, 212, 117, 117 } },
    { "Knob4", { 355, 212, 117, 117 } },
    { "Knob5", { 475, 212, 117, 117 } },
    { "Knob6", { 592, 212, 117, 117 } },
    { "Knob7", { 710, 212, 117, 117 } },
    { "Knob8", { 681, 104, 60, 60 } },
    { "Knob9", { 756, 104, 60, 60 } },
    { "preset box", { 75, 55, 150, 30 } },
    { "Save Button", { 90, 93, 52, 21 } },
    { "Delete Button", { 120, 93, 52, 21 } },
    { "Previous Preset Button", { 152, 93, 52, 21 } },
    { "Next Preset Button", { 184, 93, 52, 21 } },
    { "AutoGain Button", { 424, 92, 74, 52 } },
    { "sideChain Button", { 713, 62, 62, 31 } },
    { "transX Button", { 82, 218, 52, 58 } },
    { "needle 1", { 261, 84, 130, 56 } },
    { "needle 2", { 494, 84, 130, 56 } },
    { "oversampling box", { 765, 30, 75, 21 } },
};

/** A label for each child of the editor, back to front: its component name, or what it is when it has none. */
juce::StringArray describeChildren (juce::Component& editor)
{
    juce::StringArray labels;
    // Needles are numbered in stacking order, so the first FilmStripComponent found is "needle 1".
    int needles = 0;

    for (auto* child : editor.getChildren())
    {
        // PresetBox is tested before ComboBox because the fixture also has to exclude PresetBox
        // when it looks for a ComboBox. Testing it later could label the preset box as the
        // oversampling box.
        if (dynamic_cast<PresetBox*> (child) != nullptr)
            labels.add ("preset box");
        else if (dynamic_cast<juce::ComboBox*> (child) != nullptr)
            labels.add ("oversampling box");
        else if (dynamic_cast<FilmStripComponent*> (child) != nullptr)
            labels.add ("needle " + juce::String (++needles));
        else if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            labels.add ("corner resizer");
        else
            labels.add (child->getName());
    }

    return labels;
}

// The label index is the child index, because describeChildren walks getChildren in order. The
// result is null when no child has the label.
juce::Component* childLabelled (juce::Component& editor, const juce::String& label)
{
    const auto labels = describeChildren (editor);
    const auto index = labels.indexOf (label);
    return index >= 0 ? editor.getChildComponent (index) : nullptr;
}

struct Size
{
    // Each entry holds an editor size in pixels and the uniform transform scale expected at that
    // size.
    int width, height;
    float scale;
};

// Half, design, 1.2 and one and a half times the design size.
const Size sizes[] = { { 450, 194, 0.5f }, { 900, 388, 1.0f }, { 1080, 466, 1.2f }, { 1350, 582, 1.5f } };

// Unlike a plain click, the mouse-down position stays at the drag's start. The event reports a
// drag whenever the position has moved away from it.
juce::MouseEvent dragEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, downPosition, now, 1, position != downPosition };
}
} // namespace

TEST_F (EditorTest, StacksItsChildrenBackToFrontWithTheCornerResizerInFront)
{
    auto& editor = openEditor();

    const juce::StringArray expected { "Knob1", "Knob2", "Knob3", "Knob4", "Knob5", "Knob6", "Knob7", "Knob8", "Knob9",
                                       "needle 1", "needle 2", "preset box",
                                       "Save Button", "Delete Button", "Previous Preset Button", "Next Preset Button",
                                       "AutoGain Button", "sideChain Button", "transX Button",
                                       "oversampling box", "corner resizer" };

    EXPECT_EQ (describeChildren (editor).joinIntoString (", "), expected.joinIntoString (", "));
}

TEST_F (EditorTest, ChildrenKeepTheirDesignBoundsAndAreScaledAsOneAtEveryWidth)
{
    auto& editor = openEditor();

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.width);
        // Only the transform follows the window. Each child's bounds stay in design units at every
        // size.
        editor.setSize (size.width, size.height);

        for (const auto& placement : placements)
        {
            SCOPED_TRACE (placement.child);
            auto* child = childLabelled (editor, placement.child);
            ASSERT_NE (child, nullptr);

            EXPECT_EQ (child->getBounds(), placement.designBounds);
            EXPECT_TRUE (child->getTransform() == juce::AffineTransform::scale (size.scale));

            // Where the child shows in the editor's pixels.
            const auto shown = editor.getLocalArea (child, child->getLocalBounds().toFloat());
            // For example, Knob3 at half size shows from 242 * 0.5 = 121 across.
            const auto expected = placement.designBounds.toFloat() * size.scale;
            EXPECT_NEAR (shown.getX(), expected.getX(), 1.0e-3f);
            EXPECT_NEAR (shown.getY(), expected.getY(), 1.0e-3f);
            EXPECT_NEAR (shown.getRight(), expected.getRight(), 1.0e-3f);
            EXPECT_NEAR (shown.getBottom(), expected.getBottom(), 1.0e-3f);
        }
    }
}

TEST_F (EditorTest, AtHalfSizeTheThresholdKnobCoversAQuarterOfItsDesignArea)
{
    auto& editor = openEditor();
    // Worked case: 242 * 0.5 = 121, 212 * 0.5 = 106, (242 + 117) * 0.5 = 179.5 and (212 + 117) *
    // 0.5 = 164.5. Half the width and half the height make a quarter of the area.
    editor.setSize (450, 194);

    auto& threshold = knob (editor, 3);
    const auto shown = editor.getLocalArea (&threshold, threshold.getLocalBounds().toFloat());

    EXPECT_EQ (threshold.getBounds(), juce::Rectangle<int> (242, 212, 117, 117));
    EXPECT_FLOAT_EQ (shown.getX(), 121.0f);
    EXPECT_FLOAT_EQ (shown.getY(), 106.0f);
    EXPECT_FLOAT_EQ (shown.getRight(), 179.5f);
    EXPECT_FLOAT_EQ (shown.getBottom(), 164.5f);
}

TEST_F (EditorTest, AClickWhereChildrenOverlapReachesTheLaterOneAtEveryScale)
{
    auto& editor = openEditor();
    // getComponentAt finds nothing in an invisible component, so the editor is made visible before
    // hit testing.
    editor.setVisible (true);

    const struct
    {
        float x, y;
        const char* reaches;
    } clicks[] = {
        { 130, 100, "Delete Button" }, // over the save button's right half
        { 118, 100, "Save Button" },
        { 121, 100, "Delete Button" },
        { 151, 100, "Delete Button" },
        { 153, 100, "Previous Preset Button" }, // over the delete button
        { 185, 100, "Next Preset Button" },     // over the previous button
        { 230, 100, "Next Preset Button" },
        { 100, 265, "transX Button" }, // over Knob1
        { 100, 300, "Knob1" },
        { 357, 270, "Knob4" },           // over Knob3's right edge
        { 496, 100, "AutoGain Button" }, // over the second needle
        { 560, 100, "needle 2" },
        { 800, 40, "oversampling box" },
        { 150, 70, "preset box" },
    };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (size.width);
        editor.setSize (size.width, size.height);

        for (const auto& click : clicks)
        {
            SCOPED_TRACE (juce::String (click.x) + ", " + juce::String (click.y));
            // Click points are given in design units and scaled into the editor's pixels for each
            // size.
            auto* hit = childAt (editor, juce::Point<float> (click.x, click.y) * size.scale);
            ASSERT_NE (hit, nullptr);
            EXPECT_EQ (hit, childLabelled (editor, click.reaches))
                << "reached " << describeChildren (editor)[editor.getIndexOfChildComponent (hit)];
        }
    }
}

TEST_F (EditorTest, NeverShowsAMeterWhateverTheLevels)
{
    auto& processor = host->getProcessor();

    // Every level is set far above full scale before the editor opens, so a meter that reacts to
    // levels would have cause to appear.
    for (auto* levels : { &processor.meterLevels1, &processor.meterLevels2 })
        for (auto& channel : *levels)
            for (auto& level : channel)
                level = 2.0f;

    auto& editor = openEditor();
    // Timers get time to run, so a meter added later would also be found.
    TestHost::pumpMessages (150);

    // Walks the whole component tree, not only the direct children.
    std::function<void (juce::Component&)> checkNoMeterIn = [&] (juce::Component& parent) {
        for (auto* child : parent.getChildren())
        {
            EXPECT_EQ (dynamic_cast<MeterComponent*> (child), nullptr) << "inside " << parent.getName();
            checkNoMeterIn (*child);
        }
    };

    checkNoMeterIn (editor);
}

TEST_F (EditorTest, DraggingTheCornerResizerKeepsTheDesignShapeWithinHalfAndOneAndAHalfTimes)
{
    auto& editor = openEditor();
    auto& corner = childOfType<juce::ResizableCornerComponent> (editor);

    const struct
    {
        float dx, dy;
        int minWidth, maxWidth;
    } drags[] = {
        { 3000, 3000, 1350, 1350 },
        { -3000, -3000, 450, 450 },
        { 180, 78, 1079, 1081 },
        { -225, 0, 450, 1350 },
        { 0, 97, 450, 1350 },
        { 500, -100, 450, 1350 },
        { -1, -1, 450, 1350 },
    };

    for (const auto& drag : drags)
    {
        SCOPED_TRACE (juce::String (drag.dx) + ", " + juce::String (drag.dy));
        // Each drag starts from the design size, so the expected widths do not depend on the drag
        // before it.
        editor.setSize (900, 388);

        const juce::Point<float> start (5.0f, 5.0f);
        const auto end = start + juce::Point<float> (drag.dx, drag.dy);
        // Through the component's public face, as the mouse dispatch reaches it.
        juce::Component& resizer = corner;
        resizer.mouseDown (dragEvent (corner, start, start));
        resizer.mouseDrag (dragEvent (corner, end, start));
        // Worked case: a drag of 180 by 78 from 900 aims at 1080 wide. Rounding may land it one
        // pixel either side, hence the range 1079 to 1081. A drag of 3000 is clamped to 1350 and a
        // drag of -3000 to 450.
        resizer.mouseUp (dragEvent (corner, end, start));

        EXPECT_GE (editor.getWidth(), 450);
        EXPECT_LE (editor.getWidth(), 1350);
        EXPECT_GE (editor.getHeight(), 194);
        EXPECT_LE (editor.getHeight(), 582);
        EXPECT_GE (editor.getWidth(), drag.minWidth);
        EXPECT_LE (editor.getWidth(), drag.maxWidth);

        // Whole pixels allow the height to be off the exact shape by less than one.
        EXPECT_NEAR ((double) editor.getWidth() * 388.0 / 900.0, (double) editor.getHeight(), 1.0);

        // The children follow, and the corner stays in the corner.
        EXPECT_FLOAT_EQ (knob (editor, 1).getTransform().mat00, (float) editor.getWidth() / 900.0f);
        // After the resize the corner resizer must sit flush with the editor's right and bottom
        // edges.
        EXPECT_EQ (corner.getRight(), editor.getWidth());
        EXPECT_EQ (corner.getBottom(), editor.getHeight());
    }
}
