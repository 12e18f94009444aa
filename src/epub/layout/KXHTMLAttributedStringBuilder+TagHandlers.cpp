// What is particular to a tag: the start handlers (run once the element is styled, current and
// visible) and the end handlers (run after its pending text was flushed, before it closes).

#include "epub/layout/KXCSSListStyle.h"
#include "epub/layout/KXCSSStylesheet.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXCoreTextParagraphStyle.h"
#include "epub/layout/KXHTMLAttributedStringBuilder.h"
#include "epub/layout/KXHTMLAttributedStringBuilderBoxSizes.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTableColumnMeasures.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "epub/layout/NSMutableAttributedStringHTML.h"
#include "epub/layout/NSStringParagraphs.h"
#include "epub/layout/UIColorHTML.h"
#include "platform/text/TextAttributeNames.h"

#include <QtCore/QStringList>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

const QString kTable = QStringLiteral("table");
const QString kRow = QStringLiteral("tr");
const QString kCell = QStringLiteral("td");
// What an empty cell holds so that it keeps its place in its row: a no-break space.
const QString kEmptyCellText = QString(QChar(0x00A0));
const QString kHrefAttribute = QStringLiteral("href");
const QString kClassAttribute = QStringLiteral("class");
const QString kSizeAttribute = QStringLiteral("size");
const QString kFaceAttribute = QStringLiteral("face");
const QString kColorAttribute = QStringLiteral("color");
const QString kListStyleTypeProperty = QStringLiteral("list-style-type");
const QString kOrderedListSelector = QStringLiteral("ol");
const QString kUnorderedListSelector = QStringLiteral("ul");
const QString kColumnSpanAttribute = QStringLiteral("colspan");
const QString kRowSpanAttribute = QStringLiteral("rowspan");
// Spans beyond this are taken as this (HTML's own limit for columns is 1000), and a table has
// at most this many columns: cells past the last one share it.
constexpr int kMaxSpan = 1000;
constexpr int kMaxColumns = kMaxSpan;
const QString kTypeAttribute = QStringLiteral("type");
const QString kStartAttribute = QStringLiteral("start");
const QString kStyleAttribute = QStringLiteral("style");
const QString kListStyleProperty = QStringLiteral("list-style");
const std::array<std::pair<QLatin1String, qint64>, 5> kOrderedListTypes = {{
    {QLatin1String("1"), KXCSSListStyle::TypeDecimal},
    {QLatin1String("a"), KXCSSListStyle::TypeLowerAlpha},
    {QLatin1String("A"), KXCSSListStyle::TypeUpperAlpha},
    {QLatin1String("i"), KXCSSListStyle::TypeLowerRoman},
    {QLatin1String("I"), KXCSSListStyle::TypeUpperRoman},
}};
const QString kRuleDummyKey = QStringLiteral("Dummy");
const QString kRuleBackgroundColorKey = QStringLiteral("BackgroundColor");
// What percent-escaping leaves as it is in a link target.
const QByteArray kLinkTargetSafeCharacters = QByteArrayLiteral("!#$%&'()*+,-./:;=?@_~");

// Lists nested deeper than this (far past what any page can show: a hundred levels stand
// thousands of points in) are laid out at this depth's indent, as browsers limit nesting. Each
// level carries the levels above it, so a deep list costs in the square of its depth up to
// here, and linearly past it.
constexpr int kMaxListNesting = 100;

constexpr int kTableSeenBit = 4;
constexpr int kRowSeenBit = 2;
constexpr double kListMarkerGap = 5;
// How far a definition (dd) stands in from its term: 40 CSS pixels.
constexpr double kDefinitionIndent = 30;

// Point sizes of the font element's size attribute 1 to 7 (3, unlisted, is the default size).
constexpr std::array<double, 8> kFontElementSizes = {0, 9, 10, 12, 14, 18, 24, 37};

