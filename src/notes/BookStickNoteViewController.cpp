/*
 * Shows a list of book notes on a popover card, one at a time, with paging, own-note actions and
 * likes. loadView builds the parts; refreshView then lays out the note at curNoteIndex_, through
 * layoutOwnNote or layoutImportedNote, and fits card, view and popover to its text. Paging and
 * updateNote change the index or the list and call refreshView again. Share, delete, edit and
 * comment go to the delegate, while likes are sent from here. The like state and a fresh guid come
 * from fetchNoteRecommendedStatus, whose request sits in the controller's one request slot and is
 * cancelled before a like is sent.
 */
#include "src/notes/BookStickNoteViewController.h"

#include "src/app/RightSlideViewController.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/controller/bookshelf/read/NotePageLocationInfo.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/net/RXRequest.h"
#include "src/net/RequestScreenErrors.h"
#include "src/net/ServerReply.h"
#include "src/notes/NoteStickPopoverDelegate.h"
#include "src/ui/DuoStateButton.h"
#include "src/ui/HorizontalSeperatorLine.h"
#include "src/util/DateUtil.h"
#include "src/util/NetworkUtil.h"
#include "src/util/PrintfFormat.h"

#include "platform/components/PopoverPresenter.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"
#include "platform/views/View.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

// Runs of carriage returns, line feeds and line separators show as one line break.
const QRegularExpression kLineBreakRuns(QStringLiteral("[\\r\\n\\x{2028}]+"));
const QColor kNoteTextColor = QColor::fromRgbF(68 / 255.0, 68 / 255.0, 68 / 255.0);
const QColor kHighlightTextColor = QColor::fromRgbF(0.6, 0.6, 0.6);
const QColor kNameColor = QColor::fromRgbF(0.2, 0.2, 0.2);
const QColor kPageNumberColor = QColor::fromRgbF(0.4, 0.4, 0.4);
constexpr double kLineSpacingRate = 0.3;
// The laid-out text is a little taller than its lines, so the last line never touches the
// scroll view's edge.
constexpr double kTextHeightPad = 5;
// Between the avatar row and the text of another reader's note.
constexpr double kAvatarRowHeight = 40;
// An unlike shrinks the button itself from this factor back to 1; a like blows a copy of it up
// from 1 to the factor below.
constexpr double kUnlikeStartScale = 2;
constexpr double kLikeEndScale = 2.5;

// The card as it is built: the text area at the top (own notes: text only; other readers'
// notes: avatar, name, like and comment over the text), a row of action buttons, and the
// paging row at the bottom.
constexpr double kTextAreaX = 5;
constexpr double kTextAreaY = 5;
constexpr double kContentFontSize = 15;
constexpr double kNameFontSize = 14;
constexpr double kPageNumberFontSize = 13;
constexpr double kRowButtonSide = 40;
constexpr double kPagingButtonWidth = 60;
constexpr int kActionCount = 3;

// The images of the card's own buttons.
constexpr char kPrivateImage[] = "Btn_Note_Private";
constexpr char kPublicImage[] = "Btn_Note_Public";
constexpr char kDeleteImage[] = "Btn_Note_Delete";
constexpr char kEditImage[] = "Btn_Note_Edit";
constexpr char kCommentImage[] = "Btn_Note_Comment";
constexpr char kPreviousImage[] = "Btn_Note_Previous";
constexpr char kNextImage[] = "Btn_Note_Next";

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

platform::Button* imageButton(const QRectF& frame, const char* image) {
    auto* button = new platform::Button(platform::Button::Type::Custom, frame);
    button->setImage(platform::Image::named(text(image)));
    return button;
}

platform::Label* label(const QRectF& frame, qreal fontSize, const QColor& color) {
    auto* made = new platform::Label(frame);
    made->setFont(platform::systemFont(fontSize));
    made->setTextColor(color);
    made->setBackgroundColor(Qt::transparent);
    return made;
}

QTransform scaled(double factor) {
    return QTransform::fromScale(factor, factor);
}

} // namespace

