// Draws every picture of resources/ (and the manual) from code, so the artwork can be rebuilt
// and reviewed like any other source.
//
//   ArtworkGenerator <folder>                           write the artwork into <folder>
//   ArtworkGenerator --check <committed> <scratch>      draw into <scratch>, compare with <committed>
//   ArtworkGenerator --contact-sheet <file.png>         draw a review sheet of everything

#include "Drawings.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// Creates the folder, then writes each entry into it: pictures are encoded as PNG through writePng
// and all other entries are written as raw bytes. It stops at the first file that cannot be
// written, so any files written before that one stay on disk.
bool writeAll (const std::vector<artwork::Artwork>& all, const juce::File& folder)
{
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return false;
    }

    for (const auto& a : all)
    {
        const auto file = folder.getChildFile (a.fileName);
        const bool ok = a.isPicture() ? artwork::writePng (file.getFullPathName().toStdString(), a.picture)
                                      : file.replaceWithData (a.bytes.data(), a.bytes.size());

        if (! ok)
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return false;
        }
    }

    return true;
}

// Builds the size and format text for a mismatch report, for example "117 x 774 RGBA". Any format
// other than rgba8 or rgb8 is reported as RGB16.
std::string describe (const artwork::Picture& p)
{
    return std::to_string (p.width) + " x " + std::to_string (p.height) + (p.format == artwork::Picture::Format::rgba8 ? " RGBA" : p.format == artwork::Picture::Format::rgb8 ? " RGB"
                                                                                                                                                                              : " RGB16");
}

// Decoded pixels decide, not bytes: another zlib may pack the same pixels differently.
bool sameContent (const artwork::Artwork& a, const juce::File& written, const juce::File& committed)
{
    // A file the generator draws but the committed folder lacks counts as a difference.
    if (! committed.existsAsFile())
    {
        std::cerr << a.fileName << ": missing from " << committed.getParentDirectory().getFullPathName() << "\n";
        return false;
    }

    // Entries that are not pictures, such as the manual, are compared byte for byte.
    if (! a.isPicture())
    {
        juce::MemoryBlock mine, theirs;
        written.loadFileAsData (mine);
        committed.loadFileAsData (theirs);

        if (mine != theirs)
        {
            std::cerr << a.fileName << ": bytes differ\n";
            return false;
        }

        return true;
    }

    artwork::Picture mine, theirs;
    bool mineInterlaced = false, theirsInterlaced = false;

    // Both files are decoded by the same reader, so the comparison sees pixels rather than the way
    // zlib packed them.
    if (! artwork::readPng (written.getFullPathName().toStdString(), mine, mineInterlaced)
        || ! artwork::readPng (committed.getFullPathName().toStdString(), theirs, theirsInterlaced))
    {
        std::cerr << a.fileName << ": cannot be decoded\n";
        return false;
    }

    // Size and format must match. A committed interlaced PNG also fails, even when its pixels are
    // equal, because only a non-interlaced file counts as the generator's output.
    if (mine.width != theirs.width || mine.height != theirs.height || mine.format != theirs.format || theirsInterlaced)
    {
        std::cerr << a.fileName << ": drawn " << describe (mine) << ", committed " << describe (theirs) << (theirsInterlaced ? " interlaced" : "") << "\n";
        return false;
    }

    // Every differing sample is counted, and the index of the first one is kept for the report.
    size_t differing = 0;
    size_t first = 0;

    for (size_t i = 0; i < mine.samples.size(); ++i)
    {
        if (mine.samples[i] != theirs.samples[i])
        {
            if (differing++ == 0)
                first = i;
        }
    }

    if (differing > 0)
    {
        // Converts a sample index to pixel coordinates. For example, sample 1000 of a 117-wide
        // RGBA picture is pixel 250, which is x 16, y 2.
        const auto pixel = first / (size_t) mine.channels();
        std::cerr << a.fileName << ": " << differing << " samples differ, the first at x " << pixel % (size_t) mine.width << ", y " << pixel / (size_t) mine.width << "\n";
        return false;
    }

    return true;
}

// The mode is chosen by the number of arguments and the first argument, and every path is taken
// relative to the working directory. The return value becomes the exit code.
int run (const juce::StringArray& args)
{
    // A single argument that does not start with "--" names the output folder.
    if (args.size() == 1 && ! args[0].startsWith ("--"))
        return writeAll (artwork::drawAllArtwork(), juce::File::getCurrentWorkingDirectory().getChildFile (args[0])) ? 0 : 1;

    if (args.size() == 3 && args[0] == "--check")
    {
        const auto committed = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
        const auto scratch = juce::File::getCurrentWorkingDirectory().getChildFile (args[2]);
        // The scratch folder is emptied first, so files left from an earlier run cannot be
        // compared by mistake.
        scratch.deleteRecursively();

        // The artwork is drawn once and used both for writing and for comparing.
        const auto all = artwork::drawAllArtwork();

        if (! writeAll (all, scratch))
            return 1;

        int failures = 0;

        // Every file is compared instead of stopping at the first difference, so one run reports
        // all of them.
        for (const auto& a : all)
            if (! sameContent (a, scratch.getChildFile (a.fileName), committed.getChildFile (a.fileName)))
                ++failures;

        if (failures > 0)
        {
            std::cerr << failures << " of " << all.size() << " files differ from what the generator draws; run it again and commit the result\n";
            return 1;
        }

        std::cout << "All " << all.size() << " generated files match " << committed.getFullPathName() << "\n";
        // The scratch folder is removed only on success; after a failure it stays for inspection.
        scratch.deleteRecursively();
        return 0;
    }

    if (args.size() == 2 && args[0] == "--contact-sheet")
    {
        const auto sheet = artwork::drawContactSheet (artwork::drawAllArtwork());
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
        // The old file is deleted first because FileOutputStream appends to an existing file
        // instead of replacing it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (sheet, out))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << "Contact sheet: " << file.getFullPathName() << "\n";
        return 0;
    }

    // Any other argument list prints the usage and returns 2, which keeps it apart from the exit
    // code 1 used for drawing and writing failures.
    std::cerr << "usage: ArtworkGenerator <folder> | --check <committed folder> <scratch folder> | --contact-sheet <file.png>\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // Declared after the initialiser, so it is destroyed first: the fonts are released while JUCE
    // is still initialised.
    struct FontRelease
    {
        ~FontRelease() { artwork::releaseFonts(); }
    } fontRelease;

    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // A failure such as a missing font file surfaces as an exception, which is reported here with
    // exit code 1.
    try
    {
        return run (args);
    }
    catch (const std::exception& e)
    {
        std::cerr << "ArtworkGenerator: " << e.what() << "\n";
        return 1;
    }
}
