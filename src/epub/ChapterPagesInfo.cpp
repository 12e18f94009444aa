/*
 * Turns a chapter's markup into the styled text of one pagination and keeps that text beside its
 * page ranges and anchor table. attriStr() returns the held text or has buildAttriStr() run
 * convertChapter(), which reads the markup, gathers the reader's current settings as options and
 * substitutes an error text when there is nothing to convert. fieldsMutex_ is held for short reads
 * and writes, while buildMutex_ covers a whole conversion and is taken first. Page ranges are set
 * from outside; comparing the last one with the text length tells whether pagination has finished.
 */
#include "epub/ChapterPagesInfo.h"

#include "epub/Chapter.h"
#include "epub/ReaderFontFamilyName.h"
#include "epub/ReaderLayoutProvider.h"
#include "epub/layout/KXCSSStylesheet.h"
#include "epub/layout/KXCoreTextParagraphStyle.h"
#include "epub/layout/KXHTMLAttributedStringBuilder.h"
#include "epub/layout/KXHTMLAttributedStringBuilderBoxSizes.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/NSAttributedStringHTML.h"
#include "platform/core/DeviceProfile.h"
#include "platform/text/Font.h"
#include "platform/text/TextAttributeNames.h"

#include <QtCore/QSizeF>
#include <QtCore/QUrl>
#include <QtGui/QColor>

namespace {

const QString kChapterErrorText = QStringLiteral("章节源文件错误，无法显示，请继续阅读。\n");
const QString kBlankPageText = QStringLiteral("\n");
const QString kErrorFontName = QStringLiteral("Helvetica");
constexpr double kErrorFontSize = 26;
const QString kFootnoteClassName = QStringLiteral("rx-footnote-link");
constexpr char kHtmlStartTag[] = "<html";

// The conversion options of a chapter at the reader's current settings.
QVariantMap chapterConversionOptions(const Chapter& chapter) {
    const std::shared_ptr<const ReaderLayoutProvider> hub = ReaderLayoutProvider::current();
    const platform::EdgeInsets insets = hub->pageInsets();
    const QSizeF screen = platform::DeviceProfile::current().applicationFrame().size();

    std::shared_ptr<KXCSSStylesheet> styleSheet;
    QUrl baseURL;
    QString bookRoot;
    // The chapter refers to its book weakly. When the book is gone, the style sheet stays null,
    // the base URL empty and no document root is set.
    if (const auto book = chapter.epubDataSource()) {
        styleSheet = book->cssStyleSheet();
        baseURL = book->ebookBaseURL();
        bookRoot = book->bookRootPath();
    }

    QVariantMap options;
    options.insert(KXHTMLAttributedStringBuilder::kDefaultStyleSheetOption,
                   QVariant::fromValue(styleSheet));
    options.insert(KXHTMLAttributedStringBuilder::kTextSizeMultiplierDocumentOption,
                   float(hub->textScale()));
    // Pictures are limited to the area inside the page insets: a 400 by 800 screen with insets of
    // 20 at the sides and 40 at top and bottom leaves 360 by 720. convertChapter() reads this
    // value back as the page size for a lone picture.
    options.insert(KXTextAttachment::kMaxImageSizeOption,
                   QSizeF(screen.width() - insets.left - insets.right,
                          screen.height() - insets.top - insets.bottom));
    options.insert(KXHTMLAttributedStringBuilderBoxSizes::kScreenFrameSizeOption, screen);
    options.insert(KXHTMLAttributedStringBuilderBoxSizes::kScreenContentEdgeSizeOption,
                   QVariant::fromValue(insets));
    // A relative spine path resolves against the package folder, so the base is the chapter's own
    // file and not the folder of the package document.
    options.insert(KXTextAttachment::kBaseURLDocumentOption,
                   baseURL.resolved(QUrl(chapter.spinePath())));
    if (!bookRoot.isEmpty()) {
        options.insert(KXTextAttachment::kDocumentRootOption, bookRoot);
    }
    options.insert(KXHTMLAttributedStringBuilder::kRXFootnoteClassNameOption, kFootnoteClassName);
    options.insert(KXHTMLAttributedStringBuilder::kForceElementSpacingValueOption, true);
    options.insert(KXHTMLAttributedStringBuilder::kForceRemoveBlankParagraphOption, false);
    options.insert(KXHTMLAttributedStringBuilder::kDefaultFontFamilyOption, ReaderFontFamilyName());
    options.insert(KXHTMLAttributedStringBuilder::kDefaultTextColorOption,
                   QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1));
    return options;
}