// A null argument is replaced by an empty page info, so the other methods can use notePageInfo_
// without a test. With no notes in it, currentNote returns null and refreshView does nothing.
BookStickNoteViewController::BookStickNoteViewController(
    std::shared_ptr<NotePageLocationInfo> notePageInfo, QObject* parent)
    : WithRXRequestViewController(parent)
    , notePageInfo_(notePageInfo ? std::move(notePageInfo)
                                 : std::make_shared<NotePageLocationInfo>()) {}

BookStickNoteViewController::~BookStickNoteViewController() = default;

// The delegate is optional: the methods that use it test delegate_.get() for null first.
void BookStickNoteViewController::setDelegate(NoteStickPopoverDelegate* delegate) {
    delegate_.reset(delegate);
}

// The index is signed and checked at both ends before the cast to size_t, so an empty list or an
// index past its end gives null instead of reading outside the vector.
std::shared_ptr<BookNoteItem> BookStickNoteViewController::currentNote() const {
    const NotePageLocationInfo::Notes& notes = notePageInfo_->notes();
    if (curNoteIndex_ < 0 || curNoteIndex_ >= qint64(notes.size())) {
        return nullptr;
    }
    return notes[size_t(curNoteIndex_)];
}

// ---- Building ----

void BookStickNoteViewController::loadView() {
    // These frames are starting values for the tallest layout: a full text area, the action row
    // and the paging row. refreshView later moves the rows up and shortens the card when the text
    // or the note's kind needs less.
    const double textWidth = kCardWidth - 2 * kTextAreaX;
    const double blockHeight = 2 * kTextAreaY + kTextAreaHeight;
    const double cardHeight = blockHeight + 2 * kButtonRowHeight;

    // The popover's content: the card with the popover's margin around it.
    auto* root = new platform::View(
        QRectF(0, 0, kCardWidth + 2 * kPopoverMargin, cardHeight + 2 * kPopoverMargin));
    setView(root);
    auto* card = new platform::View(QRectF(kPopoverMargin, kPopoverMargin, kCardWidth, cardHeight));
    card->setBackgroundColor(Qt::transparent);
    root->addSubview(card);
    cardView_ = card;

    auto* scroll =
        new platform::ScrollView(QRectF(kTextAreaX, kTextAreaY, textWidth, kTextAreaHeight));
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setBackgroundColor(Qt::transparent);
    card->addSubview(scroll);
    contentScrollView_ = scroll;

    auto* avatar = new UserAvatarBtn(QRectF(0, 0, kAvatarSide, kAvatarSide));
    scroll->addSubview(avatar);
    avatarView_ = avatar;
    // Like and comment take the last two 40-wide slots of the row; the name gets what is left
    // after the avatar and a gap of 10.
    const double rowRight = textWidth - 2 * kRowButtonSide;
    auto* name = label(QRectF(kAvatarSide + 10, 0, rowRight - kAvatarSide - 10, kAvatarSide),
                       kNameFontSize, kNameColor);
    scroll->addSubview(name);
    nameLbl_ = name;
    auto* like = new DuoStateButton(platform::Button::Type::Custom,
                                    QRectF(rowRight, 0, kRowButtonSide, kAvatarSide));
    scroll->addSubview(like);
    recommendBtn_ = like;
    auto* comment = imageButton(QRectF(rowRight + kRowButtonSide, 0, kRowButtonSide, kAvatarSide),
                                kCommentImage);
    scroll->addSubview(comment);
    commentBtn_ = comment;

    auto* content =
        label(QRectF(0, 0, textWidth, kTextAreaHeight), kContentFontSize, kNoteTextColor);
    content->setNumberOfLines(0);
    content->setLineBreakMode(platform::LineBreakMode::WordWrap);
    scroll->addSubview(content);
    contentLbl_ = content;

    const double actionWidth = kCardWidth / kActionCount;
    auto* share = imageButton(QRectF(0, blockHeight, actionWidth, kButtonRowHeight), kPrivateImage);
    // The selected state stands for a shared note. The same picture is set for selected plus
    // highlighted, so a shared note's button keeps its public picture while it is pressed.
    share->setImage(platform::Image::named(text(kPublicImage)), platform::Control::StateSelected);
    share->setImage(platform::Image::named(text(kPublicImage)),
                    platform::Control::StateSelected | platform::Control::StateHighlighted);
    auto* remove =
        imageButton(QRectF(actionWidth, blockHeight, actionWidth, kButtonRowHeight), kDeleteImage);
    auto* edit = imageButton(QRectF(2 * actionWidth, blockHeight, actionWidth, kButtonRowHeight),
                             kEditImage);
    for (platform::Button* action : {share, remove, edit}) {
        card->addSubview(action);
    }
    shareBtn_ = share;
    deleteBtn_ = remove;
    editBtn_ = edit;

    auto* line =
        new HorizontalSeperatorLine(QRectF(0, cardHeight - kButtonRowHeight, kCardWidth, 1));
    line->setLinePositionIsTop(true);
    card->addSubview(line);
    seperatorLine_ = line;

    auto* paging =
        new platform::View(QRectF(0, cardHeight - kButtonRowHeight, kCardWidth, kButtonRowHeight));
    paging->setBackgroundColor(Qt::transparent);
    auto* previous =
        imageButton(QRectF(0, 0, kPagingButtonWidth, kButtonRowHeight), kPreviousImage);
    auto* next = imageButton(
        QRectF(kCardWidth - kPagingButtonWidth, 0, kPagingButtonWidth, kButtonRowHeight),
        kNextImage);
    auto* number =
        label(QRectF(kPagingButtonWidth, 0, kCardWidth - 2 * kPagingButtonWidth, kButtonRowHeight),
              kPageNumberFontSize, kPageNumberColor);
    number->setTextAlignment(platform::TextAlignment::Center);
    // The element type is spelled out because the parts are buttons and a label; a bare braced
    // list of different pointer types would not compile.
    for (platform::View* part : std::initializer_list<platform::View*>{previous, number, next}) {
        paging->addSubview(part);
    }
    card->addSubview(paging);
    pageControlView_ = paging;
    pageNumberLbl_ = number;
    preNoteBtn_ = previous;
    nextNoteBtn_ = next;

    using Self = BookStickNoteViewController;
    share->addTarget(this, &Self::onShareBtnPressed, platform::Control::TouchUpInside);
    remove->addTarget(this, &Self::onDeleteBtnPressed, platform::Control::TouchUpInside);
    edit->addTarget(this, &Self::onTapEditBtn, platform::Control::TouchUpInside);
    comment->addTarget(this, &Self::onTapCommentBtn, platform::Control::TouchUpInside);
    like->addTarget(this, &Self::onTapRecommendBtn, platform::Control::TouchUpInside);
    previous->addTarget(this, &Self::onTapPreNoteBtn, platform::Control::TouchUpInside);
    next->addTarget(this, &Self::onTapNextNoteBtn, platform::Control::TouchUpInside);
}