// Blanks but not line feeds, trimmed from both ends of a link target.
QString trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isBlank = [](QChar unit) {
        return unit != QLatin1Char('\n') && (unit.isSpace() || unit == QChar(0x85));
    };
    while (start < end && isBlank(text.at(start))) {
        ++start;
    }
    while (end > start && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

// A cell's colspan or rowspan: 1 when absent or not a number.
int spanAttribute(const KXHTMLElement& element, const QString& name) {
    bool number = false;
    const int span = element.attributeForKey(name).trimmed().toInt(&number);
    return number ? span : 1;
}

// An ordered list's "type" attribute (1, a, A, i, I) and "start" number. The attribute gives
// the marker unless the element's style attribute names one.
void applyOrderedListAttributes(const KXHTMLElement& element, KXCSSListStyle& list) {
    if (element.tagName() != kOrderedListSelector) {
        return;
    }
    const QString type = element.attributeForKey(kTypeAttribute);
    const auto kind = std::find_if(kOrderedListTypes.begin(), kOrderedListTypes.end(),
                                   [&type](const auto& entry) { return type == entry.first; });
    const QString styleAttribute = element.attributeForKey(kStyleAttribute);
    if (kind != kOrderedListTypes.end() && !styleAttribute.contains(kListStyleProperty)) {
        list.setType(kind->second);
    }
    bool numbered = false;
    const qint64 start = element.attributeForKey(kStartAttribute).trimmed().toLongLong(&numbered);
    if (numbered) {
        list.setStartingItemNumber(start);
    }
}

} // namespace

void KXHTMLAttributedStringBuilder::registerStartHandlers() {
    if (!startHandlers_.isEmpty()) {
        return;
    }
    const auto add = [this](std::initializer_list<const char*> tags, const Handler& handler) {
        for (const char* tag : tags) {
            startHandlers_.insert(QString::fromLatin1(tag), handler);
        }
    };
    add({"body"}, [](auto& builder) { builder.startBody(); });
    add({"div"}, [](auto& builder) { builder.startDiv(); });
    add({"img", "image"}, [](auto& builder) { builder.startImage(); });
    add({"blockquote"}, [](auto& builder) { builder.startBlockquote(); });
    add({"dd"}, [](auto& builder) { builder.startDefinition(); });
    // An object shows its picture, or else its fallback content; a video or audio element,
    // which no page plays, always shows its fallback content.
    add({"iframe"}, [](auto& builder) { builder.startEmbeddedObject(); });
    add({"object"}, [](auto& builder) { builder.startObject(); });
    add({"a"}, [](auto& builder) { builder.startLink(); });
    add({"table"}, [](auto& builder) { builder.startTable(); });
    add({"tr"}, [](auto& builder) { builder.startTableRow(); });
    add({"td", "th"}, [](auto& builder) { builder.startTableCell(); });
    add({"li"}, [](auto& builder) { builder.startListItem(); });
    add({"ul", "ol"}, [](auto& builder) { builder.startList(); });
    add({"hr"}, [](auto& builder) { builder.startHorizontalRule(); });
    for (qint64 level = 1; level <= 6; ++level) {
        startHandlers_.insert(QStringLiteral("h%1").arg(level),
                              [level](auto& builder) { builder.startHeader(level); });
    }
    add({"font"}, [](auto& builder) { builder.startFont(); });
    add({"p"}, [](auto&) {});
    add({"br"}, [](auto& builder) { builder.startLineBreak(); });
}

void KXHTMLAttributedStringBuilder::registerEndHandlers() {
    if (!endHandlers_.isEmpty()) {
        return;
    }
    const auto add = [this](std::initializer_list<const char*> tags, const Handler& handler) {
        for (const char* tag : tags) {
            endHandlers_.insert(QString::fromLatin1(tag), handler);
        }
    };
    add({"body"}, [](auto& builder) { builder.endBody(); });
    add({"table"}, [](auto& builder) { builder.endTable(); });
    add({"td", "th"}, [](auto& builder) { builder.endTableCell(); });
    add({"ul", "ol"}, [](auto& builder) { builder.endList(); });
    add({"p"}, [](auto& builder) { builder.endParagraph(); });
    add({"h1", "h2", "h3", "h4", "h5", "h6"}, [](auto& builder) { builder.endHeader(); });
}

