/*
 * Turns an embeddable element of a chapter into an attachment record: the tag picks the kind, the
 * source becomes either a decoded image or a URL, and the declared size, the picture's own size
 * and the largest allowed size settle how big it is shown. With a document root in the options,
 * local files outside it are turned away before anything is opened. Pictures from files are only
 * measured while the record is built; their pixels are read when contents() is called. Ascent and
 * descent depend on the surrounding font, so adjustVerticalAlignmentForFont has to run before they
 * are asked for.
 */
#include "epub/layout/KXTextAttachment.h"

#include "epub/UnpackingFolders.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXSvgPicture.h"
#include "epub/layout/NSDataKXBase64.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Paths.h"
#include "platform/text/Font.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtGui/QImageReader>

#include <cmath>

const QString KXTextAttachment::kMaxImageSizeOption = QStringLiteral("KXMaxImageSize");
const QString KXTextAttachment::kCentredOnPageProperty = QStringLiteral("rx-page-centred");
const QString KXTextAttachment::kBaseURLDocumentOption = QStringLiteral("NSBaseURLDocumentOption");
const QString KXTextAttachment::kDocumentRootOption = QStringLiteral("KXDocumentRootOption");

// Only local files can count as outside: without a root in the options, or for a URL with another
// scheme such as http, the answer is false.
bool KXTextAttachment::isOutsideDocumentRoot(const QUrl& url, const QVariantMap& options) {
    const QString root = options.value(kDocumentRootOption).toString();
    return !root.isEmpty() && url.isLocalFile() &&
           !platform::Paths::isInside(root, url.toLocalFile());
}

namespace {

const QString kObjectTag = QStringLiteral("object");
const QString kDataAttribute = QStringLiteral("data");
const QString kTypeAttribute = QStringLiteral("type");
const QString kImageMediaTypePrefix = QStringLiteral("image/");
const QString kSvgMediaType = QStringLiteral("image/svg+xml");
// Compared with a lower-cased suffix, so entries here must be lower case. "svg" is absent: an
// object naming an .svg file is not a picture object, in line with the check on its media type.
const QStringList kPictureSuffixes = {QStringLiteral("png"),  QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("gif"),
                                      QStringLiteral("bmp"),  QStringLiteral("webp")};

} // namespace

// A declared image type settles the matter before the file name is looked at: "image/svg+xml"
// gives false even for data ending in ".png". With no type, or one that is not an image type, the
// suffix decides.
bool KXTextAttachment::isPictureObject(const KXHTMLElement& element) {
    if (element.tagName() != kObjectTag) {
        return false;
    }
    const QString data = element.attributeForKey(kDataAttribute).trimmed();
    if (data.isEmpty()) {
        return false;
    }
    const QString type = element.attributeForKey(kTypeAttribute).trimmed().toLower();
    if (type.startsWith(kImageMediaTypePrefix)) {
        return type != kSvgMediaType;
    }
    // Taking the path first drops a query or fragment: "pics/Cover.PNG?x=1" gives
    // "pics/Cover.PNG", then "PNG", then "png", which is in the list.
    return kPictureSuffixes.contains(QUrl(data).path().section(QLatin1Char('.'), -1).toLower());
}

