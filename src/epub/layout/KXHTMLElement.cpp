/*
 * Turns one node of a parsed book page into attributed text for layout. A node collects
 * attributes, styles, text and at most one attachment. attributedString then asks
 * attributesDictionary for the run's attributes and transformedText for its characters, tightens
 * full-width punctuation and handles small capitals. Nodes form a tree in which parents and
 * children hold shared links to one another, and unset values are looked up through the parent.
 * copy makes an unparented node that starts with the same look and shares the font cache and style
 * memo. Lengths are resolved against the font size held at that moment, so the font must be set
 * before sizes are read.
 */
#include "epub/layout/KXHTMLElement.h"

#include "epub/layout/KXCSSListStyle.h"
#include "epub/layout/KXCoreTextParagraphStyle.h"
#include "epub/layout/KXHTMLElementStyleMemo.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "epub/layout/NSStringCSS.h"
#include "epub/layout/NSStringHTML.h"
#include "epub/layout/UIColorHTML.h"
#include "platform/text/RunDelegate.h"
#include "platform/text/SharedObjectList.h"
#include "platform/text/TextAttributeNames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Apart from the float style and paragraph spacing, which come with every attachment,
// attributesDictionary writes these keys only for values that are set, so a reader must take a
// missing key as the default.
const QString KXHTMLElement::kAttachmentParagraphSpacingKey =
    QStringLiteral("KXAttachmentParagraphSpacing");
const QString KXHTMLElement::kFloatStyleKey = QStringLiteral("KXFloatStyle");
const QString KXHTMLElement::kLinkKey = QStringLiteral("KXLink");
const QString KXHTMLElement::kGUIDKey = QStringLiteral("KXGUID");
const QString KXHTMLElement::kAnchorKey = QStringLiteral("KXAnchor");
const QString KXHTMLElement::kIsRXFootnoteLinkKey = QStringLiteral("KXIsRXFootnoteLink");
const QString KXHTMLElement::kIsRXAudioControlLinkKey = QStringLiteral("KXIsRXAudioControlLink");
const QString KXHTMLElement::kPageBreakAfterKey = QStringLiteral("KXPageBreakAfter");
const QString KXHTMLElement::kStrikeOutKey = QStringLiteral("KXStrikeOut");
const QString KXHTMLElement::kUnderlineKey = QStringLiteral("KXUnderline");
const QString KXHTMLElement::kBackgroundColorKey = QStringLiteral("KXBackgroundColor");
const QString KXHTMLElement::kShadowsKey = QStringLiteral("KXShadows");
const QString KXHTMLElement::kPreserveNewlinesKey = QStringLiteral("KXPreserveNewlines");
const QString KXHTMLElement::kHeaderLevelKey = QStringLiteral("KXHeaderLevel");
const QString KXHTMLElement::kTextListsKey = QStringLiteral("KXTextLists");
const QString KXHTMLElement::kTextBlocksKey = QStringLiteral("KXTextBlocks");
const QString KXHTMLElement::kBlockElementClearTypeKey = QStringLiteral("KXBlockElementClearType");
const QString KXHTMLElement::kPageBackgroundColorKey = QStringLiteral("RXPageBackgroundColor");
const QString KXHTMLElement::kPageBackgroundRangeKey = QStringLiteral("RXPageBackgroundRange");
const QString KXHTMLElement::kPageHidePageNoKey = QStringLiteral("RXPageHidePageNo");
const QString KXHTMLElement::kPageHideTitleKey = QStringLiteral("RXPageHideTitle");
const QString KXHTMLElement::kPageBackgroundRepeatKey = QStringLiteral("RXPageBackgroundRepeat");
const QString KXHTMLElement::kPageBackgroundPositionKey =
    QStringLiteral("RXPageBackgroundPosition");
const QString KXHTMLElement::kPageBackgroundCapInsetsKey =
    QStringLiteral("RXPageBackgroundCapInsets");

