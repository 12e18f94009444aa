// The page background of a book page: the colour and picture the page attributes of the page
// string give, and the flags that hide the page number and titles.

#include "controller/bookshelf/read/RXAttribtedTextView.h"

#include "epub/layout/KXHTMLAttributedStringBuilder.h"
#include "epub/layout/KXHTMLElement.h"
#include "platform/core/DispatchQueue.h"
#include "platform/views/ImageView.h"
#include "platform/views/Screen.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

// Element's own page background (wins) and the whole document's.
constexpr qint64 kOwnPageBackground = 2;
constexpr qint64 kDocumentPageBackground = 1;

// pageBgImgInsets returns all zeros when the page gives no cap insets, so zero here means that the
// picture stays unstretched and keeps the page's own content mode.
bool insetsAreZero(const platform::EdgeInsets& insets) {
    return insets.top == 0 && insets.left == 0 && insets.bottom == 0 && insets.right == 0;
}

} // namespace

// Installs the text, then rebuilds the page background from its attributes. The background range
// is worked out before anything else because the picture, colour, inset and mode lookups below all
// read pageBGEffectRange_.
void RXAttribtedTextView::setAttributedString(const platform::AttributedString* string) {
    // The comparison is by address, not by content: only the very string the content view already
    // holds skips the reinstall, and its labels and background are still refreshed.
    if (!string || string != contentView_->attributedString()) {
        pageBGEffectRange_ = string ? currentPageBGEffectRange(*string) : platform::TextRange{};
        contentView_->setAttributedString(string ? *string : platform::AttributedString());
    }
    // This reads the string back from the content view, so it has to follow the installation. It
    // also has to come before the early returns, or a page without background would keep the label
    // flags of the previous one.
    updateLabelVisibility();
    if (!string) {
        if (bgImgView_) {
            bgImgView_->removeFromSuperview();
            bgImgView_ = nullptr;
        }
        pageBGEffectRange_ = {};
        return;
    }
    const std::optional<QUrl> url = currentPageImgURL(*string);
    const std::optional<QColor> colour = currentPageColor(*string);
    const bool hasUrl = url && !url->toString().isEmpty();
    if (!colour && !hasUrl) {
        if (bgImgView_) {
            bgImgView_->removeFromSuperview();
            bgImgView_ = nullptr;
        }
        return;
    }
    // The view is made on first need and reused for later pages. At index 0 it lies behind the
    // text and labels.
    if (!bgImgView_) {
        bgImgView_ = new platform::ImageView(bounds());
        bgImgView_->setAutoresizingMask(platform::View::FlexibleWidth |
                                        platform::View::FlexibleHeight);
        bgImgView_->setClipsToBounds(true);
        bgImgView_->setUserInteractionEnabled(false);
        insertSubview(bgImgView_, 0);
    }
    // The new picture arrives later from another queue, or not at all if the file is refused, so
    // the previous page's picture must go now.
    bgImgView_->setImage(platform::Image());
    if (hasUrl) {
        // Only a file inside the book's own folder is read, like the book's other files.
        if (const std::optional<QString> file = pageBackgroundFile(*url)) {
            loadPageBackgroundImage(*file, *string);
        }
    }
    // The view is reused, so a page with a picture but no colour has to overwrite the earlier
    // colour with transparent.
    bgImgView_->setBackgroundColor(colour.value_or(QColor(Qt::transparent)));
    bgImgView_->setHidden(false);
}

// Reads the attributes on the calling thread, loads and decodes the file on the global queue and
// hands the picture over on the main queue.
void RXAttribtedTextView::loadPageBackgroundImage(const QString& file,
                                                  const platform::AttributedString& string) {
    const qint64 repeat = [&] {
        const platform::AttributeValue* value =
            string.attribute(KXHTMLElement::kPageBackgroundRepeatKey, pageBGEffectRange_.location);
        return value ? value->toInteger() : 0;
    }();
    const platform::EdgeInsets insets = pageBgImgInsets(string);
    const platform::ContentMode mode = pageBgImgContentMode(string);
    const qreal scale = platform::Screen::mainScreen().scale();
    const QPointer<RXAttribtedTextView> self(this);
    // Holding the string keeps its address from being reused while the load runs, so the pointer
    // comparison at the end reliably tells whether the page still has the same content.
    const std::shared_ptr<const platform::AttributedString> source = originalAttributedString_;
    // Raised here and lowered in the main-queue block, never on the loading thread. The lowering
    // comes before the staleness check, so a dropped picture counts as finished too.
    ++pendingBackgroundLoads_;
    platform::DispatchQueue::global()->async([=] {
        QFile in(file);
        QByteArray bytes;
        // A file that can't be opened leaves the bytes empty, and the work still continues to the
        // main queue so that the pending count comes down.
        if (in.open(QIODevice::ReadOnly)) {
            bytes = in.readAll();
        }
        platform::Image image = platform::Image::fromData(bytes, scale);
        bool stretched = repeat == 1;
        if (!image.isNull()) {
            if (repeat == 1) {
                image = image.resizableImage(platform::EdgeInsets{});
            } else if (!insetsAreZero(insets)) {
                // The cap insets are halved at screen scale 1 and quartered at any other: a top
                // inset of 40 becomes 20 at scale 1 and 10 at scale 2 or 3.
                const double factor = scale == 1 ? 0.5 : 0.25;
                image = image.resizableImage(
                    platform::EdgeInsets{insets.top * factor, insets.left * factor,
                                         insets.bottom * factor, insets.right * factor});
                stretched = true;
            }
        }
        platform::DispatchQueue::main()->async([=] {
            if (!self) {
                return;
            }
            --self->pendingBackgroundLoads_;
            // A picture that arrives after the page got other content is dropped.
            if (!self->bgImgView_ || self->originalAttributedString_ != source) {
                return;
            }
            // A repeated or cap-inset picture has to fill the view, so it overrides the position
            // the page asks for.
            self->bgImgView_->setContentMode(stretched ? platform::ContentMode::ScaleToFill : mode);
            self->bgImgView_->setImage(image);
        });
    });
}

