/*
 * Turns styled text back into HTML or plain text, builds the marker placed before a list item, and
 * finds the stretch of text that a list, box, anchor or attachment covers. The export walks the
 * text paragraph by paragraph and run by run, and uses the item counter to recognise the markers
 * it must leave out. That counter relies on _rangeOfObject and on the list nesting that
 * prefixForListItemWithCounter stores on each marker. Lists and boxes are told apart by object
 * identity, not by equal style, so attributes have to keep sharing the same objects.
 */
#include "epub/layout/NSAttributedStringKXCoreText.h"

#include "epub/layout/KXAttachmentRunDelegate.h"
#include "epub/layout/KXCSSListStyle.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "epub/layout/KXCoreTextParagraphStyle.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "epub/layout/NSStringHTML.h"
#include "epub/layout/NSStringParagraphs.h"
#include "epub/layout/UIColorHTML.h"
#include "platform/core/Paths.h"
#include "platform/text/FontMatcher.h"
#include "platform/text/SharedObjectList.h"
#include "platform/text/TextAttributeNames.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <algorithm>
#include <array>

namespace names = platform::TextAttributeName;

const QString NSAttributedStringKXCoreText::kFieldKey = QStringLiteral("KXField");
const QString NSAttributedStringKXCoreText::kListPrefixField = QStringLiteral("{listprefix}");
const QString NSAttributedStringKXCoreText::kAttachmentPlaceholder = QStringLiteral("[图]");