void KXHTMLAttributedStringBuilder::startBody() {
    boxSizes_->startBody(*currentElement_);
}

void KXHTMLAttributedStringBuilder::startDiv() {
    boxSizes_->startDiv(*currentElement_);
    // A div inside a table cell keeps the cell's bookkeeping, so the cell's position still
    // covers exactly its own text.
    if (!currentElement_->insideTable()) {
        tableLevel().cellPosition = QPointF(-1, -1);
        tableLevel().startLocations.clear();
    }
}

void KXHTMLAttributedStringBuilder::startImage() {
    boxSizes_->startImage(*currentElement_);
    writeObjectAtOnce(*currentElement_);
}

void KXHTMLAttributedStringBuilder::startBlockquote() {
    const auto& style = currentElement_->paragraphStyle();
    if (!style) {
        return;
    }
    style->setFirstLineHeadIndent(style->headIndent() + style->firstLineHeadIndent());
    style->setParagraphSpacing(defaultFontDescriptor_->pointSize());
}

void KXHTMLAttributedStringBuilder::startObject() {
    if (KXTextAttachment::isPictureObject(*currentElement_)) {
        startImage();
    }
}

void KXHTMLAttributedStringBuilder::startDefinition() {
    const auto& style = currentElement_->paragraphStyle();
    if (!style) {
        return;
    }
    const double indent = kDefinitionIndent * textScale_;
    style->setHeadIndent(style->headIndent() + indent);
    style->setFirstLineHeadIndent(style->firstLineHeadIndent() + indent);
}

void KXHTMLAttributedStringBuilder::startEmbeddedObject() {
    KXHTMLElement& element = *currentElement_;
    element.setTagContentInvisible(true);
    element.setTextAttachment(KXTextAttachment::textAttachmentWithElement(element, options_));
    if (element.paragraphStyle()) {
        element.paragraphStyle()->setLineHeightMultiple(1.0);
    }
    writeObjectAtOnce(element);
}

void KXHTMLAttributedStringBuilder::startLink() {
    KXHTMLElement& element = *currentElement_;
    if ((element.isColorInherited() || !element.textColor()) && defaultLinkColor_) {
        element.setTextColor(defaultLinkColor_);
        element.setIsColorInherited(false);
    }

    QString href = element.attributeForKey(kHrefAttribute);
    href.remove(QLatin1Char('\n'));
    href = trimBlanks(href);
    QUrl target = baseURL_;
    if (!href.isEmpty()) {
        const QUrl parsed(href, QUrl::StrictMode);
        if (parsed.isValid() && !parsed.scheme().isEmpty()) {
            target = parsed;
        } else if (parsed.isValid()) {
            target = baseURL_.resolved(parsed);
        } else {
            const QUrl escaped(
                QString::fromUtf8(QUrl::toPercentEncoding(href, kLinkTargetSafeCharacters)),
                QUrl::StrictMode);
            target = escaped.isValid() ? baseURL_.resolved(escaped) : baseURL_;
        }
    }
    element.setLink(target);
    element.setAnchorName(element.attributeForKey(kIdAttribute));

    const QString className = element.attributeForKey(kClassAttribute);
    if (!footnoteClassName_.isEmpty() && className == footnoteClassName_) {
        element.setIsRXFootnoteLink(true);
    }
    if (className == kAudioPlayControlClassName) {
        element.setIsRXAudioControlLink(true);
    }
}

void KXHTMLAttributedStringBuilder::startTable() {
    currentElement_->setInsideTable(true);
    TableLevel level;
    level.tableElementBits = kTableSeenBit;
    level.startLocations.insert(kTable, output_->length());
    level.measures = std::make_shared<KXTableColumnMeasures>();
    tableLevels_.append(level);
}

void KXHTMLAttributedStringBuilder::startTableRow() {
    currentElement_->setInsideTable(true);
    TableLevel& level = tableLevel();
    level.tableElementBits |= kRowSeenBit;
    const double row = level.cellPosition.x();
    if ((level.tableElementBits & kTableSeenBit) != 0 || level.startLocations.contains(kRow)) {
        level.cellPosition.setX(row + 1);
    } else {
        level.cellPosition.setX(0);
    }
    level.cellPosition.setY(-1);
    level.nextColumn = 0;
    level.startLocations.insert(kRow, output_->length());
}

