// The conversion: set-up from the options, the parse on one queue with the assembly of its
// events on another, and the element, text and flush rules that decide how a page reads.

#include "epub/layout/KXHTMLAttributedStringBuilder.h"

#include "epub/layout/KXCSSListStyle.h"
#include "epub/layout/KXCSSStylesheet.h"
#include "epub/layout/KXCharacterSet.h"
#include "epub/layout/KXCoreTextFontCollection.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXCoreTextParagraphStyle.h"
#include "epub/layout/KXHTMLAttributedStringBuilderBoxSizes.h"
#include "epub/layout/KXHTMLChapterSplit.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "epub/layout/NSAttributedStringKXCoreText.h"
#include "epub/layout/NSAttributedStringSmallCaps.h"
#include "epub/layout/NSMutableAttributedStringHTML.h"
#include "epub/layout/NSMutableStringHTML.h"
#include "epub/layout/NSStringHTML.h"
#include "epub/layout/UIColorHTML.h"
#include "platform/core/DispatchQueue.h"
#include "platform/text/TextAttributeNames.h"

#include <QtCore/QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <unicode/uscript.h>

const QString KXHTMLAttributedStringBuilder::kTextEncodingNameDocumentOption =
    QStringLiteral("NSTextEncodingNameDocumentOption");
const QString KXHTMLAttributedStringBuilder::kTextSizeMultiplierDocumentOption =
    QStringLiteral("NSTextSizeMultiplierDocumentOption");
const QString KXHTMLAttributedStringBuilder::kDefaultStyleSheetOption =
    QStringLiteral("KXDefaultStyleSheet");
const QString KXHTMLAttributedStringBuilder::kDefaultFontFamilyOption =
    QStringLiteral("KXDefaultFontFamily");
const QString KXHTMLAttributedStringBuilder::kDefaultTextColorOption =
    QStringLiteral("KXDefaultTextColor");
const QString KXHTMLAttributedStringBuilder::kDefaultLinkColorOption =
    QStringLiteral("KXDefaultLinkColor");
const QString KXHTMLAttributedStringBuilder::kDefaultLinkDecorationOption =
    QStringLiteral("KXDefaultLinkDecoration");
const QString KXHTMLAttributedStringBuilder::kDefaultTextAlignmentOption =
    QStringLiteral("KXDefaultTextAlignment");
const QString KXHTMLAttributedStringBuilder::kDefaultLineHeightMultiplierOption =
    QStringLiteral("KXDefaultLineHeightMultiplier");
const QString KXHTMLAttributedStringBuilder::kDefaultFirstLineHeadIndentOption =
    QStringLiteral("KXDefaultFirstLineHeadIndent");
const QString KXHTMLAttributedStringBuilder::kDefaultHeadIndentOption =
    QStringLiteral("KXDefaultHeadIndent");
const QString KXHTMLAttributedStringBuilder::kDefaultListIndentOption =
    QStringLiteral("KXDefaultListIndent");
const QString KXHTMLAttributedStringBuilder::kPartCallbackOption = QStringLiteral("KXPartCallback");
const QString KXHTMLAttributedStringBuilder::kPartLengthOption = QStringLiteral("KXPartLength");
const QString KXHTMLAttributedStringBuilder::kPartRepeatLengthOption =
    QStringLiteral("KXPartRepeatLength");
const QString KXHTMLAttributedStringBuilder::kConvertInPiecesOption =
    QStringLiteral("KXConvertInPieces");
const QString KXHTMLAttributedStringBuilder::kWillFlushBlockCallBackOption =
    QStringLiteral("KXWillFlushBlockCallBack");
const QString KXHTMLAttributedStringBuilder::kRXFootnoteClassNameOption =
    QStringLiteral("KXRXFootnoteClassName");
const QString KXHTMLAttributedStringBuilder::kForceElementSpacingValueOption =
    QStringLiteral("KXForceElementSpacingValue");
const QString KXHTMLAttributedStringBuilder::kForceRemoveBlankParagraphOption =
    QStringLiteral("KXForceRemoveBlankParagraph");

const QString KXHTMLAttributedStringBuilder::kAnchorOffsetKey = QStringLiteral("KXAnchorOffset");
const QString KXHTMLAttributedStringBuilder::kHorizontalRuleStyleKey =
    QStringLiteral("KXHorizontalRuleStyle");
const QString KXHTMLAttributedStringBuilder::kPageBackgroundImgSrcKey =
    QStringLiteral("RXPageBackgroundImgSrc");
const QString KXHTMLAttributedStringBuilder::kDefaultFontFamily = QStringLiteral("Times New Roman");
const QString KXHTMLAttributedStringBuilder::kIdAttribute = QStringLiteral("id");
const QString KXHTMLAttributedStringBuilder::kAudioPlayControlClassName =
    QStringLiteral("rx-audio-playcontrol");

namespace {

const QString kLinkColorRule = QStringLiteral("a {color:#%1;}");
const QString kNoLinkDecorationRule = QStringLiteral("a {text-decoration:none;}");
const QString kStyleTag = QStringLiteral("style");
const QString kBodyElement = QStringLiteral("body");
const QString kHtmlElement = QStringLiteral("html");
const QString kDirAttribute = QStringLiteral("dir");
const QString kLeftToRight = QStringLiteral("ltr");
const QString kRightToLeft = QStringLiteral("rtl");
const QString kTextIndentProperty = QStringLiteral("text-indent");
const QString kTwoEmIndent = QStringLiteral("2em");
const QString kImageTag = QStringLiteral("img");
const QString kDisplayProperty = QStringLiteral("display");
const QString kInlineDisplay = QStringLiteral("inline");
const QString kUrlFunction = QStringLiteral("url(");

constexpr qsizetype kPendingTextCapacity = 1000;

// Chapters of this much markup or more convert in pieces of at least kMinPieceSize bytes, at
// most kMaxPieces at once: below it, the pieces' own set-up and the layout waiting for the
// later pieces cost more than they save. Asked for by the option, pieces may be smaller.
constexpr qsizetype kPiecesMinInput = 128 * 1024;
constexpr qsizetype kMinPieceSize = 16 * 1024;
constexpr qsizetype kLeastPieceSize = 2 * 1024;
constexpr int kMaxPieces = 4;
// Elements that are never children of the plain containers the cuts stand in.
const QSet<QString> kTagsOutsideContainers = {
    QStringLiteral("li"),      QStringLiteral("td"),    QStringLiteral("th"),
    QStringLiteral("tr"),      QStringLiteral("dd"),    QStringLiteral("dt"),
    QStringLiteral("tbody"),   QStringLiteral("thead"), QStringLiteral("tfoot"),
    QStringLiteral("caption"), QStringLiteral("option")};
// The attribute of the newline that stands for the text before a piece.
const QString kPieceStartKey = QStringLiteral("KXPieceStart");
constexpr int kMinimumIndentBlanks = 2;
constexpr char16_t kIdeographicSpace = 0x3000;

constexpr char16_t kDottedCircle = 0x25CC;

// Blanks, newlines and the line and paragraph separators.
bool isBreakOrBlank(QChar unit) {
    return unit.isSpace();
}

// A combining mark that starts a line or follows a blank has no letter to sit on; such a
// mark alone ("◌̀" in a table of accents) would draw as a box or not at all. Like a shaping
// engine, it gets a dotted circle to sit on. `afterBreak`: the text starts a line or follows
// a blank.
QString withBasesForLoneMarks(QString text, bool afterBreak) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        const bool mark =
            unit.category() == QChar::Mark_NonSpacing || unit.category() == QChar::Mark_Enclosing;
        // Variation selectors choose a form of what comes before and draw nothing.
        const bool selector = unit.unicode() >= 0xFE00 && unit.unicode() <= 0xFE0F;
        const bool alone = i == 0 ? afterBreak : isBreakOrBlank(text.at(i - 1));
        if (mark && !selector && alone) {
            text.insert(i, QChar(kDottedCircle));
            ++i;
        }
    }
    return text;
}