namespace {

using platform::AttributedString;
using platform::AttributeMap;
using platform::AttributeValue;
using platform::TextRange;

constexpr char16_t kObjectReplacement = u'\uFFFC';
const QString kNewline = QStringLiteral("\n");
const QString kAppBundleMarker = QStringLiteral(".app/");
const QString kSrcAttribute = QStringLiteral("src");
const QString kStyleAttribute = QStringLiteral("style");

// List keywords by type number, and whether the type counts items.
struct ListKeyword {
    const char* keyword;
    bool ordered;
};
// The position in this table is the list's type number, so entries must not be moved or removed:
// type 1 has to stay "none" to agree with kListTypeNone, and type 3 gives "decimal".
constexpr std::array<ListKeyword, 16> kListKeywords{{
    {"disc", false},
    {"none", false},
    {"circle", false},
    {"decimal", true},
    {"decimal-leading-zero", true},
    {"disc", false},
    {"square", false},
    {"upper-alpha", true},
    {"upper-latin", true},
    {"lower-alpha", true},
    {"lower-latin", true},
    {"plus", false},
    {"underscore", false},
    {"image", false},
    {"lower-roman", true},
    {"upper-roman", true},
}};
constexpr qint64 kListTypeNone = 1;
constexpr qint64 kPositionInside = 1;
constexpr qint64 kPositionOutside = 2;
// Where a marker's right-aligned tab stop ends, before the item text.
constexpr double kMarkerTabGap = 5;
// A marker glyph at least this share of an em wide is a full-width form.
constexpr double kFullWidthShare = 0.9;

// The result points into the map itself, so it holds only while the map lives and the entry stays
// in it; null means the key is absent.
const AttributeValue* valueFor(const AttributeMap& attributes, const QString& key) {
    const auto found = attributes.find(key);
    return found == attributes.end() ? nullptr : &found->second;
}

// The lists run from outermost to innermost: callers take back() as the item's own list and
// front() as the list around everything.
std::vector<std::shared_ptr<KXCSSListStyle>> listsIn(const AttributeMap& attributes) {
    const auto* value = valueFor(attributes, KXHTMLElement::kTextListsKey);
    if (!value || !value->objects()) {
        return {};
    }
    return platform::sharedObjectsOf<KXCSSListStyle>(*value->objects());
}

bool containsList(const std::vector<std::shared_ptr<KXCSSListStyle>>& lists,
                  const std::shared_ptr<KXCSSListStyle>& list) {
    // Compares pointers, so two neighbouring lists of the same style remain two lists.
    return std::find(lists.begin(), lists.end(), list) != lists.end();
}

// A missing value, or one that holds no object list, contains nothing, which lets callers pass the
// result of a lookup unchecked.
bool arrayContains(const AttributeValue* value, const void* object) {
    if (!value || !value->objects()) {
        return false;
    }
    const auto& objects = *value->objects();
    return std::any_of(
        objects.begin(), objects.end(),
        [object](const platform::SharedObjectRef& ref) { return ref.get() == object; });
}

QString fontCSS(const AttributeValue* fontValue) {
    if (!fontValue || !fontValue->font()) {
        return {};
    }
    return KXCoreTextFontDescriptor::fontDescriptorForCTFont(*fontValue->font())
        .cssStyleRepresentation();
}

QString blockStyleAt(const AttributeMap& attributes) {
    const auto* value = valueFor(attributes, names::paragraphStyle);
    const auto style = value ? value->paragraphStyle() : nullptr;
    if (!style) {
        return {};
    }
    return KXCoreTextParagraphStyle::paragraphStyleWithCTParagraphStyle(*style)
        ->cssStyleRepresentation()
        .value_or(QString());
}

QString escaped(const QString& text) {
    return NSStringHTML::stringByAddingHTMLEntities(text);
}

// Where an attachment's picture or video comes from, as the export writes it; empty when the
// attachment has no source it can name.
QString attachmentSource(const KXTextAttachment& attachment) {
    const QUrl& url = attachment.contentURL();
    // An address takes precedence over the picture data. Only an image without one falls back to a
    // data URL; other types then have no source, and attachmentHTML writes nothing for them.
    if (!url.isEmpty()) {
        if (url.isLocalFile()) {
            // Files inside the application package are written relative to it.
            const QString path = url.path();
            const qsizetype marker = path.indexOf(kAppBundleMarker);
            // The part after the first marker is kept: "/apps/Reader.app/img/a.png" becomes
            // "img/a.png". A local file outside a package keeps its full file address.
            return marker >= 0 ? path.mid(marker + kAppBundleMarker.size())
                               : url.toString(QUrl::FullyEncoded);
        }
        return url.toString(QUrl::FullyEncoded);
    }
    if (attachment.contentType() == KXTextAttachment::Image) {
        return attachment.dataURLRepresentation().value_or(QString());
    }
    return {};
}

QString attachmentHTML(const KXTextAttachment& attachment) {
    const QString source = attachmentSource(attachment);
    if (source.isEmpty()) {
        return {};
    }
    QString html;
    if (attachment.contentType() == KXTextAttachment::Video) {
        html = QStringLiteral("<video src=\"%1\"").arg(escaped(source));
    } else if (attachment.contentType() == KXTextAttachment::Image) {
        html = QStringLiteral("<img src=\"%1\"").arg(escaped(source));
    } else {
        // Only videos and images have a tag here, so an attachment of another type vanishes from
        // the export even when it has a source.
        return {};
    }
    QString style;
    const QSizeF original = attachment.originalSize();
    // A size of 0 or less is left out. Others are written without decimals, so 120.4 becomes
    // "width:120px;".
    if (original.width() > 0) {
        style += QStringLiteral("width:%1px;").arg(original.width(), 0, 'f', 0);
    }
    if (original.height() > 0) {
        style += QStringLiteral("height:%1px;").arg(original.height(), 0, 'f', 0);
    }
    switch (attachment.verticalAlignment()) {
    case KXTextAttachment::Top:
        style += QStringLiteral("vertical-align:text-top;");
        break;
    case KXTextAttachment::Center:
        style += QStringLiteral("vertical-align:middle;");
        break;
    case KXTextAttachment::Bottom:
        style += QStringLiteral("vertical-align:text-bottom;");
        break;
    default:
        break;
    }
    if (!style.isEmpty()) {
        html += QStringLiteral(" style=\"%1\"").arg(style);
    }
    const QVariantMap& attributes = attachment.attributes();
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        // These two were already written above from the attachment's own values; copying them as
        // well would put the same attribute in the tag twice.
        if (it.key() == kSrcAttribute || it.key() == kStyleAttribute) {
            continue;
        }
        // The name is percent-encoded so that a blank or quote in it cannot end the attribute
        // early, while the value gets HTML entities.
        html += QStringLiteral(" %1=\"%2\"")
                    .arg(QString::fromUtf8(QUrl::toPercentEncoding(it.key())),
                         escaped(it.value().toString()));
    }
    return html + QStringLiteral(" />");
}

