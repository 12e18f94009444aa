/*
 * Shows one page of a chapter: the text in a tiled content view, with note and selection layers,
 * labels, clock and bookmark around it. resetContent stores the unthemed text, and
 * getAttributedStringThemed makes a coloured copy of it, at once for a visible page and on a
 * background queue otherwise, then passes it to setAttributedString. Changes of theme, text
 * colour, highlight word or script take the same path again, always starting from
 * originalAttributedString_. A generation counter drops outdated copies, while isContentReady_ and
 * contentDrawn let others follow when the page is really drawn.
 */
#include "controller/bookshelf/read/RXAttribtedTextView.h"

#include "controller/bookshelf/read/NoteLayerDelegate.h"
#include "controller/bookshelf/read/PageMarkLayer.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "epub/NSMutableAttributedStringCopyWithLayoutObject.h"
#include "epub/layout/KXCoreTextLayoutFrame.h"
#include "epub/layout/KXHTMLAttributedStringBuilder.h"
#include "epub/layout/KXHTMLElement.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/KXTextBlock.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/text/TextAttributeNames.h"
#include "platform/views/Battery.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "reader-tools/ReaderThemeObj.h"
#include "util/ChineseConverter.h"
#include "util/QEBConstants.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include <cmath>

namespace {

constexpr qint64 kDailyTheme = 1;
constexpr qint64 kPureWhiteTheme = 13;
constexpr double kNightDarkLimit = 0.25;

bool isPhone() {
    return !platform::DeviceProfile::current().isPad();
}

// Rounds down in single precision, as the page's label layout does.
double floorf32(double value) {
    return double(std::floor(float(value)));
}

// The run colours of a themed copy: the book's own colours stay in the daily and pure-white
// themes; the night theme keeps light colours halved and gives dark or missing ones the text
// colour; every other theme paints every run in the text colour.
void recolour(platform::AttributedString& copy, qint64 theme, const QColor& textColor) {
    if (theme == kDailyTheme || theme == kPureWhiteTheme || copy.isEmpty()) {
        return;
    }
    // The new colours are collected first and applied after the walk, because adding attributes
    // during the enumeration would change the runs being walked.
    std::vector<std::pair<platform::TextRange, QColor>> colours;
    copy.enumerateAttribute(
        platform::TextAttributeName::foregroundColor, {0, copy.length()},
        [&](const platform::AttributeValue* value, platform::TextRange range, bool&) {
            const QColor* old = value ? value->color() : nullptr;
            if (theme != ReaderManager::kNightTheme || !old) {
                colours.emplace_back(range, textColor);
                return;
            }
            const QColor rgb = old->toRgb();
            // All three channels must be under a quarter for a colour to count as dark. RGB 60,
            // 60, 60 is about 0.24 each and takes the text colour; 0, 0, 70 has blue at about 0.27
            // and is halved instead.
            if (rgb.redF() < kNightDarkLimit && rgb.greenF() < kNightDarkLimit &&
                rgb.blueF() < kNightDarkLimit) {
                colours.emplace_back(range, textColor);
                return;
            }
            // A light colour such as 200, 100, 50 becomes 100, 50, 25, with its alpha unchanged.
            colours.emplace_back(range, QColor::fromRgbF(rgb.redF() * 0.5f, rgb.greenF() * 0.5f,
                                                         rgb.blueF() * 0.5f, rgb.alphaF()));
        });
    for (const auto& [range, colour] : colours) {
        copy.addAttribute(platform::TextAttributeName::foregroundColor, colour, range);
    }
}

// Traditional (Hong Kong) characters in place, segment by segment, so every character keeps
// its attributes. A conversion that changes the length is not applied.
void convertToTraditional(platform::AttributedString& copy) {
    QString converted = copy.string();
    ChineseConverter::converterToHKChinese(converted);
    const QString& original = copy.string();
    // The replacement below works index by index, so both texts need the same length. If they
    // differ, the whole text stays unconverted.
    if (converted.size() != original.size() || converted == original) {
        return;
    }
    // Differing stretches are gathered before any replacement, so the comparison runs on unchanged
    // text. If "abcd" becomes "abXY", the scan stops at 2, runs to 4 and records location 2,
    // length 2.
    std::vector<platform::TextRange> changed;
    for (qsizetype i = 0; i < converted.size();) {
        if (converted[i] == original[i]) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < converted.size() && converted[j] != original[j]) {
            ++j;
        }
        changed.push_back({i, j - i});
        i = j;
    }
    for (const platform::TextRange& range : changed) {
        // One unit is replaced at a time because a stretch may cross from one attribute run into
        // another.
        for (qsizetype k = range.location; k < range.end(); ++k) {
            copy.replaceCharacters({k, 1}, QString(converted[k]));
        }
    }
}

} // namespace

