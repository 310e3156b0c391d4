// What the user sees: the editor rendered offscreen and compared with reference pictures in tests/editor/reference/.
//
// Regenerate the references after an intended change of the picture, then look at them before committing:
//     VELTRAXON_UPDATE_REFERENCE_RENDERINGS=1 ./VeltraxonTests --gtest_filter='EditorRendering*'
//
// Tolerance: outside the two combo boxes every pixel must match within 2 per channel (the software renderer is
// deterministic). Inside the boxes, whose text depends on the installed fonts (DejaVu Sans from fonts-dejavu-core),
// up to a quarter of the pixels may differ.

#include "EditorFixture.h"

#include <cstdlib>

using namespace veltraxon::test;

namespace
{
juce::File referenceFolder()
{
    return juce::File (VELTRAXON_SOURCE_DIR).getChildFile ("tests/editor/reference");
}

bool updatingReferences()
{
    const auto* flag = std::getenv ("VELTRAXON_UPDATE_REFERENCE_RENDERINGS");
    return flag != nullptr && juce::String (flag) == "1";
}

int channelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()),
                       std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

class EditorRendering : public EditorTest
{
protected:
    /** Renders the editor at a width and compares it with the reference of that width (or writes the reference). */
    void checkAgainstReference (int width, int height)
    {
        auto& editor = openEditor();
        editor.setSize (width, height);

        const auto rendering = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        const auto file = referenceFolder().getChildFile ("editor-" + juce::String (width) + ".png");

        if (updatingReferences())
        {
            file.getParentDirectory().createDirectory();
            file.deleteFile();
            juce::FileOutputStream stream (file);
            ASSERT_TRUE (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (rendering, stream));
            std::cout << "wrote " << file.getFullPathName() << "\n";
            return;
        }

        const auto reference = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (reference.isValid()) << "no reference picture at " << file.getFullPathName();
        ASSERT_EQ (reference.getBounds(), rendering.getBounds());

        // The areas whose text the fonts draw.
        juce::RectangleList<int> textAreas;

        for (auto* box : { static_cast<juce::Component*> (&presetBoxOf (editor)), static_cast<juce::Component*> (&oversamplingBox (editor)) })
            textAreas.add (editor.getLocalArea (box, box->getLocalBounds().toFloat()).getSmallestIntegerContainer().expanded (1));

        int textPixels = 0, differentTextPixels = 0, differentPixels = 0;
        juce::Rectangle<int> differences;

        for (int y = 0; y < rendering.getHeight(); ++y)
        {
            for (int x = 0; x < rendering.getWidth(); ++x)
            {
                const auto difference = channelDifference (rendering.getPixelAt (x, y), reference.getPixelAt (x, y));

                if (textAreas.containsPoint ({ x, y }))
                {
                    ++textPixels;
                    differentTextPixels += difference > 2 ? 1 : 0;
                }
                else if (difference > 2)
                {
                    differences = differentPixels++ == 0 ? juce::Rectangle<int> (x, y, 1, 1)
                                                         : differences.getUnion ({ x, y, 1, 1 });
                }
            }
        }

        EXPECT_EQ (differentPixels, 0) << "pixels outside the text differ within " << differences.toString();
        EXPECT_LE (differentTextPixels, textPixels / 4) << "of " << textPixels << " text pixels";
    }
};
} // namespace

TEST_F (EditorRendering, AtDesignSizeLooksAsTheReferencePicture)
{
    checkAgainstReference (900, 388);
}

TEST_F (EditorRendering, AtHalfSizeLooksAsTheReferencePicture)
{
    checkAgainstReference (450, 194);
}