// A document that shows one large picture and nothing else (a cover, a plate) is a picture
// page like a picture spine item: its picture is centred across and down the page. A small
// picture alone keeps its place at the top.
void centreLonePicturePage(platform::AttributedString& text, QSizeF content) {
    const QString& string = text.string();
    qsizetype picture = -1;
    for (qsizetype i = 0; i < string.size(); ++i) {
        // Only the first picture is remembered. A second one falls through to the next test, is
        // not a space, and ends the search just as visible text does.
        if (string.at(i) == QChar::ObjectReplacementCharacter && picture < 0) {
            picture = i;
        } else if (!string.at(i).isSpace()) {
            return;
        }
    }
    const auto* value =
        picture >= 0 ? text.attribute(platform::TextAttributeName::attachment, picture) : nullptr;
    const auto attachment =
        value ? std::dynamic_pointer_cast<KXTextAttachment>(value->attachment()) : nullptr;
    if (!attachment || attachment->contentType() != KXTextAttachment::Image ||
        attachment->isFullScreen() || attachment->isCentredOnPage()) {
        return;
    }
    const QSizeF shown = attachment->displaySize();
    // Being under half the page in both directions makes a picture small. On a 400 by 600 page,
    // 150 by 250 keeps its place, while 150 by 400 is centred because its height reaches 300.
    if (shown.width() < content.width() / 2 && shown.height() < content.height() / 2) {
        return;
    }
    attachment->setIsCentredOnPage(true);
    const auto* style = text.attribute(platform::TextAttributeName::paragraphStyle, picture);
    if (style != nullptr && style->paragraphStyle()) {
        // The alignment is changed on a copy of the picture's paragraph style, which is then set
        // over the whole text, blank characters around the picture included.
        const auto centred =
            KXCoreTextParagraphStyle::paragraphStyleWithCTParagraphStyle(*style->paragraphStyle())
                ->copy();
        centred->setAlignment(platform::ParagraphAlignment::Center);
        text.addAttribute(platform::TextAttributeName::paragraphStyle,
                          centred->createCTParagraphStyle(), {0, text.length()});
    }
}

// The chapter's styled text, or the error text when there is nothing to show; nothing when the
// part callback stopped the conversion.
std::optional<platform::AttributedString> convertChapter(const std::shared_ptr<Chapter>& chapter,
                                                         const ChapterPagesInfo::PartCallback& part,
                                                         qint64 partLength,
                                                         qint64 partRepeatLength) {
    if (!chapter) {
        return ChapterPagesInfo::attriStrForErr();
    }
    QByteArray markup = chapter->htmlData();
    if (markup.isEmpty()) {
        return ChapterPagesInfo::attriStrForErr();
    }
    // The error headings of a missing chapter file have no <html>: they convert whole.
    if (const qsizetype start = markup.indexOf(kHtmlStartTag); start > 0) {
        // Drops what precedes the root element, such as an XML declaration or a doctype. A match
        // at 0 needs no cut, and -1 means there is no such tag, so the markup stays whole.
        markup = markup.mid(start);
    }
    QVariantMap options = chapterConversionOptions(*chapter);
    bool stopped = false;
    if (part) {
        options.insert(KXHTMLAttributedStringBuilder::kPartCallbackOption,
                       QVariant::fromValue(KXHTMLAttributedStringBuilder::PartCallback(
                           [&part, &stopped](const platform::AttributedString& text) {
                               stopped = !part(text);
                               return !stopped;
                           })));
        options.insert(KXHTMLAttributedStringBuilder::kPartLengthOption, partLength);
        options.insert(KXHTMLAttributedStringBuilder::kPartRepeatLengthOption, partRepeatLength);
    }
    std::optional<platform::AttributedString> text =
        NSAttributedStringHTML::initWithHTMLData(markup, options);
    // Tested before the text itself, so that a conversion the caller stopped yields nothing,
    // neither a partial text nor the error text.
    if (stopped) {
        return std::nullopt;
    }
    if (!text) {
        return ChapterPagesInfo::attriStrForErr();
    }
    if (text->length() == 0) {
        // A document with nothing to show (a fixed-layout book's intentionally blank page) is
        // one blank page.
        return platform::AttributedString(kBlankPageText);
    }
    const QSizeF page = options.value(KXTextAttachment::kMaxImageSizeOption).toSizeF();
    centreLonePicturePage(*text, page);
    return text;
}

} // namespace