void KXHTMLAttributedStringBuilder::startTableCell() {
    KXHTMLElement& element = *currentElement_;
    element.setInsideTable(true);
    TableLevel& level = tableLevel();
    const int requestedColumnSpan =
        std::clamp(spanAttribute(element, kColumnSpanAttribute), 1, kMaxSpan);
    const int rowSpan = std::clamp(spanAttribute(element, kRowSpanAttribute), 1, kMaxSpan);
    if ((level.tableElementBits & kRowSeenBit) != 0 || level.startLocations.contains(kCell)) {
        // The cell takes the next column that no cell of a row above still spans; the columns
        // are finite, so the search ends at the last one.
        const int row = std::max(0, int(level.cellPosition.x()));
        int column = std::clamp(std::max(level.nextColumn, int(level.cellPosition.y()) + 1), 0,
                                kMaxColumns - 1);
        while (column < kMaxColumns - 1 && level.rowsTakenUntil.value(column, -1) >= row) {
            ++column;
        }
        level.cellPosition = QPointF(row, column);
    } else {
        level.cellPosition = QPointF(0, 0);
    }
    const int column = int(level.cellPosition.y());
    const int columnSpan = std::min(requestedColumnSpan, kMaxColumns - column);
    if (rowSpan > 1) {
        for (int taken = column; taken < column + columnSpan; ++taken) {
            level.rowsTakenUntil.insert(taken, int(level.cellPosition.x()) + rowSpan - 1);
        }
    }
    level.nextColumn = column + columnSpan;
    level.cellColumnSpan = columnSpan;
    level.cellRowSpan = rowSpan;
    level.columnCount = std::max(level.columnCount, level.nextColumn);
    level.startLocations.insert(kCell, output_->length());
}

void KXHTMLAttributedStringBuilder::startListItem() {
    KXHTMLElement& element = *currentElement_;
    // An item styled inline runs on in its paragraph (an index's page numbers); one styled as
    // a block is a paragraph without marker.
    if (element.displayStyle() == KXHTMLElement::DisplayInline) {
        return;
    }
    needsListItemStart_ = element.displayStyle() == KXHTMLElement::DisplayListItem;
    const auto& style = element.paragraphStyle();
    if (!style) {
        return;
    }
    style->setParagraphSpacing(0);
    const double indent = style->listIndent() + element.listItemIndent();
    if (listDepth_ > kMaxListNesting) {
        // At the deepest indent: the markers and the text stand where those of the deepest
        // level's items do, whose tab stops this item has already.
        if (!style->textLists().isEmpty() &&
            style->textLists().last()->type() != KXCSSListStyle::TypeNone) {
            style->setFirstLineHeadIndent(std::max(0.0, style->headIndent() - indent));
        }
        return;
    }
    style->setFirstLineHeadIndent(style->headIndent());

    if (element.styles().contains(kListStyleTypeProperty)) {
        auto itemList = std::make_shared<KXCSSListStyle>(element.styles());
        const std::shared_ptr<KXHTMLElement> parent = element.parent();
        const auto& parentStyle = parent ? parent->paragraphStyle() : nullptr;
        if (parentStyle && (parentStyle->textLists().isEmpty() ||
                            parentStyle->textLists().last()->type() != itemList->type())) {
            QList<std::shared_ptr<KXCSSListStyle>> lists = parentStyle->textLists();
            if (lists.isEmpty()) {
                lists.append(itemList);
            } else {
                lists.last() = itemList;
            }
            parentStyle->setTextLists(lists);
            style->setTextLists(lists);
        }
    }

    const auto& lists = style->textLists();
    const bool marked = !lists.isEmpty() && lists.last()->type() != KXCSSListStyle::TypeNone;
    // A tab goes to the first stop after the pen, and no line of the item starts before its
    // first line: the outer items' stops there are never reached, and each level of a deep
    // list would carry all of them.
    if (const auto& stops = style->tabStops()) {
        std::vector<platform::TextTab> reached;
        std::copy_if(stops->begin(), stops->end(), std::back_inserter(reached),
                     [start = style->firstLineHeadIndent()](const platform::TextTab& stop) {
                         return stop.location > start;
                     });
        style->setTabStops(std::move(reached));
    }
    style->setHeadIndent(style->headIndent() + indent);
    // Without a marker nothing stands before the text: its first line starts where the others do.
    if (!marked) {
        style->setFirstLineHeadIndent(style->headIndent());
    }
    if (marked) {
        style->addTabStopAtPosition(style->headIndent() - kListMarkerGap * textScale_,
                                    platform::ParagraphAlignment::Right);
    }
    style->addTabStopAtPosition(style->headIndent(), platform::ParagraphAlignment::Left);
}