namespace {

const QString kTagBody = QStringLiteral("body");
const QString kTagDiv = QStringLiteral("div");
const QString kTagImg = QStringLiteral("img");
const QString kTagTd = QStringLiteral("td");
const QString kTagTable = QStringLiteral("table");
const QString kRootPath = QStringLiteral("root");
const QString kInherit = QStringLiteral("inherit");
const QString kAuto = QStringLiteral("auto");
// Chinese enumeration commas, full stops and commas are drawn a little tighter.
constexpr std::array<char16_t, 3> kKernedPunctuation{u'、', u'。', u'，'};
constexpr double kPunctuationKern = -1;
constexpr double kDefaultPointSize = 12;

// Each record yields one shadow in the same order. A key missing from a record gives Qt's default
// for that type instead of dropping the shadow.
platform::ShadowList shadowListOf(const QVariantList& records) {
    platform::ShadowList shadows;
    for (const QVariant& record : records) {
        const QVariantMap map = record.toMap();
        shadows.push_back({map.value(NSStringCSS::kShadowColorKey).value<QColor>(),
                           map.value(NSStringCSS::kShadowOffsetKey).toSizeF(),
                           map.value(NSStringCSS::kShadowBlurKey).toDouble()});
    }
    return shadows;
}

template <class T>
platform::SharedObjectList objectListOf(const QList<std::shared_ptr<T>>& objects) {
    platform::SharedObjectList list;
    for (const auto& object : objects) {
        list.emplace_back(object);
    }
    return list;
}

// The full-width punctuation whose runs are set closer.
bool isKernedPunctuation(QChar unit) {
    return std::find(kKernedPunctuation.begin(), kKernedPunctuation.end(), unit.unicode()) !=
           kKernedPunctuation.end();
}

// The first unit of kerned punctuation in `text` from `from` on, or the text's size. Text below
// the first of them (all of Latin text) is passed over eight units at a time.
qsizetype nextKernedPunctuation(const QString& text, qsizetype from) {
    // Both loops below use the first entry as a cutoff, so it must stay the smallest. Reordering
    // the table or adding a lower character has to fail here rather than make the scan miss
    // matches.
    static_assert(kKernedPunctuation[0] == 0x3001 && kKernedPunctuation[1] == 0x3002 &&
                  kKernedPunctuation[2] > 0x3002);
    const auto* const units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype at = from;
#if defined(__SSE2__)
    // Holds 0x3000 in each of the eight lanes. Saturating subtraction then leaves zero for any
    // unit up to 0x3000 and a positive number above it: 0x0041 gives 0, 0x3001 gives 1.
    const __m128i below = _mm_set1_epi16(short(kKernedPunctuation[0] - 1));
    for (; at + 8 <= size; at += 8) {
        // The load is unaligned because the scan may start at any index, such as just after an
        // earlier punctuation run.
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        const __m128i over = _mm_subs_epu16(block, below);
        // A mask of 0xFFFF means all eight lanes were zero, so the block holds no candidate.
        // Otherwise the scalar loop takes over from the start of this block and finishes the call.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) != 0xFFFF) {
            break;
        }
    }
#endif
    // Also covers the last units when fewer than eight remain, and the whole text where SSE2 is
    // not available. The cheap comparison comes first so that low units skip the table search.
    for (; at < size; ++at) {
        if (units[at] >= kKernedPunctuation[0] && isKernedPunctuation(QChar(units[at]))) {
            return at;
        }
    }
    return size;
}

// A function-local static is built on first use, so it exists even if another static initialiser
// sets the synthesizer early. One value serves all elements.
KXHTMLElement::SmallCapsSynthesizer& smallCapsSynthesizer() {
    static KXHTMLElement::SmallCapsSynthesizer synthesizer;
    return synthesizer;
}

} // namespace

KXHTMLElement::KXHTMLElement() = default;