// Tab and the space separators: what counts towards a paragraph's two-blank indent.
bool isIndentBlank(QChar unit) {
    return unit == QLatin1Char('\t') || unit.category() == QChar::Separator_Space;
}

std::optional<QColor> colorOption(const QVariant& value) {
    if (!value.isValid()) {
        return std::nullopt;
    }
    if (value.canConvert<QColor>() && value.typeId() == QMetaType::QColor) {
        const QColor color = value.value<QColor>();
        return color.isValid() ? std::optional(color) : std::nullopt;
    }
    if (value.typeId() == QMetaType::QString) {
        return UIColorHTML::colorWithHTMLName(value.toString());
    }
    return std::nullopt;
}

// The text inside url("…"), url('…') or url(…); null when the value is no such form.
QString urlFunctionArgument(const QString& value) {
    const QString trimmed = value.trimmed();
    if (!trimmed.startsWith(kUrlFunction, Qt::CaseInsensitive) ||
        !trimmed.endsWith(QLatin1Char(')'))) {
        return {};
    }
    QString inner = trimmed.mid(kUrlFunction.size(), trimmed.size() - kUrlFunction.size() - 1);
    inner = inner.trimmed();
    if (inner.size() >= 2 &&
        (inner.front() == QLatin1Char('"') || inner.front() == QLatin1Char('\'')) &&
        inner.back() == inner.front()) {
        inner = inner.mid(1, inner.size() - 2);
    }
    return inner;
}

const QString kTableCellTag = QStringLiteral("td");
const QString kHeaderCellTag = QStringLiteral("th");
// The parts of a table that mean something only inside one.
const QSet<QString> kTablePartTags = {kTableCellTag, kHeaderCellTag, QStringLiteral("tr"),
                                      QStringLiteral("caption")};

// Curly quotes and apostrophes: a CJK face draws them full-width for Chinese text, which
// tears English words apart ("It’ s"); the face's proportional forms fit Latin text.
const QByteArray kProportionalWidthsFeature = QByteArrayLiteral("pwid");
constexpr int kQuoteContextReach = 8;

bool isCurlyQuote(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x2018 || u == 0x2019 || u == 0x201C || u == 0x201D;
}

bool isCJKScript(UScriptCode script) {
    return script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA ||
           script == USCRIPT_HANGUL || script == USCRIPT_BOPOMOFO;
}

// The script of the nearest letter or digit from `index` in direction `step` within a short
// reach and the paragraph; USCRIPT_INVALID_CODE when there is none.
UScriptCode nearestLetterScript(const QString& text, qsizetype index, qsizetype step) {
    for (qsizetype i = index + step, n = 0; i >= 0 && i < text.size() && n < kQuoteContextReach;
         i += step, ++n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')) {
            break;
        }
        if (c.isLetterOrNumber()) {
            UErrorCode status = U_ZERO_ERROR;
            return uscript_getScript(c.unicode(), &status);
        }
    }
    return USCRIPT_INVALID_CODE;
}

bool isCJKCharacter(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate()) {
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    return isCJKScript(uscript_getScript(u, &status));
}

// Whether a quote stands among Latin (or other non-CJK) letters.
bool quoteTakesProportionalForm(const QString& text, qsizetype index) {
    const UScriptCode before = nearestLetterScript(text, index, -1);
    const UScriptCode after = nearestLetterScript(text, index, 1);
    return (before != USCRIPT_INVALID_CODE || after != USCRIPT_INVALID_CODE) &&
           !isCJKScript(before) && !isCJKScript(after);
}

// Switches a CJK face to its proportional quotes where the quote stands among Latin (or other
// non-CJK) letters; quotes next to Chinese or Japanese text keep their full width. The
// feature goes over the whole stretch of non-CJK text around the quote (it leaves Latin
// letters as they are), so a line of English stays one shaping run.

// Whether a quote in `font` could take the font's proportional form: the face has it and the
// font does not use it yet.
bool offersProportionalQuotes(const platform::Font* font) {
    return font != nullptr && font->isValid() &&
           font->face()->hasFeature(kProportionalWidthsFeature) &&
           !font->featureTags().contains(kProportionalWidthsFeature);
}

// The index of the first curly quote of `text` from `from` on, or the text's length.
qsizetype nextCurlyQuote(const QString& text, qsizetype from) {
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    const QChar* const found =
        std::find_if(begin + from, end, [](QChar c) { return isCurlyQuote(c); });
    return found - begin;
}

void useProportionalQuotesInLatinText(platform::AttributedString& string) {
    const QString& text = string.string();
    // Only the quotes are looked at: most text has none, or few.
    for (qsizetype i = nextCurlyQuote(text, 0); i < text.size(); i = nextCurlyQuote(text, i + 1)) {
        platform::TextRange run;
        const auto* value = string.attribute(platform::TextAttributeName::font, i, &run);
        const platform::Font* font = value != nullptr ? value->font() : nullptr;
        if (!offersProportionalQuotes(font) || !quoteTakesProportionalForm(text, i)) {
            continue;
        }
        const auto stays = [&text](qsizetype at) {
            return text.at(at) != QLatin1Char('\n') && !isCJKCharacter(text.at(at));
        };
        qsizetype from = i;
        while (from > run.location && stays(from - 1)) {
            --from;
        }
        qsizetype to = i + 1;
        while (to < run.end() && stays(to)) {
            ++to;
        }
        bool everyQuoteFits = true;
        for (qsizetype q = from; q < to && everyQuoteFits; ++q) {
            everyQuoteFits = !isCurlyQuote(text.at(q)) || quoteTakesProportionalForm(text, q);
        }
        if (!everyQuoteFits) {
            from = i;
            to = i + 1;
        }
        QList<QByteArray> features = font->featureTags();
        features.append(kProportionalWidthsFeature);
        string.addAttribute(platform::TextAttributeName::font, font->withFeatures(features),
                            platform::TextRange{from, to - from});
        i = to - 1;
    }
}

} // namespace

