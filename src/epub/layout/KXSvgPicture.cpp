#include "epub/layout/KXSvgPicture.h"

#include "platform/core/Paths.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <zlib.h>

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace {

// A document (unpacked) or a picture larger than this is not read; the pictures one document
// carries add up to at most kLargestPictures.
constexpr qint64 kLargestSvgDocument = 16 * 1024 * 1024;
constexpr qint64 kLargestPicture = 16 * 1024 * 1024;
constexpr qint64 kLargestPictures = 48 * 1024 * 1024;
const QString kXlinkNamespace = QStringLiteral("http://www.w3.org/1999/xlink");
const QString kXlinkHref = QStringLiteral("xlink:href");
const QString kXlinkDeclaration = QStringLiteral("xmlns:xlink");

// A gzip-compressed document (".svgz") unpacked, at most kLargestSvgDocument bytes of it.
std::optional<QByteArray> gunzippedSvg(const QByteArray& packed) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    QByteArray out;
    int status = Z_OK;
    char chunk[64 * 1024];
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, qsizetype(sizeof(chunk) - stream.avail_out));
        if (out.size() > kLargestSvgDocument ||
            (status == Z_OK && stream.avail_out == sizeof(chunk))) {
            status = Z_DATA_ERROR; // too large, or no progress on truncated input
        }
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? std::optional(out) : std::nullopt;
}

std::optional<QByteArray> svgFileBytes(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > kLargestSvgDocument ||
        !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("\x1F\x8B")) {
        return gunzippedSvg(bytes);
    }
    return bytes;
}

// The bytes of a picture an image element names: its data, or a regular file inside `root`.
std::optional<QByteArray> namedPicture(const QString& href, const QString& folder,
                                       const QString& root) {
    const QString reference = href.trimmed();
    if (reference.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        const qsizetype comma = reference.indexOf(QLatin1Char(','));
        if (comma < 0) {
            return std::nullopt;
        }
        const QString header = reference.mid(5, comma - 5);
        const QByteArray payload = reference.mid(comma + 1).toUtf8();
        return header.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)
                   ? QByteArray::fromBase64(payload)
                   : QByteArray::fromPercentEncoding(payload);
    }
    const QUrl url(reference);
    if (reference.isEmpty() || reference.startsWith(QLatin1Char('#')) ||
        (!url.scheme().isEmpty() && !url.isLocalFile())) {
        return std::nullopt;
    }
    const QString path = QDir::cleanPath(
        url.isLocalFile() ? url.toLocalFile()
                          : QDir(folder).filePath(QUrl::fromPercentEncoding(url.path().toUtf8())));
    QFile file(path);
    if (!platform::Paths::isInside(root, path) || !QFileInfo(path).isFile() ||
        file.size() > kLargestPicture || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

// A raster picture as a data address; nothing for another SVG document, which would be read
// with none of these checks, or for what is no picture.
std::optional<QString> pictureData(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty() || format.startsWith("svg")) {
        return std::nullopt;
    }
    return QStringLiteral("data:image/%1;base64,").arg(QString::fromLatin1(format)) +
           QString::fromLatin1(bytes.toBase64());
}

QString localName(const QString& qualifiedName) {
    return qualifiedName.section(QLatin1Char(':'), -1);
}

// The bytes of the document at `path` when it lies inside `root` (its own folder when empty).
std::optional<QByteArray> confinedSource(const QString& path, const QString& root) {
    const QString confinement = root.isEmpty() ? QFileInfo(path).absolutePath() : root;
    if (!platform::Paths::isInside(confinement, QFileInfo(path).absoluteFilePath())) {
        return std::nullopt;
    }
    return svgFileBytes(path);
}

// A length of the root element written as a whole number of pixels ("600", "600px"), the
// form nearly every book's pictures take; none for any other.
std::optional<int> wholePixels(QStringView text) {
    if (text.endsWith(QLatin1String("px"))) {
        text.chop(2);
    }
    if (text.isEmpty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.isDigit(); })) {
        return std::nullopt;
    }
    const int value = text.toInt();
    return value > 0 ? std::optional(value) : std::nullopt;
}