// Takes the tree apart with a list instead of nested destructor calls, which would use stack for
// each level of a deep tree. If c holds the last link to b, and b the last to a, destroying c
// queues b; the loop strips b, which queues a, and b then dies with no links left to follow.
KXHTMLElement::~KXHTMLElement() {
    std::vector<std::shared_ptr<KXHTMLElement>> pending;
    // Links held elsewhere too are dropped at once; only an element whose last link this is
    // waits in the list, so most elements end without the list growing.
    const auto takeLink = [&pending](std::shared_ptr<KXHTMLElement>& link) {
        // A count of one means that dropping the link would destroy the element right here, inside
        // the current destructor, so it is queued instead.
        if (link.use_count() == 1) {
            pending.push_back(std::move(link));
        } else {
            link.reset();
        }
    };
    const auto takeLinks = [&takeLink](KXHTMLElement& element) {
        if (element.parent_) {
            takeLink(element.parent_);
        }
        // The child list is itself shared. If another holder still has it, its entries must stay,
        // and only this element's hold on the list is released.
        if (element.children_ && element.children_.use_count() == 1) {
            for (auto& child : *element.children_) {
                if (child) {
                    takeLink(child);
                }
            }
        }
        element.children_.reset();
    };
    takeLinks(*this);
    while (!pending.empty()) {
        // The element is moved out before its links are taken, because takeLinks may grow the
        // vector and move its storage. It dies at the end of this pass, when its own destructor
        // finds nothing left to queue.
        std::shared_ptr<KXHTMLElement> element = std::move(pending.back());
        pending.pop_back();
        // Only an element that dies here gives up its links; it then dies without recursing.
        if (element && element.use_count() == 1) {
            takeLinks(*element);
        }
    }
}

// Carries over the look of the element but not its tag, text, attributes, sizes, attachment,
// children or parent. The caller places the copy in the tree with addChild.
std::shared_ptr<KXHTMLElement> KXHTMLElement::copy() const {
    auto element = std::make_shared<KXHTMLElement>();
    element->setFontDescriptor(fontDescriptor_);
    if (paragraphStyle_) {
        element->setParagraphStyle(paragraphStyle_);
    }
    // The resolved values are stored, not the raw fields: the copy has no parent yet, so a stored
    // "inherit" would resolve to the default instead of the value seen here.
    element->fontVariant_ = fontVariant();
    element->textTransform_ = textTransform();
    element->underlineStyle_ = underlineStyle_;
    element->tagContentInvisible_ = tagContentInvisible_;
    element->setTextColor(textColor_);
    // Must follow setTextColor, which clears this flag whenever the colour changes.
    element->isColorInherited_ = true;
    element->backgroundColor_ = backgroundColor_;
    element->strikeOut_ = strikeOut_;
    element->superscriptStyle_ = superscriptStyle_;
    element->shadows_ = shadows_;
    element->link_ = link_;
    element->anchorName_ = anchorName_;
    element->linkGUID_ = linkGUID_;
    element->preserveNewlines_ = preserveNewlines_;
    element->fontCache_ = fontCache_;
    // Called only for its side effect: it creates the memo if there is none, so that both elements
    // share one instead of each making its own later.
    styleMemo();
    element->styleMemo_ = styleMemo_;
    element->insideTable_ = insideTable_;
    element->clear_ = clear_;
    return element;
}

void KXHTMLElement::setSmallCapsSynthesizer(SmallCapsSynthesizer synthesizer) {
    smallCapsSynthesizer() = std::move(synthesizer);
}

// This element must already be owned by a shared_ptr, or shared_from_this throws. The links run
// both ways, so parent and child keep each other alive until removeChild parts them.
void KXHTMLElement::addChild(const std::shared_ptr<KXHTMLElement>& child) {
    if (!child) {
        return;
    }
    child->parent_ = shared_from_this();
    if (!children_) {
        children_ = std::make_shared<QList<std::shared_ptr<KXHTMLElement>>>();
    }
    children_->append(child);
    // The flags go down one level and only at this moment. To reach deeper descendants they must
    // be set before children are added, and the tree must be built from the top down.
    if (isRXFootnoteLink_) {
        child->isRXFootnoteLink_ = true;
    }
    if (isRXAudioControlLink_) {
        child->isRXAudioControlLink_ = true;
    }
}

// Call this on the child's actual parent, since the parent link is cleared without a check that
// the child is in this list. The caller must also hold its own link to this element, as the
// child's may be the last one.
void KXHTMLElement::removeChild(const std::shared_ptr<KXHTMLElement>& child) {
    if (!child) {
        return;
    }
    child->parent_.reset();
    if (children_) {
        // Children end in the order they began, so the one ending is nearly always the last
        // (each child is added once).
        if (!children_->isEmpty() && children_->constLast() == child) {
            children_->removeLast();
        } else {
            children_->removeAll(child);
        }
    }
}

// Creates the list on first use so that a reference can always be returned, which is why the
// method is not const.
const QList<std::shared_ptr<KXHTMLElement>>& KXHTMLElement::children() {
    if (!children_) {
        children_ = std::make_shared<QList<std::shared_ptr<KXHTMLElement>>>();
    }
    return *children_;
}

