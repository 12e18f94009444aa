/*
 * Builds small PDF files in memory from a description of pages, fonts, images and an outline, and
 * can save, cut or scramble the resulting bytes. Document::bytes drives the work: it reserves
 * numbers in an ObjectTable for objects that others must point to, has the helpers turn fonts,
 * page content and outline entries into object bodies, and fills the reserved slots as it goes.
 * ObjectTable::file then lays the bodies out in number order and derives the cross-reference table
 * from their actual offsets. Streams are stored unfiltered, so the content stays readable in the
 * raw bytes.
 */
#include "tests/support/PdfFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <map>

namespace pdftest {

namespace {

// A number as PDF writes it: no exponent, at most four decimals, no trailing zeros.
QByteArray num(double value) {
    // Four decimals are always present here, so trimming zeros stops at the point and cannot eat
    // into the integer part: 100 becomes "100.0000", then "100.", then "100".
    QByteArray text = QByteArray::number(value, 'f', 4);
    while (text.endsWith('0')) {
        text.chop(1);
    }
    if (text.endsWith('.')) {
        text.chop(1);
    }
    // A tiny negative such as -0.00001 rounds to "-0.0000" and is trimmed to "-0".
    return text == "-0" ? QByteArray("0") : text;
}

QByteArray ref(int object) {
    return QByteArray::number(object) + " 0 R";
}

// A name object from raw bytes: anything outside the regular printable characters as #xx.
QByteArray name(const std::string& bytes) {
    static const std::string kDelimiters = "()<>[]{}/%#";
    QByteArray out("/");
    // The unsigned type keeps bytes from 0x80 up positive for the range test and the hex
    // conversion. "A B" comes out as /A#20B, and a tab is padded to #09.
    for (const unsigned char c : bytes) {
        if (c <= 0x20 || c >= 0x7F || kDelimiters.find(char(c)) != std::string::npos) {
            out += '#' + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
        } else {
            out += char(c);
        }
    }
    return out;
}

// A text string from UTF-8: a literal string when it is printable ASCII, else UTF-16BE with
// its byte-order mark as a hex string.
QByteArray textString(const std::string& utf8) {
    // An empty string counts as ASCII and gives "()".
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
    if (ascii) {
        QByteArray out("(");
        for (const char c : utf8) {
            // Parentheses and backslashes would otherwise end, nest or escape inside the literal
            // string.
            if (c == '(' || c == ')' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        return out + ')';
    }
    QByteArray utf16("\xFE\xFF", 2);
    // The loop runs over UTF-16 units, high byte first, so a character beyond U+FFFF is written as
    // its surrogate pair. "é" gives <FEFF00E9>.
    for (const QChar c : QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xFF);
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

QByteArray colorOperands(const Color& color) {
    return num(color.r) + ' ' + num(color.g) + ' ' + num(color.b);
}

// Objects numbered from 1, reserved first and filled later so they can point at each other.
class ObjectTable {
public:
    // The number returned is the slot's index plus one. A slot that is reserved but never set is
    // still written by file(), as an object with an empty body.
    int reserve() {
        bodies_.emplace_back();
        return int(bodies_.size());
    }
    void set(int object, const QByteArray& body) { bodies_[size_t(object - 1)] = body; }
    int add(const QByteArray& body) {
        const int object = reserve();
        set(object, body);
        return object;
    }
    // /Length counts the data alone; the line break before endstream is not part of it. The
    // caller's entries must not contain a /Length of their own.
    int addStream(const QByteArray& dictionaryEntries, const QByteArray& data) {
        return add("<< " + dictionaryEntries + " /Length " + QByteArray::number(data.size()) +
                   " >>\nstream\n" + data + "\nendstream");
    }

    // Serialises the table in one pass, with object numbers following slot order. `root` must be
    // the catalog's number; an `info` of 0 means the trailer gets no /Info.
    QByteArray file(int root, int info) const {
        // The second line is a comment of bytes above 0x7F, which marks the file as binary for
        // tools that would otherwise treat it as text.
        QByteArray out("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
        std::vector<qsizetype> offsets;
        for (size_t i = 0; i < bodies_.size(); ++i) {
            // Taken before the object is appended, so the offset points at the first digit of its
            // "n 0 obj" line.
            offsets.push_back(out.size());
            out += QByteArray::number(qulonglong(i + 1)) + " 0 obj\n" + bodies_[i] + "\nendobj\n";
        }
        const qsizetype xref = out.size();
        out += "xref\n0 " + QByteArray::number(qulonglong(bodies_.size() + 1)) + '\n';
        // Object 0 heads the free list, which is why the section length and /Size are one more
        // than the number of bodies. Each entry must be exactly 20 bytes, hence the space before
        // the line break and the ten-digit padding below.
        out += "0000000000 65535 f \n";
        for (const qsizetype offset : offsets) {
            out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        }
        out += "trailer\n<< /Size " + QByteArray::number(qulonglong(bodies_.size() + 1)) +
               " /Root " + ref(root);
        if (info > 0) {
            out += " /Info " + ref(info);
        }
        out += " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return out;
    }

private:
    std::vector<QByteArray> bodies_;
};

bool isComposite(const Font& font) {
    return font.subtype == "Type0";
}

// Adds the font program first, when there is one, then the descriptor that refers to it, and
// returns the descriptor's number.
int writeDescriptor(ObjectTable& objects, const Font& font) {
    QByteArray entries =
        "/Type /FontDescriptor /FontName " +
        name(font.descriptorFontName.empty() ? font.baseFont : font.descriptorFontName) +
        " /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 /Ascent 880"
        " /Descent -120 /CapHeight 700 /StemV 80";
    if (!font.fontFile.isEmpty()) {
        QByteArray streamEntries;
        if (!font.fontFileSubtype.empty()) {
            streamEntries += "/Subtype " + name(font.fontFileSubtype) + ' ';
        }
        // /Length1 is the decoded size of a TrueType program; with no filter on the stream it
        // equals the data size.
        if (font.fontFileKey == "FontFile2") {
            streamEntries += "/Length1 " + QByteArray::number(font.fontFile.size());
        }
        const int file = objects.addStream(streamEntries, font.fontFile);
        entries += ' ' + name(font.fontFileKey) + ' ' + ref(file);
    }
    return objects.add("<< " + entries + " >>");
}

// Works from the bottom up: descriptor, then descendant, then the Type0 font. Each reference
// points at an object already added, so nothing has to be reserved. The number returned is the one
// a page's resources should name.
int writeFont(ObjectTable& objects, const Font& font) {
    if (isComposite(font)) {
        QByteArray descendant =
            "/Type /Font /Subtype " + name(font.cidSubtype) + " /BaseFont " + name(font.baseFont) +
            " /CIDSystemInfo << /Registry " + textString(font.registry) + " /Ordering " +
            textString(font.ordering) + " /Supplement " + QByteArray::number(font.supplement) +
            " >> /FontDescriptor " + ref(writeDescriptor(objects, font)) + " /DW 1000";
        // /CIDToGIDMap applies to TrueType-based CID fonts only, so other subtypes ignore the
        // flag.
        if (font.cidSubtype == "CIDFontType2" && font.cidToGidIdentity) {
            descendant += " /CIDToGIDMap /Identity";
        }
        const int child = objects.add("<< " + descendant + " >>");
        return objects.add("<< /Type /Font /Subtype /Type0 /BaseFont " + name(font.baseFont) +
                           " /Encoding " + name(font.encoding) + " /DescendantFonts [" +
                           ref(child) + "] >>");
    }
    QByteArray entries =
        "/Type /Font /Subtype " + name(font.subtype) + " /BaseFont " + name(font.baseFont);
    if (!font.simpleEncoding.empty()) {
        entries += " /Encoding " + name(font.simpleEncoding);
    }
    // Any one of the three settings is enough to call for a descriptor; a font with none of them
    // is described by its name alone.
    if (font.descriptor || !font.fontFile.isEmpty() || !font.descriptorFontName.empty()) {
        entries += " /FontDescriptor " + ref(writeDescriptor(objects, font));
    }
    return objects.add("<< " + entries + " >>");
}

// Produces three bytes per pixel, row by row from the top, matching the 8-bit DeviceRGB dictionary
// written in Document::bytes. Channels are expected between 0 and 1.
QByteArray imageSamples(const Image& image) {
    QByteArray samples;
    samples.reserve(image.pixelWidth * image.pixelHeight * 3);
    for (int y = 0; y < image.pixelHeight; ++y) {
        for (int x = 0; x < image.pixelWidth; ++x) {
            // Marks a line from top left to bottom right in the inverted colour, so a flipped
            // image can be told apart. At 4 by 2 pixels, columns 0 and 1 hit row 0 and columns 2
            // and 3 hit row 1. A channel of 0.5 inverts to itself and shows no line.
            const bool diagonal = x * image.pixelHeight / std::max(1, image.pixelWidth) == y;
            const Color& c = image.color;
            for (const double channel : {c.r, c.g, c.b}) {
                samples += char(int((diagonal ? 1 - channel : channel) * 255 + 0.5));
            }
        }
    }
    return samples;
}

// Painting order is rectangles, paths, image, texts, then the extra content, so later kinds cover
// earlier ones. The q and Q pairs keep colour, line width and matrix from leaking into the next
// item.
QByteArray pageContent(const Page& page, const std::vector<Font>& fonts) {
    QByteArray out;
    for (const Rect& rect : page.rects) {
        out += "q " + colorOperands(rect.color) + (rect.fill ? " rg " : " RG ") + num(rect.x) +
               ' ' + num(rect.y) + ' ' + num(rect.width) + ' ' + num(rect.height) + " re " +
               (rect.fill ? "f" : "S") + " Q\n";
    }
    for (const Path& path : page.paths) {
        if (path.points.empty()) {
            continue;
        }
        out += "q " + colorOperands(path.color) + (path.fill ? " rg " : " RG ") +
               num(path.lineWidth) + " w";
        for (size_t i = 0; i < path.points.size(); ++i) {
            // The first point starts the subpath and the others draw lines from it.
            out += ' ' + num(path.points[i].first) + ' ' + num(path.points[i].second) +
                   (i == 0 ? " m" : " l");
        }
        out += path.close ? " h" : "";
        out += path.fill ? " f Q\n" : " S Q\n";
    }
    if (page.image) {
        const Image& image = *page.image;
        // An image fills the unit square, so the matrix scales it to the wanted size and moves its
        // lower left corner to x, y. The name Im0 must match the resource entry made in
        // Document::bytes.
        out += "q " + num(image.width) + " 0 0 " + num(image.height) + ' ' + num(image.x) + ' ' +
               num(image.y) + " cm /Im0 Do Q\n";
    }
    for (const Text& text : page.texts) {
        // Document::bytes skips the same texts when it collects fonts, so the content never
        // selects a font missing from the resources.
        if (text.font < 0 || size_t(text.font) >= fonts.size()) {
            continue;
        }
        // Codes go out as hex, so any byte value needs no escaping. There is no q and Q here: each
        // text sets its own fill colour, and extraContent starts with the last one still in force.
        out += "BT /F" + QByteArray::number(text.font) + ' ' + num(text.size) + " Tf " +
               colorOperands(text.color) + " rg " + num(text.x) + ' ' + num(text.y) + " Td <" +
               text.codes.toHex().toUpper() + "> Tj ET\n";
    }
    return out + page.extraContent;
}

// The entry's visible descendants when open (negative when closed), as /Count wants.
int outlineCount(const OutlineItem& item) {
    int visible = 0;
    for (const OutlineItem& child : item.children) {
        visible += 1 + std::max(0, outlineCount(child));
    }
    return item.open ? visible : -visible;
}

// Writes `items` under `parent`; the numbers of the first and last of them.
std::pair<int, int> writeOutlineItems(ObjectTable& objects, const std::vector<OutlineItem>& items,
                                      int parent, const std::vector<int>& pageObjects) {
    // `items` must not be empty, because the first and last numbers are read at the end; both
    // callers check. All siblings are reserved before any is filled, so /Next can name an entry
    // not yet written.
    std::vector<int> numbers;
    for (size_t i = 0; i < items.size(); ++i) {
        numbers.push_back(objects.reserve());
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const OutlineItem& item = items[i];
        QByteArray entries = "/Parent " + ref(parent);
        // A missing title leaves the key out altogether, while an empty one is written as "()".
        if (item.title) {
            entries += " /Title " + textString(*item.title);
        }
        if (i > 0) {
            entries += " /Prev " + ref(numbers[i - 1]);
        }
        if (i + 1 < items.size()) {
            entries += " /Next " + ref(numbers[i + 1]);
        }
        // A page index outside the document produces an entry without a destination.
        if (item.page >= 0 && size_t(item.page) < pageObjects.size()) {
            entries += " /Dest [" + ref(pageObjects[size_t(item.page)]) + " /XYZ null null null]";
        }
        if (!item.uri.empty()) {
            entries += " /A << /S /URI /URI " + textString(item.uri) + " >>";
        }
        if (!item.children.empty()) {
            // The children take this entry's reserved number as their parent, though its own body
            // is set only after they are written.
            const auto [first, last] =
                writeOutlineItems(objects, item.children, numbers[i], pageObjects);
            entries += " /First " + ref(first) + " /Last " + ref(last) + " /Count " +
                       QByteArray::number(outlineCount(item));
        }
        objects.set(numbers[i], "<< " + entries + " >>");
    }
    return {numbers.front(), numbers.back()};
}

} // namespace

Font Font::base14(const std::string& name) {
    Font font;
    font.baseFont = name;
    return font;
}

// Asks for a descriptor but supplies no font program, so a reader has to find a substitute by
// name.
Font Font::named(const std::string& name) {
    Font font;
    font.subtype = "TrueType";
    font.baseFont = name;
    font.descriptor = true;
    return font;
}

// The subtype sends writeFont down its composite branch. `vertical` changes only the encoding
// name; both encodings read two-byte codes, as cidCodes makes them.
Font Font::type0(const std::string& name, const std::string& ordering, bool vertical) {
    Font font;
    font.subtype = "Type0";
    font.baseFont = name;
    font.ordering = ordering;
    font.encoding = vertical ? "Identity-V" : "Identity-H";
    return font;
}

// With empty `bytes` the result is the same as named().
Font Font::embedded(const std::string& name, const QByteArray& bytes) {
    Font font = named(name);
    font.fontFile = bytes;
    return font;
}

OutlineItem OutlineItem::toPage(std::optional<std::string> title, int page,
                                std::vector<OutlineItem> children) {
    OutlineItem item;
    item.title = std::move(title);
    item.page = page;
    item.children = std::move(children);
    return item;
}

OutlineItem OutlineItem::toUri(std::optional<std::string> title, const std::string& uri) {
    OutlineItem item;
    item.title = std::move(title);
    item.uri = uri;
    return item;
}

// Packs each CID high byte first: 0x4E2D becomes the bytes 4E 2D.
QByteArray cidCodes(const std::vector<std::uint16_t>& cids) {
    QByteArray out;
    for (const std::uint16_t cid : cids) {
        out += char(cid >> 8);
        out += char(cid & 0xFF);
    }
    return out;
}

// The index returned is what Text::font holds and what the /F resource name is built from, so
// fonts must not be reordered or removed afterwards.
int Document::addFont(const Font& font) {
    fonts.push_back(font);
    return int(fonts.size()) - 1;
}

QByteArray Document::bytes() const {
    ObjectTable objects;
    // The catalog is object 1, the page tree 2 and the pages follow from 3, in order. Fonts,
    // images and contents take later numbers as they are met.
    const int catalog = objects.reserve();
    const int pageTree = objects.reserve();
    std::map<int, int> fontObjects; // font index → object, written on first use
    std::vector<int> pageObjects;
    for (size_t i = 0; i < pages.size(); ++i) {
        pageObjects.push_back(objects.reserve());
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        const Page& page = pages[i];
        QByteArray fontEntries;
        std::vector<int> used;
        for (const Text& text : page.texts) {
            // `used` keeps a font from being listed twice in one page's resources, while
            // fontObjects shares a single object between pages. A font that no text uses is never
            // written.
            if (text.font < 0 || size_t(text.font) >= fonts.size() ||
                std::find(used.begin(), used.end(), text.font) != used.end()) {
                continue;
            }
            used.push_back(text.font);
            if (!fontObjects.contains(text.font)) {
                fontObjects[text.font] = writeFont(objects, fonts[size_t(text.font)]);
            }
            fontEntries +=
                " /F" + QByteArray::number(text.font) + ' ' + ref(fontObjects[text.font]);
        }
        QByteArray resources = "<< /Font <<" + fontEntries + " >>";
        if (page.image) {
            const Image& image = *page.image;
            const int xobject = objects.addStream(
                "/Type /XObject /Subtype /Image /Width " + QByteArray::number(image.pixelWidth) +
                    " /Height " + QByteArray::number(image.pixelHeight) +
                    " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                imageSamples(image));
            resources += " /XObject << /Im0 " + ref(xobject) + " >>";
        }
        resources += " >>";
        const int content = objects.addStream({}, pageContent(page, fonts));
        objects.set(pageObjects[i], "<< /Type /Page /Parent " + ref(pageTree) + " /MediaBox [0 0 " +
                                        num(page.width) + ' ' + num(page.height) + "] /Resources " +
                                        resources + " /Contents " + ref(content) + " >>");
    }
    QByteArray kids;
    for (const int page : pageObjects) {
        kids += ' ' + ref(page);
    }
    objects.set(pageTree, "<< /Type /Pages /Kids [" + kids + " ] /Count " +
                              QByteArray::number(qulonglong(pages.size())) + " >>");
    QByteArray catalogEntries = "/Type /Catalog /Pages " + ref(pageTree);
    // writeOutlineItems cannot take an empty list, so a document without an outline gets no
    // /Outlines entry.
    if (!outline.empty()) {
        const int outlines = objects.reserve();
        const auto [first, last] = writeOutlineItems(objects, outline, outlines, pageObjects);
        // A temporary parent around the whole outline lets outlineCount include the top-level
        // entries themselves.
        OutlineItem top;
        top.children = outline;
        objects.set(outlines, "<< /Type /Outlines /First " + ref(first) + " /Last " + ref(last) +
                                  " /Count " + QByteArray::number(outlineCount(top)) + " >>");
        catalogEntries += " /Outlines " + ref(outlines);
    }
    objects.set(catalog, "<< " + catalogEntries + " >>");
    int infoObject = 0;
    // Clearing writeInfo suppresses the dictionary even when there are entries; infoObject then
    // stays 0 and the trailer omits it.
    if (writeInfo && !info.empty()) {
        QByteArray entries;
        for (const auto& [key, value] : info) {
            entries += name(key) + ' ' + textString(value) + ' ';
        }
        infoObject = objects.add("<< " + entries + ">>");
    }
    return objects.file(catalog, infoObject);
}

bool Document::write(const QString& path) const {
    return writeFile(path, bytes());
}

// Pages are labelled from "Page 1" and share one font object. A count of 0 or less gives a
// document with no pages.
Document simpleDocument(int count, double width, double height) {
    Document document;
    const int font = document.addFont(Font::base14("Helvetica"));
    for (int i = 0; i < count; ++i) {
        Page page;
        page.width = width;
        page.height = height;
        page.texts.emplace_back(font, QByteArray("Page " + QByteArray::number(i + 1)), 36,
                                height - 48);
        document.pages.push_back(page);
    }
    return document;
}

// The cross-reference table and trailer sit at the end, so they are the first to go. A length
// beyond the size returns the bytes unchanged.
QByteArray truncated(const QByteArray& bytes, qsizetype length) {
    return bytes.left(length);
}

QByteArray corrupted(const QByteArray& bytes) {
    // Keeps the first line, so the version header survives; without a line break this is 0 and
    // everything is replaced.
    const qsizetype header = bytes.indexOf('\n') + 1;
    QByteArray out = bytes.left(header);
    for (qsizetype i = header; i < bytes.size(); ++i) {
        // The pattern depends only on the position, so results repeat and the size stays the same:
        // with a 9-byte header the first letter is 'A' + 63 % 26, an 'L'.
        out += char('A' + (i * 7) % 26); // letters only: no object, no xref, no trailer
    }
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    // Creates missing parent folders. The result is not checked here, since opening the file fails
    // when the folder is absent.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace pdftest