KXHTMLAttributedStringBuilder::KXHTMLAttributedStringBuilder(const QByteArray& html,
                                                             const QVariantMap& options)
    : input_(html)
    , options_(options) {}

KXHTMLAttributedStringBuilder::~KXHTMLAttributedStringBuilder() {
    closeOpenElements();
}

void KXHTMLAttributedStringBuilder::closeOpenElements() {
    // A parent and its open child own each other; elements left open by mismatched end tags
    // are detached one by one so that the path is freed.
    std::shared_ptr<KXHTMLElement> element = std::move(currentElement_);
    while (element) {
        std::shared_ptr<KXHTMLElement> parent = element->parent();
        if (parent) {
            parent->removeChild(element);
        }
        element = std::move(parent);
    }
}

const std::optional<platform::AttributedString>&
KXHTMLAttributedStringBuilder::generatedAttributedString() {
    if (converted_) {
        return output_;
    }
    converted_ = true;
    if (input_.isEmpty()) {
        return output_;
    }
    setUpConversion();

    quint64 encoding = KXHTMLParser::kUTF8StringEncoding;
    if (const QVariant name = options_.value(kTextEncodingNameDocumentOption); name.isValid()) {
        encoding = KXHTMLParser::encodingForIANACharSetName(name.toString());
    }
    // Pieces where the chapter is long and nothing asks for its text as it converts line by line
    // (the flush callback) or for its first part early.
    const int pieces = std::min<int>(kMaxPieces, QThread::idealThreadCount());
    const QVariant inPieces = options_.value(kConvertInPiecesOption);
    if (pieceRole_ == PieceRole::Whole && encoding == KXHTMLParser::kUTF8StringEncoding &&
        (inPieces.isValid() ? inPieces.toBool() : input_.size() >= kPiecesMinInput) && pieces > 1 &&
        !willFlushCallback_ && !(partCallback_ && partRepeatLength_ <= 0)) {
        // Sibling rules for elements that stand in plain containers would mostly stop the
        // pieces from joining: such a chapter converts whole at once.
        const QSet<QString> siblingTags = siblingRuleTags(*globalStyleSheet_);
        const bool siblingRulesInContainers =
            std::any_of(siblingTags.cbegin(), siblingTags.cend(),
                        [](const QString& tag) { return !kTagsOutsideContainers.contains(tag); });
        const auto split =
            siblingRulesInContainers
                ? std::nullopt
                : KXHTMLChapterSplit::find(input_, pieces,
                                           inPieces.isValid() ? kLeastPieceSize : kMinPieceSize);
        if (split) {
            if (convertInPieces(*split)) {
                if (!output_->isEmpty() && !anchorOffsets_.isEmpty()) {
                    output_->addAttribute(kAnchorOffsetKey, anchorOffsets_, {0, 1});
                }
                return output_;
            }
            setUpConversion();
        }
    }

    std::shared_ptr<KXHTMLParser> parser = KXHTMLParser::create(input_, encoding);
    // The markup is read once, by the parser, which lets go of it once it has taken it in.
    input_ = QByteArray();
    // The parser keeps its delegate weakly; this handle lives as long as the parse.
    const std::shared_ptr<KXHTMLParserDelegate> self(this, [](KXHTMLParserDelegate*) {});
    parser->setDelegate(self);

    // Parsed and assembled on the calling thread: handing every parser event to another thread
    // cost more than the assembly itself, and chapters convert side by side on their own
    // threads.
    parseSucceeded_ = parser->parse();

    startHandlers_.clear();
    endHandlers_.clear();
    pendingAnchorNames_.clear();
    closeOpenElements();
    if (output_) {
        useProportionalQuotesInLatinText(*output_);
        if (pieceRole_ != PieceRole::Whole) {
            return output_;
        }
    }
    if (!output_->isEmpty() && !anchorOffsets_.isEmpty()) {
        output_->addAttribute(kAnchorOffsetKey, anchorOffsets_, {0, 1});
    }
    return output_;
}

QSet<QString> KXHTMLAttributedStringBuilder::siblingRuleTags(const KXCSSStylesheet& sheet) {
    return sheet.siblingSubjectTags();
}

