// Text selection on the pages and the selection menu: a long press selects the sentence under
// the finger or, once the finger moves, draws a highlight; two handles move the ends of a
// selection, over the page edge onto one neighbour page of the same chapter; the menu makes a
// note or a highlight of it, shares, copies or looks it up.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/EpubContentViewContainer.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookNoteItem.h"
#include "epub/Chapter.h"
#include "epub/ChapterPagesInfo.h"
#include "epub/layout/NSAttributedStringKXCoreText.h"
#include "notes/NoteItemOperation.h"
#include "platform/core/Clock.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/LongPressGestureRecognizer.h"
#include "platform/views/Pasteboard.h"
#include "reader-tools/MagnifyGlassManager.h"
#include "reader-tools/TextSelectionEndBtn.h"
#include "ui/RXExtention.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

// What a selection holding nothing but an embedded object reads as.
constexpr char16_t kObjectReplacementCharacter = u'\uFFFC';
// The HUD's durations have no effect; the messages are timed by their text.
constexpr double kHudDuration = 1.5;

enum Handle { StartHandle = 0, EndHandle = 1 };

// A view that may become first responder: the edit menu then asks the controllers up its
// chain.
class MenuResponderView : public platform::View {
public:
    using platform::View::View;
    bool canBecomeFirstResponder() const override { return true; }
};

bool isWholePageObject(const QString& text) {
    return text == QString(QChar(kObjectReplacementCharacter));
}

} // namespace

TextSelectionEndBtn* ReadBookViewController::selectionBtn(int index) const {
    return index == StartHandle || index == EndHandle ? selectionBtns_[size_t(index)].data()
                                                      : nullptr;
}

// ---- Set-up ----

void ReadBookViewController::setupTextSelection() {
    if (!selectionBtns_[StartHandle]) {
        for (const int index : {StartHandle, EndHandle}) {
            auto* handle = new TextSelectionEndBtn(index == EndHandle);
            // The screen keeps its handles while they are out of the container.
            handle->setParent(this);
            selectionBtns_[size_t(index)] = handle;
        }
        MagnifyGlassManager::sharedView().setDelegate(this);
        platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
        center.addObserver(
            QString::fromLatin1(platform::MenuController::kDidShowMenuNotification), nullptr,
            [this](const platform::Notification& n) { onSharedMenuControllerDidShow(n); }, this);
        center.addObserver(
            QString::fromLatin1(platform::MenuController::kDidHideMenuNotification), nullptr,
            [this](const platform::Notification& n) { onSharedMenuControllerDidHide(n); }, this);
    }
    if (contentContainer_) {
        // Once per container, however often it is asked.
        contentContainer_->longPressGesture()->addTarget(
            this, &ReadBookViewController::handleContentLongPressGesture);
    }
}

bool ReadBookViewController::becomeFirstResponder() {
    if (!menuResponder_ && view()) {
        auto* responder = new MenuResponderView(QRectF());
        responder->setUserInteractionEnabled(false);
        view()->addSubview(responder);
        menuResponder_ = responder;
    }
    return menuResponder_ && menuResponder_->becomeFirstResponder();
}

void ReadBookViewController::setIsSelecting(bool selecting) {
    if (contentContainer_) {
        contentContainer_->selectingStateChanged(selecting);
    }
    isSelecting_ = selecting;
}

void ReadBookViewController::showLoupe(const QPointF& point, platform::View* view) {
    MagnifyGlassManager& loupe = MagnifyGlassManager::sharedView();
    if (loupe.isMagnifyingGlassShowing()) {
        loupe.updateMagnifyingGlassAtPoint(point);
    } else {
        loupe.addMagnifyingGlassAtPoint(point, view);
    }
}

void ReadBookViewController::endSelectionToolsForMove() {
    // The turns that carry a selection onto a neighbour page keep it.
    if (!isScrollingInTextSelect_) {
        deselectAll();
    }
    hideNoteStickPopover();
    MagnifyGlassManager::sharedView().removeMagnifyingGlass();
}

// ---- The long press ----