void KXHTMLElement::setAttributes(const QVariantMap& attributes) {
    // The same dictionary set again is not read again (an empty one always counts as new).
    if (!attributes.isEmpty() && attributes.isSharedWith(attributes_)) {
        return;
    }
    // Stored before the reads below, which look their values up in attributes_. Relative sizes use
    // the current font size, and setting the same dictionary after a font change does not resolve
    // them again.
    attributes_ = attributes;
    readSizeAttribute(QStringLiteral("width"), widthInfo_);
    readSizeAttribute(QStringLiteral("height"), heightInfo_);
    // Without an id this becomes a null string, which attributesDictionary takes to mean no
    // anchor.
    anchorName_ = attributeForKey(QStringLiteral("id"));
}

// A missing attribute leaves the earlier size in place, while "auto" only sets the flag on the
// existing info. Percentages are stored as fractions, so a value read as 50 becomes 0.5.
void KXHTMLElement::readSizeAttribute(const QString& key, KXSizeInfo& info) const {
    const QString value = attributeForKey(key);
    if (value.isNull()) {
        return;
    }
    if (value == kAuto) {
        info.setIsAuto(true);
    } else if (value.endsWith(QLatin1Char('%'))) {
        info = KXSizeInfo::percent(NSStringCSS::CSSpixelSize(value) / 100);
    } else {
        info = KXSizeInfo::points(resolveLength(value));
    }
}

// Returns a null string for a missing key, which lets callers tell it from an attribute that is
// present but empty.
QString KXHTMLElement::attributeForKey(const QString& key) const {
    const auto found = attributes_.constFind(key);
    if (found == attributes_.constEnd()) {
        return QString();
    }
    // The parser gives text: it is handed over without a conversion.
    if (found->metaType().id() == QMetaType::QString) {
        return *static_cast<const QString*>(found->constData());
    }
    return found->toString();
}

void KXHTMLElement::addAdditionalAttribute(const platform::AttributeValue& value,
                                           const QString& key) {
    // These entries seed the dictionary in attributesDictionary, so a value the element itself
    // writes under the same key replaces them.
    additionalAttributes_[key] = value;
}

void KXHTMLElement::parseStyleString(const QString& block) {
    applyStyleDictionary(NSStringCSS::dictionaryOfCSSStyles(block), false);
}

// Differs from readSizeAttribute in that "auto" changes nothing here: a size already set stays and
// the auto flag is not raised.
void KXHTMLElement::setSizeInfo(const QString& value, KXSizeInfo& sizeInfo) const {
    if (value.isNull() || value == kAuto) {
        return;
    }
    if (value.endsWith(QLatin1Char('%'))) {
        sizeInfo = KXSizeInfo::percent(NSStringCSS::CSSpixelSize(value) / 100);
    } else {
        sizeInfo = KXSizeInfo::points(resolveLength(value));
    }
}

double KXHTMLElement::resolveLength(const QString& value) const {
    return NSStringCSS::pixelSizeOfCSSMeasureRelativeToCurrentTextSize(value, currentPointSize(),
                                                                       textScale_);
}

// Relative lengths need a base even before a font is set, so 12 stands in until a descriptor
// exists.
double KXHTMLElement::currentPointSize() const {
    return fontDescriptor_ ? fontDescriptor_->pointSize() : kDefaultPointSize;
}

// Keeps the result of copy() rather than the caller's pointer. Passing null clears the style.
void KXHTMLElement::setParagraphStyle(
    const std::shared_ptr<const KXCoreTextParagraphStyle>& style) {
    paragraphStyle_ = style ? style->copy() : nullptr;
}

// Hands the element's current alignment and link GUID to the attachment. setLink passes on later
// GUIDs, so link and attachment may be set in either order.
void KXHTMLElement::setTextAttachment(std::shared_ptr<KXTextAttachment> attachment) {
    if (attachment) {
        attachment->setVerticalAlignment(textAttachmentAlignment_);
        if (attachment->isRXFootnoteLink()) {
            // Comes after the general alignment so that footnote links end up at the top whatever
            // the element's style says.
            attachment->setVerticalAlignment(KXTextAttachment::Top);
        }
        attachment->setHyperLinkGUID(linkGUID_);
    }
    textAttachment_ = std::move(attachment);
}

