#pragma once
// Turns the HTML of a chapter, a footnote or a note excerpt into the one styled text the
// layout engine paginates and draws: the delegate of the HTML parser that keeps the path of open
// elements, the pending text and the growing output, with per-tag start and end handlers.
//
// One builder serves one conversion, on the calling thread: generatedAttributedString() parses
// and assembles there, and the will-flush callback and the tag handlers run there too. A long
// chapter converts in pieces, each by a builder of its own: the first on the calling thread,
// the others on the shared worker threads (see kConvertInPiecesOption).

#include "epub/layout/KXHTMLParser.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextRange.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QPointF>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KXCSSStylesheet;
class KXCoreTextFontDescriptor;
class KXCoreTextParagraphStyle;
class KXTableColumnMeasures;

class KXHTMLAttributedStringBuilderBoxSizes;
class KXHTMLElement;
class KXTextBlock;
struct KXHTMLChapterSplit;

class KXHTMLAttributedStringBuilder final : public KXHTMLParserDelegate {
public:
    // Called with an element just before its content is appended.
    using WillFlushCallback = std::function<void(const std::shared_ptr<KXHTMLElement>&)>;
    // Called once with the text converted so far, as soon as it holds at least the length given
    // under kPartLengthOption and ends at the end of a block outside any table and any page
    // break range, so that nothing after it changes it. Answering false stops the conversion.
    using PartCallback = std::function<bool(const platform::AttributedString&)>;

    // Conversion option keys. Values: an IANA name (QString); a number; a
    // std::shared_ptr<KXCSSStylesheet>; a QString; a QColor or colour text (two keys); a bool;
    // integers and a number for the paragraph defaults; a WillFlushCallback; a QString; two
    // bools. The base URL (QUrl) and the largest picture (QSizeF) go under the keys of
    // KXTextAttachment, the screen size and page insets under those of
    // KXHTMLAttributedStringBuilderBoxSizes.
    static const QString kTextEncodingNameDocumentOption;
    static const QString kTextSizeMultiplierDocumentOption;
    static const QString kDefaultStyleSheetOption;
    static const QString kDefaultFontFamilyOption;
    static const QString kDefaultTextColorOption;
    static const QString kDefaultLinkColorOption;
    static const QString kDefaultLinkDecorationOption;
    static const QString kDefaultTextAlignmentOption;
    static const QString kDefaultLineHeightMultiplierOption;
    static const QString kDefaultFirstLineHeadIndentOption;
    static const QString kDefaultHeadIndentOption;
    static const QString kDefaultListIndentOption;
    static const QString kWillFlushBlockCallBackOption;
    static const QString kRXFootnoteClassNameOption;
    static const QString kForceElementSpacingValueOption;
    static const QString kForceRemoveBlankParagraphOption;
    static const QString kPartCallbackOption; // PartCallback
    static const QString kPartLengthOption;   // qint64, characters
    // With a positive number of characters, the part callback is called again each time the
    // text has grown by that many more since the last part, or by a quarter of the text so far
    // when that is more (each part the whole text so far).
    static const QString kPartRepeatLengthOption; // qint64, characters
    // Whether a chapter converts in pieces side by side where its markup allows (the text is
    // the same either way): true whatever its length, false never; without the option, a
    // chapter of 128 KB of markup or more.
    static const QString kConvertInPiecesOption; // bool

    // Attribute keys the builder writes itself (the page-break and table-cell keys are the
    // layout frame's).
    static const QString kAnchorOffsetKey;         // KXAnchorOffset, map name -> offset
    static const QString kHorizontalRuleStyleKey;  // KXHorizontalRuleStyle
    static const QString kPageBackgroundImgSrcKey; // RXPageBackgroundImgSrc, QUrl

    // The family of the default font when the options name none.
    static const QString kDefaultFontFamily;
    // The class of audio play-control links.
    static const QString kAudioPlayControlClassName;