// The size of a well-formed document inside `root` whose root svg element gives its width and
// height in whole pixels: read from the markup alone, as Qt SVG would give it, without
// building the drawing. None for any other document, which Qt SVG is asked about.
std::optional<QSizeF> plainSize(const QString& path, const QString& root) {
    const std::optional<QByteArray> source = confinedSource(path, root);
    if (!source) {
        return std::nullopt;
    }
    QXmlStreamReader reader(*source);
    reader.setNamespaceProcessing(false);
    std::optional<QSizeF> size;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || rootSeen) {
            continue;
        }
        rootSeen = true;
        if (localName(reader.qualifiedName().toString()) != QLatin1String("svg")) {
            return std::nullopt;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        const std::optional<int> width = wholePixels(attributes.value(QLatin1String("width")));
        const std::optional<int> height = wholePixels(attributes.value(QLatin1String("height")));
        if (!width || !height) {
            return std::nullopt;
        }
        size = QSizeF(*width, *height);
    }
    if (reader.hasError()) {
        return std::nullopt;
    }
    return size;
}

// The number a length starts with, in user units ("12", "1.5em" of a 16-unit font); the
// first of a list ("10 17.5 24", "10,17"). Nothing when there is none.
std::optional<double> firstLength(QStringView value, double fontSize) {
    value = value.trimmed();
    qsizetype end = 0;
    while (end < value.size() && !value.at(end).isSpace() && value.at(end) != u',') {
        ++end;
    }
    QStringView number = value.first(end);
    double scale = 1;
    if (number.endsWith(QLatin1String("em"))) {
        number.chop(2);
        scale = fontSize;
    } else if (number.endsWith(QLatin1String("px"))) {
        number.chop(2);
    }
    bool ok = false;
    const double length = number.toDouble(&ok);
    return ok ? std::optional(length * scale) : std::nullopt;
}

// Qt SVG sets a text element on one line from its first position: it reads neither the
// positions of its tspans (the further lines of a paragraph set line by line) nor more than
// the first of a list of x positions. So a tspan child that starts a line of its own (it sets
// x) starts a text element of its own there, with the text element's attributes, and the rest
// of the text runs on from it.
class TextLines {
public:
    // At the start of an element at `depth` (the root at 1): true when it wrote the element.
    bool start(QXmlStreamWriter& writer, const QString& name,
               const QXmlStreamAttributes& attributes, int depth) {
        const QString local = localName(name);
        if (local == QLatin1String("text")) {
            textDepth_ = depth;
            textName_ = name;
            textAttributes_ = attributes;
            fontSize_ = firstLength(attributes.value(QStringLiteral("font-size")), kDefaultFontSize)
                            .value_or(kDefaultFontSize);
            x_ = firstLength(attributes.value(QStringLiteral("x")), fontSize_).value_or(0);
            y_ = firstLength(attributes.value(QStringLiteral("y")), fontSize_).value_or(0);
            return false;
        }
        if (local != QLatin1String("tspan") || depth != textDepth_ + 1) {
            return false;
        }
        const auto x = firstLength(attributes.value(QStringLiteral("x")), fontSize_);
        if (!x) {
            return false;
        }
        const auto y = firstLength(attributes.value(QStringLiteral("y")), fontSize_);
        const auto dy = firstLength(attributes.value(QStringLiteral("dy")), fontSize_);
        x_ = *x;
        y_ = y.value_or(y_) + dy.value_or(0);
        writer.writeEndElement();
        writer.writeStartElement(textName_);
        writeAttributesBut(writer, textAttributes_, {});
        writer.writeAttribute(QStringLiteral("x"), QString::number(x_));
        writer.writeAttribute(QStringLiteral("y"), QString::number(y_));
        writer.writeStartElement(name);
        writeAttributesBut(writer, attributes, {QStringLiteral("dx"), QStringLiteral("dy")});
        return true;
    }

    // At the end of an element at `depth`.
    void end(int depth) {
        if (depth == textDepth_) {
            textDepth_ = kNoText;
        }
    }

private:
    static constexpr int kNoText = -2;
    static constexpr double kDefaultFontSize = 16;

    // The attributes less the positions (x and y) and the names given.
    static void writeAttributesBut(QXmlStreamWriter& writer, const QXmlStreamAttributes& attributes,
                                   std::initializer_list<QString> left) {
        for (const QXmlStreamAttribute& attribute : attributes) {
            const QString attributeName = attribute.qualifiedName().toString();
            if (attributeName == QLatin1String("x") || attributeName == QLatin1String("y") ||
                std::find(left.begin(), left.end(), attributeName) != left.end()) {
                continue;
            }
            writer.writeAttribute(attributeName, attribute.value().toString());
        }
    }

