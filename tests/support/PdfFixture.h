#pragma once
// Writes small PDF files for the PDF tests and the PDF benchmark, by hand (objects, an xref
// table and a trailer), so that the files do not depend on the code they test. A document is
// a list of pages with sizes and content (text runs, rectangles, paths, an image), the fonts
// the text uses (base-14, named and not embedded, simple or composite, with embedded font
// bytes), a nested outline and an information dictionary.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pdftest {

struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
};

// A font resource. Simple fonts (Type1, TrueType, MMType1) draw the bytes of a text run;
// composite ones (Type0) draw two-byte codes through Identity-H or Identity-V.
struct Font {
    std::string subtype = "Type1";         // "Type1", "TrueType", "MMType1" or "Type0"
    std::string baseFont = "Helvetica";    // as written, subset prefix ("ABCDEF+") included
    bool descriptor = false;               // write a FontDescriptor even without bytes or a name
    std::string descriptorFontName;        // the descriptor's FontName; empty: baseFont
    QByteArray fontFile;                   // embedded font bytes; empty: not embedded
    std::string fontFileKey = "FontFile2"; // "FontFile", "FontFile2" or "FontFile3"
    std::string fontFileSubtype;           // the stream's Subtype (such as "OpenType"), if any
    std::string simpleEncoding = "WinAnsiEncoding"; // simple fonts; empty: none written
    // Composite fonts only.
    std::string encoding = "Identity-H"; // or "Identity-V"
    std::string cidSubtype = "CIDFontType2";
    std::string registry = "Adobe";
    std::string ordering = "Identity"; // "GB1", "CNS1", "Japan1", "Korea1" or "Identity"
    int supplement = 0;
    bool cidToGidIdentity = true; // CIDFontType2: /CIDToGIDMap /Identity

    // A standard font of the viewer (Helvetica, Times-Roman, Courier-Bold ...), not embedded.
    static Font base14(const std::string& name);
    // A simple TrueType font by name, not embedded.
    static Font named(const std::string& name);
    // A composite font by name and character collection, not embedded.
    static Font type0(const std::string& name, const std::string& ordering = "GB1",
                      bool vertical = false);
    // A simple TrueType font embedding `bytes` (FontFile2).
    static Font embedded(const std::string& name, const QByteArray& bytes);
};

// One run of text at a baseline origin, in page points from the page's bottom left.
struct Text {
    Text() = default;
    Text(int font, const QByteArray& codes, double x = 72, double y = 720, double size = 12)
        : font(font)
        , size(size)
        , x(x)
        , y(y)
        , codes(codes) {}

    int font = 0; // index into Document::fonts
    double size = 12;
    double x = 72;
    double y = 720;
    QByteArray codes; // the shown string's bytes: one byte per code, two for Type0
    Color color;
};

// Two-byte big-endian codes for a composite font's run (glyph ids for Identity CIDToGIDMap).
QByteArray cidCodes(const std::vector<std::uint16_t>& cids);

struct Rect {
    Rect() = default;
    Rect(double x, double y, double width, double height, Color color, bool fill = true)
        : x(x)
        , y(y)
        , width(width)
        , height(height)
        , color(color)
        , fill(fill) {}

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    Color color;
    bool fill = true; // else stroked
};

// A polyline (closed or not) filled or stroked.
struct Path {
    Path() = default;
    Path(std::vector<std::pair<double, double>> points, Color color, bool fill, bool close)
        : points(std::move(points))
        , close(close)
        , fill(fill)
        , color(color) {}

    std::vector<std::pair<double, double>> points;
    bool close = false;
    bool fill = false;
    double lineWidth = 1;
    Color color;
};

// An RGB image of one colour with a contrasting diagonal, drawn into a rectangle.
struct Image {
    int pixelWidth = 8;
    int pixelHeight = 8;
    Color color{1, 0, 0};
    double x = 0;
    double y = 0;
    double width = 72;
    double height = 72;
};

struct Page {
    double width = 612;
    double height = 792;
    std::vector<Text> texts;
    std::vector<Rect> rects;
    std::vector<Path> paths;
    std::optional<Image> image;
    QByteArray extraContent; // raw content operators appended at the end
};

// An outline entry: a title (none writes no /Title), and a 0-based page or an external URI.
struct OutlineItem {
    // An entry opening `page`, and one opening `uri`.
    static OutlineItem toPage(std::optional<std::string> title, int page,
                              std::vector<OutlineItem> children = {});
    static OutlineItem toUri(std::optional<std::string> title, const std::string& uri);

    std::optional<std::string> title; // UTF-8
    int page = -1;                    // -1: no internal destination
    std::string uri;                  // written as a URI action when not empty
    std::vector<OutlineItem> children;
    bool open = true;
};

struct Document {
    std::vector<Page> pages;
    std::vector<Font> fonts;
    std::vector<OutlineItem> outline;
    // Information entries by key ("Title", "Author" ...), values in UTF-8.
    std::vector<std::pair<std::string, std::string>> info;
    bool writeInfo = true; // false: no /Info in the trailer even with entries

    // The number of the font in `fonts`, added.
    int addFont(const Font& font);
    // The file's bytes.
    QByteArray bytes() const;
    // Writes the bytes to `path` (making its folder); false when it cannot be written.
    bool write(const QString& path) const;
};

// A document of `count` pages of one size with a line of Helvetica text naming each page.
Document simpleDocument(int count, double width = 612, double height = 792);

// The first `length` bytes of a file (a download cut short).
QByteArray truncated(const QByteArray& bytes, qsizetype length);
// The file with everything after its header line replaced by bytes that are not PDF syntax.
QByteArray corrupted(const QByteArray& bytes);
// Writes `bytes` to `path` (making its folder); false when it cannot be written.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace pdftest