void KXHTMLElement::setLink(const QUrl& link) {
    // Each call makes a new GUID, even for the same URL, so two separate links to one target stay
    // distinct. Copies of this element carry the same GUID, which marks their runs as parts of one
    // link.
    linkGUID_ = NSStringHTML::guid();
    link_ = link;
    if (textAttachment_) {
        textAttachment_->setHyperLinkGUID(linkGUID_);
    }
}

const std::shared_ptr<KXHTMLElement::FontCache>& KXHTMLElement::fontCache() {
    if (!fontCache_) {
        fontCache_ = std::make_shared<FontCache>();
    }
    return fontCache_;
}

// Const because copy() has to create the memo on a const element. The reference stays good while
// some element still holds that memo.
KXHTMLElementStyleMemo& KXHTMLElement::styleMemo() const {
    if (!styleMemo_) {
        styleMemo_ = std::make_shared<KXHTMLElementStyleMemo>();
    }
    return *styleMemo_;
}

// Climbs until an element states a variant of its own. If even the topmost element says inherit,
// the result is normal.
qint32 KXHTMLElement::fontVariant() const {
    if (fontVariant_ != FontVariantInherit) {
        return fontVariant_;
    }
    return parent_ ? parent_->fontVariant() : qint32(FontVariantNormal);
}

qint32 KXHTMLElement::textTransform() const {
    if (textTransform_ != TextTransformInherit) {
        return textTransform_;
    }
    return parent_ ? parent_->textTransform() : qint32(TextTransformNone);
}

void KXHTMLElement::setFontDescriptor(const std::optional<KXCoreTextFontDescriptor>& descriptor) {
    fontDescriptor_ = descriptor ? std::optional(descriptor->copy()) : std::nullopt;
}

// Creates a default descriptor when there is none. From then on currentPointSize reads its size
// instead of the fallback.
KXCoreTextFontDescriptor& KXHTMLElement::mutableFontDescriptor() {
    if (!fontDescriptor_) {
        fontDescriptor_.emplace();
    }
    return *fontDescriptor_;
}

// Setting the colour the element already has keeps the inherited mark; only a different value
// counts as the element's own.
void KXHTMLElement::setTextColor(std::optional<QColor> color) {
    if (color != textColor_) {
        isColorInherited_ = false;
    }
    textColor_ = std::move(color);
}

std::shared_ptr<const platform::Font>
KXHTMLElement::matchFont(KXCoreTextFontDescriptor& descriptor) {
    // The hash alone is the key, with no comparison of descriptors afterwards. Any property that
    // affects the chosen font must therefore go into hash(), or elements sharing this cache would
    // get each other's fonts.
    const std::uint64_t key = descriptor.hash();
    FontCache& cache = *fontCache();
    if (const auto found = cache.constFind(key); found != cache.constEnd()) {
        return *found;
    }
    auto font = descriptor.newMatchingFont();
    // A failed match is not cached, so the next call tries again.
    if (font) {
        cache.insert(key, font);
    }
    return font;
}

