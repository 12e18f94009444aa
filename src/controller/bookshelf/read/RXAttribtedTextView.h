#pragma once
// One rendered book page of the EPUB reading screen. It owns the layout engine's text view,
// which lays out and draws a themed copy of the page's styled text, and arranges around it the
// page number, the chapter and book titles, the page background taken from the page string's
// page attributes, the texture mask, extra views of callers, and two drawing layers (note
// marks and the selection). It answers the hit-testing, sentence, paragraph and range
// questions of selection and notes, and keeps the selection state.
//
// Character boxes are found through the glyph runs' string indices, so ligatures, combining
// marks and characters beyond U+FFFF give each character its own share of its cluster's box.
//
// Main thread only; pages that are not the visible one are themed on a worker queue and the
// result is handed back to the main thread, dropped when the page got other content meanwhile.

#include "controller/bookshelf/read/PageMarkLayer.h"
#include "controller/bookshelf/read/RXAttribtedTextViewDelegate.h"
#include "controller/bookshelf/read/RXNoteTipButton.h"
#include "epub/layout/KXAttributedTextContentView.h"
#include "notes/BookMarkImageView.h"
#include "platform/core/EdgeInsets.h"
#include "platform/core/Timer.h"
#include "platform/text/AttributedString.h"
#include "platform/text/TextRange.h"
#include "platform/views/ContentMode.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/WeakDelegate.h"
#include "reader-tools/ReadBatteryAndTime.h"
#include "ui/ReaderBaseView.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QColor>

#include <memory>
#include <optional>
#include <vector>

class BookNoteItem;
class Chapter;
class KXCoreTextLayoutFrame;
class KXCoreTextLayoutLine;
class NoteLayerDelegate;
class NotePageLocationInfo;

class RXAttribtedTextView : public ReaderBaseView, public KXAttributedTextContentViewDelegate {
    Q_OBJECT

public:
    // Texts the page shows as they stand.
    static constexpr char kParseErrorText[] = "解析出错了";
    static constexpr char kPageLabelFormat[] = "%ld/%lu";
    // The tag of the texture theme's mask view, and its picture.
    static constexpr int kBgMaskTag = 1650945387;
    // The tag of a texture theme's tiled picture under the mask.
    static constexpr int kBgPatternTag = 1650945388;
    static constexpr char kBgMaskImage[] = "reader_bg_pattern_images.bundle/wl_mask";
    // The texture theme whose pages carry the mask.
    static constexpr qint64 kMaskedTextureTheme = 28;

    // Sentence delimiters (with line feed, tab, carriage return, backspace and U+3000).
    static constexpr char kSentenceDelimiters[] =
        "，。：“”？～！@＃&＊=、'‘】【｛｝|、 ()（）——-；,.?:';{}[]+=)(!《》<>";

    RXAttribtedTextView(const QRectF& frame, const platform::EdgeInsets& contentInset);
    ~RXAttribtedTextView() override;

    // ---- Content ----

    // Not owned: a QObject delegate is forgotten when it is destroyed.
    RXAttribtedTextViewDelegate* delegate() const { return delegate_.get(); }
    // Link and attachment views are asked of the text view only when the delegate answers
    // them; without, the text view draws the pictures itself.
    void setDelegate(RXAttribtedTextViewDelegate* delegate);
    KXAttributedTextContentView* contentView() const { return contentView_; }
    const std::shared_ptr<const platform::AttributedString>& originalAttributedString() const {
        return originalAttributedString_;
    }
    // The text view's string (the themed copy), or null.
    const platform::AttributedString* attributedString() const;
    // Gives the text view a string (null empties it) and applies the page background.
    void setAttributedString(const platform::AttributedString* string);

    // New content: chapter index, offset of the page in its chapter, the page string and the
    // page number to show (negative: none).
    void resetContent(qint64 chapterIdx, quint64 offset,
                      std::shared_ptr<const platform::AttributedString> fragAttrStr,
                      qint64 pageIdxToShow);
    // Themes the original string again and hands it to the text view.
    void getAttributedStringThemed();
    void renderErrorView();

    qint64 chapterIdx() const { return chapterIdx_; }
    quint64 offsetInChapter() const { return offsetInChapter_; }
    bool isContentReady() const { return isContentReady_; }
    // Whether the page's text is on the screen: themed and set, and its content's tiles drawn
    // with none awaited.
    bool isContentDrawn() const;
    // Has the tiles of the page's themed text drawn before the page is shown (under a cover);
    // nothing until the text is themed and set.
    void drawContentAhead();

Q_SIGNALS:
    // The content has been drawn (some tiles of it), or its text has been set; whether it
    // shows is isContentDrawn(). Main thread.
    void contentDrawn();

public:
    bool hasFullScreenImg() const;