void BookStickNoteViewController::viewDidLoad() {
    WithRXRequestViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::transparent);
    // layoutOwnNote places these buttons by hand, so they must not also shift by themselves when
    // the card changes its height.
    for (platform::Button* action : {shareBtn_.data(), deleteBtn_.data(), editBtn_.data()}) {
        action->setAutoresizingMask(platform::View::AutoresizingNone);
    }
    recommendBtn_->setupOffStateImageOnStateImage(text(kUnlikeImage), text(kLikeImage));
    // Must be read before the first refreshView. That call shrinks the scroll view to the text of
    // the note shown, and a height taken afterwards would cap longer notes at the size of a
    // shorter one.
    maxTextViewHeight_ = contentScrollView_->frame().height();
    fetchStatusOfCurrentImportedNote();
    refreshView();
}

// Loading the view first matters: cardView_ is made in loadView, and viewDidLoad has by then
// fitted the card to the current note. The sum is the same one refreshView hands to the popover.
QSizeF BookStickNoteViewController::caculateContentPopoverSize() {
    loadViewIfNeeded();
    const QSizeF size = cardView_->frame().size();
    return QSizeF(size.width() + 2 * kPopoverMargin, size.height() + 2 * kPopoverMargin);
}

// Swaps in a new object for the note at idx; a null note or an index past the end changes nothing.
// The layout that follows is that of the current note, even when idx is another one, and it also
// enables the share button of an own note again.
void BookStickNoteViewController::updateNote(const std::shared_ptr<BookNoteItem>& note,
                                             quint64 idx) {
    NotePageLocationInfo::Notes& notes = notePageInfo_->notes();
    if (!note || idx >= notes.size()) {
        return;
    }
    notes[idx] = note;
    if (note->isImported()) {
        fetchNoteRecommendedStatus(note);
    }
    refreshView();
}