QString runStyle(const AttributeMap& attributes, bool fontSpansParagraph) {
    QString style;
    // A font that covers the whole paragraph is already in the paragraph tag's style, so
    // htmlString passes true and the run does not repeat it.
    if (!fontSpansParagraph) {
        style += fontCSS(valueFor(attributes, names::font));
    }
    if (const auto* color = valueFor(attributes, names::foregroundColor); color && color->color()) {
        if (const auto hex = UIColorHTML::htmlHexString(*color->color())) {
            style += QStringLiteral("color:#%1;").arg(*hex);
        }
    }
    if (const auto* color = valueFor(attributes, KXHTMLElement::kBackgroundColorKey);
        color && color->color()) {
        if (const auto hex = UIColorHTML::htmlHexString(*color->color())) {
            style += QStringLiteral("background-color:#%1;").arg(*hex);
        }
    }
    // Only one text-decoration is written, and underline goes first. For underline the presence of
    // the key is enough, while strike-out must also hold a true value.
    if (valueFor(attributes, KXHTMLElement::kUnderlineKey)) {
        style += QStringLiteral("text-decoration:underline;");
    } else if (const auto* strike = valueFor(attributes, KXHTMLElement::kStrikeOutKey);
               strike && strike->toBool()) {
        style += QStringLiteral("text-decoration:line-through;");
    }
    if (const auto* superscript = valueFor(attributes, names::superscript)) {
        const qint64 value = superscript->toInteger();
        style += value == -1  ? QStringLiteral("vertical-align:sub;")
                 : value == 1 ? QStringLiteral("vertical-align:super;")
                              : QStringLiteral("vertical-align:baseline;");
    }
    return style;
}

// The text must arrive already escaped, because it goes into the markup unchanged. A run without
// link or style stays bare text.
QString textRunHTML(const AttributeMap& attributes, const QString& text, bool fontSpansParagraph) {
    const QString style = runStyle(attributes, fontSpansParagraph);
    if (const auto* link = valueFor(attributes, KXHTMLElement::kLinkKey); link && link->url()) {
        const QString href = escaped(link->url()->toString(QUrl::FullyEncoded));
        if (style.isEmpty()) {
            // Both values go into one arg call on purpose: an encoded address may contain "%2F",
            // and a second, chained call would take its "%2" for the placeholder of the text.
            return QStringLiteral("<a href=\"%1\">%2</a>").arg(href, text);
        }
        return QStringLiteral("<a href=\"%1\" style=\"%2\">%3</a>").arg(href, style, text);
    }
    if (style.isEmpty()) {
        return text;
    }
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text);
}

// Writes the closing tag of each list of `open` that `keep` does not hold, innermost first.
void closeLists(QString& html, std::vector<std::shared_ptr<KXCSSListStyle>>& open,
                const std::vector<std::shared_ptr<KXCSSListStyle>>& keep) {
    // Stops at the innermost list that continues, so the lists around it stay open. Going from
    // lists A, B to A, C closes B only.
    while (!open.empty() && !containsList(keep, open.back())) {
        html += NSAttributedStringKXCoreText::_tagRepresentationForListStyle(*open.back(), true);
        html += kNewline;
        open.pop_back();
    }
}

// A CJK face draws the bullet, circle and square markers as a small dot in a full-width box;
// the Latin face's narrow forms read as list markers and fit before the item's text stop.
void useNarrowListMarker(AttributedString& prefix, qsizetype marker) {
    // A prefix can be shorter than the place where its marker is expected; it then stays as it is.
    if (marker >= prefix.length()) {
        return;
    }
    const QChar c = prefix.string().at(marker);
    // Numbers and letters of ordered lists keep the item's font, as do blanks and the character
    // that stands for a picture.
    if (c.isLetterOrNumber() || c.isSpace() || c == QChar(0xFFFC)) {
        return;
    }
    const auto* value = prefix.attribute(names::font, marker);
    const platform::Font* font = value != nullptr ? value->font() : nullptr;
    if (font == nullptr || !font->isValid()) {
        return;
    }
    const std::uint32_t glyph = font->glyphForCodePoint(c.unicode());
    // At 16 points the limit is 14.4: a marker 6 wide keeps its font, one 16 wide goes on to the
    // Latin face. Glyph 0 means the font lacks the character, so that case goes on too.
    if (glyph != 0 && font->advanceOfGlyph(glyph) < kFullWidthShare * font->pointSize()) {
        return;
    }
    const auto latin = platform::FontMatcher::latinFaceCovering(c.unicode(), font->isBold());
    if (!latin || latin->glyphForCodePoint(c.unicode()) == 0) {
        return;
    }
    // Only the marker character changes font, at the same size; the characters around it are left
    // alone.
    prefix.addAttribute(names::font, platform::Font(latin, font->pointSize()), {marker, 1});
}

} // namespace