platform::AttributeMap KXHTMLElement::attributesDictionary() {
    namespace names = platform::TextAttributeName;
    platform::AttributeMap attributes = additionalAttributes_;

    if (textAttachment_) {
        // The callbacks hold the attachment weakly, so the delegate does not keep it alive. They
        // read it each time layout asks, which lets later size or margin changes take effect, and
        // report zero once it is gone.
        const std::weak_ptr<KXTextAttachment> weak = textAttachment_;
        attributes[names::runDelegate] = std::make_shared<const platform::RunDelegate>(
            [weak] {
                const auto attachment = weak.lock();
                return attachment ? attachment->ascentForLayout() : 0.0;
            },
            [weak] {
                const auto attachment = weak.lock();
                return attachment ? attachment->descentForLayout() : 0.0;
            },
            [weak] {
                const auto attachment = weak.lock();
                // The right margin is part of the advance width, which keeps the following text
                // clear of the attachment.
                return attachment
                           ? attachment->displaySize().width() + attachment->inlineMarginRight()
                           : 0.0;
            });
        attributes[names::attachment] = textAttachment_;
        attributes[kAttachmentParagraphSpacingKey] =
            float(paragraphStyle_ ? paragraphStyle_->paragraphSpacing() : 0);
        attributes[kFloatStyleKey] = floatStyle_;
    }

    if (fontDescriptor_) {
        if (const auto font = matchFont(*fontDescriptor_)) {
            attributes[names::font] = *font;
            // The attachment can be aligned only once a font has been found, because the
            // adjustment is made against that font.
            if (textAttachment_) {
                textAttachment_->adjustVerticalAlignmentForFont(*font);
            }
        }
    }

    if (!link_.isEmpty()) {
        attributes[kLinkKey] = link_;
        attributes[kGUIDKey] = linkGUID_;
    }
    // Tests for null, not empty, so an empty name that was explicitly given is still written.
    if (!anchorName_.isNull()) {
        attributes[kAnchorKey] = anchorName_;
    }
    if (isRXFootnoteLink_) {
        attributes[kIsRXFootnoteLinkKey] = true;
    }
    if (isRXAudioControlLink_) {
        attributes[kIsRXAudioControlLinkKey] = true;
    }
    if (pageBreakAfter_) {
        attributes[kPageBreakAfterKey] = true;
    }
    if (strikeOut_) {
        attributes[kStrikeOutKey] = true;
    }

    if (underlineStyle_ != 0) {
        attributes[kUnderlineKey] = underlineStyle_;
    }
    if (textColor_) {
        attributes[names::foregroundColor] = *textColor_;
    }
    if (backgroundColor_) {
        attributes[kBackgroundColorKey] = *backgroundColor_;
    }
    if (superscriptStyle_ != 0) {
        attributes[names::superscript] = superscriptStyle_;
    }
    if (paragraphStyle_) {
        attributes[names::paragraphStyle] = paragraphStyle_->createCTParagraphStyle();
    }

    if (!shadows_.isEmpty()) {
        attributes[kShadowsKey] = shadowListOf(shadows_);
    }
    if (preserveNewlines_) {
        attributes[kPreserveNewlinesKey] = true;
    }
    if (headerLevel_ != 0) {
        attributes[kHeaderLevelKey] = headerLevel_;
    }
    if (paragraphStyle_ && !paragraphStyle_->textLists().isEmpty()) {
        attributes[kTextListsKey] = objectListOf(paragraphStyle_->textLists());
    }
    if (paragraphStyle_ && !paragraphStyle_->textBlocks().isEmpty()) {
        attributes[kTextBlocksKey] = objectListOf(paragraphStyle_->textBlocks());
    }
    if (clear_ != 0) {
        // Widened through an unsigned type so that the sign is not extended: -1 would be stored as
        // 4294967295.
        attributes[kBlockElementClearTypeKey] = qint64(quint32(clear_));
    }

    if (pagebackgroundColor_) {
        attributes[kPageBackgroundColorKey] = *pagebackgroundColor_;
    }
    // On the body element the background is written without a range. Other elements get the
    // element range, for an image as well as for a colour.
    if ((pagebackgroundColor_ || !pagebackgroundImg_.isEmpty()) && tagName_ != kTagBody) {
        attributes[kPageBackgroundRangeKey] = qint64(RangeElement);
    }
    if (hidePageNo_) {
        attributes[kPageHidePageNoKey] = true;
    }
    if (hidePageTitle_) {
        attributes[kPageHideTitleKey] = true;
    }
    if (pageBackgroundRepeat_ != 0) {
        attributes[kPageBackgroundRepeatKey] = pageBackgroundRepeat_;
    }
    if (bgImgContentMode_ != 0) {
        attributes[kPageBackgroundPositionKey] = bgImgContentMode_;
    }
    const platform::EdgeInsets& caps = pageBackgroundImgCapInsets_;
    // The sum stands for "some inset is set", which relies on insets not being negative. Four
    // zeros leave the key out; a single inset of 4 gives a sum of 4 and is written.
    if (caps.top + caps.left + caps.bottom + caps.right != 0) {
        attributes[kPageBackgroundCapInsetsKey] = caps;
    }
    return attributes;
}

