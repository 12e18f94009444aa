#pragma once
// One node of the element tree the styled-text builder grows for a chapter: the computed style
// of a tag (font, paragraph style, colours, decorations, link, box, float, page breaks and page
// properties), turned into the attributes of the styled text the element contributes.
//
// Elements are made, styled and read on one thread (the builder's assembly queue); a tree shares
// one font cache and needs no lock. A child owns its parent, and the parent its children: the
// builder breaks that cycle by removing each finished element from its parent (removeChild()).

#include "epub/layout/KXCSSStyledElement.h"
#include "epub/layout/KXCoreTextFontDescriptor.h"
#include "epub/layout/KXSizeInfo.h"
#include "platform/core/EdgeInsets.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QColor>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class KXCoreTextParagraphStyle;
class KXStyleDeclarations;
class KXHTMLElementStyleMemo;
class KXTextAttachment;
class KXTextBlock;

class KXHTMLElement : public KXCSSStyledElement,
                      public std::enable_shared_from_this<KXHTMLElement> {
public:
    // Attribute keys of the styled text the element writes.
    static const QString kAttachmentParagraphSpacingKey; // KXAttachmentParagraphSpacing
    static const QString kFloatStyleKey;                 // KXFloatStyle
    static const QString kLinkKey;                       // KXLink
    static const QString kGUIDKey;                       // KXGUID
    static const QString kAnchorKey;                     // KXAnchor
    static const QString kIsRXFootnoteLinkKey;           // KXIsRXFootnoteLink
    static const QString kIsRXAudioControlLinkKey;       // KXIsRXAudioControlLink
    static const QString kPageBreakAfterKey;             // KXPageBreakAfter
    static const QString kStrikeOutKey;                  // KXStrikeOut
    static const QString kUnderlineKey;                  // KXUnderline
    static const QString kBackgroundColorKey;            // KXBackgroundColor
    static const QString kShadowsKey;                    // KXShadows
    static const QString kPreserveNewlinesKey;           // KXPreserveNewlines
    static const QString kHeaderLevelKey;                // KXHeaderLevel
    static const QString kTextListsKey;                  // KXTextLists
    static const QString kTextBlocksKey;                 // KXTextBlocks
    static const QString kBlockElementClearTypeKey;      // KXBlockElementClearType
    static const QString kPageBackgroundColorKey;        // RXPageBackgroundColor
    static const QString kPageBackgroundRangeKey;        // RXPageBackgroundRange
    static const QString kPageHidePageNoKey;             // RXPageHidePageNo
    static const QString kPageHideTitleKey;              // RXPageHideTitle
    static const QString kPageBackgroundRepeatKey;       // RXPageBackgroundRepeat
    static const QString kPageBackgroundPositionKey;     // RXPageBackgroundPosition
    static const QString kPageBackgroundCapInsetsKey;    // RXPageBackgroundCapInsets

    enum DisplayStyle : qint32 {
        DisplayInline = 0,
        DisplayNone = 1,
        DisplayBlock = 2,
        DisplayListItem = 3,
        DisplayTable = 4,
        DisplayTableCell = 5,
    };
    enum FloatStyle : qint32 { FloatNone = 0, FloatLeft = 1, FloatRight = 2 };
    enum ClearType : qint32 { ClearLeft = 0x01, ClearRight = 0x10, ClearBoth = 0x11 };
    enum FontVariant : qint32 { FontVariantInherit = 0, FontVariantNormal = 1, SmallCaps = 2 };
    // CSS text-transform: the letters are shown in this case.
    enum TextTransform : qint32 {
        TextTransformInherit = 0,
        TextTransformNone = 1,
        TextTransformUppercase = 2,
        TextTransformLowercase = 3,
        TextTransformCapitalize = 4
    };
    enum PageBackgroundRange : qint32 { RangeNone = 0, RangeChapter = 1, RangeElement = 2 };

    using FontCache = QHash<std::uint64_t, std::shared_ptr<const platform::Font>>;
    // Small capitals made from the text and its attributes when no font has its own.
    using SmallCapsSynthesizer =
        std::function<platform::AttributedString(const QString&, const platform::AttributeMap&)>;

    // A new element: width and height infos auto, everything else empty.
    KXHTMLElement();
    // Releases ancestors and descendants one by one, so a deeply nested book cannot exhaust
    // the stack.
    ~KXHTMLElement() override;
    KXHTMLElement(const KXHTMLElement&) = delete;
    KXHTMLElement& operator=(const KXHTMLElement&) = delete;

    // The child template: inherited fields copied, the rest fresh.
    std::shared_ptr<KXHTMLElement> copy() const;

    // The synthesizer of small capitals the text export fills in; until then the text is kept
    // as it is, with its attributes.
    static void setSmallCapsSynthesizer(SmallCapsSynthesizer synthesizer);

    void addChild(const std::shared_ptr<KXHTMLElement>& child);
    void removeChild(const std::shared_ptr<KXHTMLElement>& child);
    // The children; null until the first child is added.
    const std::shared_ptr<QList<std::shared_ptr<KXHTMLElement>>>& childrenElems() const {
        return children_;
    }
    const QList<std::shared_ptr<KXHTMLElement>>& children();

    // Stores the HTML attributes; when they differ, reads "width", "height" and "id".
    void setAttributes(const QVariantMap& attributes);
    const QVariantMap& attributes() const { return attributes_; }
    QString attributeForKey(const QString& key) const override;
    const KXCSSStyledElement* styledParent() const override { return parent_.get(); }
    const QVariantMap* attributeMap() const override { return &attributes_; }
    KXCSSChildStyleMemo* childStyleMemo() const override { return &childStyleMemo_; }

    void addAdditionalAttribute(const platform::AttributeValue& value, const QString& key);
    const platform::AttributeMap& additionalAttributes() const { return additionalAttributes_; }

    // The CSS declarations of one element (property name to value text), in a fixed order.
    void applyStyleDictionary(const QVariantMap& styles, bool forceAdjustParaSpacing);
    void parseStyleString(const QString& block);
    // One CSS length into a size info: "%" as a fraction, "auto" or null leave it, else points.
    void setSizeInfo(const QString& value, KXSizeInfo& sizeInfo) const;

    platform::AttributeMap attributesDictionary();
    platform::AttributedString attributedString();

    // The element's own value for a field name (or "attributes.x", "styles.x"); when it is
    // empty, 0 or "inherit", the parent's.
    QVariant valueForKeyPathWithInheritance(const QString& keyPath) const;
    std::shared_ptr<KXHTMLElement> parentWithTagName(const QString& tagName) const;
    bool isContainedInBlockElement() const;
    QString path() const;

    // Fields.
    std::shared_ptr<KXHTMLElement> parent() const { return parent_; }
    void setParent(std::shared_ptr<KXHTMLElement> parent) { parent_ = std::move(parent); }
    const std::shared_ptr<KXCoreTextParagraphStyle>& paragraphStyle() const {
        return paragraphStyle_;
    }
    // Stores a copy.
    void setParagraphStyle(const std::shared_ptr<const KXCoreTextParagraphStyle>& style);
    const std::shared_ptr<KXTextAttachment>& textAttachment() const { return textAttachment_; }
    void setTextAttachment(std::shared_ptr<KXTextAttachment> attachment);
    qint32 textAttachmentAlignment() const { return textAttachmentAlignment_; }
    void setTextAttachmentAlignment(qint32 value) { textAttachmentAlignment_ = value; }
    const QUrl& link() const { return link_; }
    // A new link identity with every call.
    void setLink(const QUrl& link);
    const QString& anchorName() const { return anchorName_; }
    void setAnchorName(const QString& name) { anchorName_ = name; }
    const std::optional<QColor>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<QColor> color) { backgroundColor_ = std::move(color); }
    qint32 underlineStyle() const { return underlineStyle_; }
    void setUnderlineStyle(qint32 value) { underlineStyle_ = value; }
    QString tagName() const override { return tagName_; }
    void setTagName(const QString& name) { tagName_ = name; }
    const QString& beforeContent() const { return beforeContent_; }
    void setBeforeContent(const QString& content) { beforeContent_ = content; }
    const QString& text() const { return text_; }
    void setText(const QString& text) { text_ = text; }
    const QString& linkGUID() const { return linkGUID_; }
    void setLinkGUID(const QString& guid) { linkGUID_ = guid; }
    bool tagContentInvisible() const { return tagContentInvisible_; }
    void setTagContentInvisible(bool on) { tagContentInvisible_ = on; }
    bool strikeOut() const { return strikeOut_; }
    void setStrikeOut(bool on) { strikeOut_ = on; }
    qint64 superscriptStyle() const { return superscriptStyle_; }
    void setSuperscriptStyle(qint64 value) { superscriptStyle_ = value; }
    qint64 headerLevel() const { return headerLevel_; }
    void setHeaderLevel(qint64 value) { headerLevel_ = value; }
    // Shadow records of NSStringCSS.
    const QVariantList& shadows() const { return shadows_; }
    void setShadows(const QVariantList& shadows) { shadows_ = shadows; }
    // Shared by the whole tree; made on first use.
    const std::shared_ptr<FontCache>& fontCache();
    bool isColorInherited() const { return isColorInherited_; }
    void setIsColorInherited(bool on) { isColorInherited_ = on; }
    bool preserveNewlines() const { return preserveNewlines_; }
    void setPreserveNewlines(bool on) { preserveNewlines_ = on; }
    // The own variant, else the parent's, else normal.
    qint32 fontVariant() const;
    void setFontVariant(qint32 value) { fontVariant_ = value; }
    // The own transform, else the parent's, else none.
    qint32 textTransform() const;
    // The element's text in the case its transform asks for.
    QString transformedText() const;
    const QVariantMap& styles() const { return styles_; }
    bool pageBreakBefore() const { return pageBreakBefore_; }
    void setPageBreakBefore(bool on) { pageBreakBefore_ = on; }
    bool isRXFootnoteLink() const { return isRXFootnoteLink_; }
    void setIsRXFootnoteLink(bool on) { isRXFootnoteLink_ = on; }
    bool isRXAudioControlLink() const { return isRXAudioControlLink_; }
    void setIsRXAudioControlLink(bool on) { isRXAudioControlLink_ = on; }
    bool isNeedTextBlock() const { return isNeedTextBlock_; }
    void setIsNeedTextBlock(bool on) { isNeedTextBlock_ = on; }
    bool insideTable() const { return insideTable_; }
    void setInsideTable(bool on) { insideTable_ = on; }
    // A row, cell or caption with no table open around it: laid out as a plain block, as
    // browsers lay out table parts found outside any table. Not taken over by copies.
    bool isStrayTablePart() const { return strayTablePart_; }
    void setStrayTablePart(bool on) { strayTablePart_ = on; }
    bool pageBreakAfter() const { return pageBreakAfter_; }
    void setPageBreakAfter(bool on) { pageBreakAfter_ = on; }
    // Set once the element's top margin has been given to its first line (its own text or
    // its first block child); later block children do not repeat it.
    bool topMarginUsed() const { return topMarginUsed_; }
    void setTopMarginUsed(bool on) { topMarginUsed_ = on; }
    bool isFullScreen() const { return isFullScreen_; }
    void setIsFullScreen(bool on) { isFullScreen_ = on; }
    bool hidePageNo() const { return hidePageNo_; }
    void setHidePageNo(bool on) { hidePageNo_ = on; }
    bool hidePageTitle() const { return hidePageTitle_; }
    void setHidePageTitle(bool on) { hidePageTitle_ = on; }
    qint32 displayStyle() const { return displayStyle_; }
    void setDisplayStyle(qint32 value) { displayStyle_ = value; }
    qint32 floatStyle() const { return floatStyle_; }
    void setFloatStyle(qint32 value) { floatStyle_ = value; }
    qint32 clear() const { return clear_; }
    void setClear(qint32 value) { clear_ = value; }
    qint32 pageBackgroundRange() const { return pageBackgroundRange_; }
    void setPageBackgroundRange(qint32 value) { pageBackgroundRange_ = value; }
    const std::optional<KXCoreTextFontDescriptor>& fontDescriptor() const {
        return fontDescriptor_;
    }
    // Stores the engine's copy of the description.
    void setFontDescriptor(const std::optional<KXCoreTextFontDescriptor>& descriptor);
    // The description to edit in place; made (empty) when there is none.
    KXCoreTextFontDescriptor& mutableFontDescriptor();
    const std::optional<QColor>& textColor() const { return textColor_; }
    // A different colour clears isColorInherited.
    void setTextColor(std::optional<QColor> color);
    double textScale() const { return textScale_; }
    void setTextScale(double scale) { textScale_ = scale; }
    KXSizeInfo& widthInfo() { return widthInfo_; }
    const KXSizeInfo& widthInfo() const { return widthInfo_; }
    KXSizeInfo& heightInfo() { return heightInfo_; }
    const KXSizeInfo& heightInfo() const { return heightInfo_; }
    std::optional<KXSizeInfo>& maxWidthInfo() { return maxWidthInfo_; }
    const std::optional<KXSizeInfo>& maxWidthInfo() const { return maxWidthInfo_; }
    std::optional<KXSizeInfo>& minWidthInfo() { return minWidthInfo_; }
    const std::optional<KXSizeInfo>& minWidthInfo() const { return minWidthInfo_; }
    // The box this element opened; owned by the paragraph style's list.
    std::shared_ptr<KXTextBlock> textBlock() const { return textBlock_.lock(); }
    void setTextBlock(const std::shared_ptr<KXTextBlock>& block) { textBlock_ = block; }
    double inlineMarginRightPXValue() const { return inlineMarginRightPXValue_; }
    // A list item's own left margin: its text stands that much further in than its list's
    // indent, its marker hanging before it.
    double listItemIndent() const { return listItemIndent_; }
    void setInlineMarginRightPXValue(double value) { inlineMarginRightPXValue_ = value; }
    const std::optional<QColor>& pagebackgroundColor() const { return pagebackgroundColor_; }
    void setPagebackgroundColor(std::optional<QColor> color) {
        pagebackgroundColor_ = std::move(color);
    }
    const QString& pagebackgroundImg() const { return pagebackgroundImg_; }
    void setPagebackgroundImg(const QString& value) { pagebackgroundImg_ = value; }
    qint64 pageBackgroundRepeat() const { return pageBackgroundRepeat_; }
    void setPageBackgroundRepeat(qint64 value) { pageBackgroundRepeat_ = value; }
    qint64 bgImgContentMode() const { return bgImgContentMode_; }
    void setBgImgContentMode(qint64 value) { bgImgContentMode_ = value; }
    const platform::EdgeInsets& pageBackgroundImgCapInsets() const {
        return pageBackgroundImgCapInsets_;
    }
    void setPageBackgroundImgCapInsets(const platform::EdgeInsets& insets) {
        pageBackgroundImgCapInsets_ = insets;
    }