void KXHTMLAttributedStringBuilder::startList() {
    KXHTMLElement& element = *currentElement_;
    // A list styled inline is no level of its own: its items run on in the paragraph.
    if (element.displayStyle() == KXHTMLElement::DisplayInline) {
        return;
    }
    ++listDepth_;
    const auto& style = element.paragraphStyle();
    if (needsListItemStart_) {
        // A list right at the start of an item: the item's marker stands on a line of its own.
        needsNewlineBefore_ = true;
        if (style) {
            style->setParagraphSpacing(0);
        }
        if (!output_->isEmpty() && !outputHasNewline_) {
            appendString(QStringLiteral("\n"));
            outputHasNewline_ = true;
        }
        needsNewlineBefore_ = false;
        _flushListPrefix();
    }
    needsNewlineBefore_ = true;
    if (!style) {
        return;
    }

    auto list = std::make_shared<KXCSSListStyle>(element.styles());
    list->setTag(element.tagName() == kOrderedListSelector ? kOrderedListSelector
                                                           : kUnorderedListSelector);
    applyOrderedListAttributes(element, *list);
    QList<std::shared_ptr<KXCSSListStyle>> lists = style->textLists();
    if (listDepth_ > kMaxListNesting && !lists.isEmpty()) {
        lists.last() = list;
    } else {
        lists.append(list);
    }
    if (lists.size() >= 2) {
        // Nesting rules ("ul ul", "ol ol ul") name the lists by their tags.
        QStringList selector;
        for (const auto& level : std::as_const(lists)) {
            selector.append(!level->tag().isEmpty() ? level->tag()
                            : level->isOrdered()    ? kOrderedListSelector
                                                    : kUnorderedListSelector);
        }
        // Two-level selectors are kept apart from the others by the style sheet.
        const QString key = selector.join(QLatin1Char(' '));
        const auto& styles = globalStyleSheet_->styles();
        const auto& conditions = globalStyleSheet_->conditionStyles();
        std::optional<QVariantMap> rule;
        if (const auto found = styles.constFind(key); found != styles.constEnd()) {
            rule = *found;
        } else if (const auto condition = conditions.constFind(key);
                   condition != conditions.constEnd()) {
            rule = *condition;
        }
        // The built-in nesting markers (circle, square) give way to a marker the book's own
        // style sheet chose for the list, as browser defaults give way to author rules.
        const KXCSSStylesheet& defaults = KXCSSStylesheet::defaultStyleSheet();
        const bool builtIn = rule && (defaults.styles().value(key) == *rule ||
                                      defaults.conditionStyles().value(key) == *rule);
        // What the built-in sheet alone gives the list, its nesting rules included.
        const bool bookChose =
            element.styles().value(kListStyleTypeProperty) !=
            defaults.mergedStyleDictionaryForElement(element).value(kListStyleTypeProperty);
        if (rule && !(builtIn && bookChose)) {
            list->updateFromStyleDictionary(*rule);
        }
    }
    style->setTextLists(lists);
    needsNewlineBefore_ = true;
}