// Leaves text_ unchanged. Case mapping can change the length, as "ß" becomes "SS" in upper case,
// so ranges must be measured on the returned string and not on text_.
QString KXHTMLElement::transformedText() const {
    if (text_.isNull()) {
        return {};
    }
    switch (textTransform()) {
    case TextTransformUppercase:
        return text_.toUpper();
    case TextTransformLowercase:
        return text_.toLower();
    case TextTransformCapitalize: {
        // The first letter of each word; a word starts after anything but a letter, a mark,
        // a digit or an apostrophe.
        QString text = text_;
        bool inWord = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isLetter()) {
                if (!inWord && c.isLower() && !c.isSurrogate()) {
                    // Title case differs from upper case for digraph letters: "ǆ" becomes "ǅ", not
                    // "Ǆ".
                    text[i] = c.toTitleCase();
                }
                inWord = true;
            } else {
                // With these exceptions "don't stop" becomes "Don't Stop" and "3rd" stays as it
                // is, while the part after a hyphen counts as a new word: "well-known" gives
                // "Well-Known".
                inWord = c.isMark() || c.isDigit() || c == QLatin1Char('\'') || c == QChar(0x2019);
            }
        }
        return text;
    }
    default:
        return text_;
    }
}

platform::AttributedString KXHTMLElement::attributedString() {
    platform::AttributeMap attributes = attributesDictionary();
    if (textAttachment_) {
        // The pending margin is handed over once and then zeroed, so later calls leave the
        // attachment's margin alone. Setting it after the dictionary is built still works, because
        // the run delegate reads it at layout time.
        if (inlineMarginRightPXValue_ > 0) {
            textAttachment_->setInlineMarginRight(inlineMarginRightPXValue_);
            inlineMarginRightPXValue_ = 0;
        }
        // U+FFFC, the object replacement character, is the single character that carries the
        // attachment's attributes. The element's own text is not used in this case.
        return platform::AttributedString(QString(QChar(0xFFFC)), std::move(attributes));
    }

    // Only small capitals read the attributes again; other text takes them over.
    const bool smallCaps = fontVariant() == SmallCaps;
    const QString shown = transformedText();
    platform::AttributedString result(shown, smallCaps ? attributes : std::move(attributes));
    bool kerned = false;
    // Each unbroken run of punctuation gets one kern range. In "好。，a" the run starts at 1 and ends
    // before 3, giving the range {1, 2}, and the search goes on from 3.
    for (qsizetype start = nextKernedPunctuation(shown, 0); start < shown.size();
         start = nextKernedPunctuation(shown, start)) {
        qsizetype end = start + 1;
        while (end < shown.size() && isKernedPunctuation(shown.at(end))) {
            ++end;
        }
        result.addAttribute(platform::TextAttributeName::kern, kPunctuationKern,
                            {start, end - start});
        kerned = true;
        start = end;
    }
    // Both small-capital branches below build a new string and would lose the kerning, so text
    // with kerned punctuation is returned here, without small capitals.
    if (kerned || !smallCaps) {
        return result;
    }
    if (fontDescriptor_ && fontDescriptor_->supportsNativeSmallCaps()) {
        // Works on a copy so that the element's own descriptor keeps its normal capitals. The font
        // is matched directly, past the shared cache, and if none is found the normal font in the
        // attributes stays.
        KXCoreTextFontDescriptor smallCaps = *fontDescriptor_;
        smallCaps.setSmallCapsFeature(true);
        platform::AttributeMap smallCapsAttributes = attributes;
        if (const auto font = smallCaps.newMatchingFont()) {
            smallCapsAttributes[platform::TextAttributeName::font] = *font;
        }
        return platform::AttributedString(shown, smallCapsAttributes);
    }
    // With no synthesizer set, the plain text built above is returned. Its attributes were copied,
    // not moved, so both uses remain valid.
    if (const SmallCapsSynthesizer& synthesize = smallCapsSynthesizer()) {
        return synthesize(shown, attributes);
    }
    return result;
}