// Builds the page from back to front: page label, battery and clock on a phone, text, overlay with
// the selection layer, and the note layer on top. Colours are mostly not set here but registered
// in changeableObjs, so that a theme change reaches them.
RXAttribtedTextView::RXAttribtedTextView(const QRectF& frame,
                                         const platform::EdgeInsets& contentInset)
    : ReaderBaseView(frame) {
    ReaderManager& hub = ReaderManager::sharedManager();
    // The callback captures the bare this pointer, so the observer registered under this has to be
    // removed in the destructor.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ReaderManager::kTextTypeChangedNotification), nullptr,
        [this](const platform::Notification&) { getAttributedStringThemed(); }, this);

    noteLayerDelegate_ = std::make_unique<NoteLayerDelegate>(this);
    const QRectF pageBounds(QPointF(0, 0), frame.size());
    overlayView_ = new platform::View(pageBounds);
    overlayView_->setBackgroundColor(Qt::transparent);
    overlayView_->setAutoresizingMask(platform::View::FlexibleWidth |
                                      platform::View::FlexibleHeight);
    // The overlay takes no touches, and the selection layer is placed inside it. The note layer is
    // added to the page itself and so isn't covered by this setting.
    overlayView_->setUserInteractionEnabled(false);
    addSubview(overlayView_);

    selectionLayer_ = new PageMarkLayer(pageBounds);
    selectionLayer_->setLayerDelegate(noteLayerDelegate_.get());
    overlayView_->addSubview(selectionLayer_);
    noteLayer_ = new PageMarkLayer(pageBounds);
    noteLayer_->setLayerDelegate(noteLayerDelegate_.get());
    addSubview(noteLayer_);

    contentView_ = new KXAttributedTextContentView(pageBounds);
    contentView_->setAutoresizingMask(platform::View::FlexibleWidth |
                                      platform::View::FlexibleHeight);
    contentView_->setBackgroundColor(Qt::transparent);
    // Scale and insets are set before any text arrives, so the first layout already uses them.
    contentView_->setMScale(KXLineMarginScale{hub.lineHeightScale(), hub.paraMarginScale()});
    contentView_->setEdgeInsets(contentInset);
    contentView_->setDelegate(this);
    insertSubviewBelow(contentView_, overlayView_);

    if (isPhone()) {
        shouldShowTitleLbl_ = false;
    }
    pageLbl_ = new platform::Label(QRectF());
    if (isPhone()) {
        pageLbl_->setFont(platform::systemFont(12));
        pageLbl_->setTextAlignment(platform::TextAlignment::Right);
    } else {
        pageLbl_->setFont(platform::systemFont(14));
        pageLbl_->setTextAlignment(platform::TextAlignment::Center);
    }
    pageLbl_->setBackgroundColor(Qt::transparent);
    insertSubviewBelow(pageLbl_, contentView_);
    if (isPhone()) {
        // batteryFrame reads contentView_ and pageLbl_, so both have to exist by now. The label
        // still has an empty frame, and layoutSubviews computes the final position later.
        batteryAndTime_ = new ReadBatteryAndTime(batteryFrame());
        insertSubviewBelow(batteryAndTime_, contentView_);
        changeableObjs()->push_back(
            ReaderThemeObj::target(batteryAndTime_.data(), &ReadBatteryAndTime::setTintColor,
                                   ReaderManager::ReaderColorKeySecondaryText));
    }

    // The entry names this class's own setBackgroundColor, so a new page colour also refreshes the
    // texture and mask through updateBgMask.
    changeableObjs()->push_back(ReaderThemeObj::target(
        this, &RXAttribtedTextView::setBackgroundColor, ReaderManager::ReaderColorKeyBackground));
    changeableObjs()->push_back(ReaderThemeObj::target(pageLbl_.data(),
                                                       &platform::Label::setTextColor,
                                                       ReaderManager::ReaderColorKeySecondaryText));
}