    // `initWithHTML:options:documentAttributes:`.
    KXHTMLAttributedStringBuilder(const QByteArray& html, const QVariantMap& options);
    ~KXHTMLAttributedStringBuilder() override;
    KXHTMLAttributedStringBuilder(const KXHTMLAttributedStringBuilder&) = delete;
    KXHTMLAttributedStringBuilder& operator=(const KXHTMLAttributedStringBuilder&) = delete;

    // Runs the conversion on the first call; the same output afterwards. Nothing for empty input.
    const std::optional<platform::AttributedString>& generatedAttributedString();
    // Whether the parser reported success (false also before the conversion ran).
    bool parseSucceeded() const { return parseSucceeded_; }
    // Whether the part callback stopped the conversion: the output is then a part only.
    bool stoppedAfterPart() const { return stoppedAfterPart_; }

    const WillFlushCallback& willFlushCallback() const { return willFlushCallback_; }
    void setWillFlushCallback(WillFlushCallback callback) {
        willFlushCallback_ = std::move(callback);
    }

    // Parser events, each assembled as it arrives.
    quint32 answeredMessages() const override;
    void parserDidStartElement(KXHTMLParser& parser, const QString& elementName,
                               const std::optional<QVariantMap>& attributes) override;
    void parserDidEndElement(KXHTMLParser& parser, const QString& elementName) override;
    void parserFoundCharacters(KXHTMLParser& parser, const QString& string) override;
    void parserFoundCDATA(KXHTMLParser& parser, const QByteArray& block) override;

    // Operations the tag handlers share: the flush of text into the output (false when it
    // holds back a lone blank) and the pending list-item marker.
    bool _flushCurrentTagContent(const QString& text, bool normalizeWhitespace);
    void _flushListPrefix();
    // What a list marker is written with: the text's attributes, with the colour and the
    // first-line start of the list item the text belongs to.
    static platform::AttributeMap markerAttributes(KXHTMLElement& element);

private:
    // Shared by the conversion and the tag handlers.
    static const QString kIdAttribute;
    static constexpr double kDefaultPointSize = 12;
    static constexpr char16_t kLineSeparator = 0x2028;

    using Handler = std::function<void(KXHTMLAttributedStringBuilder&)>;

    // The table bookkeeping of one table nesting level; the outermost level stands for text
    // outside any table.
    struct TableLevel {
        QPointF cellPosition{-1, -1};
        int tableElementBits = 0;
        QHash<QString, qsizetype> startLocations;
        std::shared_ptr<KXTextBlock> previousCellBlock;
        // The grid: the column the next cell of the row may take, the columns taken from
        // rows above by cells spanning rows (column -> last row taken), the open cell's
        // column span and the widest row's column count.
        int nextColumn = 0;
        QHash<int, int> rowsTakenUntil;
        int cellColumnSpan = 1;
        int cellRowSpan = 1;
        int columnCount = 0;
        // What each column's text asks of its width.
        std::shared_ptr<KXTableColumnMeasures> measures;
    };

    // A long chapter converts in pieces side by side (see KXHTMLChapterSplit), each piece by a
    // builder of its own, joined in order. A piece after the first starts with one newline
    // standing for the text before it, and each piece reports the state of the conversion where
    // it starts and ends; the pieces are joined only where those agree with what the chapter
    // converted whole would have had, and the chapter converts whole otherwise.
    enum class PieceRole { Whole, First, Later };
    // What the conversion holds at the cut where a piece starts or ends.
    struct PieceEdge {
        bool seen = false;
        bool settled = false;
        bool needsNewlineBefore = false;
        bool outputHasNewline = false;
        std::vector<platform::AttributeMap> ancestorAttributes;
        QList<QString> ancestorNames;
        QList<bool> ancestorFlags;
    };
    PieceEdge pieceEdge();
    // Sets the state a piece after the first starts from: after a paragraph whose newline is
    // written, or else one whose newline is still to come.
    void beginPiece(bool newlineWritten);
    // Converts in pieces; false (nothing offered to the callbacks) when the pieces cannot be
    // joined into the chapter's own text.
    // The tags sibling rules of `sheet` name (empty for any tag).
    static QSet<QString> siblingRuleTags(const KXCSSStylesheet& sheet);
    bool convertInPieces(const KXHTMLChapterSplit& split);