QVariant KXHTMLElement::valueForKeyPathWithInheritance(const QString& keyPath) const {
    QVariant own;
    if (keyPath.startsWith(QLatin1String("attributes."))) {
        // The number skipped is the length of the prefix: 11 for "attributes." and 7 for
        // "styles.", so "attributes.width" looks up "width".
        own = attributes_.value(keyPath.mid(11));
    } else if (keyPath.startsWith(QLatin1String("styles."))) {
        own = styles_.value(keyPath.mid(7));
    } else {
        // Built once and shared by all calls. A name not listed gives an invalid value at every
        // level, so the search runs to the topmost element and returns invalid.
        static const QHash<QString, std::function<QVariant(const KXHTMLElement&)>> getters = {
            {QStringLiteral("tagName"), [](const auto& e) { return QVariant(e.tagName_); }},
            {QStringLiteral("anchorName"), [](const auto& e) { return QVariant(e.anchorName_); }},
            {QStringLiteral("text"), [](const auto& e) { return QVariant(e.text_); }},
            {QStringLiteral("beforeContent"),
             [](const auto& e) { return QVariant(e.beforeContent_); }},
            {QStringLiteral("linkGUID"), [](const auto& e) { return QVariant(e.linkGUID_); }},
            {QStringLiteral("link"),
             [](const auto& e) { return e.link_.isEmpty() ? QVariant() : QVariant(e.link_); }},
            {QStringLiteral("textColor"),
             [](const auto& e) { return e.textColor_ ? QVariant(*e.textColor_) : QVariant(); }},
            {QStringLiteral("backgroundColor"),
             [](const auto& e) {
                 return e.backgroundColor_ ? QVariant(*e.backgroundColor_) : QVariant();
             }},
            {QStringLiteral("displayStyle"),
             [](const auto& e) { return QVariant(e.displayStyle_); }},
            {QStringLiteral("floatStyle"), [](const auto& e) { return QVariant(e.floatStyle_); }},
            {QStringLiteral("clear"), [](const auto& e) { return QVariant(e.clear_); }},
            {QStringLiteral("fontVariant"), [](const auto& e) { return QVariant(e.fontVariant_); }},
            {QStringLiteral("underlineStyle"),
             [](const auto& e) { return QVariant(e.underlineStyle_); }},
            {QStringLiteral("superscriptStyle"),
             [](const auto& e) { return QVariant(e.superscriptStyle_); }},
            {QStringLiteral("headerLevel"), [](const auto& e) { return QVariant(e.headerLevel_); }},
            {QStringLiteral("textAttachmentAlignment"),
             [](const auto& e) { return QVariant(e.textAttachmentAlignment_); }},
            {QStringLiteral("strikeOut"), [](const auto& e) { return QVariant(e.strikeOut_); }},
            {QStringLiteral("preserveNewlines"),
             [](const auto& e) { return QVariant(e.preserveNewlines_); }},
            {QStringLiteral("textScale"), [](const auto& e) { return QVariant(e.textScale_); }},
        };
        if (const auto getter = getters.constFind(keyPath); getter != getters.constEnd()) {
            own = (*getter)(*this);
        }
    }
    // Text saying "inherit" counts as unset, and so do zero and false, so a child cannot override
    // a parent's non-zero number with 0 through this method. Text such as "0" is a value of its
    // own, and colours and URLs are kept out of the number test.
    const bool empty =
        !own.isValid() || own.isNull() ||
        (own.typeId() == QMetaType::QString && own.toString() == kInherit) ||
        (own.typeId() != QMetaType::QString && own.canConvert<qint64>() && own.toLongLong() == 0 &&
         own.typeId() != QMetaType::QColor && own.typeId() != QMetaType::QUrl);
    if (parent_ && empty) {
        return parent_->valueForKeyPathWithInheritance(keyPath);
    }
    // The topmost element returns what it has even if that counts as unset, so callers may still
    // receive "inherit" or 0.
    return own;
}

// The search starts at the parent, so the element itself is not considered. The nearest match wins
// and names are compared with case.
std::shared_ptr<KXHTMLElement> KXHTMLElement::parentWithTagName(const QString& tagName) const {
    for (auto ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
        if (ancestor->tagName_ == tagName) {
            return ancestor;
        }
    }
    return nullptr;
}

bool KXHTMLElement::isContainedInBlockElement() const {
    for (auto ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
        // An ancestor without a tag name ends the search before its display style is looked at, so
        // it does not count as a block.
        if (ancestor->tagName_.isEmpty()) {
            return false;
        }
        if (ancestor->displayStyle_ != DisplayInline) {
            return true;
        }
    }
    return false;
}

// Joins tag names from the topmost element down. A div in a body under an untagged top element
// gives "root/body/div"; only the top element gets the "root" fallback.
QString KXHTMLElement::path() const {
    if (parent_) {
        return parent_->path() + QLatin1Char('/') + tagName_;
    }
    return tagName_.isEmpty() ? kRootPath : tagName_;
}