// ---- Layout ----

void BookStickNoteViewController::refreshView() {
    // Before the view is loaded the labels and the scroll view do not exist, so a call that early
    // ends here; viewDidLoad makes up for it with its own call.
    const std::shared_ptr<BookNoteItem> note = currentNote();
    if (!note || !isViewLoaded()) {
        return;
    }
    platform::Label* content = contentLbl_;
    platform::ScrollView* scroll = contentScrollView_;

    // A note without text is a bare highlight: the card then shows the date of its last update in
    // a lighter grey in place of the content.
    const bool highlightOnly = note->isContentEmpty();
    // The replacement works on a copy, so the note keeps its own line breaks. For example
    // \"a\\r\\n\\r\\nb\" is shown as \"a\\nb\", without the blank line.
    platform::StyledText styled(
        highlightOnly
            ? PrintfFormat::format(kHighlightedAtFormat,
                                   {DateUtil::getStringPresetation(note->updateDt(), false)})
            : QString(note->noteContent()).replace(kLineBreakRuns, QStringLiteral("\n")));
    // Spacing follows the font: at size 15 it is 0.3 * 15 = 4.5. It has to be set before the text
    // goes to the label, since the measuring below depends on it.
    styled.lineSpacing = kLineSpacingRate * platform::fontSize(content->font());
    content->setTextColor(highlightOnly ? kHighlightTextColor : kNoteTextColor);
    content->setAttributedText(styled);

    const QRectF labelFrame = content->frame();
    const double textHeight =
        content->sizeThatFits(QSizeF(labelFrame.width(), 0)).height() + kTextHeightPad;
    const bool imported = notePageInfo_->isImported();
    // Worked example with text measured at 60: the label is 65 high. An own note starts at 0, so
    // its content is 65; another reader's starts at 40, under the avatar row, which makes 105. If
    // the cap allows, the text block adds 5 above and below: 75 or 115.
    const double labelY = imported ? kAvatarRowHeight : 0;
    if (imported) {
        avatarView_->setFrame(QRectF(0, 0, kAvatarSide, kAvatarSide));
    }
    content->setFrame(QRectF(labelFrame.x(), labelY, labelFrame.width(), textHeight));
    const double contentHeight = labelY + textHeight;
    // Text over the cap keeps its full content height and scrolls inside the capped area; shorter
    // text shrinks the area, and the card with it.
    const double areaHeight = std::min(maxTextViewHeight_, contentHeight);
    scroll->setContentSize(QSizeF(labelFrame.width(), contentHeight));

    platform::View* card = cardView_;
    const QRectF scrollFrame = scroll->frame();
    scroll->setFrame(QRectF(scrollFrame.x(), scrollFrame.y(),
                            card->frame().width() - 2 * scrollFrame.x(), areaHeight));
    const double textBlockHeight = 2 * scrollFrame.y() + areaHeight;

    // Both layouts show and hide their own set of parts and return the card's full height, from
    // which the last row is placed below.
    const double height = imported ? layoutImportedNote(*note, textBlockHeight)
                                   : layoutOwnNote(*note, textBlockHeight);
    // The separator and the paging row sit on the card's last row.
    const double lastRowY = height - kButtonRowHeight;
    seperatorLine_->setFrame(QRectF(QPointF(0, lastRowY), seperatorLine_->frame().size()));
    pageControlView_->setFrame(QRectF(QPointF(0, lastRowY), pageControlView_->frame().size()));

    const QRectF cardFrame = card->frame();
    card->setFrame(QRectF(cardFrame.topLeft(), QSizeF(cardFrame.width(), height)));
    // The card keeps its corner and width, so the root view and the popover differ from it by one
    // margin on each side.
    const QSizeF popoverSize(cardFrame.width() + 2 * kPopoverMargin, height + 2 * kPopoverMargin);
    view()->setFrame(QRectF(view()->frame().topLeft(), popoverSize));
    setPopoverContentSize(popoverSize);
}