    // The folder of the book's unpacked files: page background pictures are read only from
    // inside it. Empty: no picture is read.
    QString bookFolder() const { return bookFolder_; }
    void setBookFolder(const QString& folder) { bookFolder_ = folder; }

    // ---- Theme ----

    qint64 backgroundOption() const { return backgroundOption_; }
    void setBackgroundOption(qint64 theme);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    QString highlightWord() const { return highlightWord_; }
    void setHighlightWord(const QString& word);
    bool needUpdateThemeColor() const override;
    // The page's own colour; the texture mask follows the theme with it.
    void setBackgroundColor(const QColor& color);

    // The theming step on its own: a copy of `source` with its own text blocks, coloured for
    // the theme with its text colour, every match of the search word (literal, any case) in
    // `highlightColor`, and converted to traditional characters unless `simplified`. It reads
    // nothing but its arguments, so it is safe on any thread.
    static platform::AttributedString themedCopy(const platform::AttributedString& source,
                                                 qint64 theme, const QColor& textColor,
                                                 const QString& highlightWord,
                                                 const QColor& highlightColor, bool simplified);
    // The page text colour of a theme (colour key 5).
    static QColor textColorInTheme(qint64 theme);

    // ---- Labels ----

    platform::Label* pageLbl() const { return pageLbl_; }
    platform::Label* chapterLbl() const { return chapterLbl_; }
    platform::Label* bookLbl() const { return bookLbl_; }
    void setBookTitle(const QString& title);
    void setChapterTitle(const QString& title);
    bool shouldShowPageLbl() const { return shouldShowPageLbl_; }
    void setShouldShowPageLbl(bool show);
    bool shouldShowTitleLbl() const { return shouldShowTitleLbl_; }
    void setShouldShowTitleLbl(bool show) { shouldShowTitleLbl_ = show; }
    bool shouldShowChapterLbl() const { return shouldShowChapterLbl_; }
    void setShouldShowChapterLbl(bool show) { shouldShowChapterLbl_ = show; }
    quint64 totalPageCount() const { return totalPageCount_; }
    void setTotalPageCount(quint64 count) { totalPageCount_ = count; }
    void refreshPageLbl(qint64 pageNumber);
    // The label visibility the page attributes and flags give for the current string.
    void updateLabelVisibility();

    // The clock ("HH:mm", the device's locale and zone) and battery level (0..1, -1 unknown)
    // the page's battery gauge shows; refreshed with new content and every 10 seconds while
    // the page stays in a superview.
    static constexpr char kClockFormat[] = "HH:mm";
    static constexpr qint64 kBatteryRefreshMs = 10000;
    static constexpr qreal kBatteryHeight = 15;
    void refreshBatteryAndTime();
    QString sysTime() const { return sysTime_; }
    double readBatteryLevel() const { return readBatteryLevel_; }
    bool hasBatteryTimer() const { return timer_ != nullptr; }
    // The gauge at the foot of the page; phones only (nullptr on a tablet).
    ReadBatteryAndTime* batteryAndTime() const { return batteryAndTime_; }

    // ---- Bookmark ribbon ----

    // Hangs the ribbon from the top edge (once); it follows the reader theme.
    void addBookmarkView();
    // Takes the ribbon and its binding away.
    void removeBookmarkView();
    BookMarkImageView* fillBookmarkView() const { return fillBookmarkView_; }

    void addExtraView(platform::View* view);
    const std::vector<QPointer<platform::View>>& extraViews() const { return extraViews_; }
    void reLayoutContentView();
    // Forwarded to the text view only.
    void setAlpha(double alpha);
    double alpha() const;

    platform::ImageView* bgImgView() const { return bgImgView_; }

    // ---- Page attributes ----

    platform::TextRange pageBGEffectRange() const { return pageBGEffectRange_; }
    bool hiddenPageNo(const platform::AttributedString* string) const;
    bool hiddenPageTitle(const platform::AttributedString* string) const;
    static platform::TextRange currentPageBGEffectRange(const platform::AttributedString& string);
    std::optional<QUrl> currentPageImgURL(const platform::AttributedString& string) const;
    std::optional<QColor> currentPageColor(const platform::AttributedString& string) const;
    platform::EdgeInsets pageBgImgInsets(const platform::AttributedString& string) const;
    platform::ContentMode pageBgImgContentMode(const platform::AttributedString& string) const;
    // The local file a page background url names when it lies inside the book's folder.
    std::optional<QString> pageBackgroundFile(const QUrl& url) const;
    // Whether a page background picture is still being read.
    bool isLoadingBackground() const { return pendingBackgroundLoads_ > 0; }

    // ---- Hit-testing and ranges ----