namespace {

const QString kFootnoteIconResource = QStringLiteral("icon_note.png");
const QString kAudioIconResource = QStringLiteral("icon_audiobooks.png");
const QString kDataScheme = QStringLiteral("data:");
const QString kBase64Marker = QStringLiteral("base64,");
const QString kPNGDataURLPrefix = QStringLiteral("data:image/png;base64,");
const QString kSrcAttribute = QStringLiteral("src");
const QString kXlinkHrefAttribute = QStringLiteral("xlink:href");
// The size a picture that cannot be read takes.
constexpr double kMissingPictureSide = 12;

// Picture objects have to be tested before the plain "object" tag further down, or they would come
// out as Object and never be measured as pictures.
std::optional<qint32> contentTypeForElement(const KXHTMLElement& element) {
    const QString tag = element.tagName();
    if (tag == QLatin1String("image") || tag == QLatin1String("img") ||
        KXTextAttachment::isPictureObject(element)) {
        return KXTextAttachment::Image;
    }
    if (tag == QLatin1String("video")) {
        return KXTextAttachment::Video;
    }
    if (tag == QLatin1String("iframe")) {
        return KXTextAttachment::IFrame;
    }
    if (tag == QLatin1String("object")) {
        return KXTextAttachment::Object;
    }
    return std::nullopt;
}

// True only when both sides are 0; a size with one side given does not count as zero.
bool isZero(QSizeF size) {
    return size.width() == 0 && size.height() == 0;
}

// The size scaled into the box, aspect kept, each side rounded to a whole number.
QSizeF aspectFitSize(QSizeF size, QSizeF box) {
    // The smaller ratio wins so that both sides fit: 800 by 600 in a box of 400 by 500 gives
    // min(0.5, 0.83) = 0.5, hence 400 by 300. It would also enlarge a small size, so the caller
    // uses it only when a side is too long.
    const double scale = std::min(box.width() / size.width(), box.height() / size.height());
    return {std::round(size.width() * scale), std::round(size.height() * scale)};
}

// An app-package file as a URL; nothing when the package has no such file. Book paths may
// climb with "..", so the name is joined under the package, never outside it.
std::optional<QUrl> bundleResourceURL(const QString& name) {
    const std::optional<QString> path =
        platform::Paths::safeJoinRelative(platform::Paths::bundle(), name);
    if (!path || !QFileInfo(*path).isFile()) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(*path);
}

// Tries src, then xlink:href, then data. Only a null string moves on to the next attribute; one
// that is empty but not null ends the search. Percent escapes are decoded here, so "a%20b.png"
// becomes "a b.png" before it is made into a URL.
QString sourceOf(const KXHTMLElement& element) {
    QString source = element.attributeForKey(kSrcAttribute);
    if (source.isNull()) {
        source = element.attributeForKey(kXlinkHrefAttribute);
    }
    if (source.isNull()) {
        source = element.attributeForKey(kDataAttribute).trimmed();
    }
    return QUrl::fromPercentEncoding(source.toUtf8());
}

// Decides in a fixed order: a source with a scheme stands as it is, footnote and audio links get
// their packaged icons, other relative sources are resolved against the base URL, and without a
// base they are looked up in the app package. An empty result means the source was refused; the
// caller then treats it as a picture with no local file.
QUrl contentURLForSource(const KXHTMLElement& element, const QString& source,
                         const QVariantMap& options) {
    const QUrl url(source);
    if (!url.scheme().isEmpty()) {
        // A "file:" address may name any picture on the machine: only the book's own are read.
        return KXTextAttachment::isOutsideDocumentRoot(url, options) ? QUrl() : url;
    }
    std::optional<QUrl> resource;
    // A footnote link with a picture of its own keeps it; the packaged icon steps in only when the
    // source is empty or names that same icon file.
    if (element.isRXFootnoteLink() &&
        (source.isEmpty() || url.fileName() == kFootnoteIconResource)) {
        resource = bundleResourceURL(kFootnoteIconResource);
    } else if (element.isRXAudioControlLink()) {
        resource = bundleResourceURL(kAudioIconResource);
    } else if (const QUrl base = options.value(KXTextAttachment::kBaseURLDocumentOption).toUrl();
               !base.isEmpty()) {
        // Resolving comes before the check because "../" steps only show where they lead once
        // joined to the base. With a root set, a result that is not a local file is refused too.
        const QUrl resolved = base.resolved(url);
        const bool confined =
            !options.value(KXTextAttachment::kDocumentRootOption).toString().isEmpty();
        if (confined && (!resolved.isLocalFile() ||
                         KXTextAttachment::isOutsideDocumentRoot(resolved, options))) {
            return {};
        }
        return resolved;
    } else {
        resource = bundleResourceURL(source);
    }
    // When the package has no such file the relative URL is handed back. It has no scheme, so it
    // does not count as a local file and no attempt is made to measure it.
    return resource.value_or(url);
}

// The size a PNG file's header gives (its signature, then the IHDR chunk's width and height),
// read without the picture plug-ins, which most of a book's pictures would otherwise go through;
// empty when the file is no PNG or its size is outside what the PNG decoder takes.
QSize pngHeaderSize(const QString& path) {
    constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    constexpr qsizetype kSignatureLength = 8;
    // 8 bytes of signature, 4 of chunk length, 4 of chunk type (at 12), 4 of width (at 16) and 4
    // of height (at 20).
    constexpr qsizetype kHeaderLength = 24;
    constexpr quint32 kLargestSide = 1000000;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray header = file.read(kHeaderLength);
    // The length is checked first, so the fixed offsets read below always lie within the header.
    if (header.size() != kHeaderLength ||
        !header.startsWith(QByteArrayView(kSignature, kSignatureLength)) ||
        header.mid(12, 4) != "IHDR") {
        return {};
    }
    const auto bigEndian = [&header](qsizetype at) {
        quint32 value = 0;
        for (qsizetype i = 0; i < 4; ++i) {
            // The cast to quint8 matters where char is signed: a byte of 0x80 or more would
            // otherwise extend its sign and overwrite the higher bits. Bytes 00 00 03 20 give 3 *
            // 256 + 32 = 800.
            value = (value << 8) | quint8(header.at(at + i));
        }
        return value;
    };
    const quint32 width = bigEndian(16);
    const quint32 height = bigEndian(20);
    // Checked while still unsigned, so the casts to int below cannot overflow or turn negative.
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
        return {};
    }
    return QSize(int(width), int(height));
}