bool KXHTMLAttributedStringBuilder::convertInPieces(const KXHTMLChapterSplit& split) {
    // The first piece's text is the start of the whole: it goes to the part callback as it
    // converts, as the whole's would.
    const QVariantMap& firstOptions = options_;
    QVariantMap options = firstOptions;
    options.remove(kPartCallbackOption);
    const qsizetype count = split.cuts.size() + 1;
    std::vector<std::unique_ptr<KXHTMLAttributedStringBuilder>> pieces;
    pieces.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        pieces.push_back(std::make_unique<KXHTMLAttributedStringBuilder>(
            split.piece(input_, i), i == 0 ? firstOptions : options));
        pieces.back()->pieceRole_ = i == 0 ? PieceRole::First : PieceRole::Later;
    }

    // The later pieces go to the shared worker threads, whose font memos are warm; the calling
    // thread converts the first and then any piece no worker has taken yet, so that the
    // conversion never waits on workers all busy waiting in turn.
    struct Shared {
        std::vector<std::atomic<bool>> taken;
        std::mutex mutex;
        std::condition_variable finished;
        qsizetype running = 0;
        explicit Shared(qsizetype count)
            : taken(count) {}
    };
    const auto shared = std::make_shared<Shared>(count);
    const auto convert = [](const std::shared_ptr<Shared>& state, qsizetype index,
                            KXHTMLAttributedStringBuilder* piece) {
        if (state->taken[index].exchange(true)) {
            return;
        }
        {
            const std::lock_guard lock(state->mutex);
            ++state->running;
        }
        piece->generatedAttributedString();
        const std::lock_guard lock(state->mutex);
        if (--state->running == 0) {
            state->finished.notify_all();
        }
    };
    const auto workers = platform::DispatchQueue::helpers();
    for (qsizetype i = 1; i < count; ++i) {
        workers->async(
            [shared, convert, i, piece = pieces[i].get()] { convert(shared, i, piece); });
    }
    for (qsizetype i = 0; i < count; ++i) {
        convert(shared, i, pieces[i].get());
    }
    {
        std::unique_lock lock(shared->mutex);
        shared->finished.wait(lock, [&shared] { return shared->running == 0; });
    }

    if (pieces.front()->stoppedAfterPart_ && pieces.front()->output_) {
        // The part callback wanted no more.
        output_ = std::move(pieces.front()->output_);
        anchorOffsets_ = std::move(pieces.front()->anchorOffsets_);
        stoppedAfterPart_ = true;
        return true;
    }
    platform::AttributedString joined = std::move(*pieces.front()->output_);
    pieces.front()->output_.reset();
    // The joined text takes its whole length at once, and each piece's text goes as soon as it
    // has joined: a large chapter's text is held about once, not twice over.
    qsizetype total = joined.length();
    for (qsizetype i = 1; i < count; ++i) {
        total += pieces[i]->output_ ? pieces[i]->output_->length() : 0;
    }
    joined.reserve(total);
    QVariantMap anchors = std::move(pieces.front()->anchorOffsets_);
    const platform::AttributeMap marker{{kPieceStartKey, true}};
    for (qsizetype i = 1; i < count; ++i) {
        const KXHTMLAttributedStringBuilder& before = *pieces[i - 1];
        KXHTMLAttributedStringBuilder& piece = *pieces[i];
        if (before.pieceFailed_ || piece.pieceFailed_ || !before.pieceEnd_.seen ||
            !piece.pieceStart_.seen || !before.pieceEnd_.settled || !piece.pieceStart_.settled ||
            before.pieceEnd_.needsNewlineBefore != piece.pieceStart_.needsNewlineBefore ||
            before.pieceEnd_.outputHasNewline != piece.pieceStart_.outputHasNewline ||
            before.pieceEnd_.ancestorNames != piece.pieceStart_.ancestorNames ||
            before.pieceEnd_.ancestorFlags != piece.pieceStart_.ancestorFlags ||
            before.pieceEnd_.ancestorAttributes != piece.pieceStart_.ancestorAttributes ||
            joined.isEmpty() ||
            (piece.pieceStart_.outputHasNewline && joined.string().back() != QLatin1Char('\n')) ||
            !piece.output_ || piece.output_->isEmpty() ||
            piece.output_->attributesAt(0) != marker) {
            return false;
        }
        platform::AttributedString& text = *piece.output_;
        // Where the newline before the piece was still to come, the piece wrote it after the one
        // standing for the text before it, continuing that one's run (as it continues the run of
        // the text before it in the whole), or on its own.
        qsizetype from = 1;
        platform::AttributeMap lentTo;
        if (!piece.pieceStart_.outputHasNewline && text.length() > 1 &&
            text.string().at(1) == QLatin1Char('\n') &&
            text.attributesAt(1).count(kPieceStartKey) != 0) {
            lentTo = text.attributesAt(1);
            lentTo.erase(kPieceStartKey);
            from = 2;
        }
        // The newline before the piece lent its attributes to nothing else.
        bool lent = false;
        text.enumerateAttribute(
            kPieceStartKey, {from, text.length() - from},
            [&lent](const platform::AttributeValue* value, platform::TextRange, bool& stop) {
                lent = value != nullptr;
                stop = lent;
            });
        if (lent) {
            return false;
        }
        const qsizetype shift = joined.length() - 1;
        for (auto it = piece.anchorOffsets_.cbegin(); it != piece.anchorOffsets_.cend(); ++it) {
            anchors.insert(it.key(), quint64(it.value().toULongLong() + quint64(shift)));
        }
        if (from == 2) {
            NSMutableAttributedStringHTML::appendString(joined, QStringLiteral("\n"));
            for (const auto& [name, value] : lentTo) {
                joined.addAttribute(name, value, {joined.length() - 1, 1});
            }
        }
        text.deleteCharacters({0, from});
        joined.append(text);
        piece.output_.reset();
    }
    if (!pieces.back()->pieceStart_.seen || pieces.back()->pieceEnd_.seen) {
        return false;
    }
    output_ = std::move(joined);
    anchorOffsets_ = std::move(anchors);
    parseSucceeded_ = pieces.back()->parseSucceeded_;
    return true;
}

KXHTMLAttributedStringBuilder::PieceEdge KXHTMLAttributedStringBuilder::pieceEdge() {
    PieceEdge edge;
    edge.seen = true;
    edge.needsNewlineBefore = needsNewlineBefore_;
    edge.outputHasNewline = outputHasNewline_;
    const bool blankPending =
        !hasPendingText_ || std::all_of(pendingText_.cbegin(), pendingText_.cend(),
                                        [](QChar c) { return c.isSpace(); });
    edge.settled = blankPending && pendingAnchorNames_.isEmpty() && !needsListItemStart_ &&
                   tableLevels_.size() == 1 && !pageBreakRangeOpen_;
    for (std::shared_ptr<KXHTMLElement> element = currentElement_; element;
         element = element->parent()) {
        edge.ancestorNames.append(element->tagName() + u'|' + element->anchorName());
        edge.ancestorFlags.append(element->topMarginUsed());
        edge.ancestorFlags.append(element->pageBreakBefore());
        edge.ancestorFlags.append(element->tagContentInvisible());
        edge.ancestorFlags.append(element->preserveNewlines());
        edge.ancestorNames.append(QString::number(int(element->displayStyle())));
        edge.ancestorAttributes.push_back(element->attributesDictionary());
    }
    return edge;
}

void KXHTMLAttributedStringBuilder::beginPiece(bool newlineWritten) {
    dropPendingText();
    output_ = platform::AttributedString();
    output_->append(QStringLiteral("\n"), {{kPieceStartKey, true}});
    needsNewlineBefore_ = true;
    outputHasNewline_ = newlineWritten;
    needsListItemStart_ = false;
    pendingAnchorNames_.clear();
    anchorOffsets_.clear();
    // The containers open at the cut have had a block child before it.
    pieceAncestors_.clear();
    for (std::shared_ptr<KXHTMLElement> element = currentElement_; element && element->parent();
         element = element->parent()) {
        element->setTopMarginUsed(true);
        pieceAncestors_.push_back(element.get());
    }
    // Sibling rules see the elements before the cut, which the piece has not: their children
    // must be none that a sibling rule names.
    siblingRuleTags_ = siblingRuleTags(*globalStyleSheet_);
    pieceStart_ = pieceEdge();
    pieceAwaitsFirstElement_ = true;
}