void KXHTMLAttributedStringBuilder::startHorizontalRule() {
    writePendingNewline();
    KXHTMLElement& element = *currentElement_;
    element.setText(QStringLiteral("\n"));
    QVariantMap ruleStyle{{kRuleDummyKey, true}};
    // A block's background colour moves to its box; the rule is drawn in it either way.
    std::optional<QColor> color = element.backgroundColor();
    if (const auto block = element.textBlock(); !color && block) {
        color = block->backgroundColor();
    }
    if (color) {
        ruleStyle.insert(kRuleBackgroundColorKey, *color);
    }
    element.addAdditionalAttribute(ruleStyle, kHorizontalRuleStyleKey);
    appendOutput(element.attributedString());
    outputHasNewline_ = true;
    currentElementIsEmpty_ = false;
}

void KXHTMLAttributedStringBuilder::startHeader(qint64 level) {
    currentElement_->setHeaderLevel(level);
}

void KXHTMLAttributedStringBuilder::startFont() {
    KXHTMLElement& element = *currentElement_;
    const qsizetype size = element.attributeForKey(kSizeAttribute).toInt();
    const double points = size >= 1 && size < qsizetype(kFontElementSizes.size())
                              ? kFontElementSizes.at(size)
                              : kDefaultPointSize;
    KXCoreTextFontDescriptor& font = element.mutableFontDescriptor();
    font.setPointSize(points * textScale_);
    if (const QString face = element.attributeForKey(kFaceAttribute); !face.isEmpty()) {
        font.setFontName(face);
        font.setFontFamily(QString());
    }
    if (const QString color = element.attributeForKey(kColorAttribute); !color.isNull()) {
        if (const auto parsed = UIColorHTML::colorWithHTMLName(color)) {
            element.setTextColor(parsed);
        }
    }
}

void KXHTMLAttributedStringBuilder::startLineBreak() {
    KXHTMLElement& element = *currentElement_;
    element.setText(QString(QChar(kLineSeparator)));
    appendOutput(element.attributedString());
    outputHasNewline_ = false;
    currentElementIsEmpty_ = false;
}

void KXHTMLAttributedStringBuilder::endBody() {
    writePendingNewline();
    KXHTMLElement& body = *currentElement_;
    if (body.pageBackgroundRange() == KXHTMLElement::RangeNone) {
        return;
    }
    // The page background covers the whole chapter, which a piece is not.
    pieceFailed_ = pieceFailed_ || pieceRole_ != PieceRole::Whole;
    const qsizetype length = output_->length();
    const platform::TextRange whole{0, length};
    if (body.hidePageNo()) {
        output_->addAttribute(KXHTMLElement::kPageHidePageNoKey, true, whole);
    }
    if (body.hidePageTitle()) {
        output_->addAttribute(KXHTMLElement::kPageHideTitleKey, true, whole);
    }
    const bool hasImage = !body.pagebackgroundImg().isEmpty();
    if (!hasImage && !body.pagebackgroundColor()) {
        return;
    }
    const QUrl image = hasImage ? resolvedBackgroundImageURL(body.pagebackgroundImg()) : QUrl();

    platform::AttributeMap page;
    if (body.pagebackgroundColor()) {
        page[KXHTMLElement::kPageBackgroundColorKey] = *body.pagebackgroundColor();
    }
    if (!image.isEmpty()) {
        page[kPageBackgroundImgSrcKey] = image;
    }
    if (body.bgImgContentMode() != 0) {
        page[KXHTMLElement::kPageBackgroundPositionKey] = body.bgImgContentMode();
    }
    const platform::EdgeInsets& caps = body.pageBackgroundImgCapInsets();
    if (caps.top != 0 || caps.left != 0 || caps.bottom != 0 || caps.right != 0) {
        page[KXHTMLElement::kPageBackgroundCapInsetsKey] = caps;
    }
    if (body.pageBackgroundRepeat() != 0) {
        page[KXHTMLElement::kPageBackgroundRepeatKey] = body.pageBackgroundRepeat();
    }
    page[KXHTMLElement::kPageBackgroundRangeKey] = qint64(KXHTMLElement::RangeChapter);

    // Blocks with a background image of their own keep theirs.
    QList<platform::TextRange> uncovered;
    output_->enumerateAttribute(
        kPageBackgroundImgSrcKey, whole,
        [&uncovered](const platform::AttributeValue* value, platform::TextRange range, bool&) {
            if (value == nullptr) {
                uncovered.append(range);
            }
        });
    for (const platform::TextRange& range : std::as_const(uncovered)) {
        output_->addAttributes(page, range);
    }
}