void ReadBookViewController::handleContentLongPressGesture(
    platform::GestureRecognizer* recognizer) {
    RXAttribtedTextView* page = pageViews_[1];
    if (isDisplayingEndPage() || isDisplayingErr() || isDisplayingCoverPage() || !page) {
        return;
    }
    const QPointF p = recognizer->locationInView(page);
    if (isSelecting_ && isLongPressedInSelectionBtns(recognizer)) {
        longPressedWhenIsSelecting(recognizer);
        return;
    }
    MagnifyGlassManager& loupe = MagnifyGlassManager::sharedView();
    switch (recognizer->state()) {
    case platform::GestureRecognizer::State::Began:
        selectType_ = SelectNone;
        lastLongPressedPos_ = p;
        loupe.addMagnifyingGlassAtPoint(recognizer->locationInView(view()), view());
        hideNoteStickPopover();
        page->refreshNotesLayer();
        break;
    case platform::GestureRecognizer::State::Changed:
        if (page->containMeaningFulText()) {
            const qreal distance = std::max(std::abs(lastLongPressedPos_.x() - p.x()),
                                            std::abs(lastLongPressedPos_.y() - p.y()));
            if (distance > kHighlightDistance) {
                if (selectType_ == SelectNone) {
                    deselectAll();
                    selectType_ = SelectHighlight;
                } else if (selectType_ == SelectHighlight) {
                    page->startToHighlight(lastLongPressedPos_);
                    onLongPressedWithHighlight(p);
                    hideBars();
                }
            }
        }
        showLoupe(recognizer->locationInView(view()), view());
        break;
    case platform::GestureRecognizer::State::Ended:
        if (page->containMeaningFulText()) {
            if (selectType_ == SelectNone) {
                selectType_ = SelectWithHandles;
                page->selectContentInLocation(p);
                setIsSelecting(true);
                showTextSelectionBtns();
            } else if (selectType_ == SelectHighlight) {
                addAllSelectionToNote(false, false);
            }
        }
        lastLongPressedPos_ = QPointF();
        loupe.removeMagnifyingGlass();
        break;
    default:
        loupe.removeMagnifyingGlass();
        break;
    }
}

bool ReadBookViewController::isLongPressedInSelectionBtns(platform::GestureRecognizer* recognizer) {
    if (recognizer->state() == platform::GestureRecognizer::State::Began) {
        const auto contains = [recognizer](TextSelectionEndBtn* handle) {
            return handle && handle->superview() &&
                   handle->frame().contains(recognizer->locationInView(handle->superview()));
        };
        isMovingSelectStartBtn_ = contains(selectionBtns_[StartHandle]);
        isMovingSelectEndBtn_ = contains(selectionBtns_[EndHandle]);
    }
    return isMovingSelectEndBtn_ || isMovingSelectStartBtn_;
}

void ReadBookViewController::longPressedWhenIsSelecting(platform::GestureRecognizer* recognizer) {
    switch (recognizer->state()) {
    case platform::GestureRecognizer::State::Began:
        isLongPressedInSelectionBtns(recognizer);
        break;
    case platform::GestureRecognizer::State::Ended:
        isMovingSelectStartBtn_ = false;
        isMovingSelectEndBtn_ = false;
        break;
    default:
        if (RXAttribtedTextView* page = pageViews_[1]) {
            TextSelectionEndBtn* handle =
                selectionBtns_[isMovingSelectStartBtn_ ? StartHandle : EndHandle];
            if (handle) {
                onSelectionBtnDrag(handle, recognizer->locationInView(page));
            }
        }
        break;
    }
}

void ReadBookViewController::onLongPressedWithHighlight(const QPointF& point) {
    if (RXAttribtedTextView* page = pageViews_[1]) {
        page->moveToHighLight(point, isSelectingOverPrev_);
    }
}

// ---- The handles ----

void ReadBookViewController::onSelectionBtnDrag(TextSelectionEndBtn* handle,
                                                platform::Event* event) {
    const platform::Touch* touch = event ? platform::anyTouch(event->allTouches()) : nullptr;
    RXAttribtedTextView* page = pageViews_[1];
    if (!touch || !page || !containerView_) {
        return;
    }
    if (touch->phase() == platform::Touch::Phase::Ended ||
        touch->phase() == platform::Touch::Phase::Cancelled) {
        MagnifyGlassManager::sharedView().removeMagnifyingGlass();
        showPopupMemuAfter(kMenuAfterHandleDragMs);
        return;
    }
    if (platform::View* holder = containerView_->superview()) {
        showLoupe(touch->locationInView(holder), holder);
    }
    onSelectionBtnDrag(handle, touch->locationInView(page));
}