void KXHTMLAttributedStringBuilder::setUpConversion() {
    NSAttributedStringSmallCaps::installAsElementSynthesizer();
    registerStartHandlers();
    registerEndHandlers();
    tableLevels_ = {TableLevel{}};

    const float scale = options_.value(kTextSizeMultiplierDocumentOption).toFloat();
    textScale_ = scale == 0 ? 1.0 : double(scale);
    baseURL_ = options_.value(KXTextAttachment::kBaseURLDocumentOption).toUrl();

    if (const auto sheet =
            options_.value(kDefaultStyleSheetOption).value<std::shared_ptr<KXCSSStylesheet>>()) {
        globalStyleSheet_ = sheet->withDefaults()->copy();
    } else {
        globalStyleSheet_ = KXCSSStylesheet::defaultStyleSheet().copy();
    }

    output_ = platform::AttributedString();
    needsListItemStart_ = false;
    listDepth_ = 0;
    needsNewlineBefore_ = false;

    defaultFontDescriptor_ = std::make_unique<KXCoreTextFontDescriptor>();
    defaultFontDescriptor_->setPointSize(kDefaultPointSize * textScale_);
    const QString family = options_.value(kDefaultFontFamilyOption).toString();
    defaultFontDescriptor_->setFontFamily(family.isEmpty() ? kDefaultFontFamily : family);

    defaultLinkColor_ = colorOption(options_.value(kDefaultLinkColorOption));
    if (defaultLinkColor_) {
        if (const auto hex = UIColorHTML::htmlHexString(*defaultLinkColor_)) {
            globalStyleSheet_->parseStyleBlock(kLinkColorRule.arg(*hex));
        }
    }
    if (const QVariant decoration = options_.value(kDefaultLinkDecorationOption);
        decoration.isValid() && !decoration.toBool()) {
        globalStyleSheet_->parseStyleBlock(kNoLinkDecorationRule);
    }

    defaultParagraphStyle_ = KXCoreTextParagraphStyle::defaultParagraphStyle();
    if (const QVariant value = options_.value(kDefaultLineHeightMultiplierOption);
        value.isValid()) {
        defaultParagraphStyle_->setLineHeightMultiple(value.toFloat());
    }
    if (const QVariant value = options_.value(kDefaultTextAlignmentOption); value.isValid()) {
        const auto alignment = quint8(value.toLongLong() & 0xFF);
        if (alignment <= quint8(platform::ParagraphAlignment::Natural)) {
            defaultParagraphStyle_->setAlignment(platform::ParagraphAlignment(alignment));
        }
    }
    if (const QVariant value = options_.value(kDefaultFirstLineHeadIndentOption); value.isValid()) {
        defaultParagraphStyle_->setFirstLineHeadIndent(double(value.toLongLong()));
    }
    if (const QVariant value = options_.value(kDefaultHeadIndentOption); value.isValid()) {
        defaultParagraphStyle_->setHeadIndent(double(value.toLongLong()));
    }
    if (const QVariant value = options_.value(kDefaultListIndentOption); value.isValid()) {
        defaultParagraphStyle_->setListIndent(double(value.toLongLong()));
    }

    auto root = std::make_shared<KXHTMLElement>();
    root->setFontDescriptor(*defaultFontDescriptor_);
    root->setParagraphStyle(defaultParagraphStyle_);
    root->setTextScale(textScale_);
    root->setTextColor(colorOption(options_.value(kDefaultTextColorOption)));
    // Made before any element copies the root, so that the whole chapter shares one memo of
    // matched fonts rather than each top-level element starting its own.
    root->fontCache();

    forceElementSpacing_ = options_.value(kForceElementSpacingValueOption).toBool();
    forceRemoveBlankParagraph_ = options_.value(kForceRemoveBlankParagraphOption).toBool();
    footnoteClassName_ = options_.value(kRXFootnoteClassNameOption).toString();
    if (!willFlushCallback_) {
        willFlushCallback_ =
            options_.value(kWillFlushBlockCallBackOption).value<WillFlushCallback>();
    }
    partCallback_ = options_.value(kPartCallbackOption).value<PartCallback>();
    partLength_ = options_.value(kPartLengthOption).toLongLong();
    partRepeatLength_ = options_.value(kPartRepeatLengthOption).toLongLong();
    stoppedAfterPart_ = false;
    boxSizes_ = std::make_unique<KXHTMLAttributedStringBuilderBoxSizes>(options_);

    currentElement_ = root;
    anchorOffsets_.clear();
    pendingAnchorNames_.clear();
    dropPendingText();
    pageBreakRangeOpen_ = false;
    pageBreakRange_ = {platform::TextRange::kNotFound, 0};
}

quint32 KXHTMLAttributedStringBuilder::answeredMessages() const {
    return DidStartElement | DidEndElement | FoundCharacters | FoundCDATA;
}

void KXHTMLAttributedStringBuilder::parserDidStartElement(
    KXHTMLParser& parser, const QString& elementName,
    const std::optional<QVariantMap>& attributes) {
    if (pieceRole_ != PieceRole::Whole) {
        if (pieceEnd_.seen) {
            return;
        }
        if (elementName == QLatin1String(KXHTMLChapterSplit::kGapMarker)) {
            currentElement_->setTopMarginUsed(true);
            return;
        }
        if (elementName == QLatin1String(KXHTMLChapterSplit::kStartMarker) ||
            elementName == QLatin1String(KXHTMLChapterSplit::kPendingStartMarker)) {
            beginPiece(elementName == QLatin1String(KXHTMLChapterSplit::kStartMarker));
            return;
        }
        if (elementName == QLatin1String(KXHTMLChapterSplit::kEndMarker)) {
            pieceEnd_ = pieceEdge();
            parser.abortParsing();
            return;
        }
    }
    startElement(elementName, attributes.value_or(QVariantMap()));
    if (pieceFailed_) {
        // The chapter converts whole.
        parser.abortParsing();
    }
}

void KXHTMLAttributedStringBuilder::parserDidEndElement(KXHTMLParser& parser,
                                                        const QString& elementName) {
    if (pieceRole_ != PieceRole::Whole &&
        (pieceEnd_.seen || elementName == QLatin1String(KXHTMLChapterSplit::kGapMarker) ||
         elementName == QLatin1String(KXHTMLChapterSplit::kStartMarker) ||
         elementName == QLatin1String(KXHTMLChapterSplit::kPendingStartMarker) ||
         elementName == QLatin1String(KXHTMLChapterSplit::kEndMarker))) {
        return;
    }
    endElement(elementName);
    // At the body's end the whole is as good as done.
    if (partCallback_ && elementName != kBodyElement && elementName != kHtmlElement) {
        offerConvertedPart(parser);
    }
}