// Layout for another reader's note: no action row, so the height is the text block alone for a
// single note, or the text block plus the paging row when there are several.
double BookStickNoteViewController::layoutImportedNote(const BookNoteItem& note,
                                                       double textBlockHeight) {
    for (platform::Button* action : {shareBtn_.data(), deleteBtn_.data(), editBtn_.data()}) {
        action->setHidden(true);
    }
    for (platform::View* part : std::initializer_list<platform::View*>{
             avatarView_, nameLbl_, commentBtn_, recommendBtn_}) {
        part->setHidden(false);
    }
    // The stored author comes first and the delegate is asked when the database has none. If
    // neither knows the author, the name is empty and the avatar gets an empty address with the
    // placeholder picture.
    std::shared_ptr<RXUser> author =
        RXDBManager::sharedInstance().userWithImportNotes(note.authorID());
    if (!author) {
        if (NoteStickPopoverDelegate* delegate = delegate_.get()) {
            author = delegate->userForPoppedNote(currentNote());
        }
    }
    nameLbl_->setText(author ? author->nickName() : QString());
    avatarView_->setImageWithURLPlaceholderImage(author ? author->avatarURL() : QUrl(),
                                                 platform::Image::named(text(kAvatarPlaceholder)));
    recommendBtn_->setIsOnState(note.isRecommendedByMySelf());
    // With a single note there is nothing to page to, and no action row for the separator to sit
    // on, so both are hidden.
    if (notePageInfo_->notes().size() < 2) {
        seperatorLine_->setHidden(true);
        pageControlView_->setHidden(true);
        return textBlockHeight;
    }
    seperatorLine_->setHidden(false);
    showPageNumber();
    return textBlockHeight + kButtonRowHeight;
}

// Layout for the reader's own note: the action row always follows the text, so a single note is
// one row taller than its text block and several notes are two rows taller. With a single note the
// first separator lies over the action row, with several it lies over the paging row.
double BookStickNoteViewController::layoutOwnNote(const BookNoteItem& note,
                                                  double textBlockHeight) {
    for (platform::Button* action : {shareBtn_.data(), deleteBtn_.data(), editBtn_.data()}) {
        action->setHidden(false);
        const QRectF frame = action->frame();
        action->setFrame(QRectF(QPointF(frame.x(), textBlockHeight), frame.size()));
    }
    // Selected shows the public picture. Enabling here ends the wait that onShareBtnPressed began,
    // so the button can be tapped again once the new state is on screen.
    shareBtn_->setSelected(note.allowedToShare());
    shareBtn_->setEnabled(true);
    for (platform::View* part : std::initializer_list<platform::View*>{
             avatarView_, nameLbl_, commentBtn_, recommendBtn_}) {
        part->setHidden(true);
    }
    seperatorLine_->setHidden(false);
    if (notePageInfo_->notes().size() < 2) {
        pageControlView_->setHidden(true);
        return textBlockHeight + kButtonRowHeight;
    }
    // Needed when both rows are shown, because the first separator has then moved down to the
    // paging row. It is made once and moved on later layouts.
    if (!seperatorLine2_) {
        auto* line = new HorizontalSeperatorLine(QRectF(0, 0, seperatorLine_->frame().width(), 1));
        line->setLinePositionIsTop(true);
        cardView_->addSubview(line);
        seperatorLine2_ = line;
    }
    // Over the action row, wherever the text of the note shown puts it.
    seperatorLine2_->setFrame(QRectF(QPointF(0, textBlockHeight), seperatorLine2_->frame().size()));
    showPageNumber();
    return textBlockHeight + 2 * kButtonRowHeight;
}

void BookStickNoteViewController::showPageNumber() {
    pageControlView_->setHidden(false);
    // The index counts from 0 and the reader sees it from 1: index 0 of three notes gives the
    // numbers 1 and 3.
    pageNumberLbl_->setText(PrintfFormat::format(
        kPageNumberFormat, {curNoteIndex_ + 1, qint64(notePageInfo_->notes().size())}));
}