void ReadBookViewController::onSelectionBtnDrag(TextSelectionEndBtn* handle,
                                                const QPointF& location) {
    hidePopupMemuAndClearCurrentNote();
    RXAttribtedTextView* page = pageViews_[1];
    if (isScrollingInTextSelect_ || !page || !handle) {
        return;
    }
    const qreal w = page->platform::View::frame().width();
    const qreal s = ReaderManager::sharedManager().pageInsets().right;
    const qreal x = location.x();
    const qreal y = location.y();
    const bool isEnd = handle->isAtEnd();
    if (x > w - s / 2) {
        if (isLastPageOfBook()) {
            return;
        }
        if (canSelectOverNext() && isEnd) {
            // The end grows onto the next page.
            turnPageForSelection(true, [this, w, s, y] {
                isSelectingOverNext_ = true;
                pageViews_[1]->moveSelectionEndTo(QPointF(w - s, y));
                RXAttribtedTextView* before = pageViews_[0];
                before->moveSelectionEndTo(QPointF(before->platform::View::frame().width(),
                                                   before->platform::View::frame().height()));
                placeSelectionBtn(EndHandle);
                selectionBtns_[StartHandle]->setHidden(true);
            });
        } else if (isSelectingOverPrev_ && !isEnd) {
            // The start follows the end onto the next page.
            turnPageForSelection(true, [this, y] {
                isSelectingOverPrev_ = false;
                pageViews_[1]->moveSelectionStartTo(QPointF(0, y));
                pageViews_[0]->clearSelection();
                placeSelectionBtn(StartHandle);
                placeSelectionBtn(EndHandle);
            });
        }
        return;
    }
    if (x < s / 2) {
        if (isAtBeginOfContent()) {
            return;
        }
        if (canSelectOverPrev() && !isEnd) {
            // The start grows onto the previous page.
            turnPageForSelection(false, [this, s, y] {
                isSelectingOverPrev_ = true;
                pageViews_[1]->moveSelectionStartTo(QPointF(s, y));
                pageViews_[2]->moveSelectionStartTo(QPointF(0, 0));
                placeSelectionBtn(StartHandle);
                selectionBtns_[EndHandle]->setHidden(true);
            });
        } else if (isSelectingOverNext_ && isEnd) {
            // The end follows the start onto the previous page.
            turnPageForSelection(false, [this, y] {
                isSelectingOverNext_ = false;
                pageViews_[2]->clearSelection();
                RXAttribtedTextView* shown = pageViews_[1];
                shown->moveSelectionEndTo(QPointF(shown->platform::View::frame().width(), y));
                placeSelectionBtn(StartHandle);
                placeSelectionBtn(EndHandle);
            });
        }
        return;
    }
    if (isEnd) {
        page->moveSelectionEndTo(location);
    } else {
        page->moveSelectionStartTo(location);
    }
    if (!isSelectingOverNext_) {
        placeSelectionBtn(StartHandle);
    }
    if (!isSelectingOverPrev_) {
        placeSelectionBtn(EndHandle);
    }
}

void ReadBookViewController::turnPageForSelection(bool forward, std::function<void()> then) {
    // A turn on its way would drop this one, and its completion with it.
    if (!contentContainer_ || contentContainer_->isTurning()) {
        return;
    }
    isScrollingInTextSelect_ = true;
    QPointer<ReadBookViewController> self(this);
    auto finished = [self, then = std::move(then)] {
        if (!self) {
            return;
        }
        self->isScrollingInTextSelect_ = false;
        // A jump or a tap may have ended the selection while the page turned.
        if (self->isSelecting_ && self->pageViews_[0] && self->pageViews_[1] &&
            self->pageViews_[2]) {
            then();
        }
    };
    if (forward) {
        contentContainer_->moveForwardAnimated(true, std::move(finished));
    } else {
        contentContainer_->moveBackwardAnimated(true, std::move(finished));
    }
}