std::optional<QString> RXAttribtedTextView::pageBackgroundFile(const QUrl& url) const {
    if (bookFolder_.isEmpty() || !url.isLocalFile()) {
        return std::nullopt;
    }
    // Canonical paths resolve links and "..", and are empty for something that doesn't exist. The
    // added slash makes the prefix end at a folder name: with the folder /books/12,
    // /books/12/a.png passes but /books/123/a.png doesn't.
    const QString folder = QFileInfo(bookFolder_).canonicalFilePath();
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty() || !file.startsWith(folder + QLatin1Char('/'))) {
        return std::nullopt;
    }
    return file;
}

platform::TextRange
RXAttribtedTextView::currentPageBGEffectRange(const platform::AttributedString& string) {
    // The first range marked 2 ends the search and wins even over an earlier 1. Without a 2 the
    // first range marked 1 is kept: values 1, 1, 2 give the third range, and 1, 1 the first. An
    // empty result means that the page has no background.
    platform::TextRange taken;
    bool found = false;
    string.enumerateAttribute(
        KXHTMLElement::kPageBackgroundRangeKey, {0, string.length()},
        [&](const platform::AttributeValue* value, platform::TextRange range, bool& stop) {
            if (!value) {
                return;
            }
            const qint64 kind = value->toInteger();
            if (kind == kOwnPageBackground) {
                taken = range;
                found = true;
                stop = true;
            } else if (kind == kDocumentPageBackground && !found) {
                taken = range;
                found = true;
            }
        });
    return found ? taken : platform::TextRange{};
}

std::optional<QUrl>
RXAttribtedTextView::currentPageImgURL(const platform::AttributedString& string) const {
    // Without a background range there is no picture, even if the string carries a picture address
    // somewhere. With one, only the attribute at its first character counts.
    if (pageBGEffectRange_.isEmpty()) {
        return std::nullopt;
    }
    platform::TextRange effective;
    const platform::AttributeValue* value =
        string.attribute(KXHTMLAttributedStringBuilder::kPageBackgroundImgSrcKey,
                         pageBGEffectRange_.location, &effective, pageBGEffectRange_);
    if (!value || !value->url()) {
        return std::nullopt;
    }
    return *value->url();
}

std::optional<QColor>
RXAttribtedTextView::currentPageColor(const platform::AttributedString& string) const {
    if (pageBGEffectRange_.isEmpty()) {
        return std::nullopt;
    }
    platform::TextRange effective;
    const platform::AttributeValue* value =
        string.attribute(KXHTMLElement::kPageBackgroundColorKey, pageBGEffectRange_.location,
                         &effective, pageBGEffectRange_);
    if (!value || !value->color()) {
        return std::nullopt;
    }
    return *value->color();
}

platform::EdgeInsets
RXAttribtedTextView::pageBgImgInsets(const platform::AttributedString& string) const {
    const platform::AttributeValue* value =
        string.attribute(KXHTMLElement::kPageBackgroundCapInsetsKey, pageBGEffectRange_.location);
    return value && value->insets() ? *value->insets() : platform::EdgeInsets{};
}

platform::ContentMode
RXAttribtedTextView::pageBgImgContentMode(const platform::AttributedString& string) const {
    const platform::AttributeValue* value =
        string.attribute(KXHTMLElement::kPageBackgroundPositionKey, pageBGEffectRange_.location);
    const qint64 mode = value ? value->toInteger() : 0;
    // BottomRight is taken as the highest mode. Anything outside the range falls back to
    // ScaleToFill, so a number from the book isn't cast unchecked.
    if (mode < 0 || mode > qint64(platform::ContentMode::BottomRight)) {
        return platform::ContentMode::ScaleToFill;
    }
    return platform::ContentMode(mode);
}

// Works out the range from the string it is given instead of pageBGEffectRange_, so it doesn't
// depend on which text is installed. Without a background range the flag is read at character 0,
// which is why an empty string must return first.
bool RXAttribtedTextView::hiddenPageNo(const platform::AttributedString* string) const {
    if (!string || string->isEmpty()) {
        return false;
    }
    const platform::TextRange range = currentPageBGEffectRange(*string);
    const platform::AttributeValue* value =
        string->attribute(KXHTMLElement::kPageHidePageNoKey, range.isEmpty() ? 0 : range.location);
    return value && value->toBool();
}

// Follows the same lookup as hiddenPageNo, with the flag that covers both the book and the chapter
// title.
bool RXAttribtedTextView::hiddenPageTitle(const platform::AttributedString* string) const {
    if (!string || string->isEmpty()) {
        return false;
    }
    const platform::TextRange range = currentPageBGEffectRange(*string);
    const platform::AttributeValue* value =
        string->attribute(KXHTMLElement::kPageHideTitleKey, range.isEmpty() ? 0 : range.location);
    return value && value->toBool();
}