// Pictures wider than the page on a dense screen are taken as drawn for that density.
// The pixel size of a picture file, read from its header where the format allows, so that
// laying out a chapter does not decode every picture in it; empty when it cannot be read.
QSize pictureFileSize(const QString& path, const QString& root) {
    // A picture of a book still unpacking is waited for.
    UnpackingFolders::shared().waitUntilReady(path);
    // SVG goes first and leaves the function here, so such a file never reaches Qt's image readers
    // below.
    if (KXSvgPicture::isSvgDocument(path)) {
        return KXSvgPicture::naturalSize(path, root).toSize();
    }
    // The cheapest way comes first: the PNG header, then the size the reader reports, and a full
    // decode only when neither gives one.
    if (const QSize size = pngHeaderSize(path); !size.isEmpty()) {
        return size;
    }
    QImageReader reader(path);
    if (const QSize size = reader.size(); size.isValid() && !size.isEmpty()) {
        return size;
    }
    const QImage picture(path);
    return picture.isNull() ? QSize() : picture.size();
}

// Only the width decides; a picture that is merely too tall is not halved. At scale 2 with a page
// 600 wide, 1001 by 500 becomes 501 by 250, as halves are rounded up.
QSizeF pictureSizeForScreen(QSizeF size, QSizeF maxSize) {
    if (platform::DeviceProfile::current().scale() > 1 && size.width() > maxSize.width()) {
        return {std::ceil(float(size.width() / 2)), std::ceil(float(size.height() / 2))};
    }
    return size;
}

} // namespace

// Returns null for tags that cannot be embedded. Otherwise the source is settled first, since a
// missing size may have to come from the picture, and the fit to the largest size comes last.
std::shared_ptr<KXTextAttachment>
KXTextAttachment::textAttachmentWithElement(const KXHTMLElement& element,
                                            const QVariantMap& options) {
    const std::optional<qint32> kind = contentTypeForElement(element);
    if (!kind) {
        return nullptr;
    }
    const QSizeF maxSize = options.value(kMaxImageSizeOption).toSizeF();
    QSizeF declared(element.widthInfo().value(), element.heightInfo().value());
    // A percentage is not a length, so both sides are dropped, a declared height included, and the
    // size is found as if none had been given.
    if (element.widthInfo().isPercent()) {
        declared = QSizeF(0, 0);
    }
    QSizeF original = declared;

    auto attachment = std::make_shared<KXTextAttachment>();
    const QString source = sourceOf(element);
    QImage contents;
    QUrl contentURL;
    if (source.startsWith(kDataScheme)) {
        // Only base64 data is decoded. Without the marker the attachment has neither a stored
        // image nor a URL.
        const qsizetype marker = source.indexOf(kBase64Marker);
        if (marker >= 0) {
            const QByteArray data =
                NSDataKXBase64::dataFromBase64String(source.mid(marker + kBase64Marker.size()));
            // An SVG document would be read by Qt's image plug-in, with every file it names.
            if (!KXSvgPicture::isSvgData(data)) {
                contents = QImage::fromData(data);
            }
            if (declared.width() == 0 || declared.height() == 0) {
                declared = contents.size();
            }
        }
    } else {
        contentURL = contentURLForSource(element, source, options);
    }

    if (*kind == Image) {
        // With both sides declared the file is not touched at all, which spares the wait for
        // unpacking and the read of its header.
        if (declared.width() == 0 || declared.height() == 0) {
            if (contentURL.isLocalFile()) {
                const QSize size = pictureFileSize(contentURL.toLocalFile(),
                                                   options.value(kDocumentRootOption).toString());
                original = size.isEmpty() ? QSizeF(kMissingPictureSide, kMissingPictureSide)
                                          : QSizeF(size);
                original = pictureSizeForScreen(original, maxSize);
                // With only a width declared, the height follows the picture's shape: width 300
                // for a 600 by 400 picture gives 300 by 200. The check on the original width
                // guards the division.
                if (declared.width() > 0 && declared.height() == 0 && original.width() > 0) {
                    declared = QSizeF(declared.width(),
                                      declared.width() * original.height() / original.width());
                } else {
                    declared = original;
                }
            } else {
                // With no local file to measure, the picture takes a token size. It must not be
                // zero, or the step below would stretch it to the largest size.
                declared = QSizeF(1, 1);
            }
        }
        attachment->hyperLinkURL_ = element.link();
        if (element.isRXFootnoteLink()) {
            attachment->isRXFootnoteLink_ = true;
        }
        if (element.isRXAudioControlLink()) {
            attachment->isRXAudioControl_ = true;
        }
    }

    if (isZero(declared)) {
        declared = original;
    }
    // A missing option reads as an invalid size with negative sides, which skips the fitting.
    // Full-screen elements keep their size even when it exceeds the limit.
    if (maxSize.width() > 0 && maxSize.height() > 0 && !element.isFullScreen()) {
        if (declared.width() > maxSize.width() || declared.height() > maxSize.height()) {
            declared = aspectFitSize(declared, maxSize);
        }
        // Reached by videos, frames and objects without a size: they take the whole space allowed.
        if (isZero(declared)) {
            declared = maxSize;
        }
    }

    if (*kind == Image) {
        attachment->supportEnlarge_ = true;
    }
    attachment->contentType_ = *kind;
    attachment->contentURL_ = contentURL;
    attachment->documentRoot_ = options.value(kDocumentRootOption).toString();
    attachment->contents_ = contents;
    // Must come before displaySize_ is set, because setOriginalSize overwrites the display size as
    // well.
    attachment->setOriginalSize(original);
    attachment->displaySize_ = declared;
    attachment->attributes_ = element.attributes();
    return attachment;
}