    qint64 getGlyIdxInPoint(QPointF point, bool containsPageBlank);
    platform::TextRange getSentenceRange(qint64 index);
    platform::TextRange getParagraphRange(qint64 index);
    QRectF rectForRange(platform::TextRange range);
    bool containedMeaningfulText(platform::TextRange range) const;
    bool lineContainedMeaningfulText(const KXCoreTextLayoutLine& line) const;
    bool lineContainedBlockImg(const KXCoreTextLayoutLine& line) const;
    qint64 lastNoneNewlineGlyIdxInLine(const KXCoreTextLayoutLine* line) const;
    qint64 lastMeaningfulTextIdx(qint64 lineIndex);
    qint64 firstMeaningfulTextIdx(qint64 lineIndex);
    qint64 lastMeaningfulTextIdxInPage();
    qint64 firstMeaningfulTextIdxInPage();
    bool containMeaningFulText();
    // The box of one character of the page string; null (KXNullRect) when it has none.
    QRectF frameOfCharacterAtIndex(qint64 index);

    // ---- Selection ----

    void selectContentInLocation(QPointF point);
    void moveSelectionStartTo(QPointF point);
    void moveSelectionEndTo(QPointF point);
    void startToHighlight(QPointF point);
    void moveToHighLight(QPointF point, bool startFromBottom);
    void moveHighLightToPageStart();
    void moveHighLightToPageEnd();
    bool isLocationSelected(QPointF point);
    platform::TextRange rx_selectedRange();
    QString rx_selectedPlainText();
    void clearSelection();

    qint64 selectStartCharIndex() const { return selectStartCharIndex_; }
    void setSelectStartCharIndex(qint64 index) { selectStartCharIndex_ = index; }
    qint64 selectEndCharIndex() const { return selectEndCharIndex_; }
    void setSelectEndCharIndex(qint64 index);
    qint64 selectStyle() const { return selectStyle_; }
    void setSelectStyle(qint64 style) { selectStyle_ = style; }
    bool hasCaculatedSelectFrame() const { return hasCaculatedSelectFrame_; }
    QPointF selectStartOrigin();
    QPointF selectEndOrigin();
    double selectStartFontSize() const { return selectStartFontSize_; }
    double selectEndFontSize() const { return selectEndFontSize_; }
    void caculatedSelectionFrame();
    void refreshSelectionLayer();
    void drawSelection(QPainter* context);

    // ---- Marks ----

    platform::View* noteLayer() const;
    platform::View* selectionLayer() const;
    void refreshNotesLayer();

    using NoteMarks = std::vector<std::shared_ptr<NotePageLocationInfo>>;
    // The page's note marks, sorted by start.
    const NoteMarks& noteSelectionRanges() const { return noteSelectionRanges_; }
    // The tip buttons beside the marks that carry note text, in mark order.
    const std::vector<QPointer<RXNoteTipButton>>& noteBtns() const { return noteBtns_; }
    // The tip button pressed last, until the note layer draws again.
    RXNoteTipButton* currentHighLightBtn() const { return currentHighLightBtn_; }
    // The marks of the chapter's own notes, then of its imported notes (every imported author
    // merged together, never with the own ones), on the chapter's page `pageIdx`; then the tip
    // buttons and the note layer follow.
    void updateNoteSelectionRangesWithChapter(const std::shared_ptr<Chapter>& chapter,
                                              qint64 pageIdx);
    // The parts of the notes that lie on the chapter's page, appended to `preRangesInfos`: a
    // note that overlaps a mark there merges into it.
    static NoteMarks
    noteRangeInfosWithNotes(const std::vector<std::shared_ptr<BookNoteItem>>& notes,
                            Chapter& chapter, qint64 pageIdxInChapter, NoteMarks preRangesInfos);
    // The first mark the range overlaps (touching is no overlap); null when none.
    static std::shared_ptr<NotePageLocationInfo> overlappingNotePage(platform::TextRange range,
                                                                     const NoteMarks& arr);
    // Rebuilds the tip buttons (none before the themed string is in the text view).
    void refreshNoteLayerButtons();
    void onTapNoteTipBtn(RXNoteTipButton* button);
    // The mark under a point (an own mark wins over an imported one); null when none.
    std::shared_ptr<NotePageLocationInfo> noteLocationInfoContainsPoint(QPointF point);
    // The rectangle of the last mark whose first note is `note` (by local id); empty when none.
    QRectF noteRect(const BookNoteItem& note);
    // Draws the page's note marks: own notes solid green, imported notes dotted grey.
    void drawNoteUnderline(QPainter* context);
    // The mark drawing routine: draws characters s to e (inclusive) in a mark style.
    void drawSelection(QPainter* context, qint64 style, qint64 strStartIdx, qint64 strEndIdx);
    static double underlineOffsetY(qint64 lineIndex);