void KXHTMLAttributedStringBuilder::endTable() {
    if (tableLevels_.size() > 1) {
        // The frame sets a row's cells on the grid of the whole table.
        const TableLevel& level = tableLevel();
        const qsizetype start = level.startLocations.value(kTable, output_->length());
        // The cells carry the measures already (a long table has a run per cell, and a pass
        // over all of them here cost as much as building them); the count completes them.
        if (level.measures && level.columnCount > 0 && output_->length() > start) {
            level.measures->setColumnCount(level.columnCount);
        }
        tableLevels_.removeLast();
    }
}

void KXHTMLAttributedStringBuilder::measureTableCell(TableLevel& level, platform::TextRange range) {
    // A cell that keeps its lines whole (a note's label "注1）") never wraps them.
    const bool keepsLines = currentElement_->styles()
                                    .value(QStringLiteral("white-space"))
                                    .toString()
                                    .trimmed()
                                    .compare(QLatin1String("nowrap"), Qt::CaseInsensitive) == 0 ||
                            currentElement_->attributes().contains(QStringLiteral("nowrap"));
    const std::shared_ptr<KXTextBlock> block = currentElement_->textBlock();
    // The room the frame leaves around a cell's text (its left padding and border on both
    // sides, at least the least inset), so that the widest word fits in the column whole.
    double edges = KXTableColumnMeasures::kMinimumCellInset;
    if (block) {
        edges = std::max(edges, 2 * (block->padding().left + block->border().left));
    }
    const int column = int(level.cellPosition.y());
    // The cell's text font by font, so that bold and italic words count at their width.
    const QStringView text(output_->string());
    std::vector<KXTableColumnMeasures::Piece> pieces;
    output_->enumerateAttribute(
        platform::TextAttributeName::font, range,
        [&](const platform::AttributeValue* value, platform::TextRange run, bool&) {
            pieces.push_back(KXTableColumnMeasures::Piece{
                text.mid(run.location, run.length), value != nullptr ? value->font() : nullptr});
        });
    level.measures->addCell(column, level.cellColumnSpan, pieces, keepsLines, edges);
    // A width the cell's style sets holds for its whole column.
    if (block && level.cellColumnSpan == 1) {
        const KXSizeInfo width = block->widthInfo();
        if (!width.isAuto() && width.value() > 0) {
            level.measures->addGivenWidth(column, width.value(), width.isPercent());
        }
    }
}

void KXHTMLAttributedStringBuilder::endTableCell() {
    TableLevel& level = tableLevel();
    const std::shared_ptr<KXTextBlock> block = currentElement_->textBlock();
    const std::shared_ptr<KXTextBlock>& previous = level.previousCellBlock;
    if (previous && block && previous != block && previous->border().left > 0 &&
        block->border().left <= 0) {
        block->setBorder(previous->border());
        block->setBorderColor(previous->borderColor());
    }
    level.previousCellBlock = block;

    const qsizetype start = level.startLocations.value(kCell, 0);
    // An empty cell keeps its column: without text of its own the cells after it would
    // move one column to the left (a header row's blank corner cell).
    if (output_->length() == start && level.cellPosition.x() >= 0 && level.cellPosition.y() >= 0 &&
        level.startLocations.contains(kCell) &&
        currentElement_->displayStyle() != KXHTMLElement::DisplayNone) {
        output_->append(kEmptyCellText, currentElement_->attributesDictionary());
        outputHasNewline_ = false;
    }
    const qsizetype length = output_->length();
    if (length > start && level.cellPosition.x() >= 0 && level.cellPosition.y() >= 0) {
        // The cell's place, its span and the table's measures, in one pass over its runs.
        platform::AttributeMap cell{{kKXTableCellPositionAttribute, level.cellPosition}};
        if (level.cellColumnSpan > 1) {
            cell.emplace(kKXTableCellColumnSpanAttribute, qint64(level.cellColumnSpan));
        }
        if (level.cellRowSpan > 1) {
            cell.emplace(kKXTableCellRowSpanAttribute, qint64(level.cellRowSpan));
        }
        if (level.measures) {
            cell.emplace(kKXTableColumnMeasuresAttribute,
                         platform::SharedObjectList{platform::SharedObjectRef(
                             std::shared_ptr<const KXTableColumnMeasures>(level.measures))});
        }
        output_->addAttributes(cell, {start, length - start});
        if (level.measures) {
            measureTableCell(level, {start, length - start});
        }
        if (output_->string().back() != QLatin1Char('\n')) {
            appendString(QStringLiteral("\n"));
        }
        outputHasNewline_ = true;
    }
    level.startLocations.remove(kCell);
}