void BookStickNoteViewController::setPopoverContentSize(const QSizeF& size) {
    // The preferred size is set in any case; the popover is told directly as well when it is this
    // controller's parent. With another parent, or none, the cast gives null and that step is
    // skipped.
    setPreferredContentSize(size);
    // The popover that shows the card keeps it as its content (its QObject child).
    if (auto* popover = qobject_cast<platform::PopoverPresenter*>(parent())) {
        popover->setPopoverContentSize(size);
    }
}

// ---- Paging ----

void BookStickNoteViewController::onTapPreNoteBtn(platform::Control*) {
    // Stops at the first note; paging does not wrap around.
    if (curNoteIndex_ <= 0) {
        return;
    }
    --curNoteIndex_;
    // Asks for the new note's like state before showing it. The card appears at once with the
    // state the note already holds, and the reply corrects the button later.
    fetchStatusOfCurrentImportedNote();
    refreshView();
}

void BookStickNoteViewController::onTapNextNoteBtn(platform::Control*) {
    // The count is cast to a signed type to match the index; with an empty list 1 >= 0 holds, so
    // nothing happens.
    if (curNoteIndex_ + 1 >= qint64(notePageInfo_->notes().size())) {
        return;
    }
    ++curNoteIndex_;
    fetchStatusOfCurrentImportedNote();
    refreshView();
}

void BookStickNoteViewController::fetchStatusOfCurrentImportedNote() {
    const std::shared_ptr<BookNoteItem> note = currentNote();
    if (note && note->isImported()) {
        fetchNoteRecommendedStatus(note);
    }
}

// ---- Own-note actions ----

void BookStickNoteViewController::onShareBtnPressed(platform::Control*) {
    // The work is queued, so the controller may be gone when it runs; the guarded pointer turns
    // null then and the block stops. The note is looked up inside the block, so it is the one
    // shown when the block runs.
    const QPointer<BookStickNoteViewController> self(this);
    platform::DispatchQueue::main()->async([self] {
        if (!self || !self->shareBtn_) {
            return;
        }
        self->shareBtn_->setEnabled(false);
        NoteStickPopoverDelegate* delegate = self->delegate_.get();
        const std::shared_ptr<BookNoteItem> note = self->currentNote();
        // Without a delegate or a note this is false, just as when the delegate declines, and the
        // button comes back. self is tested again afterwards because the delegate's call may close
        // the card and destroy this controller.
        const bool taken = delegate && note && delegate->changePoppedNotePublicProperty(note);
        // The layout after the delegate's update enables the button; nobody else will.
        if (!taken && self && self->shareBtn_) {
            self->shareBtn_->setEnabled(true);
        }
    });
}

void BookStickNoteViewController::onDeleteBtnPressed(platform::Control*) {
    const QPointer<BookStickNoteViewController> self(this);
    platform::DispatchQueue::main()->async([self] {
        if (!self || !self->deleteBtn_) {
            return;
        }
        self->deleteBtn_->setEnabled(false);
        NoteStickPopoverDelegate* delegate = self->delegate_.get();
        const std::shared_ptr<BookNoteItem> note = self->currentNote();
        // Same pattern as sharing, but layoutOwnNote does not enable this button: once the
        // delegate accepts, it stays off and a second tap cannot ask for the same deletion again.
        const bool taken = delegate && note && delegate->deletePoppedNote(note);
        if (!taken && self && self->deleteBtn_) {
            self->deleteBtn_->setEnabled(true);
        }
    });
}

void BookStickNoteViewController::onTapEditBtn(platform::Control*) {
    NoteStickPopoverDelegate* delegate = delegate_.get();
    if (const std::shared_ptr<BookNoteItem> note = currentNote(); delegate && note) {
        delegate->editPoppedNote(note);
    }
}

void BookStickNoteViewController::onTapCommentBtn(platform::Control*) {
    NoteStickPopoverDelegate* delegate = delegate_.get();
    if (const std::shared_ptr<BookNoteItem> note = currentNote(); delegate && note) {
        delegate->viewPoppedNoteAsTweet(note);
    }
}

// ---- Likes ----