    // ---- Text view delegate ----

    unsigned answeredCalls() const override;
    void attributedTextContentViewDidDrawLayoutFrame(KXAttributedTextContentView* view,
                                                     KXCoreTextLayoutFrame& layoutFrame,
                                                     QPainter* context) override;
    std::optional<bool> attributedTextContentViewShouldDrawBackgroundForTextBlock(
        KXAttributedTextContentView* view, const std::shared_ptr<KXTextBlock>& textBlock,
        const QRectF& frame, QPainter* context, KXCoreTextLayoutFrame& layoutFrame) override;
    platform::View* attributedTextContentViewViewForLink(KXAttributedTextContentView* view,
                                                         const QUrl& url, const QString& identifier,
                                                         const QRectF& frame) override;
    platform::View* attributedTextContentViewViewForFootnote(KXAttributedTextContentView* view,
                                                             const QUrl& url,
                                                             const QString& identifier,
                                                             const QRectF& frame) override;
    platform::View*
    attributedTextContentViewViewForAttachment(KXAttributedTextContentView* view,
                                               const std::shared_ptr<KXTextAttachment>& attachment,
                                               const QRectF& frame) override;

protected:
    void layoutSubviews() override;
    void willMoveToSuperview(platform::View* newSuperview) override;

private:
    std::shared_ptr<KXCoreTextLayoutFrame> frame() const;
    // The first and the last character of the grapheme clusters that hold `first` and `last`:
    // a selection or a mark never splits a surrogate pair or a cluster.
    std::pair<qint64, qint64> wholeClusters(qint64 first, qint64 last) const;
    bool isVisiblePage() const;
    void applyThemed(const platform::AttributedString& themed);
    void updateBgMask();
    // The gauge's frame: in the bottom inset from the right inset's width in.
    QRectF batteryFrame() const;
    void loadPageBackgroundImage(const QString& file, const platform::AttributedString& string);
    // The line holding a character, with its index in the frame's lines (-1 when none).
    qint64 lineIndexForCharacter(qint64 index);
    platform::Label* makeTitleLabel(bool chapter);
    // The glyph box of a character in one line, or null.
    QRectF characterBoxInLine(const KXCoreTextLayoutLine& line, qint64 index) const;
    // The chapter title in the label, in traditional characters when the reader shows those.
    void showChapterTitle();
    // New content: no marks and no tip buttons until the container gives the page its notes.
    void clearNoteMarks();
    // Takes the tip buttons off the page.
    void removeNoteButtons();

    platform::WeakDelegate<RXAttribtedTextViewDelegate> delegate_;
    std::shared_ptr<const platform::AttributedString> originalAttributedString_;
    QPointer<KXAttributedTextContentView> contentView_;
    QPointer<platform::View> overlayView_;
    QPointer<PageMarkLayer> noteLayer_;
    QPointer<PageMarkLayer> selectionLayer_;
    std::unique_ptr<NoteLayerDelegate> noteLayerDelegate_;
    NoteMarks noteSelectionRanges_;
    std::vector<QPointer<RXNoteTipButton>> noteBtns_;
    QPointer<RXNoteTipButton> currentHighLightBtn_;
    QPointer<platform::Label> pageLbl_;
    QPointer<platform::Label> chapterLbl_;
    QPointer<platform::Label> bookLbl_;
    QPointer<platform::ImageView> bgImgView_;
    QPointer<ReadBatteryAndTime> batteryAndTime_;
    QPointer<BookMarkImageView> fillBookmarkView_;
    std::vector<QPointer<platform::View>> extraViews_;
    QString bookFolder_;
    QString chapterTitle_;

    qint64 chapterIdx_ = 0;
    quint64 offsetInChapter_ = quint64(-1);
    quint64 totalPageCount_ = 0;
    qint64 backgroundOption_ = 0;
    QColor textColor_;
    QString highlightWord_;
    bool isContentReady_ = false;
    bool shouldShowTitleLbl_ = true;
    bool shouldShowChapterLbl_ = true;
    bool shouldShowPageLbl_ = true;
    platform::TextRange pageBGEffectRange_;
    std::shared_ptr<platform::Timer> timer_;
    QString sysTime_;
    double readBatteryLevel_ = -1;
    // Bumped by each theming, so only the theming started last hands its result over.
    quint64 themingGeneration_ = 0;
    int pendingBackgroundLoads_ = 0;

    qint64 selectStartCharIndex_ = -1;
    qint64 selectEndCharIndex_ = -1;
    qint64 selectStyle_ = 0;
    bool hasCaculatedSelectFrame_ = false;
    QPointF startOrigin_;
    QPointF endOrigin_;
    double selectStartFontSize_ = 0;
    double selectEndFontSize_ = 0;
};
