#pragma once
// The record of an object embedded in a chapter's styled text (picture, footnote or audio icon,
// video, iframe, object element): its kind, source, sizes, link and vertical metrics.

#include "platform/text/TextAttachment.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include <memory>
#include <optional>

class KXHTMLElement;

namespace platform {
class Font;
}

class KXTextAttachment : public platform::TextAttachment {
public:
    // Conversion options read here: the largest picture size (QSizeF) and the base URL (QUrl).
    static const QString kMaxImageSizeOption;
    static const QString kBaseURLDocumentOption;
    // The local folder relative sources must stay inside (the unpacked book): a source that
    // resolves outside it names nothing. Absent, relative sources are not confined.
    static const QString kDocumentRootOption;
    // True when the options confine sources to a folder and `url` names a local file outside
    // it, whatever way it was written ("file:" addresses included).
    static bool isOutsideDocumentRoot(const QUrl& url, const QVariantMap& options);
    // Whether the element is an <object> whose data is a picture (by its type, else by its
    // file name), shown as an image rather than by its fallback content.
    static bool isPictureObject(const KXHTMLElement& element);
    // The style property ("true") of a picture that is a page of its own: the page shows it
    // centred both ways.
    static const QString kCentredOnPageProperty;

    enum ContentType : qint32 { Image = 0, Video = 1, IFrame = 2, Object = 3 };
    enum VerticalAlignment : qint32 { Baseline = 0, Top = 1, Center = 2, Bottom = 3 };
    enum FullscreenContentMode : qint32 { AspectFit = 0, ScaleToFill = 1, AspectFill = 2 };

    KXTextAttachment() = default;

    // The attachment of an embeddable element ("img", "image", "video", "iframe", "object"),
    // sized from its declared size, its picture and the options; nothing for other tags.
    static std::shared_ptr<KXTextAttachment> textAttachmentWithElement(const KXHTMLElement& element,
                                                                       const QVariantMap& options);

    // Keeps the surrounding font's leading, ascent and descent for the vertical metrics.
    void adjustVerticalAlignmentForFont(const platform::Font& font);
    double ascentForLayout() const;
    double descentForLayout() const;

    // The stored picture, else (for a picture from a file) one freshly read from the file.
    QImage contents() const;
    void setContents(const QImage& image) { contents_ = image; }
    // "data:image/png;base64,…" of a stored picture; nothing otherwise.
    std::optional<QString> dataURLRepresentation() const;

    QSizeF originalSize() const { return originalSize_; }
    // Also sets the display size.
    void setOriginalSize(QSizeF size);
    QSizeF displaySize() const { return displaySize_; }
    void setDisplaySize(QSizeF size) { displaySize_ = size; }
    qint32 verticalAlignment() const { return verticalAlignment_; }
    void setVerticalAlignment(qint32 value) { verticalAlignment_ = value; }
    const QVariantMap& attributes() const { return attributes_; }
    void setAttributes(const QVariantMap& attributes) { attributes_ = attributes; }
    qint32 contentType() const { return contentType_; }
    void setContentType(qint32 type) { contentType_ = type; }
    const QUrl& contentURL() const { return contentURL_; }
    void setContentURL(const QUrl& url) { contentURL_ = url; }
    const QUrl& hyperLinkURL() const { return hyperLinkURL_; }
    void setHyperLinkURL(const QUrl& url) { hyperLinkURL_ = url; }
    double fontLeading() const { return fontLeading_; }
    double fontAscent() const { return fontAscent_; }
    double fontDescent() const { return fontDescent_; }
    bool isRXFootnoteLink() const { return isRXFootnoteLink_; }
    void setIsRXFootnoteLink(bool on) { isRXFootnoteLink_ = on; }
    bool isRXAudioControl() const { return isRXAudioControl_; }
    void setIsRXAudioControl(bool on) { isRXAudioControl_ = on; }
    bool isFullScreen() const { return isFullScreen_; }
    void setIsFullScreen(bool on) { isFullScreen_ = on; }
    bool isCentredOnPage() const { return isCentredOnPage_; }
    void setIsCentredOnPage(bool on) { isCentredOnPage_ = on; }
    bool supportEnlarge() const { return supportEnlarge_; }
    void setSupportEnlarge(bool on) { supportEnlarge_ = on; }
    qint32 fullscreenContentMode() const { return fullscreenContentMode_; }
    void setFullscreenContentMode(qint32 mode) { fullscreenContentMode_ = mode; }
    const QString& hyperLinkGUID() const { return hyperLinkGUID_; }
    void setHyperLinkGUID(const QString& guid) { hyperLinkGUID_ = guid; }
    double inlineMarginRight() const { return inlineMarginRight_; }
    void setInlineMarginRight(double margin) { inlineMarginRight_ = margin; }

private:
    QSizeF originalSize_;
    QSizeF displaySize_;
    qint32 verticalAlignment_ = Baseline;
    QImage contents_;
    QVariantMap attributes_;
    qint32 contentType_ = Image;
    QUrl contentURL_;
    // The book's folder, which the files an SVG picture names must lie in (empty: its own).
    QString documentRoot_;
    QUrl hyperLinkURL_;
    double fontLeading_ = 0;
    double fontAscent_ = 0;
    double fontDescent_ = 0;
    bool isRXFootnoteLink_ = false;
    bool isRXAudioControl_ = false;
    bool isFullScreen_ = false;
    bool isCentredOnPage_ = false;
    bool supportEnlarge_ = false;
    qint32 fullscreenContentMode_ = AspectFit;
    QString hyperLinkGUID_;
    double inlineMarginRight_ = 0;
};