bool ReadBookViewController::canSelectOverNext() const {
    const RXAttribtedTextView* next = pageViews_[2];
    return !isSelectingOverNext_ && next && next->chapterIdx() == curChapterID() &&
           !next->hasFullScreenImg();
}

bool ReadBookViewController::canSelectOverPrev() const {
    const RXAttribtedTextView* previous = pageViews_[0];
    return !isSelectingOverPrev_ && previous && previous->chapterIdx() == curChapterID() &&
           !previous->hasFullScreenImg();
}

void ReadBookViewController::placeSelectionBtn(int index) {
    TextSelectionEndBtn* handle = selectionBtns_[size_t(index)];
    RXAttribtedTextView* page = pageViews_[1];
    if (!handle || !page || !containerView_) {
        return;
    }
    if (handle->superview() != containerView_) {
        containerView_->addSubview(handle);
    }
    handle->setHidden(false);
    const bool start = index == StartHandle;
    const QPointF origin = start ? page->selectStartOrigin() : page->selectEndOrigin();
    handle->updateHeight(start ? page->selectStartFontSize() : page->selectEndFontSize(),
                         page->convertPointToView(origin, containerView_));
}

// ---- Handles and menu ----

void ReadBookViewController::showTextSelectionBtns() {
    RXAttribtedTextView* page = pageViews_[1];
    if (!page || page->rx_selectedRange().length == 0) {
        setIsSelecting(false);
        return;
    }
    if (isWholePageObject(selectedText())) {
        deselectAll();
        return;
    }
    if (!isSelectingOverNext_) {
        placeSelectionBtn(StartHandle);
    }
    if (!isSelectingOverPrev_) {
        placeSelectionBtn(EndHandle);
    }
    for (const QPointer<TextSelectionEndBtn>& handle : selectionBtns_) {
        if (handle) {
            handle->addTarget(this,
                              static_cast<void (ReadBookViewController::*)(TextSelectionEndBtn*,
                                                                           platform::Event*)>(
                                  &ReadBookViewController::onSelectionBtnDrag),
                              platform::Control::AllTouchEvents);
        }
    }
    platform::MenuController& menu = platform::MenuController::sharedMenuController();
    if (menu.isMenuVisible()) {
        menu.setMenuVisible(false, false);
    }
    const auto item = [](const char* title, const char* action) {
        return platform::MenuItem{QString::fromUtf8(title), QString::fromLatin1(action)};
    };
    menu.setMenuItems(
        {item(kMarkAsNoteTitle, kMarkAsNoteAction), item(kMarkAsQuoteTitle, kMarkAsQuoteAction),
         item(kMarkAsQuoteAndShareTitle, kMarkAsQuoteAndShareAction),
         item(kCopySelectionTitle, kCopySelectionAction), item(kLookupTitle, kLookupAction)});
    showPopupMemuAfter(kMenuAfterHandlesMs);
    hideBars();
}

void ReadBookViewController::showPopupMemuAfter(qint64 delayMs) {
    platform::Clock& clock = platform::Clock::current();
    clock.cancel(pendingMenu_);
    pendingMenu_ = 0;
    RXAttribtedTextView* page = pageViews_[1];
    if (!page) {
        return;
    }
    const QRectF rect = page->rectForRange(page->rx_selectedRange());
    pendingMenu_ = clock.schedule(
        delayMs,
        [this, rect] {
            pendingMenu_ = 0;
            showPopupMemu(rect);
        },
        this);
}

void ReadBookViewController::showPopupMemu(const QRectF& rect) {
    RXAttribtedTextView* page = pageViews_[1];
    if (!page || page->rx_selectedRange().length == 0) {
        return;
    }
    if (isWholePageObject(selectedText())) {
        deselectAll();
        return;
    }
    becomeFirstResponder();
    platform::MenuController& menu = platform::MenuController::sharedMenuController();
    menu.setTargetRect(rect, page);
    if (containerView_) {
        // A handle left behind by a turn goes back to its end of the selection.
        const QRectF pageFrame = page->convertRectToView(page->bounds(), containerView_);
        const auto outside = [&pageFrame](const TextSelectionEndBtn* handle) {
            return handle && !pageFrame.contains(handle->frame().topLeft());
        };
        if (outside(selectionBtns_[StartHandle]) && !isSelectingOverNext_) {
            placeSelectionBtn(StartHandle);
        }
        if (outside(selectionBtns_[EndHandle]) && !isSelectingOverPrev_) {
            placeSelectionBtn(EndHandle);
        }
    }
    if (menu.isMenuVisible()) {
        menu.update();
    } else {
        menu.setMenuVisible(true, true);
    }
}