    // Steps of the conversion, in order.
    void setUpConversion();
    void startElement(const QString& name, const QVariantMap& attributes);
    void endElement(const QString& name);
    void appendCharacters(const QString& text);
    void dropPendingText();
    void parseStyleBlock(const QByteArray& block);
    void closeOpenElements();
    // Hands the text so far to the part callback once it is long enough and final.
    void offerConvertedPart(KXHTMLParser& parser);

    void registerStartHandlers();
    void registerEndHandlers();
    // Writes an object element (image, video, rule) at once, after the pending newline.
    void writeObjectAtOnce(KXHTMLElement& element);
    // The pending block newline for elements that write at once ("\n" with the last
    // character's attributes).
    void writePendingNewline();
    void appendString(const QString& text);
    void appendNakedString(const QString& text);
    void appendOutput(const platform::AttributedString& text);
    QUrl resolvedBackgroundImageURL(const QString& value) const;
    TableLevel& tableLevel() { return tableLevels_.back(); }

    // Tag handlers.
    void startBody();
    void startDiv();
    void startImage();
    void startBlockquote();
    void startDefinition();
    void startEmbeddedObject();
    void startObject();
    void startLink();
    void startTable();
    void startTableRow();
    void startTableCell();
    void startListItem();
    void startList();
    void startHorizontalRule();
    void startHeader(qint64 level);
    void startFont();
    void startLineBreak();
    void endBody();
    void endTable();
    void endTableCell();
    // Adds the open cell's text (`range` of the output) and its style's width to its table's
    // column measures.
    void measureTableCell(TableLevel& level, platform::TextRange range);
    void endList();
    void endParagraph();
    void endHeader();

    // Input and options.
    QByteArray input_;
    QVariantMap options_;
    double textScale_ = 1;
    std::optional<QColor> defaultLinkColor_;
    std::shared_ptr<KXCSSStylesheet> globalStyleSheet_;
    QUrl baseURL_;
    std::unique_ptr<KXCoreTextFontDescriptor> defaultFontDescriptor_;
    std::shared_ptr<KXCoreTextParagraphStyle> defaultParagraphStyle_;
    std::unique_ptr<KXHTMLAttributedStringBuilderBoxSizes> boxSizes_;
    QString footnoteClassName_;
    bool forceElementSpacing_ = false;
    bool forceRemoveBlankParagraph_ = false;
    WillFlushCallback willFlushCallback_;
    PartCallback partCallback_;
    qint64 partLength_ = 0;
    qint64 partRepeatLength_ = 0;
    bool stoppedAfterPart_ = false;

    // Output and assembly state.
    std::optional<platform::AttributedString> output_;
    bool converted_ = false;
    bool parseSucceeded_ = false;
    QString pendingText_;
    bool hasPendingText_ = false;
    std::shared_ptr<KXHTMLElement> currentElement_;
    QStringList pendingAnchorNames_;
    QVariantMap anchorOffsets_;
    bool needsListItemStart_ = false;
    // The lists open around the current element.
    int listDepth_ = 0;
    bool needsNewlineBefore_ = false;
    bool outputHasNewline_ = false;
    bool currentElementIsEmpty_ = false;
    bool pageBreakRangeOpen_ = false;
    platform::TextRange pageBreakRange_{platform::TextRange::kNotFound, 0};
    PieceRole pieceRole_ = PieceRole::Whole;
    bool pieceFailed_ = false;
    bool pieceAwaitsFirstElement_ = false;
    PieceEdge pieceStart_;
    PieceEdge pieceEnd_;
    // The containers open where a later piece starts, and the tags sibling rules name (empty
    // for any tag).
    std::vector<const KXHTMLElement*> pieceAncestors_;
    QSet<QString> siblingRuleTags_;
    QHash<QString, Handler> startHandlers_;
    QHash<QString, Handler> endHandlers_;
    QList<TableLevel> tableLevels_;
};