    int textDepth_ = kNoText;
    QString textName_;
    QXmlStreamAttributes textAttributes_;
    double fontSize_ = kDefaultFontSize;
    double x_ = 0;
    double y_ = 0;
};

} // namespace

namespace KXSvgPicture {

bool isSvgFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("svg") || suffix == QLatin1String("svgz");
}

bool isSvgDocument(const QString& path) {
    if (isSvgFile(path)) {
        return true;
    }
    QFile file(path);
    // Only a regular file is looked into: a pipe would hold the read.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return QImageReader::imageFormat(&file).startsWith("svg");
}

bool isSvgData(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer).startsWith("svg");
}

std::optional<QByteArray> confinedDocument(const QString& path, const QString& root) {
    const QString folder = QFileInfo(path).absolutePath();
    const QString confinement = root.isEmpty() ? folder : root;
    const std::optional<QByteArray> source = confinedSource(path, root);
    if (!source) {
        return std::nullopt;
    }
    // Names are copied as written (prefixes included), the way Qt SVG reads them.
    QXmlStreamReader reader(*source);
    reader.setNamespaceProcessing(false);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    qint64 carried = 0;
    TextLines lines;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = reader.qualifiedName().toString();
            if (lines.start(writer, name, reader.attributes(), depth + 1)) {
                ++depth;
                break;
            }
            const bool image = localName(name) == QLatin1String("image");
            std::optional<QString> data;
            if (image) {
                QString href;
                for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                    const QString attributeName = attribute.qualifiedName().toString();
                    if (localName(attributeName) == QLatin1String("href") &&
                        (href.isEmpty() || attributeName == kXlinkHref)) {
                        href = attribute.value().toString();
                    }
                }
                const auto bytes = namedPicture(href, folder, confinement);
                data = bytes && carried + bytes->size() <= kLargestPictures ? pictureData(*bytes)
                                                                            : std::nullopt;
                if (!data) {
                    // A picture that cannot be shown leaves nothing of its element.
                    reader.skipCurrentElement();
                    break;
                }
                carried += bytes->size();
            }
            writer.writeStartElement(name);
            ++depth;
            bool xlinkDeclared = false;
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                const QString attributeName = attribute.qualifiedName().toString();
                if (image && localName(attributeName) == QLatin1String("href")) {
                    continue;
                }
                xlinkDeclared = xlinkDeclared || attributeName == kXlinkDeclaration;
                writer.writeAttribute(attributeName, attribute.value().toString());
            }
            if (data) {
                if (!xlinkDeclared) {
                    writer.writeAttribute(kXlinkDeclaration, kXlinkNamespace);
                }
                writer.writeAttribute(kXlinkHref, *data);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            lines.end(depth--);
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA()) {
                writer.writeCDATA(reader.text().toString());
            } else {
                writer.writeCharacters(reader.text().toString());
            }
            break;
        default:
            // The document type (with its entities, already expanded here), comments and
            // processing instructions (a style sheet named by one) do not reach Qt SVG.
            break;
        }
    }
    if (reader.hasError()) {
        return std::nullopt;
    }
    writer.writeEndDocument();
    return out;
}

QSizeF naturalSize(const QString& path, const QString& root) {
    if (const std::optional<QSizeF> size = plainSize(path, root)) {
        return *size;
    }
    const std::optional<QByteArray> document = confinedDocument(path, root);
    if (!document) {
        return {};
    }
    const QSvgRenderer renderer(*document);
    if (!renderer.isValid()) {
        return {};
    }
    const QSize size = renderer.defaultSize();
    if (!size.isEmpty()) {
        return QSizeF(size);
    }
    return renderer.viewBoxF().size();
}

QImage render(const QString& path, const QSize& pixels, const QString& root) {
    const std::optional<QByteArray> document = confinedDocument(path, root);
    if (!document || pixels.isEmpty()) {
        return {};
    }
    QSvgRenderer renderer(*document);
    if (!renderer.isValid()) {
        return {};
    }
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    return image;
}

} // namespace KXSvgPicture