void ReadBookViewController::hidePopupMemuAndClearCurrentNote() {
    currentOpNote_.reset();
    platform::MenuController& menu = platform::MenuController::sharedMenuController();
    if (menu.isMenuVisible()) {
        menu.setMenuVisible(false, true);
    }
}

bool ReadBookViewController::canPerformAction(const QString& action, QObject* sender) {
    (void)sender;
    static const QStringList actions = {QString::fromLatin1(kCopySelectionAction),
                                        QString::fromLatin1(kMarkAsNoteAction),
                                        QString::fromLatin1(kModifyNoteContentAction),
                                        QString::fromLatin1(kDeleteNoteAction),
                                        QString::fromLatin1(kMarkAsQuoteAction),
                                        QString::fromLatin1(kMarkAsQuoteAndShareAction),
                                        QString::fromLatin1(kMarkNotePublicAction),
                                        QString::fromLatin1(kCopyNoteQuoteAction),
                                        QString::fromLatin1(kChooseShareChannelAction),
                                        QString::fromLatin1(kShareNoteToSinaAction),
                                        QString::fromLatin1(kShareNoteToWXCircleAction),
                                        QString::fromLatin1(kShareNoteToWXAction),
                                        QString::fromLatin1(kLookupAction)};
    return actions.contains(action);
}

void ReadBookViewController::performAction(const QString& action, QObject* sender) {
    using Action = void (ReadBookViewController::*)(QObject*);
    static const std::map<QString, Action> actions = {
        {QString::fromLatin1(kCopySelectionAction), &ReadBookViewController::copySelection},
        {QString::fromLatin1(kMarkAsNoteAction), &ReadBookViewController::markAsNote},
        {QString::fromLatin1(kModifyNoteContentAction), &ReadBookViewController::modifyNoteContent},
        {QString::fromLatin1(kDeleteNoteAction),
         static_cast<Action>(&ReadBookViewController::deleteNote)},
        {QString::fromLatin1(kMarkAsQuoteAction), &ReadBookViewController::markAsQuote},
        {QString::fromLatin1(kMarkAsQuoteAndShareAction),
         &ReadBookViewController::markAsQuoteAndShare},
        {QString::fromLatin1(kMarkNotePublicAction), &ReadBookViewController::markNotePublic},
        {QString::fromLatin1(kCopyNoteQuoteAction), &ReadBookViewController::copyNoteQuote},
        {QString::fromLatin1(kChooseShareChannelAction),
         &ReadBookViewController::chooseShareChannel},
        {QString::fromLatin1(kShareNoteToSinaAction), &ReadBookViewController::shareNoteToSina},
        {QString::fromLatin1(kShareNoteToWXCircleAction),
         &ReadBookViewController::shareNoteToWXCircle},
        {QString::fromLatin1(kShareNoteToWXAction), &ReadBookViewController::shareNoteToWX},
        {QString::fromLatin1(kLookupAction), &ReadBookViewController::lookup}};
    if (const auto found = actions.find(action); found != actions.end()) {
        (this->*found->second)(sender);
    }
}

// ---- Ending a selection and its text ----

void ReadBookViewController::deselectAll() {
    for (const QPointer<RXAttribtedTextView>& page : pageViews_) {
        if (page) {
            page->clearSelection();
        }
    }
    for (const QPointer<TextSelectionEndBtn>& handle : selectionBtns_) {
        if (handle) {
            handle->removeTarget(this);
            handle->removeFromSuperview();
        }
    }
    if (selectType_ == SelectWithHandles) {
        selectType_ = SelectNone;
    }
    setIsSelecting(false);
    isMovingSelectEndBtn_ = false;
    isMovingSelectStartBtn_ = false;
    isSelectingOverNext_ = false;
    isSelectingOverPrev_ = false;
    // A turn the container dropped never reports back: a new selection starts unblocked.
    isScrollingInTextSelect_ = false;
    hidePopupMemuAndClearCurrentNote();
    MagnifyGlassManager& loupe = MagnifyGlassManager::sharedView();
    if (loupe.isMagnifyingGlassShowing()) {
        loupe.removeMagnifyingGlass();
    }
}