ChapterPagesInfo::ChapterPagesInfo()
    : ChapterPagesInfo(0) {}

ChapterPagesInfo::ChapterPagesInfo(qint64 type)
    : type_(type) {}

std::shared_ptr<ChapterPagesInfo> ChapterPagesInfo::initWithType(qint64 type) {
    return std::make_shared<ChapterPagesInfo>(type);
}

// The styled text is immutable and shared, so copying it costs one pointer. The anchor table is
// not carried over; generate_anchorPositionsDict() can read it again from the text. The new object
// needs no lock, as no other thread can see it yet.
std::shared_ptr<ChapterPagesInfo> ChapterPagesInfo::copy() const {
    auto copy = std::make_shared<ChapterPagesInfo>(type_);
    {
        const std::lock_guard lock(fieldsMutex_);
        copy->belongedChapter_ = belongedChapter_;
        copy->attriStr_ = attriStr_;
        copy->pagesRanges_ = pagesRanges_;
    }
    copy->pageOffsetInBook_.store(pageOffsetInBook_.load());
    return copy;
}

int ChapterPagesInfo::pageCount() const {
    const std::lock_guard lock(fieldsMutex_);
    // -1 means that no ranges were set, 0 that an empty list was. pagesRanges() returns an empty
    // list for both.
    return pagesRanges_ ? int(pagesRanges_->size()) : -1;
}

ChapterPagesInfo::PageRanges ChapterPagesInfo::pagesRanges() const {
    const std::lock_guard lock(fieldsMutex_);
    return pagesRanges_.value_or(PageRanges{});
}

void ChapterPagesInfo::setPageRanges(std::optional<PageRanges> ranges) {
    const std::lock_guard lock(fieldsMutex_);
    pagesRanges_ = std::move(ranges);
}

std::optional<QVariantMap> ChapterPagesInfo::anchorPositionsDict() const {
    const std::lock_guard lock(fieldsMutex_);
    return anchorPositionsDict_;
}

void ChapterPagesInfo::setAnchorPositionsDict(const QVariantMap& anchors) {
    const std::lock_guard lock(fieldsMutex_);
    anchorPositionsDict_ = anchors;
}

// Reads the table the builder left as an attribute on the first character. A text without one
// stores an empty table, so the lookup is not repeated. May convert the chapter when no text is
// held.
void ChapterPagesInfo::generate_anchorPositionsDict() {
    if (anchorPositionsDict()) {
        return;
    }
    const TextRef text = attriStr();
    QVariantMap anchors;
    if (const platform::AttributeValue* value =
            text->attribute(KXHTMLAttributedStringBuilder::kAnchorOffsetKey, 0)) {
        if (const auto* table = value->map()) {
            anchors = *table;
        }
    }
    // The lock is taken only now because attriStr() locks the same mutex and may take long. The
    // second test keeps a table that another thread set in the meantime.
    const std::lock_guard lock(fieldsMutex_);
    if (!anchorPositionsDict_) {
        anchorPositionsDict_ = std::move(anchors);
    }
}

ChapterPagesInfo::TextRef ChapterPagesInfo::attriStr() {
    return attriStr(nullptr, 0, 0);
}