private:
    // The memo of declaration texts this element shares with its tree.
    KXHTMLElementStyleMemo& styleMemo() const;
    struct StyleState;

    void readSizeAttribute(const QString& key, KXSizeInfo& info) const;
    double resolveLength(const QString& value) const;
    double currentPointSize() const;
    // The steps of applyStyleDictionary, in order.
    void applyFontProperties(const KXStyleDeclarations& styles, StyleState& state);
    void applyTextProperties(const KXStyleDeclarations& styles, StyleState& state);
    void applyParagraphSpacing(const KXStyleDeclarations& styles, StyleState& state, bool force);
    void applyLayoutProperties(const KXStyleDeclarations& styles, StyleState& state);
    void applyBoxProperties(const KXStyleDeclarations& styles, StyleState& state);
    void applyPageProperties(const KXStyleDeclarations& styles);
    void buildTextBlock(StyleState& state);
    std::shared_ptr<const platform::Font> matchFont(KXCoreTextFontDescriptor& descriptor);

    std::shared_ptr<KXHTMLElement> parent_;
    std::shared_ptr<KXCoreTextParagraphStyle> paragraphStyle_;
    std::shared_ptr<KXTextAttachment> textAttachment_;
    qint32 textAttachmentAlignment_ = 0;
    QUrl link_;
    QString anchorName_;
    std::optional<QColor> backgroundColor_;
    qint32 underlineStyle_ = 0;
    QString tagName_;
    QString beforeContent_;
    QString text_;
    QString linkGUID_;
    bool tagContentInvisible_ = false;
    bool strikeOut_ = false;
    qint64 superscriptStyle_ = 0;
    qint64 headerLevel_ = 0;
    QVariantList shadows_;
    std::shared_ptr<FontCache> fontCache_;
    // Shared by the element and the elements copied from it; made when first asked for.
    mutable std::shared_ptr<KXHTMLElementStyleMemo> styleMemo_;
    mutable KXCSSChildStyleMemo childStyleMemo_;
    platform::AttributeMap additionalAttributes_;
    bool isColorInherited_ = false;
    bool preserveNewlines_ = false;
    qint32 fontVariant_ = FontVariantInherit;
    qint32 textTransform_ = TextTransformInherit;
    std::shared_ptr<QList<std::shared_ptr<KXHTMLElement>>> children_;
    QVariantMap attributes_;
    QVariantMap styles_;
    bool pageBreakBefore_ = false;
    bool isRXFootnoteLink_ = false;
    bool isRXAudioControlLink_ = false;
    bool isNeedTextBlock_ = false;
    bool insideTable_ = false;
    bool strayTablePart_ = false;
    bool pageBreakAfter_ = false;
    bool topMarginUsed_ = false;
    bool isFullScreen_ = false;
    bool hidePageNo_ = false;
    bool hidePageTitle_ = false;
    qint32 displayStyle_ = DisplayInline;
    qint32 floatStyle_ = FloatNone;
    qint32 clear_ = 0;
    qint32 pageBackgroundRange_ = RangeNone;
    std::optional<KXCoreTextFontDescriptor> fontDescriptor_;
    std::optional<QColor> textColor_;
    double textScale_ = 0;
    KXSizeInfo widthInfo_;
    KXSizeInfo heightInfo_;
    std::optional<KXSizeInfo> maxWidthInfo_;
    std::optional<KXSizeInfo> minWidthInfo_;
    std::weak_ptr<KXTextBlock> textBlock_;
    double inlineMarginRightPXValue_ = 0;
    double listItemIndent_ = 0;
    std::optional<QColor> pagebackgroundColor_;
    QString pagebackgroundImg_;
    qint64 pageBackgroundRepeat_ = 0;
    qint64 bgImgContentMode_ = 0;
    platform::EdgeInsets pageBackgroundImgCapInsets_;
};