std::optional<ReadBookViewController::KeptSelection> ReadBookViewController::keptSelection() const {
    KeptSelection kept;
    for (const QPointer<RXAttribtedTextView>& page : pageViews_) {
        const platform::TextRange range = page ? page->rx_selectedRange() : platform::TextRange{};
        if (range.length > 0) {
            kept.parts.push_back({page->chapterIdx(), page->offsetInChapter(), range.location,
                                  range.location + range.length - 1, page->selectStyle()});
        }
    }
    if (kept.parts.empty()) {
        return std::nullopt;
    }
    kept.type = selectType_;
    kept.selecting = isSelecting();
    kept.overNext = isSelectingOverNext_;
    kept.overPrev = isSelectingOverPrev_;
    return kept;
}

void ReadBookViewController::restoreSelection(const KeptSelection& kept) {
    bool shown = false;
    for (const QPointer<RXAttribtedTextView>& page : pageViews_) {
        const platform::AttributedString* string = page ? page->attributedString() : nullptr;
        if (!string) {
            continue;
        }
        for (const KeptSelection::Part& part : kept.parts) {
            if (part.chapterIdx != page->chapterIdx() ||
                part.pageOffset != page->offsetInChapter() || part.last >= string->length()) {
                continue;
            }
            page->setSelectStyle(part.style);
            page->setSelectStartCharIndex(part.first);
            page->setSelectEndCharIndex(part.last);
            page->refreshSelectionLayer();
            shown = shown || page == pageViews_[1];
        }
    }
    if (!shown || !kept.selecting) {
        return;
    }
    selectType_ = kept.type;
    isSelectingOverNext_ = kept.overNext;
    isSelectingOverPrev_ = kept.overPrev;
    setIsSelecting(true);
    showTextSelectionBtns();
}

QString ReadBookViewController::selectedText() const {
    QString text;
    for (const QPointer<RXAttribtedTextView>& page : pageViews_) {
        if (page) {
            text += page->rx_selectedPlainText();
        }
    }
    return text.trimmed();
}

// ---- The menu's actions ----

bool ReadBookViewController::allowAddNoteOrDropSelection() {
    if (allowAddNote()) {
        return true;
    }
    deselectAll();
    hideNoteStickPopover();
    return false;
}

// Both check the login where the note is made.
void ReadBookViewController::markAsQuote(QObject*) {
    addAllSelectionToNote(false, false);
}

void ReadBookViewController::markAsQuoteAndShare(QObject*) {
    addAllSelectionToNote(false, true);
}

void ReadBookViewController::markAsNote(QObject*) {
    if (!allowAddNoteOrDropSelection()) {
        return;
    }
    RXAttribtedTextView* page = pageViews_[1];
    const qsizetype length = page ? page->rx_selectedRange().length : 0;
    // Points inside the first and the last character, half way down their lines.
    const QPointF start =
        page ? page->selectStartOrigin() + QPointF(1, page->selectStartFontSize() / 2) : QPointF();
    const QPointF end =
        page ? page->selectEndOrigin() + QPointF(-1, page->selectEndFontSize() / 2) : QPointF();
    addAllSelectionToNote(true, false);
    deselectAll();
    hideNoteStickPopover();
    // The quoted words stay marked while the editor is open.
    if (page && length != 0) {
        page->startToHighlight(start);
        page->moveToHighLight(end, false);
    }
}

void ReadBookViewController::copySelection(QObject*) {
    const QString text = selectedText();
    if (!text.isEmpty()) {
        platform::Pasteboard::generalPasteboard().setString(text);
    }
    deselectAll();
}

// ---- Making the note ----