// A held text is returned at once and the part callback is then not called, so callers must handle
// the whole text arriving without parts. The result is null only when the callback stopped the
// conversion; nothing is stored then, and the next call converts again.
ChapterPagesInfo::TextRef ChapterPagesInfo::attriStr(const PartCallback& part, qint64 partLength,
                                                     qint64 partRepeatLength) {
    if (TextRef held = heldAttriStr()) {
        return held;
    }
    return buildAttriStr(part, partLength, partRepeatLength);
}

ChapterPagesInfo::TextRef ChapterPagesInfo::buildAttriStr(const PartCallback& part,
                                                          qint64 partLength,
                                                          qint64 partRepeatLength) {
    generatingStrings_.store(true);
    TextRef text;
    {
        // Held through the whole conversion, part callbacks included, so a callback must not wait
        // for another thread that is asking for this text.
        const std::lock_guard build(buildMutex_);
        // A caller that waited while another thread built the text takes that text.
        text = heldAttriStr();
        if (!text) {
            if (auto converted =
                    convertChapter(belongedChapter(), part, partLength, partRepeatLength)) {
                text = std::make_shared<const platform::AttributedString>(std::move(*converted));
                // Locked only to store the result: belongedChapter() above takes the same mutex,
                // and readers of the page ranges need not wait for a conversion.
                const std::lock_guard lock(fieldsMutex_);
                attriStr_ = text;
            }
        }
    }
    generatingStrings_.store(false);
    return text;
}

ChapterPagesInfo::TextRef ChapterPagesInfo::heldAttriStr() const {
    const std::lock_guard lock(fieldsMutex_);
    return attriStr_;
}

// Replaces only the pointer. A reader that already took the former text keeps it alive through its
// own reference.
void ChapterPagesInfo::setAttriStr(TextRef text) {
    const std::lock_guard lock(fieldsMutex_);
    attriStr_ = std::move(text);
}

platform::AttributedString ChapterPagesInfo::attriStrForErr() {
    platform::AttributeMap attributes;
    // Falls back from the named font to the system font; with neither, the text carries its colour
    // alone.
    if (std::optional<platform::Font> font =
            platform::Font::withName(kErrorFontName, kErrorFontSize)) {
        attributes.emplace(platform::TextAttributeName::font, *font);
    } else if (const auto system = platform::Font::systemFont(kErrorFontSize)) {
        attributes.emplace(platform::TextAttributeName::font, *system);
    }
    attributes.emplace(platform::TextAttributeName::foregroundColor,
                       QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1));
    return platform::AttributedString(kChapterErrorText, attributes);
}

std::shared_ptr<Chapter> ChapterPagesInfo::belongedChapter() const {
    const std::lock_guard lock(fieldsMutex_);
    // Null once the chapter has been released. The returned reference keeps the chapter alive
    // while convertChapter() works on it.
    return belongedChapter_.lock();
}

void ChapterPagesInfo::setBelongedChapter(const std::shared_ptr<Chapter>& chapter) {
    const std::lock_guard lock(fieldsMutex_);
    belongedChapter_ = chapter;
}

// The last range is copied out and the lock released before attriStr(), which may convert the
// chapter. Without pages the answer is false and no text is built.
bool ChapterPagesInfo::hasCompletedPageBreak() {
    std::optional<platform::TextRange> last;
    {
        const std::lock_guard lock(fieldsMutex_);
        if (pagesRanges_ && !pagesRanges_->empty()) {
            last = pagesRanges_->back();
        }
    }
    return last && last->end() == attriStr()->length();
}

// Where the next page starts: 0 before the first page, kNotFound once the text is covered. With
// 1000 characters and a last page of 400 at 400, the result is 800; after a page of 200 at 800 it
// is kNotFound.
qint64 ChapterPagesInfo::uncalculatedOffset() {
    std::optional<platform::TextRange> last;
    {
        const std::lock_guard lock(fieldsMutex_);
        if (!pagesRanges_ || pagesRanges_->empty()) {
            return 0;
        }
        last = pagesRanges_->back();
    }
    return last->end() == attriStr()->length() ? kNotFound : last->end();
}