void BookStickNoteViewController::onTapRecommendBtn(platform::Control*) {
    const std::shared_ptr<BookNoteItem> note = currentNote();
    // The guid is what the like request sends to name the note. Until the note has one, stored or
    // brought by fetchNoteRecommendedStatus, taps do nothing.
    if (!note || note->guid().isEmpty()) {
        return;
    }
    // Off for the length of the animation, so a second tap cannot start another one over it; the
    // closure below turns it on again.
    recommendBtn_->setEnabled(false);
    const QPointer<BookStickNoteViewController> self(this);
    // The note tapped is the one liked, even when the reader pages on during the animation.
    const auto then = [self, note] {
        if (!self) {
            return;
        }
        if (DuoStateButton* button = self->recommendBtn_) {
            // An unlike starts at alpha 0 and double size. Resetting both here leaves a normal
            // button even if the animation was cut short.
            button->setTransform(QTransform());
            button->setAlpha(1);
            button->setEnabled(true);
        }
        self->recommendBookNote(note);
    };
    // The flag still holds the state before the tap; it decides the animation here and, read again
    // in recommendBookNote, which request is sent.
    if (note->isRecommendedByMySelf()) {
        animateUnlike(then);
    } else {
        animateLike(then);
    }
}

// Switches the button off, then lets it fade in while it shrinks to normal size. The finished flag
// is ignored, so the request in the closure follows even an interrupted animation.
void BookStickNoteViewController::animateUnlike(const std::function<void()>& then) {
    const QPointer<DuoStateButton> button = recommendBtn_;
    button->setIsOnState(false);
    button->setTransform(scaled(kUnlikeStartScale));
    button->setAlpha(0);
    platform::View::animateKeyframes(
        kUnlikeSeconds, 0, platform::AnimationOptions(),
        [button] {
            // One keyframe from 0 to 1 covers the whole duration. The button is tested inside it,
            // as it can be destroyed with the card.
            platform::View::addKeyframe(0, 1, [button] {
                if (button) {
                    button->setTransform(QTransform());
                    button->setAlpha(1);
                }
            });
        },
        [then](bool) { then(); });
}

// The real button is switched on at once and stays put, while a copy in the on state grows and
// fades out over it. The copy goes into the button's superview because frame() is in that view's
// coordinates.
void BookStickNoteViewController::animateLike(const std::function<void()>& then) {
    DuoStateButton* button = recommendBtn_;
    const QPointer<DuoStateButton> copy =
        DuoStateButton::buttonWithOffStateImageOnStateImage(text(kUnlikeImage), text(kLikeImage))
            .release();
    copy->setFrame(button->frame());
    button->superview()->addSubview(copy);
    copy->setIsOnState(true);
    copy->setTransform(QTransform());
    copy->setAlpha(1);
    button->setIsOnState(true);
    platform::View::animateKeyframes(
        kLikeSeconds, 0, platform::AnimationOptions(),
        [copy] {
            platform::View::addKeyframe(0, 1, [copy] {
                if (copy) {
                    copy->setTransform(scaled(kLikeEndScale));
                    copy->setAlpha(0);
                }
            });
        },
        [copy, then](bool) {
            // The copy may already have gone with the card. deleteLater leaves it alive until the
            // event loop runs again, so code still returning from the animation does not touch a
            // deleted object.
            if (copy) {
                copy->removeFromSuperview();
                copy->deleteLater();
            }
            then();
        });
}