QString NSAttributedStringKXCoreText::htmlString(const AttributedString& text) {
    const QString& plain = text.string();
    // Splitting removes the newlines, so location keeps its own count of where each paragraph
    // starts in the full text.
    const QStringList paragraphs = plain.split(QChar(u'\n'));
    QString html;
    std::vector<std::shared_ptr<KXCSSListStyle>> previousLists;
    qsizetype location = 0;

    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const qsizetype length = paragraphs.at(p).size();
        const bool isLast = p == paragraphs.size() - 1;
        // "a\n" splits into "a" and an empty rest that is no paragraph. Empty text ends here as
        // well, before any attribute is read at position 0.
        if (length == 0 && isLast) {
            continue;
        }
        const TextRange paragraph{location, length};
        TextRange fontRange;
        const AttributeValue* font = text.attribute(names::font, location, &fontRange, paragraph);
        // Equal ranges mean one font covers the paragraph from start to end, so it is written once
        // on the block instead of on each run.
        const bool fontSpans = font && fontRange == paragraph;

        const AttributeMap& attributes = text.attributesAt(location);
        const auto currentLists = listsIn(attributes);
        const auto currentList = currentLists.empty() ? nullptr : currentLists.back();

        QString blockStyle = blockStyleAt(attributes);
        if (fontSpans) {
            blockStyle += fontCSS(font);
        }

        // Finished lists are closed before new ones are opened below; the other way round, a list
        // that follows another would be nested inside it.
        closeLists(html, previousLists, currentLists);

        QString element = QStringLiteral("p");
        if (currentList) {
            for (const auto& list : currentLists) {
                if (!containsList(previousLists, list)) {
                    html += _tagRepresentationForListStyle(*list, false);
                    html += kNewline;
                }
            }
            element = QStringLiteral("li");
        }
        // The later choice wins: a heading level replaces "li" or "p", and the span below replaces
        // them all.
        if (const auto* level = valueFor(attributes, KXHTMLElement::kHeaderLevelKey)) {
            element = QStringLiteral("h%1").arg(level->toInteger());
        }
        // Text that does not end in a newline has an unfinished last paragraph, written inline:
        // unstyled "a\nb" gives "<p>a</p>", then "<span>b</span>".
        if (isLast && !plain.endsWith(QChar(u'\n'))) {
            element = QStringLiteral("span");
        }

        html += blockStyle.isEmpty() ? QStringLiteral("<%1>").arg(element)
                                     : QStringLiteral("<%1 style=\"%2\">").arg(element, blockStyle);

        bool firstRun = true;
        for (qsizetype index = location; index < paragraph.end();) {
            TextRange runRange;
            const AttributeMap& run = text.attributesAt(index, &runRange, paragraph);
            // The index moves on by the end of the run, so an empty run would repeat this loop
            // forever.
            if (runRange.isEmpty()) {
                break;
            }
            QString runText = plain.mid(runRange.location, runRange.length);
            // The marker is real text at the start of the item, but the list tags stand for it in
            // HTML. It is rebuilt from the item's number and cut off only when the text begins
            // with exactly that prefix.
            if (firstRun && currentList) {
                const auto prefix = currentList->prefixWithCounter(
                    itemNumberInTextList(text, currentList, runRange.location));
                if (prefix && runText.startsWith(*prefix)) {
                    runText.remove(0, prefix->size());
                }
            }
            firstRun = false;
            const auto* attachmentValue = valueFor(run, names::attachment);
            const auto attachment =
                attachmentValue
                    ? std::dynamic_pointer_cast<KXTextAttachment>(attachmentValue->attachment())
                    : nullptr;
            // The text of an attachment run is never written, only the tag; without a
            // KXTextAttachment behind it the run leaves nothing.
            if (attachmentValue) {
                if (attachment) {
                    html += attachmentHTML(*attachment);
                }
            } else if (!runText.isEmpty()) {
                html += textRunHTML(run, escaped(runText), fontSpans);
            }
            index = runRange.end();
        }

        html += QStringLiteral("</%1>\n").arg(element);
        previousLists = currentLists;
        // The extra 1 steps over the newline that split removed.
        location = paragraph.end() + 1;
    }
    closeLists(html, previousLists, {});
    return html;
}