void KXHTMLAttributedStringBuilder::offerConvertedPart(KXHTMLParser& parser) {
    // Only where nothing converted later goes back over the text: after a block's last line
    // (its newline written or pending), with no text held back, outside tables (whose column
    // measures cover the whole table) and outside a page break range (set when it closes).
    const bool atBlockEnd = needsNewlineBefore_ || outputHasNewline_;
    if (output_->length() < partLength_ || !atBlockEnd || hasPendingText_ ||
        tableLevels_.size() > 1 || pageBreakRangeOpen_) {
        return;
    }
    const PartCallback callback = std::move(partCallback_);
    partCallback_ = nullptr;
    // The part gets what the end of the conversion adds to the whole.
    platform::AttributedString part = *output_;
    useProportionalQuotesInLatinText(part);
    if (!part.isEmpty() && !anchorOffsets_.isEmpty()) {
        part.addAttribute(kAnchorOffsetKey, anchorOffsets_, {0, 1});
    }
    if (!callback(part)) {
        stoppedAfterPart_ = true;
        parser.abortParsing();
    } else if (partRepeatLength_ > 0) {
        partCallback_ = callback;
        // Each part copies the text so far: the steps grow with it, so the copies of a long
        // chapter add up to a few times its length.
        partLength_ = output_->length() + std::max(partRepeatLength_, output_->length() / 4);
    }
}

void KXHTMLAttributedStringBuilder::parserFoundCharacters(KXHTMLParser&, const QString& string) {
    if (pieceEnd_.seen) {
        return;
    }
    appendCharacters(string);
}

void KXHTMLAttributedStringBuilder::parserFoundCDATA(KXHTMLParser&, const QByteArray& block) {
    parseStyleBlock(block);
}

void KXHTMLAttributedStringBuilder::startElement(const QString& name,
                                                 const QVariantMap& attributes) {
    const std::shared_ptr<KXHTMLElement> parent = currentElement_;
    if (!siblingRuleTags_.isEmpty() &&
        (siblingRuleTags_.contains(name) || siblingRuleTags_.contains(QString())) &&
        std::find(pieceAncestors_.cbegin(), pieceAncestors_.cend(), parent.get()) !=
            pieceAncestors_.cend()) {
        pieceFailed_ = true;
    }
    std::shared_ptr<KXHTMLElement> element = parent->copy();
    element->setTagName(name);
    element->setTextScale(textScale_);
    parent->addChild(element);
    element->setAttributes(attributes);
    // A row or cell outside any table (a fragment cut out of one) is a plain block: it has no
    // grid to take a place in.
    element->setStrayTablePart(tableLevels_.size() == 1 && kTablePartTags.contains(name));

    // The parent's own leading text is still pending, so the range begins with it.
    if (parent->pageBreakBefore() && !pageBreakRangeOpen_) {
        pageBreakRangeOpen_ = true;
        pageBreakRange_ = {output_->length(), 0};
    }

    // Vertical margins are not inherited: the parent's top margin goes before its first line
    // only. Block children after the first (or after the parent's own text) start from none,
    // so that lines such as a poem's, one div each inside a spaced group, are not each
    // pushed down by the group's margin.
    const auto inheritedStyle = element->paragraphStyle();
    const double inheritedBefore = inheritedStyle ? inheritedStyle->paragraphSpacingBefore() : 0;
    const bool parentHasText =
        hasPendingText_ && std::any_of(pendingText_.cbegin(), pendingText_.cend(),
                                       [](QChar c) { return !c.isSpace(); });
    const bool repeatsParentMargin = parent->topMarginUsed() || parentHasText;
    if (repeatsParentMargin && inheritedStyle) {
        element->paragraphStyle()->setParagraphSpacingBefore(0);
    }
    const QVariantMap styles = globalStyleSheet_->mergedStyleDictionaryForElement(*element);
    globalStyleSheet_->noteSiblingPrefixes(*element);
    // Cells take their display from their tag even when no rule names them.
    if (!styles.isEmpty() || name == kTableCellTag || name == kHeaderCellTag ||
        element->isStrayTablePart()) {
        element->applyStyleDictionary(styles, forceElementSpacing_);
    }
    // The reader's theme owns the page colour and recolours the text for it, so the root's
    // and the body's background colour is not painted: carried into every run, it would
    // stripe each line (and hide light text in a dark theme). A book that wants a page
    // colour of its own says so with its page background property.
    if (name == kBodyElement || name == kHtmlElement) {
        element->setBackgroundColor(std::nullopt);
    }
    // A block inside a list item (a second paragraph, a figure) starts its lines at the
    // item's text edge: the first-line start it inherits is where the item's marker stands.
    if (const auto& style = element->paragraphStyle();
        style && element->displayStyle() == KXHTMLElement::DisplayBlock &&
        !style->textLists().isEmpty() && style->firstLineHeadIndent() < style->headIndent() &&
        !styles.contains(kTextIndentProperty)) {
        style->setFirstLineHeadIndent(style->headIndent());
    }
    // An inline element floated right after text of its line (a poem's line number) stands
    // beside that line rather than below it.
    if (element->floatStyle() == KXHTMLElement::FloatRight && name != kImageTag) {
        const QString display = styles.value(kDisplayProperty).toString().trimmed();
        const bool inlineElement = display.isEmpty() || display == kInlineDisplay;
        const bool afterText =
            parentHasText || (!needsNewlineBefore_ && !outputHasNewline_ && !output_->isEmpty());
        if (const auto block = element->textBlock(); block && inlineElement && afterText) {
            block->setIsBesidePreviousLine(true);
        }
    }
    if (pieceAwaitsFirstElement_) {
        // The blanks before the cut, which the piece has not, are nothing before a block only.
        pieceAwaitsFirstElement_ = false;
        pieceFailed_ = pieceFailed_ || element->displayStyle() != KXHTMLElement::DisplayBlock;
    }
    const bool startsBlock = element->displayStyle() == KXHTMLElement::DisplayBlock ||
                             element->displayStyle() == KXHTMLElement::DisplayListItem;
    if (startsBlock) {
        parent->setTopMarginUsed(true);
    } else if (repeatsParentMargin && element->paragraphStyle()) {
        // Inline elements share their paragraph's style, margin included.
        const auto style = element->paragraphStyle();
        style->setParagraphSpacingBefore(
            std::max(style->paragraphSpacingBefore(), inheritedBefore));
    }

    if (hasPendingText_) {
        if (element->displayStyle() == KXHTMLElement::DisplayBlock) {
            if (parent->displayStyle() != KXHTMLElement::DisplayBlock) {
                NSMutableStringHTML::removeTrailingWhitespace(pendingText_);
            }
            _flushCurrentTagContent(pendingText_, true);
            dropPendingText();
        } else {
            _flushCurrentTagContent(pendingText_, true);
        }
    }

    currentElementIsEmpty_ = true;
    currentElement_ = element;

    if (element->displayStyle() == KXHTMLElement::DisplayNone) {
        return;
    }
    if (parent->displayStyle() == KXHTMLElement::DisplayNone) {
        element->setTagContentInvisible(true);
        element->setDisplayStyle(KXHTMLElement::DisplayNone);
        return;
    }

    if (element->displayStyle() == KXHTMLElement::DisplayBlock ||
        element->displayStyle() == KXHTMLElement::DisplayListItem) {
        needsNewlineBefore_ = true;
    }

    const QString direction = element->attributeForKey(kDirAttribute).toLower();
    if (element->paragraphStyle()) {
        if (direction == kLeftToRight) {
            element->paragraphStyle()->setBaseWritingDirection(
                platform::WritingDirection::LeftToRight);
        } else if (direction == kRightToLeft) {
            element->paragraphStyle()->setBaseWritingDirection(
                platform::WritingDirection::RightToLeft);
        }
    }

    const QString anchor = element->attributeForKey(kIdAttribute);
    element->setAnchorName(anchor);
    if (!anchor.isEmpty()) {
        pendingAnchorNames_.append(anchor);
    }

    if (const auto handler = startHandlers_.constFind(name);
        handler != startHandlers_.constEnd() && !element->isStrayTablePart()) {
        (*handler)(*this);
    }

    if (!currentElement_->beforeContent().isEmpty()) {
        _flushCurrentTagContent(currentElement_->beforeContent(), false);
    }
}