// The child views hold plain pointers to this page or to noteLayerDelegate_, which is destroyed as
// soon as this body ends. Clearing them here keeps a view that lives a little longer from calling
// into a destroyed object.
RXAttribtedTextView::~RXAttribtedTextView() {
    if (timer_) {
        timer_->invalidate();
    }
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (noteLayer_) {
        noteLayer_->setLayerDelegate(nullptr);
    }
    if (selectionLayer_) {
        selectionLayer_->setLayerDelegate(nullptr);
    }
    if (contentView_) {
        contentView_->setDelegate(nullptr);
    }
}

// ---- Content ----

const platform::AttributedString* RXAttribtedTextView::attributedString() const {
    return contentView_ ? contentView_->attributedString() : nullptr;
}

// Looks only at the first character: a full-screen picture further into the page doesn't count.
bool RXAttribtedTextView::hasFullScreenImg() const {
    const platform::AttributedString* string = attributedString();
    if (!string || string->isEmpty()) {
        return false;
    }
    const platform::AttributeValue* value =
        string->attribute(platform::TextAttributeName::attachment, 0);
    const auto attachment =
        value ? std::dynamic_pointer_cast<KXTextAttachment>(value->attachment()) : nullptr;
    return attachment && attachment->isFullScreen();
}

// Turns the view into another page, so that page views can be reused. Selection, note marks and
// extra views belong to the old content and go before the new text is themed. A negative
// pageIdxToShow leaves the page label blank.
void RXAttribtedTextView::resetContent(
    qint64 chapterIdx, quint64 offset,
    std::shared_ptr<const platform::AttributedString> fragAttrStr, qint64 pageIdxToShow) {
    chapterIdx_ = chapterIdx;
    offsetInChapter_ = offset;
    clearSelection();
    clearNoteMarks();
    for (const QPointer<platform::View>& view : extraViews_) {
        if (view) {
            view->removeFromSuperview();
        }
    }
    extraViews_.clear();
    // A neighbour is filled before it enters the window; it takes the page colours now, so a
    // picture taken of it first (the curl's page under) shows the theme.
    changeSubviews();
    // The text is shared, not owned alone: background work keeps its own reference and compares
    // this pointer later to see whether the page has changed.
    originalAttributedString_ = std::move(fragAttrStr);
    getAttributedStringThemed();
    refreshPageLbl(pageIdxToShow);
    refreshBatteryAndTime();
    // willMoveToSuperview drops the timer when the page leaves its parent, so a reused page gets a
    // new one here, while a page that still has one keeps it.
    if (!timer_) {
        const QPointer<RXAttribtedTextView> self(this);
        timer_ = platform::Timer::scheduled(
            kBatteryRefreshMs, true,
            [self](platform::Timer&) {
                if (self) {
                    self->refreshBatteryAndTime();
                }
            },
            this);
    }
}

void RXAttribtedTextView::refreshBatteryAndTime() {
    sysTime_ = QLocale::system().toString(platform::Clock::current().now().toLocalTime().time(),
                                          QString::fromLatin1(kClockFormat));
    readBatteryLevel_ = platform::Battery::level();
    if (batteryAndTime_) {
        batteryAndTime_->setSysTime(sysTime_);
        batteryAndTime_->setReadBatteryLevel(readBatteryLevel_);
    }
}

// The row sits 9 points below the text area, level with the page label on a phone. Its width is
// what the label leaves over: a text view 390 wide and a label 350 wide give 40. The label's frame
// must therefore be current before this is called.
QRectF RXAttribtedTextView::batteryFrame() const {
    const platform::EdgeInsets insets = contentView_->edgeInsets();
    const QRectF textFrame = contentView_->frame();
    return QRectF(insets.right, bounds().height() - insets.bottom + 9,
                  textFrame.width() - pageLbl_->frame().width(), kBatteryHeight);
}

void RXAttribtedTextView::addBookmarkView() {
    // A second call does nothing, so the page holds one bookmark with one theme entry.
    if (fillBookmarkView_) {
        return;
    }
    fillBookmarkView_ = new BookMarkImageView();
    addSubview(fillBookmarkView_);
    changeableObjs()->push_back(ReaderThemeObj::target(fillBookmarkView_.data(),
                                                       &BookMarkImageView::updateBookMarkImg,
                                                       ReaderManager::ReaderColorKeyAccent));
    // The bookmark has no frame yet; layoutSubviews places it from the size of its image.
    setNeedsLayout();
}

