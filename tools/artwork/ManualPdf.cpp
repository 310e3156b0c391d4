/*
 * Writes a one-page PDF by hand. The text lines become a single content stream of text operators.
 * That stream is wrapped together with the catalogue, the page tree, the page, two fonts and an
 * info dictionary. A cross-reference table is then built from the byte offsets recorded while each
 * object is appended. Object numbers follow the order of the vector, and the fixed references such
 * as "2 0 R" and "4 0 R" depend on that order.
 */
#include "ManualPdf.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <vector>

namespace artwork
{
namespace
{
// Escapes with a backslash the three characters that would end or disturb a PDF literal string;
// every other byte passes unchanged.
std::string escapePdf (const std::string& text)
{
    std::string out;

    for (auto c : text)
    {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';

        out += c;
    }

    return out;
}
} // namespace

std::string manualPdf()
{
    struct Line
    {
        // bold picks font F2 (Helvetica-Bold) over F1. gapBefore is the distance in points down
        // from the previous line's start.
        bool bold;
        float size;
        float gapBefore;
        std::string text;
    };

    const std::vector<Line> lines = {
        { true, 22, 0, "VELTRAXON" },
        { false, 11, 16, "Stereo compressor - a short guide to the controls" },
        { true, 12, 26, "Compressor" },
        { false, 10, 15, "THRESHOLD (-10 to 24): turn clockwise for more compression; the input gain lowers the threshold too." },
        { false, 10, 13, "RATIO (2, 4, 10, 20 : 1): four steps; the higher ratios use a softer, wider knee." },
        { false, 10, 13, "ATTACK (0.1, 0.3, 1, 3, 10, 30 ms): how quickly gain reduction sets in." },
        { false, 10, 13, "RELEASE (0.1, 0.3, 0.6, 1.2, 2.4 s, AUTO): AUTO follows the crest factor of the music." },
        { false, 10, 13, "MAKEUP (-48 to +24 dB): output gain, applied after the wet/dry mix." },
        { false, 10, 13, "AUTO GAIN: adds makeup gain that follows threshold and ratio." },
        { true, 12, 22, "Input and output" },
        { false, 10, 15, "INPUT (-48 to +24 dB): gain before the compressor." },
        { false, 10, 13, "WET/DRY (0 to 100 %): share of the unprocessed signal in the output." },
        { false, 10, 13, "TRANS-X: a gentle soft-clip stage after the compressor." },
        { false, 10, 13, "OVERSAMPLING (off, 2x, 4x, 8x): runs the compressor and the clip stage at a higher rate." },
        { true, 12, 22, "Detector and lift" },
        { false, 10, 15, "SIDECHAIN: the detector listens to a high-passed copy of the input." },
        { false, 10, 13, "FREQ (five steps): the detector's high-pass and the frequency of the lift." },
        { false, 10, 13, "LIFT (0 to +6 dB): a broad bell that lifts the low end after compression." },
        { true, 12, 22, "Meters and presets" },
        { false, 10, 15, "The two GAIN REDUCTION meters rest at 0 and swing left as the compressor works." },
        { false, 10, 13, "PRESET: choose a preset from the list; save, delete, previous and next with the buttons below it." },
        { false, 10, 13, "Drag the lower right corner to make the window larger or smaller; the size is remembered." },
    };

    // A single text object holds every line; each Td moves relative to the start of the previous
    // line.
    std::string content = "BT\n";
    float y = 780.0f;
    bool first = true;

    for (const auto& l : lines)
    {
        y -= l.gapBefore;
        content += std::string (l.bold ? "/F2 " : "/F1 ") + juce::String (l.size, 0).toStdString() + " Tf\n";
        // The first line moves to 56,780 from the text object's origin. Each later line moves down
        // by its own gap, so the second line starts at 780 - 16 = 764.
        content += first ? "56 780 Td\n" : "0 -" + juce::String (l.gapBefore, 0).toStdString() + " Td\n";
        content += "(" + escapePdf (l.text) + ") Tj\n";
        first = false;
    }

    content += "ET\n";

    // objects[i] becomes object i+1: 1 catalogue, 2 pages, 3 page (595 x 842 points, A4), 4
    // content, 5 and 6 the fonts, 7 info. The stream's Length is content.size(), the bytes between
    // "stream\n" and "endstream".
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> >>",
        "<< /Length " + std::to_string (content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        "<< /Title (Veltraxon - controls) /Producer (Veltraxon artwork generator) >>",
    };

    // The second line's bytes above 127 mark the file as binary for tools that sniff its header.
    std::string pdf = "%PDF-1.3\n%\xe2\xe3\xcf\xd3\n";
    std::vector<size_t> offsets;

    for (size_t i = 0; i < objects.size(); ++i)
    {
        // Each offset is taken before its object is appended, so it points at the object's "N 0
        // obj" line, as the cross-reference table requires.
        offsets.push_back (pdf.size());
        pdf += std::to_string (i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }

    const size_t xref = pdf.size();
    // Entry 0 is the head of the free list, with generation 65535, so the table counts one more
    // entry than there are objects.
    pdf += "xref\n0 " + std::to_string (objects.size() + 1) + "\n0000000000 65535 f \n";

    for (auto offset : offsets)
    {
        char entry[32];
        // Every entry is exactly 20 bytes: a ten-digit offset, a five-digit generation, "n", with
        // spaces and a closing newline.
        std::snprintf (entry, sizeof (entry), "%010zu 00000 n \n", offset);
        pdf += entry;
    }

    // Size matches the xref count, Root names object 1, Info names object 7, and startxref gives
    // the byte position of the "xref" keyword.
    pdf += "trailer\n<< /Size " + std::to_string (objects.size() + 1) + " /Root 1 0 R /Info 7 0 R >>\nstartxref\n" + std::to_string (xref) + "\n%%EOF\n";
    return pdf;
}
} // namespace artwork
