#pragma once
// The note card: the popover the reading screen shows for a tapped highlighted place. It shows
// the place's notes one at a time (with a paging row when there are several) in one of two
// modes: the reader's own notes, with public/private, delete and edit buttons whose actions go to
// the delegate; or other readers' notes, with the author's avatar and name, a like button and a
// comment button. It talks to the community server only for the like state and for liking.
//
// Main thread only.

#include "src/community/people/UserAvatarBtn.h"
#include "src/net/WithRXRequestViewController.h"
#include "src/ui/DuoStateButton.h"
#include "src/ui/HorizontalSeperatorLine.h"

#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>

#include <functional>
#include <memory>

class BookNoteItem;
class NotePageLocationInfo;
class NoteStickPopoverDelegate;

class BookStickNoteViewController : public WithRXRequestViewController {
    Q_OBJECT

public:
    static constexpr char kUnlikeImage[] = "Btn_Toolbar_UnLike";
    static constexpr char kLikeImage[] = "Btn_Toolbar_Like";
    static constexpr char kAvatarPlaceholder[] = "DefaultAvatar_Big";
    // Shown for a highlight without text, with its change time ("MM/dd HH:mm:ss").
    static constexpr char kHighlightedAtFormat[] = "于%@划线了此处";
    static constexpr char kPageNumberFormat[] = "%ld/%lu";
    static constexpr char kRecommendedPath[] = "/notes/recommended";
    static constexpr char kNoteIdKey[] = "id";
    static constexpr char kRecommendedKey[] = "recommended";
    static constexpr char kGuidKey[] = "guid";
    // Height of each button row (own-note actions, paging).
    static constexpr double kButtonRowHeight = 42;
    // The card view's width on every device; the popover adds kPopoverMargin on each side.
    static constexpr double kCardWidth = 280;
    static constexpr double kPopoverMargin = 10;
    // The text area's height as the card is built: the most it ever grows to.
    static constexpr double kTextAreaHeight = 160;
    static constexpr double kAvatarSide = 30;
    // The like animations: unliking shrinks the button back from twice its size; liking grows
    // a copy to 2.5 times while it fades.
    static constexpr double kUnlikeSeconds = 0.25;
    static constexpr double kLikeSeconds = 0.5;

    // `initWithNotePageInfo:`: shows the place's first note once the view loads.
    explicit BookStickNoteViewController(std::shared_ptr<NotePageLocationInfo> notePageInfo,
                                         QObject* parent = nullptr);
    ~BookStickNoteViewController() override;

    const std::shared_ptr<NotePageLocationInfo>& notePageInfo() const { return notePageInfo_; }
    NoteStickPopoverDelegate* delegate() const { return delegate_.get(); }
    // Not owned; a QObject delegate is forgotten when it goes.
    void setDelegate(NoteStickPopoverDelegate* delegate);

    qint64 curNoteIndex() const { return curNoteIndex_; }
    // The note shown; null for a place without notes.
    std::shared_ptr<BookNoteItem> currentNote() const;
    qint64 currentShowIndex() const { return curNoteIndex_; }
    double maxTextViewHeight() const { return maxTextViewHeight_; }

    // Loads and lays the card out; the card view's size plus the popover margins.
    QSizeF caculateContentPopoverSize();
    // `updateNote:ofIdx:`: a note for an index within the place replaces the one there and the
    // card is laid out again (another reader's note asks its like state again); anything else
    // is ignored.
    void updateNote(const std::shared_ptr<BookNoteItem>& note, quint64 idx);

    // ---- Button actions ----
    void onShareBtnPressed(platform::Control* sender);
    void onDeleteBtnPressed(platform::Control* sender);
    void onTapEditBtn(platform::Control* sender);
    void onTapCommentBtn(platform::Control* sender);
    void onTapRecommendBtn(platform::Control* sender);
    void onTapPreNoteBtn(platform::Control* sender);
    void onTapNextNoteBtn(platform::Control* sender);

    // Asks whether the current user likes another reader's note (logged in and online only);
    // the same question already running is not asked again.
    void fetchNoteRecommendedStatus(const std::shared_ptr<BookNoteItem>& note);
    // Likes the note, or takes the like back when it is liked; never one's own note.
    void recommendBookNote(const std::shared_ptr<BookNoteItem>& note);

    // ---- Views ----
    // The card itself, inside the view at the popover margin.
    platform::View* cardView() const { return cardView_; }
    platform::ScrollView* contentScrollView() const { return contentScrollView_; }
    platform::Label* contentLbl() const { return contentLbl_; }
    UserAvatarBtn* avatarView() const { return avatarView_; }
    platform::Label* nameLbl() const { return nameLbl_; }
    platform::Button* commentBtn() const { return commentBtn_; }
    DuoStateButton* recommendBtn() const { return recommendBtn_; }
    HorizontalSeperatorLine* seperatorLine() const { return seperatorLine_; }
    HorizontalSeperatorLine* seperatorLine2() const { return seperatorLine2_; }
    platform::View* pageControlView() const { return pageControlView_; }
    platform::Label* pageNumberLbl() const { return pageNumberLbl_; }
    platform::Button* preNoteBtn() const { return preNoteBtn_; }
    platform::Button* nextNoteBtn() const { return nextNoteBtn_; }
    platform::Button* shareBtn() const { return shareBtn_; }
    platform::Button* deleteBtn() const { return deleteBtn_; }
    platform::Button* editBtn() const { return editBtn_; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    // Texts, sizes and the mode's views for the current note; sets the popover content size.
    void refreshView();
    // Avatar, name and like state of another reader's note; the card's height.
    double layoutImportedNote(const BookNoteItem& note, double textBlockHeight);
    // Action buttons of an own note; the card's height.
    double layoutOwnNote(const BookNoteItem& note, double textBlockHeight);
    void showPageNumber();
    void fetchStatusOfCurrentImportedNote();
    // The animations of a tap on the like button; each ends by liking through `then`.
    void animateUnlike(const std::function<void()>& then);
    void animateLike(const std::function<void()>& then);
    // Sets the popover content size, also on the popover that shows the card.
    void setPopoverContentSize(const QSizeF& size);

    std::shared_ptr<NotePageLocationInfo> notePageInfo_;
    platform::WeakDelegate<NoteStickPopoverDelegate> delegate_;
    qint64 curNoteIndex_ = 0;
    double maxTextViewHeight_ = 0;

    QPointer<platform::View> cardView_;
    QPointer<platform::ScrollView> contentScrollView_;
    QPointer<platform::Label> contentLbl_;
    QPointer<UserAvatarBtn> avatarView_;
    QPointer<platform::Label> nameLbl_;
    QPointer<platform::Button> commentBtn_;
    QPointer<DuoStateButton> recommendBtn_;
    QPointer<HorizontalSeperatorLine> seperatorLine_;
    QPointer<HorizontalSeperatorLine> seperatorLine2_;
    QPointer<platform::View> pageControlView_;
    QPointer<platform::Label> pageNumberLbl_;
    QPointer<platform::Button> preNoteBtn_;
    QPointer<platform::Button> nextNoteBtn_;
    QPointer<platform::Button> shareBtn_;
    QPointer<platform::Button> deleteBtn_;
    QPointer<platform::Button> editBtn_;
};