void RXAttribtedTextView::removeBookmarkView() {
    if (!fillBookmarkView_) {
        return;
    }
    // The theme entry is looked up by its target, so it has to go while the pointer is still set.
    // Otherwise the list would keep an entry for a removed view.
    VNThemeObj::removeThemeObjWithTarget(*changeableObjs(), fillBookmarkView_);
    fillBookmarkView_->removeFromSuperview();
    fillBookmarkView_ = nullptr;
}

void RXAttribtedTextView::willMoveToSuperview(platform::View* newSuperview) {
    ReaderBaseView::willMoveToSuperview(newSuperview);
    // A null parent means that the page is being taken out, where a running clock would only cost
    // wake-ups. resetContent starts a new timer.
    if (!newSuperview && timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

// Visible means covering the parent exactly. In a parent 390 wide, a neighbour at x = 390 fails,
// and so does a page dragged by a single point. A page without a parent counts as visible, so its
// text is themed at once.
bool RXAttribtedTextView::isVisiblePage() const {
    const platform::View* parent = superview();
    if (!parent) {
        return true;
    }
    return parent->bounds() == convertRectToView(bounds(), parent);
}

// Takes all it needs as arguments and reads no member of the page, which lets
// getAttributedStringThemed run it on another queue. The order matters: recolouring comes before
// highlighting, or it would paint over the highlight, and the script conversion comes last, so the
// word is searched in the text as the book has it.
platform::AttributedString RXAttribtedTextView::themedCopy(const platform::AttributedString& source,
                                                           qint64 theme, const QColor& textColor,
                                                           const QString& highlightWord,
                                                           const QColor& highlightColor,
                                                           bool simplified) {
    // The copy has its own text blocks: laying them out afresh never touches the blocks of
    // the string the text view draws or of the chapter.
    platform::AttributedString copy =
        NSMutableAttributedStringCopyWithLayoutObject::copyWithLayoutObject(source);
    copy.enumerateAttribute(KXHTMLElement::kTextBlocksKey, {0, copy.length()},
                            [](const platform::AttributeValue* value, platform::TextRange, bool&) {
                                if (!value || !value->objects()) {
                                    return;
                                }
                                for (const auto& ref : *value->objects()) {
                                    if (const auto block = ref.as<KXTextBlock>()) {
                                        block->resetBoxFrame();
                                    }
                                }
                            });
    recolour(copy, theme, textColor);
    if (!copy.isEmpty() && !highlightWord.isEmpty()) {
        // The word is escaped so that it is matched literally: "a.b" doesn't find "axb". Upper and
        // lower case are treated alike.
        const QRegularExpression word(QRegularExpression::escape(highlightWord),
                                      QRegularExpression::CaseInsensitiveOption);
        auto matches = word.globalMatch(copy.string());
        std::vector<platform::TextRange> found;
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            if (match.capturedLength() > 0) {
                found.push_back({match.capturedStart(), match.capturedLength()});
            }
        }
        for (const platform::TextRange& range : found) {
            copy.addAttribute(platform::TextAttributeName::foregroundColor, highlightColor, range);
        }
    }
    if (!simplified) {
        convertToTraditional(copy);
    }
    return copy;
}

QColor RXAttribtedTextView::textColorInTheme(qint64 theme) {
    return ReaderManager::sharedManager().colorWithKey(ReaderManager::ReaderColorKeyText, theme);
}

// Every change that affects the look of the text ends up here. The chapter title is refreshed
// first because it depends on the script setting too. Until the new text is installed
// isContentReady_ stays false, so isContentDrawn can't report the old text as finished.
void RXAttribtedTextView::getAttributedStringThemed() {
    showChapterTitle();
    isContentReady_ = false;
    const std::shared_ptr<const platform::AttributedString> source = originalAttributedString_;
    // Raised on every call, even for an empty page, so work still under way is outdated at once.
    // If the theme changes twice quickly, the copy of generation 4 is dropped and only that of 5
    // is installed.
    const quint64 generation = ++themingGeneration_;
    if (!source) {
        setAttributedString(nullptr);
        isContentReady_ = true;
        return;
    }
    // Everything the theming reads is taken here, on the main thread.
    const qint64 theme = backgroundOption_;
    const QColor textColor = textColorInTheme(theme);
    const QString word = highlightWord_;
    const QColor highlightColor = QEBConstants::themeMainColor();
    const bool simplified = ReaderManager::sharedManager().isSimplifiedMode();
    // The page on screen is themed within this call, so the reader doesn't see the old colours
    // while waiting. Other pages can wait for the background queue, which keeps the main thread
    // free for page turns.
    if (isVisiblePage()) {
        const platform::AttributedString themed =
            themedCopy(*source, theme, textColor, word, highlightColor, simplified);
        setAttributedString(&themed);
        isContentReady_ = true;
        return;
    }
    const QPointer<RXAttribtedTextView> self(this);
    platform::DispatchQueue::global(platform::DispatchQueue::Priority::High)->async([=] {
        // The copy is held by a shared pointer so that it lives until the main-queue block has
        // installed it.
        auto themed = std::make_shared<platform::AttributedString>(
            themedCopy(*source, theme, textColor, word, highlightColor, simplified));
        platform::DispatchQueue::main()->async([self, source, generation, themed] {
            // Dropped when the page got other content, or a later theming, meanwhile.
            if (!self || self->originalAttributedString_ != source ||
                self->themingGeneration_ != generation) {
                return;
            }
            self->setAttributedString(themed.get());
            self->isContentReady_ = true;
            // Tiles drawn meanwhile may already show this text.
            Q_EMIT self->contentDrawn();
            self->refreshNoteLayerButtons();
            self->refreshNotesLayer();
        });
    });
}

void RXAttribtedTextView::renderErrorView() {
    // The error text takes the normal path and so gets theme and script like any page. Chapter and
    // offset are kept, and -1 blanks the page number.
    resetContent(
        chapterIdx_, offsetInChapter_,
        std::make_shared<const platform::AttributedString>(QString::fromUtf8(kParseErrorText)), -1);
}

// ---- Theme ----

void RXAttribtedTextView::setBackgroundOption(qint64 theme) {
    if (theme != backgroundOption_) {
        backgroundOption_ = theme;
        getAttributedStringThemed();
    } else if (theme == ReaderManager::kCustomTheme) {
        // The custom theme keeps its number when its colours change, so the same number can still
        // mean a new text colour. setTextColor themes again only if the colour really differs.
        setTextColor(textColorInTheme(theme));
    }
}

// textColor_ serves here to notice a change; the theming itself asks the reader manager for the
// colour of the current theme.
void RXAttribtedTextView::setTextColor(const QColor& color) {
    if (color == textColor_) {
        return;
    }
    textColor_ = color;
    getAttributedStringThemed();
}

void RXAttribtedTextView::setHighlightWord(const QString& word) {
    if (word == highlightWord_) {
        return;
    }
    // An empty word removes the highlight: the next copy starts from the unthemed text, so no
    // earlier marking has to be undone.
    highlightWord_ = word;
    getAttributedStringThemed();
}

bool RXAttribtedTextView::needUpdateThemeColor() const {
    // The largest qint64 always counts as out of date, whatever theme the reader has now.
    return curTheme() == std::numeric_limits<qint64>::max() ||
           curTheme() != ReaderManager::sharedManager().readerTheme();
}

void RXAttribtedTextView::setBackgroundColor(const QColor& color) {
    platform::View::setBackgroundColor(color);
    updateBgMask();
}

// Keeps the layers in order from the bottom: texture tiles, mask, the book's own background, then
// labels and text. It runs again on colour changes and on iPad layouts, so both helper views are
// found by tag and reused instead of piling up.
void RXAttribtedTextView::updateBgMask() {
    const qint64 theme = ReaderManager::sharedManager().readerTheme();
    // A texture theme tiles its picture over the page colour (the picture's mean colour),
    // under the mask and under the book's own page background.
    const platform::Image pattern = ReaderManager::backgroundPatternInTheme(theme);
    platform::View* tiles = viewWithTag(kBgPatternTag);
    if (pattern.isNull()) {
        if (tiles) {
            tiles->removeFromSuperview();
        }
    } else {
        // The cast of a missing view gives null as well, so one check covers both a first call and
        // a view of another type under this tag.
        auto* view = dynamic_cast<platform::ImageView*>(tiles);
        if (!view) {
            view = new platform::ImageView(bounds());
            view->setAutoresizingMask(platform::View::FlexibleWidth |
                                      platform::View::FlexibleHeight);
            view->setTag(kBgPatternTag);
            view->setUserInteractionEnabled(false);
        }
        view->setImage(pattern.resizableImage(platform::EdgeInsets{}));
        // The insertion is repeated for an existing view too, which puts the tiles back under
        // anything placed at index 0 since.
        insertSubview(view, 0);
    }
    platform::View* mask = viewWithTag(kBgMaskTag);
    if (theme != kMaskedTextureTheme) {
        if (mask) {
            mask->removeFromSuperview();
            mask = nullptr;
        }
    } else {
        if (!mask) {
            auto* image =
                new platform::ImageView(platform::Image::named(QString::fromLatin1(kBgMaskImage)));
            image->setFrame(bounds());
            image->setAutoresizingMask(platform::View::FlexibleWidth |
                                       platform::View::FlexibleHeight);
            image->setTag(kBgMaskTag);
            image->setUserInteractionEnabled(false);
            mask = image;
        }
        // With tiles at index 0 the mask goes to 1, directly above them; without tiles it is the
        // lowest view itself.
        insertSubview(mask, pattern.isNull() ? 0 : 1);
    }
    // setAttributedString puts the book's background at index 0, where the tiles now are, so it is
    // lifted above the mask, or above the tiles if there is no mask.
    if (bgImgView_ && !pattern.isNull()) {
        insertSubviewAbove(bgImgView_, mask ? mask : viewWithTag(kBgPatternTag));
    }
}

// ---- Labels ----

platform::Label* RXAttribtedTextView::makeTitleLabel(bool chapter) {
    auto* label = new platform::Label(QRectF());
    if (chapter && isPhone()) {
        label->setFont(platform::systemFont(12));
        label->setTextAlignment(platform::TextAlignment::Natural);
    } else {
        label->setFont(platform::systemFont(QEBConstants::timelineFontSize()));
        label->setTextAlignment(chapter ? platform::TextAlignment::Right
                                        : platform::TextAlignment::Natural);
    }
    label->setBackgroundColor(Qt::transparent);
    insertSubviewBelow(label, contentView_);
    // The label's colour comes from this entry, so whoever removes the label has to remove the
    // entry as well, as setBookTitle and setChapterTitle do.
    changeableObjs()->push_back(ReaderThemeObj::target(label, &platform::Label::setTextColor,
                                                       ReaderManager::ReaderColorKeySecondaryText));
    return label;
}

void RXAttribtedTextView::setBookTitle(const QString& title) {
    // The label exists only while the setting asks for it. A call with the setting off takes down
    // an existing label together with its theme entry.
    if (shouldShowTitleLbl_) {
        if (!bookLbl_) {
            bookLbl_ = makeTitleLabel(false);
        }
        bookLbl_->setText(title);
    } else if (bookLbl_) {
        VNThemeObj::removeThemeObjWithTarget(*changeableObjs(), bookLbl_);
        bookLbl_->removeFromSuperview();
        bookLbl_ = nullptr;
    }
}

void RXAttribtedTextView::setChapterTitle(const QString& title) {
    if (shouldShowChapterLbl_) {
        if (!chapterLbl_) {
            chapterLbl_ = makeTitleLabel(true);
        }
        // The title is stored as given and converted only for display, so showChapterTitle can
        // start from it again whenever the script setting changes.
        chapterTitle_ = title;
        showChapterTitle();
    } else if (chapterLbl_) {
        VNThemeObj::removeThemeObjWithTarget(*changeableObjs(), chapterLbl_);
        chapterLbl_->removeFromSuperview();
        chapterLbl_ = nullptr;
    }
}

void RXAttribtedTextView::showChapterTitle() {
    if (!chapterLbl_) {
        return;
    }
    // The conversion works in place, so it is done on a copy; switching back to simplified
    // characters then needs no reverse conversion.
    QString shown = chapterTitle_;
    if (!ReaderManager::sharedManager().isSimplifiedMode()) {
        ChineseConverter::converterToHKChinese(shown);
    }
    chapterLbl_->setText(shown);
}

void RXAttribtedTextView::setShouldShowPageLbl(bool show) {
    shouldShowPageLbl_ = show;
    updateLabelVisibility();
}

void RXAttribtedTextView::refreshPageLbl(qint64 pageNumber) {
    if (pageNumber < 0) {
        pageLbl_->setText(QString());
        return;
    }
    // The format is applied without type checks at run time, so the two casts have to stay in step
    // with the length modifiers in kPageLabelFormat.
    pageLbl_->setText(QString::asprintf(kPageLabelFormat, long(pageNumber),
                                        static_cast<unsigned long>(totalPageCount_)));
}

// A label shows only if the setting allows it and the page doesn't hide it. The flags come from
// the installed text, so this has to run again after each new text as well as after a change of
// setting.
void RXAttribtedTextView::updateLabelVisibility() {
    const platform::AttributedString* string = attributedString();
    pageLbl_->setHidden(hiddenPageNo(string) || !shouldShowPageLbl_);
    const bool hideTitles = hiddenPageTitle(string);
    if (chapterLbl_) {
        chapterLbl_->setHidden(hideTitles || !shouldShowChapterLbl_);
    }
    if (bookLbl_) {
        bookLbl_->setHidden(hideTitles || !shouldShowTitleLbl_);
    }
}

void RXAttribtedTextView::addExtraView(platform::View* view) {
    if (!view) {
        return;
    }
    // A view that was already added is ignored, so it is listed once. resetContent removes all
    // listed views when the page gets other content.
    for (const QPointer<platform::View>& extra : extraViews_) {
        if (extra == view) {
            return;
        }
    }
    addSubview(view);
    extraViews_.emplace_back(view);
}

void RXAttribtedTextView::reLayoutContentView() {
    const ReaderManager& hub = ReaderManager::sharedManager();
    contentView_->setMScale(KXLineMarginScale{hub.lineHeightScale(), hub.paraMarginScale()});
    contentView_->setEdgeInsets(hub.pageInsets());
}

void RXAttribtedTextView::setAlpha(double alpha) {
    // Only the text fades; page colour, background picture and labels keep their opacity. alpha
    // reads the same value back.
    contentView_->setAlpha(alpha);
}

double RXAttribtedTextView::alpha() const {
    return contentView_->alpha();
}

// Derives the label frames from the text view's insets, so titles lie in the top margin and page
// number and battery in the bottom one.
void RXAttribtedTextView::layoutSubviews() {
    ReaderBaseView::layoutSubviews();
    const double width = bounds().width();
    const double height = bounds().height();
    const platform::EdgeInsets insets = contentView_->edgeInsets();
    const bool phone = isPhone();
    if (bookLbl_) {
        const double lh = platform::fontLineHeight(bookLbl_->font());
        // With a top inset of 60 and a line height of 17, half the free space is 21.5, rounded
        // down to 21, plus 2 gives y = 23. On a page 768 wide the title runs from 72 to 384.
        bookLbl_->setFrame(QRectF(72, floorf32((insets.top - lh) * 0.5) + 2, width * 0.5 - 72, lh));
    }
    if (chapterLbl_) {
        const double lh = platform::fontLineHeight(chapterLbl_->font());
        const double y = floorf32((insets.top - lh) * 0.5) + 2;
        // On a phone the chapter title takes the full text width. On an iPad it takes the right
        // half and ends 72 points before the edge: 384 to 696 on a page 768 wide.
        chapterLbl_->setFrame(phone ? QRectF(insets.left, y, width - insets.left - insets.right, lh)
                                    : QRectF(width * 0.5, y, width * 0.5 - 72, lh));
    }
    if (phone) {
        pageLbl_->setFrame(QRectF(insets.left, height - insets.bottom + 9,
                                  width - insets.left - insets.right, 15));
        // batteryFrame subtracts the page label's width, so this has to come after the label's
        // frame is set.
        if (batteryAndTime_) {
            batteryAndTime_->setFrame(batteryFrame());
        }
    } else {
        const double lh = platform::fontLineHeight(pageLbl_->font());
        pageLbl_->setFrame(QRectF(insets.left, height - insets.bottom + 15,
                                  width - insets.left - insets.right, lh));
        updateBgMask();
    }
    if (fillBookmarkView_) {
        // The bookmark keeps the size of its image and hangs from the top edge. On a phone page
        // 390 wide, an image 20 wide starts at 390 - 16 - 20 = 354.
        const QSizeF ribbon = fillBookmarkView_->image().size();
        fillBookmarkView_->setFrame(
            QRectF(width - (phone ? 16 : 24) - ribbon.width(), 0, ribbon.width(), ribbon.height()));
    }
}

// ---- Text view delegate ----

void RXAttribtedTextView::setDelegate(RXAttribtedTextViewDelegate* delegate) {
    // The new delegate has to be stored first, because answeredCalls consults it when the text
    // view asks again.
    delegate_.reset(delegate);
    // The text view reads which calls are answered when its delegate is set.
    contentView_->setDelegate(this);
}

unsigned RXAttribtedTextView::answeredCalls() const {
    // The page answers these two calls itself. Views for links and attachments are offered only if
    // the page's own delegate provides them, so the text view isn't promised views that nobody
    // makes.
    unsigned calls = AnswersDidDrawLayoutFrame | AnswersShouldDrawBackgroundForTextBlock;
    const RXAttribtedTextViewDelegate* target = delegate();
    const unsigned forwarded = target ? target->answeredCalls() : 0;
    if (forwarded & RXAttribtedTextViewDelegate::AnswersViewForLink) {
        calls |= AnswersViewForLink;
    }
    if (forwarded & RXAttribtedTextViewDelegate::AnswersViewForAttachment) {
        calls |= AnswersViewForAttachment;
    }
    return calls;
}

// This can run several times for one page, so contentDrawn is only a hint to look again;
// isContentDrawn gives the actual state.
void RXAttribtedTextView::attributedTextContentViewDidDrawLayoutFrame(KXAttributedTextContentView*,
                                                                      KXCoreTextLayoutFrame&,
                                                                      QPainter*) {
    // Drawing runs on the tile queue; the labels belong to the main thread.
    const QPointer<RXAttribtedTextView> self(this);
    platform::DispatchQueue::main()->async([self] {
        if (!self) {
            return;
        }
        self->updateLabelVisibility();
        // The tile being drawn lands in the content's cache by a main-queue call that the tile
        // queue posts after this one: told after it, the page is seen drawn.
        platform::DispatchQueue::main()->async([self] {
            if (self) {
                Q_EMIT self->contentDrawn();
            }
        });
    });
}

bool RXAttribtedTextView::isContentDrawn() const {
    // No pending tiles alone isn't enough, since that also holds before drawing has begun. At
    // least one tile must be cached, and the themed text must be installed.
    return isContentReady_ && contentView_ && contentView_->cachedTileCount() > 0 &&
           contentView_->pendingTileCount() == 0;
}

void RXAttribtedTextView::drawContentAhead() {
    // While theming is under way the text view still holds the previous text, so drawing ahead
    // would be wasted.
    if (isContentReady_ && contentView_) {
        contentView_->drawAhead();
    }
}

std::optional<bool> RXAttribtedTextView::attributedTextContentViewShouldDrawBackgroundForTextBlock(
    KXAttributedTextContentView*, const std::shared_ptr<KXTextBlock>&, const QRectF&, QPainter*,
    KXCoreTextLayoutFrame&) {
    return true;
}

platform::View* RXAttribtedTextView::attributedTextContentViewViewForLink(
    KXAttributedTextContentView* view, const QUrl& url, const QString& identifier,
    const QRectF& frame) {
    RXAttribtedTextViewDelegate* target = delegate();
    // The delegate is checked again because the text view goes by the answers it read earlier, and
    // the delegate may have gone since. Null means that no view is supplied.
    if (!target || !(target->answeredCalls() & RXAttribtedTextViewDelegate::AnswersViewForLink)) {
        return nullptr;
    }
    return target->attributedTextContentViewViewForLink(view, url, identifier, frame);
}

platform::View* RXAttribtedTextView::attributedTextContentViewViewForFootnote(
    KXAttributedTextContentView* view, const QUrl& url, const QString& identifier,
    const QRectF& frame) {
    RXAttribtedTextViewDelegate* target = delegate();
    // Footnotes have no flag of their own: a delegate that answers for links is asked for footnote
    // views as well, and must be ready for both.
    if (!target || !(target->answeredCalls() & RXAttribtedTextViewDelegate::AnswersViewForLink)) {
        return nullptr;
    }
    return target->attributedTextContentViewViewForFootnote(view, url, identifier, frame);
}

platform::View* RXAttribtedTextView::attributedTextContentViewViewForAttachment(
    KXAttributedTextContentView* view, const std::shared_ptr<KXTextAttachment>& attachment,
    const QRectF& frame) {
    RXAttribtedTextViewDelegate* target = delegate();
    // Attachments have their own flag, so a delegate can supply picture views without handling
    // links, or the other way round.
    if (!target ||
        !(target->answeredCalls() & RXAttribtedTextViewDelegate::AnswersViewForAttachment)) {
        return nullptr;
    }
    return target->attributedTextContentViewViewForAttachment(view, attachment, frame);
}