QString
NSAttributedStringKXCoreText::_tagRepresentationForListStyle(const KXCSSListStyle& listStyle,
                                                             bool closingTag) {
    const qint64 type = listStyle.type();
    // A type outside the table is written as a plain disc list. Opening and closing tags go
    // through the same lookup, so "ol" and "ul" always pair up for one list style.
    const bool known = type >= 0 && type < qint64(kListKeywords.size());
    const ListKeyword entry = known ? kListKeywords.at(size_t(type)) : kListKeywords.front();
    QString keyword = QString::fromLatin1(entry.keyword);
    if (listStyle.position() == kPositionInside) {
        keyword += QStringLiteral(" inside");
    } else if (listStyle.position() == kPositionOutside) {
        keyword += QStringLiteral(" outside");
    }
    if (entry.ordered) {
        return closingTag ? QStringLiteral("</ol>")
                          : QStringLiteral("<ol style=\"list-style='%1';\">").arg(keyword);
    }
    return closingTag ? QStringLiteral("</ul>")
                      : QStringLiteral("<ul style=\"list-style='%1';\">").arg(keyword);
}

QString NSAttributedStringKXCoreText::plainTextString(const AttributedString& text) {
    QString plain = text.string();
    // One character becomes three, so positions in the styled text no longer fit the result: "x",
    // a picture and "y" have length 3 before and 5 after.
    plain.replace(QChar(kObjectReplacement), kAttachmentPlaceholder);
    return plain;
}

