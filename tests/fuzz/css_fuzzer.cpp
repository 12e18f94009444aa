// Feeds random text to the CSS and HTML text readers: the style sheet parser with element
// matching (random tag, class, id and style attribute values), the declaration reader and
// every value conversion, and the character-reference, tag, UTF-8 and Base64 readers.

#include "epub/layout/KXCSSStylesheet.h"
#include "epub/layout/KXScanner.h"
#include "epub/layout/NSDataKXBase64.h"
#include "epub/layout/NSMutableStringHTML.h"
#include "epub/layout/NSScannerHTML.h"
#include "epub/layout/NSStringCSS.h"
#include "epub/layout/NSStringHTML.h"
#include "epub/layout/NSStringMalformedUTF8Additions.h"
#include "epub/layout/UIColorHTML.h"
#include "tests/epub/layout/PlainStyledElement.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <cstddef>
#include <cstdint>

namespace {

using FuzzElement = PlainStyledElement;

// Input pieces are separated by a NUL byte: the first piece is the style sheet, the next ones
// are tags and attribute values.
QStringList pieces(const QString& text) {
    // Splitting keeps empty pieces, so positions hold: "a", NUL, NUL, "b" gives "a", "" and "b".
    // The padding to nine entries lets the caller index up to parts[6] even when the input has no
    // NUL at all.
    QStringList parts = text.split(QChar(0));
    while (parts.size() < 9) {
        parts.append(QString());
    }
    return parts;
}

void fuzzStyleSheet(const QStringList& parts) {
    // The input is parsed into a copy, not into the default sheet itself, which is fetched again
    // for each input.
    auto sheet = KXCSSStylesheet::defaultStyleSheet().copy();
    sheet->parseStyleBlock(parts[0]);
    // The same text goes in a second time as a sheet of its own, so the merge meets rules the copy
    // has just parsed.
    sheet->mergeStylesheet(KXCSSStylesheet(parts[0]));
    // The parent is declared first and so outlives the element, which is given its address. Pieces
    // 1 and 2 go to the parent, 3 to 6 to the element.
    const FuzzElement parent(parts[1], {{QStringLiteral("class"), parts[2]}}, nullptr);
    const FuzzElement element(parts[3],
                              {{QStringLiteral("class"), parts[4]},
                               {QStringLiteral("id"), parts[5]},
                               {QStringLiteral("style"), parts[6]}},
                              &parent);
    const QVariantMap merged = sheet->mergedStyleDictionaryForElement(element);
    // Every value the sheet gives goes through the value readers an element uses.
    for (auto it = merged.constBegin(); it != merged.constEnd(); ++it) {
        // A value that QVariant cannot turn into a string comes out empty, and the readers still
        // run on it. Their results are dropped: the calls are made only to see that they return.
        const QString value = it.value().toString();
        NSStringCSS::pixelSizeOfCSSMeasureRelativeToCurrentTextSize(value, 16, 1.2);
        NSStringCSS::pixelSizeOfCSSMeasureRelativeToParentSize(value, 300);
        NSStringCSS::isCSSLengthValue(value);
        UIColorHTML::colorWithHTMLName(value);
        NSStringCSS::arrayOfCSSShadowsWithCurrentTextSize(value, 16, QColor(Qt::black));
        NSStringCSS::stringByDecodingCSSContentAttribute(value);
    }
}

void fuzzValues(const QString& text) {
    NSStringCSS::dictionaryOfCSSStyles(text);
    NSStringCSS::isCSSLengthValue(text);
    NSStringCSS::pixelSizeOfCSSMeasureRelativeToCurrentTextSize(text, 16, 1.2);
    NSStringCSS::pixelSizeOfCSSMeasureRelativeToParentSize(text, 300);
    NSStringCSS::CSSpixelSize(text);
    NSStringCSS::arrayOfCSSShadowsWithCurrentTextSize(text, 16, QColor(Qt::black));
    const QString decoded = NSStringCSS::stringByDecodingCSSContentAttribute(text);
    // An escape must not decode to a NUL character. The text may hold NULs of its own, since this
    // path does not split it, so only a NUL that decoding brought in ends the run.
    if (decoded.contains(QChar(0)) && !text.contains(QChar(0))) {
        __builtin_trap();
    }
    NSStringCSS::stringByTrimmingAnnotation(text);
    // Only text that reads as a colour goes on to the hex writer.
    if (const auto color = UIColorHTML::colorWithHTMLName(text)) {
        UIColorHTML::htmlHexString(*color);
    }
    KXScanner scanner(text);
    // The readers are tried in turn at one place and the first that succeeds ends the pass. If all
    // three fail, the scanner is put one character past the start of the pass, wherever a failed
    // reader left it.
    while (!scanner.isAtEnd()) {
        const qsizetype before = scanner.scanLocation();
        std::optional<QString> url;
        QColor color;
        QString name;
        QString value;
        if (!NSScannerHTML::scanCSSURL(scanner, &url) &&
            !NSScannerHTML::scanHTMLColor(scanner, &color) &&
            !NSScannerHTML::scanCSSAttribute(scanner, &name, &value)) {
            scanner.setScanLocation(before + 1);
        }
        // A reader may succeed without moving on, so each pass is made to advance: one that starts
        // and ends at 5 goes on from 6. Without this the loop could run forever.
        if (scanner.scanLocation() <= before) {
            scanner.setScanLocation(before + 1);
        }
    }
}

// Takes the input in both forms because decoding to text replaces malformed UTF-8, so only the raw
// bytes can show it to the malformed UTF-8 reader.
void fuzzHtmlText(const QString& text, const QByteArray& bytes) {
    const QString decoded = NSStringHTML::stringByReplacingHTMLEntities(text);
    // A character reference must not produce a NUL that the text did not already hold.
    if (decoded.contains(QChar(0)) && !text.contains(QChar(0))) {
        __builtin_trap();
    }
    NSStringHTML::stringByAddingHTMLEntities(text);
    QString normalized = NSStringHTML::stringByNormalizingWhitespace(text);
    NSMutableStringHTML::removeTrailingWhitespace(normalized);
    NSStringHTML::integerValueFromHex(text);
    NSStringHTML::percentValue(text);
    NSStringHTML::isNumeric(text);
    KXScanner scanner(text);
    while (!scanner.isAtEnd()) {
        const qsizetype before = scanner.scanLocation();
        QString tag;
        QVariantMap attributes;
        bool open = false;
        bool closed = false;
        QString declaration;
        // Where neither a tag nor a DOCTYPE reads, the scan skips ahead to the next "<". If it
        // already stands on one, that skip gains nothing and the check below steps over it.
        if (!NSScannerHTML::scanHTMLTag(scanner, &tag, &attributes, &open, &closed) &&
            !NSScannerHTML::scanDOCTYPE(scanner, &declaration)) {
            scanner.scanUpToString(QStringLiteral("<"));
        }
        if (scanner.scanLocation() <= before) {
            scanner.setScanLocation(before + 1);
        }
    }
    NSStringMalformedUTF8Additions::initWithPotentiallyMalformedUTF8Data(bytes);
    NSDataKXBase64::dataFromBase64String(text);
    NSDataKXBase64::base64EncodedString(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no selector byte, and size - 1 would wrap round to a huge length.
    if (size == 0) {
        return 0;
    }
    // The first byte only picks the path; the readers get what follows it.
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString text = QString::fromUtf8(bytes);
    // The remainder lets any byte pick a path, and a corpus file can begin with a digit: '0' is 48
    // and gives the style sheet, '1' the values, '2' the HTML text.
    switch (data[0] % 3) {
    case 0:
        fuzzStyleSheet(pieces(text));
        break;
    case 1:
        fuzzValues(text);
        break;
    default:
        fuzzHtmlText(text, bytes);
        break;
    }
    // The replay program takes any other result as a failure.
    return 0;
}