void KXHTMLAttributedStringBuilder::endList() {
    KXHTMLElement& element = *currentElement_;
    if (element.displayStyle() == KXHTMLElement::DisplayInline) {
        return;
    }
    listDepth_ = std::max(0, listDepth_ - 1);
    const auto& style = element.paragraphStyle();
    if (!style) {
        return;
    }
    QList<std::shared_ptr<KXCSSListStyle>> lists = style->textLists();
    if (!lists.isEmpty()) {
        lists.removeLast();
    }
    style->setTextLists(lists);
    if (!lists.isEmpty() || output_->isEmpty()) {
        return;
    }
    // An empty list first in a piece would change the paragraph before the piece.
    if (pieceRole_ == PieceRole::Later && output_->length() == 1) {
        pieceFailed_ = true;
        return;
    }

    // Items have no spacing of their own; the last one takes the list's.
    platform::TextRange run;
    const platform::AttributeValue* value = output_->attribute(
        platform::TextAttributeName::paragraphStyle, output_->length() - 1, &run);
    const auto lastStyle = value ? value->paragraphStyle() : nullptr;
    if (!lastStyle) {
        return;
    }
    const auto readBack = KXCoreTextParagraphStyle::paragraphStyleWithCTParagraphStyle(*lastStyle);
    if (readBack->paragraphSpacing() == style->paragraphSpacing()) {
        return;
    }
    // Each run of the paragraph keeps its own style but for the spacing: the marker's style
    // places the marker, the text's its lines.
    const platform::TextRange paragraph =
        NSStringParagraphs::rangeOfParagraphAtIndex(output_->string(), run.location);
    std::vector<std::pair<platform::TextRange, std::shared_ptr<KXCoreTextParagraphStyle>>> runs;
    output_->enumerateAttribute(
        platform::TextAttributeName::paragraphStyle, paragraph,
        [&](const platform::AttributeValue* runValue, platform::TextRange range, bool&) {
            const auto own = runValue ? runValue->paragraphStyle() : nullptr;
            std::shared_ptr<KXCoreTextParagraphStyle> changed =
                own ? KXCoreTextParagraphStyle::paragraphStyleWithCTParagraphStyle(*own)->copy()
                    : readBack->copy();
            changed->setParagraphSpacing(style->paragraphSpacing());
            runs.emplace_back(range, std::move(changed));
        });
    for (const auto& [range, changed] : runs) {
        output_->addAttribute(platform::TextAttributeName::paragraphStyle,
                              changed->createCTParagraphStyle(), range);
    }
}

void KXHTMLAttributedStringBuilder::endParagraph() {
    KXHTMLElement& element = *currentElement_;
    if (currentElementIsEmpty_) {
        if (forceRemoveBlankParagraph_) {
            return;
        }
        NSMutableAttributedStringHTML::appendString(
            *output_, QStringLiteral("\n"), element.paragraphStyle(), element.fontDescriptor());
    } else {
        appendString(QStringLiteral("\n"));
    }
    outputHasNewline_ = true;
}

void KXHTMLAttributedStringBuilder::endHeader() {
    if (!output_->isEmpty() && !outputHasNewline_) {
        appendString(QStringLiteral("\n"));
        outputHasNewline_ = true;
    }
}