std::optional<AttributedString> NSAttributedStringKXCoreText::prefixForListItemWithCounter(
    quint64 counter, const std::shared_ptr<KXCSSListStyle>& listStyle, double listIndent,
    const AttributeMap& attributes) {
    if (!listStyle) {
        return std::nullopt;
    }
    const auto* styleValue = valueFor(attributes, names::paragraphStyle);
    const auto* fontValue = valueFor(attributes, names::font);
    const auto* colorValue = valueFor(attributes, names::foregroundColor);

    AttributeMap prefixAttributes;
    if (fontValue && fontValue->font()) {
        KXCoreTextFontDescriptor descriptor =
            KXCoreTextFontDescriptor::fontDescriptorForCTFont(*fontValue->font());
        // The marker stays upright and regular even when the item's text begins in bold or
        // italics.
        descriptor.setBoldTrait(false);
        descriptor.setItalicTrait(false);
        // The face name would pick the bold or italic face again; the family and traits decide.
        if (!descriptor.fontFamily().isEmpty()) {
            descriptor.setFontName(QString());
        }
        const auto plainFont = descriptor.newMatchingFont();
        // If no plain face matches, the marker keeps the item's own font rather than having none.
        prefixAttributes[names::font] = plainFont ? *plainFont : *fontValue->font();
    }
    if (colorValue) {
        prefixAttributes[names::foregroundColor] = *colorValue;
    }
    if (styleValue && styleValue->paragraphStyle()) {
        // The changes below are made on a copy, so the style object that the conversion returned
        // is left as it was.
        const auto style = KXCoreTextParagraphStyle::paragraphStyleWithCTParagraphStyle(
                               *styleValue->paragraphStyle())
                               ->copy();
        // Inherited stops are cleared first, since the marker's tabs would otherwise halt at them.
        // The head indent has to be set before the new stops, which are measured from it.
        style->setTabStops(std::nullopt);
        style->setHeadIndent(listIndent);
        style->setParagraphSpacing(0);
        if (listStyle->type() != kListTypeNone) {
            // With a list indent of 30, the marker ends at a right-aligned stop at 25 and the text
            // begins at the left-aligned stop at 30. A list of type "none" gets only the second
            // stop.
            style->addTabStopAtPosition(style->headIndent() - kMarkerTabGap,
                                        platform::ParagraphAlignment::Right);
        }
        style->addTabStopAtPosition(style->headIndent(), platform::ParagraphAlignment::Left);
        prefixAttributes[names::paragraphStyle] = style->createCTParagraphStyle();
    }
    // The marker carries the item's boxes too, so that rangeOfTextBlock finds marker and text as
    // one unbroken range.
    if (const auto* blocks = valueFor(attributes, KXHTMLElement::kTextBlocksKey)) {
        prefixAttributes[KXHTMLElement::kTextBlocksKey] = *blocks;
    }
    // The marker belongs to the item's whole list nesting, not to its own list alone: with
    // the innermost list only, an outer list's range breaks at every nested marker and the
    // items after the first are all counted as the first again ("1., 1., 1." and "a., b., b.").
    std::vector<std::shared_ptr<KXCSSListStyle>> markerLists{listStyle};
    if (const auto* itemLists = valueFor(attributes, KXHTMLElement::kTextListsKey);
        itemLists && itemLists->objects()) {
        auto nesting = platform::sharedObjectsOf<KXCSSListStyle>(*itemLists->objects());
        const auto own = std::find(nesting.begin(), nesting.end(), listStyle);
        if (own != nesting.end()) {
            // Lists nested deeper than the marker's own are cut off: for A, B, C and a marker of
            // B, A and B remain. If the item does not name the list at all, the marker carries
            // that list alone.
            nesting.erase(own + 1, nesting.end());
            markerLists = std::move(nesting);
        }
    }
    prefixAttributes[KXHTMLElement::kTextListsKey] =
        platform::makeSharedObjectList(std::move(markerLists));
    prefixAttributes[kFieldKey] = kListPrefixField;

    std::optional<QString> prefix = listStyle->prefixWithCounter(qint64(counter));
    if (!prefix) {
        return std::nullopt;
    }
    QImage image;
    if (!listStyle->imageName().isEmpty()) {
        const QString path = platform::Paths::bundleResource(listStyle->imageName());
        image = path.isEmpty() ? QImage() : QImage(path);
        if (image.isNull()) {
            // This changes the shared list style, not a copy: later items of the list see no image
            // name and skip the lookup. The prefix is asked for again because the first one was
            // made while the name was still set.
            listStyle->setImageName(QString());
            prefix = listStyle->prefixWithCounter(qint64(counter));
            if (!prefix) {
                return std::nullopt;
            }
        }
    }

    AttributedString result(*prefix, prefixAttributes);
    // The marker character is at index 2 for an inside position and at index 1 otherwise; the
    // picture further down uses the same rule, and both must follow the layout of the prefix text.
    useNarrowListMarker(result, listStyle->position() == kPositionInside ? 2 : 1);
    if (!image.isNull()) {
        auto attachment = std::make_shared<KXTextAttachment>();
        attachment->setContentType(KXTextAttachment::Image);
        attachment->setContents(image);
        attachment->setOriginalSize(QSizeF(image.size()));
        AttributeMap markerAttributes = prefixAttributes;
        markerAttributes[names::runDelegate] = makeAttachmentRunDelegate(attachment);
        markerAttributes[names::attachment] = attachment;
        const qsizetype marker = listStyle->position() == kPositionInside ? 2 : 1;
        if (marker < result.length()) {
            // The character stays in the text and only its attributes are replaced, so the picture
            // takes the marker's place without changing the length of the prefix.
            result.setAttributes(markerAttributes, {marker, 1});
        }
    }
    return result;
}