void KXTextAttachment::setOriginalSize(QSizeF size) {
    originalSize_ = size;
    displaySize_ = size;
}

void KXTextAttachment::adjustVerticalAlignmentForFont(const platform::Font& font) {
    fontLeading_ = font.leading();
    fontAscent_ = font.ascent();
    fontDescent_ = font.descent();
}

// Together with descentForLayout this splits the display height around the baseline; for each
// named alignment the two add up to that height. With height 40, font ascent 12 and descent 4:
// Baseline gives 40 and 0, Top 12 and 28, Center 24 and 16, Bottom 36 and 4. Change both methods
// together. An unknown alignment gives 0 in both.
double KXTextAttachment::ascentForLayout() const {
    const double h = displaySize_.height();
    const double a = fontAscent_;
    const double d = fontDescent_;
    switch (verticalAlignment_) {
    case Baseline:
        return h;
    case Top:
        return a;
    case Center:
        return (a + d) / 2 - d + h / 2;
    case Bottom:
        return h - d;
    default:
        return 0;
    }
}

// Can be negative: a picture 10 high aligned to the top of a font with ascent 12 gives -2, meaning
// it ends above the baseline.
double KXTextAttachment::descentForLayout() const {
    const double h = displaySize_.height();
    const double a = fontAscent_;
    const double d = fontDescent_;
    switch (verticalAlignment_) {
    case Baseline:
        return 0;
    case Top:
        return h - a;
    case Center:
        return (a + d) / 2 - a + h / 2;
    case Bottom:
        return d;
    default:
        return 0;
    }
}

// The image read from a file is not kept, so each call reads or draws it again; callers that need
// it repeatedly should hold on to the result. An SVG follows the current display size: 100 by 50
// at scale 2 is drawn as 200 by 100 pixels.
QImage KXTextAttachment::contents() const {
    if (contents_.isNull() && contentType_ == Image && contentURL_.isLocalFile()) {
        const QString path = contentURL_.toLocalFile();
        if (KXSvgPicture::isSvgDocument(path)) {
            // Drawn at the size it is shown, in the screen's pixels.
            const double scale = platform::DeviceProfile::current().scale();
            return KXSvgPicture::render(path, (displaySize_ * scale).toSize(), documentRoot_);
        }
        return QImage(path);
    }
    return contents_;
}

// Looks at the stored image only and does not go through contents(), so a picture that lives in a
// file gives nothing until setContents is called.
std::optional<QString> KXTextAttachment::dataURLRepresentation() const {
    if (contentType_ != Image || contents_.isNull()) {
        return std::nullopt;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!contents_.save(&buffer, "PNG")) {
        return std::nullopt;
    }
    return kPNGDataURLPrefix + NSDataKXBase64::base64EncodedString(png);
}