void BookStickNoteViewController::fetchNoteRecommendedStatus(
    const std::shared_ptr<BookNoteItem>& note) {
    // Logged out or offline, the note keeps the like state it already has and no request is made.
    if (!note || !UserPinProvider::loggedIn() || !NetworkUtil::IsEnableNetwork()) {
        return;
    }
    const QString noteId = QString::number(note->noteServerID());
    const QString idKey = text(kNoteIdKey);
    // A running request for the same note is left to finish. One for another note, or for another
    // path, is cancelled below, since the slot holds one request.
    if (const std::shared_ptr<RXRequest>& running = request();
        running && running->isRunning() && running->resource() == text(kRecommendedPath) &&
        running->parameters().value(idKey).toString() == noteId) {
        return;
    }
    cancelCurrentRequest();
    const std::shared_ptr<RXRequest> asking =
        RXRequest::initWithMethod(RXRequest::POST, text(kRecommendedPath));
    asking->setParameters({{idKey, noteId}});
    const QPointer<BookStickNoteViewController> self(this);
    // Weak on purpose: the request keeps its blocks, the blocks keep this closure, and a strong
    // pointer in it would close the circle so that the request was never freed.
    const std::weak_ptr<RXRequest> weakAsking = asking;
    const qint64 askedServerId = note->noteServerID();
    const auto forget = [self, weakAsking] {
        // Empties the slot if it still holds this request. A newer one stored in the meantime must
        // stay, or it could no longer be found or cancelled.
        if (self && self->request() == weakAsking.lock()) {
            self->setRequest(nullptr);
        }
    };
    asking->setFailBlock([forget](const QString&, qint64) { forget(); });
    asking->setCompletionBlock([self, forget, askedServerId](const QString& reply) {
        forget();
        if (!self) {
            return;
        }
        const std::shared_ptr<BookNoteItem> shown = self->currentNote();
        // The reader may have paged on while the request ran; the reply is then dropped, so that
        // it cannot mark the wrong note. Ids are compared because updateNote can put a new object
        // in the same place.
        if (!shown || shown->noteServerID() != askedServerId) {
            return;
        }
        // Keys absent from the reply read as false and as an empty string; with an empty guid
        // onTapRecommendBtn ignores taps on this note.
        const QVariantMap answer = platform::Json::parse(reply.toUtf8()).value.toMap();
        shown->setIsRecommendedByMySelf(answer.value(text(kRecommendedKey)).toBool());
        shown->setGuid(answer.value(text(kGuidKey)).toString());
        if (self->recommendBtn_) {
            self->recommendBtn_->setIsOnState(shown->isRecommendedByMySelf());
        }
    });
    setRequest(asking);
    asking->start();
}

void BookStickNoteViewController::recommendBookNote(const std::shared_ptr<BookNoteItem>& note) {
    if (!note) {
        return;
    }
    // An empty pin names nobody: a logged-out reader is asked to log in instead.
    if (!note->authorPIN().isEmpty() && note->authorPIN() == UserPinProvider::current()) {
        return;
    }
    if (!UserPinProvider::loggedIn()) {
        RequestScreenErrors::showHudError(text(RightSlideViewController::kLoginFirstText));
        platform::NotificationCenter::defaultCenter().post(text(QVMsgUserNeedLogin));
        return;
    }
    // A status reply arriving after the tap would write the older like state over the new one, so
    // a running request is stopped first.
    if (request() && request()->isRunning()) {
        cancelCurrentRequest();
    }
    // Read once before sending, so that the path chosen here and the value stored on completion
    // belong to the same action.
    const bool unliking = note->isRecommendedByMySelf();
    // This request is not put in the controller's slot, so paging on, which cancels the status
    // request of the previous note, leaves the like running.
    const std::shared_ptr<RXRequest> like = RXRequest::initWithMethod(
        RXRequest::POST, text(unliking ? RightSlideViewController::kUnlikePath
                                       : RightSlideViewController::kLikePath));
    like->setParameters({{text(RightSlideViewController::kGuidKey), note->guid()}});
    const QPointer<BookStickNoteViewController> self(this);
    like->setCompletionBlock([self, note, unliking](const QString&) {
        // Set before the test of self, because the closure owns the note: its state is updated
        // even when the card has been closed.
        note->setIsRecommendedByMySelf(!unliking);
        if (!self || !self->recommendBtn_) {
            return;
        }
        self->recommendBtn_->setEnabled(true);
        // The button is redrawn only if the liked note is still the one shown; after paging it
        // belongs to another note.
        if (const std::shared_ptr<BookNoteItem> shown = self->currentNote();
            shown && shown->noteServerID() == note->noteServerID()) {
            self->recommendBtn_->setIsOnState(note->isRecommendedByMySelf());
        }
    });
    like->setFailBlock([self, note](const QString&, qint64) {
        // This closure does not change the flag, so it still tells the attempts apart: true
        // selects the text for a failed unlike, false the one for a failed like.
        RequestScreenErrors::showHudError(text(note->isRecommendedByMySelf()
                                                   ? RightSlideViewController::kUnlikeFailedText
                                                   : RightSlideViewController::kLikeFailedText));
        if (self && self->recommendBtn_) {
            self->recommendBtn_->setEnabled(true);
        }
    });
    like->start();
}