qint64 NSAttributedStringKXCoreText::itemNumberInTextList(
    const AttributedString& text, const std::shared_ptr<KXCSSListStyle>& list, qsizetype index) {
    const auto lists = listsIn(text.attributesAt(index));
    if (lists.empty() || !list) {
        return 0;
    }
    // Counting starts at the outermost list, so that an item after a nested list continues the
    // numbering from before it.
    const TextRange range = rangeOfTextList(text, lists.front(), index);
    if (range.length == platform::TextRange::kNotFound) {
        return 0;
    }
    const QString& plain = text.string();
    QHash<const KXCSSListStyle*, qint64> counters;
    qsizetype start = range.location;
    while (start < range.end()) {
        const qsizetype end =
            std::min(NSStringParagraphs::rangeOfParagraphAtIndex(plain, start).end(), range.end());
        const auto here = listsIn(text.attributesAt(start));
        if (!here.empty()) {
            // Each paragraph counts once, for its innermost list only. With A and B both starting
            // at 1, paragraphs in A, A+B, A+B, A give A 1, B 1, B 2, A 2. The lists are read at
            // the paragraph's first character, which is usually in the marker.
            const KXCSSListStyle* innermost = here.back().get();
            const auto found = counters.find(innermost);
            if (found != counters.end()) {
                ++found.value();
            } else {
                counters.insert(innermost, here.back()->startingItemNumber());
            }
        }
        // Stops after the paragraph that holds the index, so later items do not count; the second
        // test ends the loop if a paragraph makes no progress.
        if (index < end || end <= start) {
            break;
        }
        start = end;
    }
    // The result is 0 when no paragraph up to the index had this list as its innermost one.
    return counters.value(list.get(), 0);
}

TextRange NSAttributedStringKXCoreText::rangeOfTextList(const AttributedString& text,
                                                        const std::shared_ptr<KXCSSListStyle>& list,
                                                        qsizetype index) {
    return _rangeOfObject(text, list.get(), KXHTMLElement::kTextListsKey, index);
}

TextRange NSAttributedStringKXCoreText::rangeOfTextBlock(const AttributedString& text,
                                                         const std::shared_ptr<KXTextBlock>& block,
                                                         qsizetype index) {
    return _rangeOfObject(text, block.get(), KXHTMLElement::kTextBlocksKey, index);
}

TextRange NSAttributedStringKXCoreText::_rangeOfObject(const AttributedString& text,
                                                       const void* object, const QString& key,
                                                       qsizetype index) {
    // Not found is told by the length here, while rangeOfAnchorNamed tells it by the location;
    // callers must test the matching field.
    const TextRange notFound{0, platform::TextRange::kNotFound};
    TextRange run;
    const AttributeValue* value = text.attribute(key, index, &run);
    if (!object || index < 0 || index >= text.length() || !arrayContains(value, object)) {
        return notFound;
    }
    // A nested list changes the attribute value and so splits an outer list into several runs,
    // which are joined here. With A on 0-10, A+B on 10-20 and A on 20-30, index 12 gives 0-30 for
    // A but 10-20 for B.
    TextRange result = run;
    while (result.location > 0) {
        TextRange before;
        if (!arrayContains(text.attribute(key, result.location - 1, &before), object)) {
            break;
        }
        // Moves the start back while the end stays where it was.
        result = {before.location, result.end() - before.location};
    }
    while (result.end() < text.length()) {
        TextRange after;
        if (!arrayContains(text.attribute(key, result.end(), &after), object)) {
            break;
        }
        result.length = after.end() - result.location;
    }
    return result;
}

TextRange NSAttributedStringKXCoreText::rangeOfAnchorNamed(const AttributedString& text,
                                                           const QString& name) {
    TextRange found{platform::TextRange::kNotFound, 0};
    text.enumerateAttribute(KXHTMLElement::kAnchorKey, {0, text.length()},
                            [&](const AttributeValue* value, TextRange range, bool& stop) {
                                if (value && value->text() && *value->text() == name) {
                                    found = range;
                                    // The first match in text order wins, and its range covers
                                    // just that one run of the anchor attribute.
                                    stop = true;
                                }
                            });
    return found;
}

std::optional<QList<std::shared_ptr<KXTextAttachment>>>
NSAttributedStringKXCoreText::textAttachmentsWithPredicate(const AttributedString& text,
                                                           const AttachmentPredicate& predicate) {
    QList<std::shared_ptr<KXTextAttachment>> attachments;
    text.enumerateAttribute(
        names::attachment, {0, text.length()}, [&](const AttributeValue* value, TextRange, bool&) {
            const auto attachment =
                value ? std::dynamic_pointer_cast<KXTextAttachment>(value->attachment()) : nullptr;
            // An empty predicate accepts every attachment; attachments of another class are passed
            // over. The list keeps text order.
            if (attachment && (!predicate || predicate(*attachment))) {
                attachments.append(attachment);
            }
        });
    // Callers get no list at all rather than an empty one when nothing matched.
    if (attachments.isEmpty()) {
        return std::nullopt;
    }
    return attachments;
}