void KXHTMLAttributedStringBuilder::endElement(const QString& name) {
    const std::shared_ptr<KXHTMLElement> element = currentElement_;

    if (hasPendingText_ && !pendingText_.isEmpty()) {
        if (element->preserveNewlines()) {
            if (element->displayStyle() != KXHTMLElement::DisplayInline) {
                while (pendingText_.endsWith(QLatin1Char('\n'))) {
                    pendingText_.chop(1);
                }
            }
        } else {
            qsizetype blanks = 0;
            while (blanks < pendingText_.size() && isIndentBlank(pendingText_.at(blanks))) {
                ++blanks;
            }
            if (blanks >= kMinimumIndentBlanks) {
                pendingText_.remove(0, blanks);
                element->applyStyleDictionary({{kTextIndentProperty, kTwoEmIndent}}, false);
            }
            if (element->displayStyle() != KXHTMLElement::DisplayInline) {
                NSMutableStringHTML::removeTrailingWhitespace(pendingText_);
            }
        }
        _flushCurrentTagContent(pendingText_, true);
    }
    // The last line break of preformatted text written by an inline piece ends no line of
    // its own.
    if (element->preserveNewlines() && element->displayStyle() != KXHTMLElement::DisplayInline &&
        !output_->isEmpty() && output_->string().back() == QChar(kLineSeparator)) {
        pieceFailed_ = pieceFailed_ || (pieceRole_ == PieceRole::Later && output_->length() == 1);
        output_->deleteCharacters({output_->length() - 1, 1});
    }

    // An element hidden by display none has no effects at all, its end included.
    if (element->displayStyle() != KXHTMLElement::DisplayNone) {
        if (const auto handler = endHandlers_.constFind(name);
            handler != endHandlers_.constEnd() && !element->isStrayTablePart()) {
            (*handler)(*this);
        }
        if (element->displayStyle() == KXHTMLElement::DisplayBlock) {
            needsNewlineBefore_ = true;
        }
    }

    if (name != element->tagName()) {
        return;
    }
    if (element->pageBreakBefore() && pageBreakRangeOpen_) {
        pageBreakRange_.length = output_->length() - pageBreakRange_.location;
        if (pageBreakRange_.length > 0) {
            output_->addAttribute(kKXPageBreakBefore, true, pageBreakRange_);
        }
        pageBreakRangeOpen_ = false;
        pageBreakRange_ = {platform::TextRange::kNotFound, 0};
    }
    // A container open at the piece's cut that closes is one no longer: its address may
    // come back for an element after it, which must not count as standing in it.
    std::erase(pieceAncestors_, element.get());
    if (const std::shared_ptr<KXHTMLElement> parent = element->parent()) {
        currentElement_ = parent;
        parent->removeChild(element);
    }
}

void KXHTMLAttributedStringBuilder::appendCharacters(const QString& text) {
    if (!hasPendingText_) {
        if (pendingText_.capacity() < kPendingTextCapacity) {
            pendingText_.reserve(kPendingTextCapacity);
        }
        hasPendingText_ = true;
    }
    pendingText_.append(text);
}

void KXHTMLAttributedStringBuilder::dropPendingText() {
    // The buffer keeps its capacity for the next text run.
    pendingText_.resize(0);
    hasPendingText_ = false;
}

void KXHTMLAttributedStringBuilder::parseStyleBlock(const QByteArray& block) {
    if (currentElement_->tagName() == kStyleTag) {
        globalStyleSheet_->parseStyleBlock(QString::fromUtf8(block));
        // The document's own @font-face faces, from inside the book only.
        if (auto faces = globalStyleSheet_->localFontInfos()) {
            globalStyleSheet_->setLocalFontInfos(std::nullopt);
            KXCoreTextFontCollection::availableFontsCollection().loadLocalFonts(
                *faces, baseURL_, options_.value(KXTextAttachment::kDocumentRootOption).toString());
        }
    }
}

bool KXHTMLAttributedStringBuilder::_flushCurrentTagContent(const QString& content,
                                                            bool normalizeWhitespace) {
    if (content.isEmpty()) {
        return true;
    }
    KXHTMLElement& element = *currentElement_;
    QString text = content;
    const bool preformatted = element.preserveNewlines();
    if (preformatted) {
        // A line break at the start of preformatted text (right after <pre>) is no line of
        // its own; those between inline pieces (<code> spans) are. The block's last one is
        // dropped when the block ends.
        const bool startsLine = output_->isEmpty() || outputHasNewline_ || needsNewlineBefore_;
        qsizetype start = 0;
        while (startsLine && start < text.size() && text.at(start) == QLatin1Char('\n')) {
            ++start;
        }
        text = text.mid(start);
        text.replace(QLatin1Char('\n'), QChar(kLineSeparator));
    } else if (normalizeWhitespace) {
        text = NSStringHTML::stringByNormalizingWhitespace(text);
        // A lone blank waits for the text that follows, which then carries it.
        if (text == QStringLiteral(" ") || text == QString(QChar(kIdeographicSpace))) {
            return false;
        }
    }

    if (needsNewlineBefore_) {
        if (!preformatted && text.startsWith(QLatin1Char(' '))) {
            text.remove(0, 1);
        }
        if (!output_->isEmpty() && !outputHasNewline_) {
            appendString(QStringLiteral("\n"));
            outputHasNewline_ = true;
        }
        needsNewlineBefore_ = false;
    } else if (!preformatted && !output_->isEmpty() && text.startsWith(QLatin1Char(' ')) &&
               KXCharacterSet::whitespaceAndNewline().contains(output_->string().back())) {
        text.remove(0, 1);
    }

    if (needsListItemStart_ && !text.isEmpty() && text != QStringLiteral(" ")) {
        _flushListPrefix();
    }

    const bool hidden =
        element.displayStyle() == KXHTMLElement::DisplayNone || element.tagContentInvisible();
    if (!hidden && !text.isEmpty()) {
        const bool afterBreak =
            output_->isEmpty() || isBreakOrBlank(output_->string().back()) || outputHasNewline_;
        text = withBasesForLoneMarks(std::move(text), afterBreak);
        element.setText(text);
        if (willFlushCallback_) {
            willFlushCallback_(currentElement_);
        }
        const QString id = element.attributeForKey(kIdAttribute);
        if (!id.isEmpty()) {
            element.setAnchorName(id);
        } else if (!pendingAnchorNames_.isEmpty()) {
            element.setAnchorName(pendingAnchorNames_.last());
        }
        for (const QString& anchor : std::as_const(pendingAnchorNames_)) {
            anchorOffsets_.insert(anchor, quint64(output_->length()));
        }
        pendingAnchorNames_.clear();

        const platform::AttributedString appended = element.attributedString();
        appendOutput(appended);
        if (element.displayStyle() == KXHTMLElement::DisplayBlock &&
            !element.pagebackgroundImg().isEmpty()) {
            const QUrl url = resolvedBackgroundImageURL(element.pagebackgroundImg());
            if (!url.isEmpty()) {
                const qsizetype length = appended.length();
                output_->addAttribute(kPageBackgroundImgSrcKey, url,
                                      {output_->length() - length, length});
            }
        }
        outputHasNewline_ = false;
        currentElementIsEmpty_ = false;
    }

    dropPendingText();
    return true;
}