void ReadBookViewController::addAllSelectionToNote(bool openEditor, bool andShowShareMenus) {
    if (!allowAddNoteOrDropSelection()) {
        return;
    }
    RXAttribtedTextView* const views[] = {pageViews_[0], pageViews_[1], pageViews_[2]};
    if (!views[0] || !views[1] || !views[2]) {
        return;
    }
    const platform::TextRange r0 = views[0]->rx_selectedRange();
    const platform::TextRange r1 = views[1]->rx_selectedRange();
    const platform::TextRange r2 = views[2]->rx_selectedRange();
    const qint64 o0 = qint64(views[0]->offsetInChapter());
    const qint64 o1 = qint64(views[1]->offsetInChapter());
    const qint64 o2 = qint64(views[2]->offsetInChapter());
    qint64 start = 0;
    qint64 length = 0;
    bool oneChapter = true;
    if (r0.length != 0) {
        // The selection starts on the previous page.
        oneChapter = views[0]->chapterIdx() == views[1]->chapterIdx();
        start = o0 + r0.location;
        length = o1 + (r1.length == 0 ? 0 : r1.location + r1.length) - start;
    } else if (r1.length == 0) {
        return;
    } else {
        start = o1 + r1.location;
        if (r2.length != 0) {
            // The selection ends on the next page, wherever there its part begins.
            oneChapter = views[2]->chapterIdx() == views[1]->chapterIdx();
            length = o2 + r2.location + r2.length - start;
        } else {
            length = r1.length;
        }
    }
    if (!oneChapter) {
        RXExtention::showErrorWithStatusDuration(
            platform::localizedString(QString::fromLatin1(kOverspanChaptersError)), kHudDuration);
        deselectAll();
        return;
    }
    if (length <= 0) {
        return;
    }
    const std::shared_ptr<EPub> book = epub();
    const qint64 chapterIdx = views[1]->chapterIdx();
    const std::shared_ptr<Chapter> chapter =
        book ? book->chapterWithChapterID(chapterIdx) : nullptr;
    const std::shared_ptr<BookNoteItem> note = chapter ? generateNote(nullptr) : nullptr;
    if (!note) {
        return;
    }
    note->setUpdateDt(platform::Clock::current().now());
    note->setChapterID(chapterIdx);
    note->setChapterItemRef(chapter->itemRef());
    const platform::TextRange first = chapter->paraPositionWithOffsetInChapter(start);
    note->setStartParaIdx(quint64(first.location));
    note->setStartOffsetInPara(quint64(first.length));
    const platform::TextRange last = chapter->paraPositionWithOffsetInChapter(start + length);
    note->setEndParaIdx(quint64(last.location));
    note->setEndOffsetInPara(quint64(last.length));
    if (const auto text = chapter->pagesInfo()->attriStr()) {
        const qint64 total = text->length();
        const qint64 from = std::min(start, total);
        note->setDigest(NSAttributedStringKXCoreText::plainTextString(text->substring(
            platform::TextRange{qsizetype(from), qsizetype(std::min(length, total - from))})));
    }

    NoteItemOperation operation(chapter);
    operation.startToMerge(note);
    const std::shared_ptr<BookNoteItem> merged = operation.mergedNoteItem();
    if (!merged) {
        return;
    }
    if (openEditor) {
        showAddNewNoteModifyPopup(merged, operation.toDeleteNotes());
        return;
    }
    // The notes it replaces go in the same change that stores it.
    if (!storeMergedNote(chapter, merged, operation.toDeleteNotes())) {
        return;
    }
    setNeedsDisplayNotes(merged->chapterID());
    if (merged->allowedToShare() && canSyncNotes()) {
        syncNotesWithoutFetching();
    }
    if (andShowShareMenus) {
        platform::Clock::current().schedule(
            kShareOfferDelayMs,
            [this, merged] {
                // A note menu opened meanwhile keeps its own subject.
                if (currentOpNote_) {
                    return;
                }
                currentOpNote_ = merged;
                chooseShareChannel(nullptr);
            },
            this);
    }
}

// ---- The loupe and the menu's notifications ----

bool ReadBookViewController::shouldAutoHideMagnifyGlass(MagnifyGlassManager*) {
    return !isSelecting_ && selectType_ != SelectHighlight;
}

void ReadBookViewController::onSharedMenuControllerDidShow(const platform::Notification&) {
    MagnifyGlassManager::sharedView().removeMagnifyingGlass();
}

void ReadBookViewController::onSharedMenuControllerDidHide(const platform::Notification&) {}