void KXHTMLAttributedStringBuilder::_flushListPrefix() {
    if (!needsListItemStart_) {
        return;
    }
    needsListItemStart_ = false;
    KXHTMLElement& element = *currentElement_;
    const std::shared_ptr<KXCoreTextParagraphStyle>& style = element.paragraphStyle();
    if (!style || style->textLists().isEmpty()) {
        return;
    }
    const std::shared_ptr<KXCSSListStyle> list = style->textLists().last();

    qint64 counter = list->startingItemNumber();
    const qsizetype length = output_->length();
    if (length > 1) {
        const platform::AttributeValue* lists =
            output_->attribute(KXHTMLElement::kTextListsKey, length - 2);
        const platform::SharedObjectList* objects = lists ? lists->objects() : nullptr;
        const bool containsList =
            objects && std::any_of(objects->begin(), objects->end(),
                                   [&list](const auto& ref) { return ref.get() == list.get(); });
        if (containsList) {
            counter =
                NSAttributedStringKXCoreText::itemNumberInTextList(*output_, list, length - 2) + 1;
        }
    }

    // The marker ends at the item's own text indent, which for a nested item is the sum of
    // the levels' list indents: the first line then starts where its wrapped lines do.
    const auto prefix = NSAttributedStringKXCoreText::prefixForListItemWithCounter(
        quint64(std::max<qint64>(counter, 0)), list, style->headIndent(),
        markerAttributes(element));
    if (prefix) {
        appendOutput(*prefix);
        outputHasNewline_ = false;
    }
}

platform::AttributeMap KXHTMLAttributedStringBuilder::markerAttributes(KXHTMLElement& element) {
    platform::AttributeMap attributes = element.attributesDictionary();
    if (element.displayStyle() == KXHTMLElement::DisplayListItem) {
        return attributes;
    }
    std::shared_ptr<KXHTMLElement> item = element.parent();
    while (item && item->displayStyle() != KXHTMLElement::DisplayListItem) {
        item = item->parent();
    }
    if (!item) {
        return attributes;
    }
    // The marker is the item's: it takes the item's colour, not that of a link or a span
    // its text starts with.
    if (const std::optional<QColor>& colour = item->textColor()) {
        attributes[platform::TextAttributeName::foregroundColor] = *colour;
    } else {
        attributes.erase(platform::TextAttributeName::foregroundColor);
    }
    // A paragraph inside the item keeps the marker where the item has it, outside the text:
    // the paragraph's first-line indent (every paragraph's, in the app's own sheet) would push
    // the marker along and leave the wrapped lines left of it.
    const auto& itemStyle = item->paragraphStyle();
    const auto styleValue = attributes.find(platform::TextAttributeName::paragraphStyle);
    if (itemStyle && styleValue != attributes.end() && styleValue->second.paragraphStyle()) {
        const auto style = KXCoreTextParagraphStyle::paragraphStyleWithCTParagraphStyle(
                               *styleValue->second.paragraphStyle())
                               ->copy();
        style->setFirstLineHeadIndent(itemStyle->firstLineHeadIndent());
        styleValue->second = style->createCTParagraphStyle();
    }
    return attributes;
}

void KXHTMLAttributedStringBuilder::writeObjectAtOnce(KXHTMLElement& element) {
    if (willFlushCallback_) {
        willFlushCallback_(currentElement_);
    }
    if (element.displayStyle() == KXHTMLElement::DisplayBlock) {
        needsNewlineBefore_ = true;
    }
    if (needsNewlineBefore_) {
        if (!output_->isEmpty() && !outputHasNewline_) {
            appendNakedString(QStringLiteral("\n"));
            outputHasNewline_ = true;
        }
        needsNewlineBefore_ = false;
    }
    appendOutput(element.attributedString());
    outputHasNewline_ = false;
    currentElementIsEmpty_ = false;
}

void KXHTMLAttributedStringBuilder::writePendingNewline() {
    if (!needsNewlineBefore_) {
        return;
    }
    if (!output_->isEmpty() && !outputHasNewline_) {
        appendString(QStringLiteral("\n"));
        outputHasNewline_ = true;
    }
    needsNewlineBefore_ = false;
}

void KXHTMLAttributedStringBuilder::appendString(const QString& text) {
    NSMutableAttributedStringHTML::appendString(*output_, text);
}

void KXHTMLAttributedStringBuilder::appendNakedString(const QString& text) {
    NSMutableAttributedStringHTML::appendNakedString(*output_, text);
}

void KXHTMLAttributedStringBuilder::appendOutput(const platform::AttributedString& text) {
    output_->append(text);
}

QUrl KXHTMLAttributedStringBuilder::resolvedBackgroundImageURL(const QString& value) const {
    const QString source = urlFunctionArgument(value);
    if (source.isEmpty()) {
        return {};
    }
    const QUrl url = baseURL_.resolved(QUrl(source));
    // Book pictures come from the unpacked book only; a remote address is never loaded, nor
    // a local file outside the book.
    if ((!url.isRelative() && !url.isLocalFile()) ||
        KXTextAttachment::isOutsideDocumentRoot(url, options_)) {
        return {};
    }
    return url;
}
