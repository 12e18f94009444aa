// The note menu and the share channel menu over a note of the reader's, making a note public or
// private in the community and sending it to a social channel, and the note card popover over a
// tapped place or beside a tip button.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/NotePageLocationInfo.h"
#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "controller/bookshelf/read/RXNoteTipButton.h"
#include "data/BookNoteItem.h"
#include "data/UserPinProvider.h"
#include "notes/BookStickNoteViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Pasteboard.h"
#include "share/ShareNoteKit.h"
#include "src/net/ServerReply.h"
#include "ui/RXExtention.h"
#include "util/NetworkUtil.h"

namespace {

// The note menu's items, a space on each side of the word.
constexpr char kNoteItemTitle[] = " 笔记 ";
constexpr char kShareItemTitle[] = " 分享 ";
constexpr char kCopyItemTitle[] = " 复制 ";
constexpr char kDeleteItemTitle[] = " 删除 ";
// The share channel menu's items; the first one names what it does to the note.
constexpr char kMakePrivateTitle[] = "设为私密";
constexpr char kMakePublicTitle[] = "Quiva阅读";
constexpr char kSinaTitle[] = "新浪微博";
constexpr char kWXTitle[] = "微信好友";
constexpr char kWXCircleTitle[] = "微信朋友圈";

constexpr char kSharedToCommunityText[] = "恭喜客官，已成功分享到社区";
constexpr char kSharingCancelledText[] = "已取消分享";
constexpr char kNoNetworkToShareText[] = "网络未连接，暂时无法分享";
constexpr char kDocumentNotSyncedText[] = "文档尚未同步，暂时无法分享";
constexpr double kHudSeconds = 1.0;
constexpr char kSharedToCommunityCall[] = "sharedToCommunity";

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Titles hold Chinese text and must be decoded as UTF-8; the action is a plain name that the menu
// hands back when the item is chosen.
platform::MenuItem item(const char* title, const char* action) {
    return {text(title), QString::fromLatin1(action)};
}

} // namespace

// ---- The note menu ----

void ReadBookViewController::showMenuItems(const std::vector<platform::MenuItem>& items,
                                           const QRectF& rect, bool hideFirst) {
    // The view becomes first responder before the menu is set up, as UIKit-style menus expect of
    // the view whose actions they offer.
    if (platform::View* own = view()) {
        own->becomeFirstResponder();
    }
    platform::MenuController& menu = platform::MenuController::sharedMenuController();
    menu.setMenuItems(items);
    // The rectangle is measured in the coordinates of pageView(1), the same page the callers here
    // ask for a note's rectangle.
    menu.setTargetRect(rect, pageView(1));
    // Used when one menu opens from an item of another. Hiding the old one at once, without
    // animation, lets the new items appear as a fresh menu instead of an update to the one still
    // showing.
    if (hideFirst) {
        menu.setMenuVisible(false, false);
    }
    if (menu.isMenuVisible()) {
        menu.update();
    } else {
        menu.setMenuVisible(true, true);
    }
}

// The menu actions receive only a sender, not a note, so the note waits in currentOpNote_. Each
// action reads it from there and clears it when done, except chooseShareChannel, which leaves it
// for the second menu.
void ReadBookViewController::showNoteActionsMenu(const std::shared_ptr<BookNoteItem>& note,
                                                 const QRectF& rect) {
    currentOpNote_ = note;
    showMenuItems({item(kNoteItemTitle, kModifyNoteContentAction),
                   item(kShareItemTitle, kChooseShareChannelAction),
                   item(kCopyItemTitle, kCopyNoteQuoteAction),
                   item(kDeleteItemTitle, kDeleteNoteAction)},
                  rect, false);
}

// Also reached from the note card, through editPoppedNote, which sets currentOpNote_ first.
// Clearing it afterwards keeps a later action from working on this note by mistake.
void ReadBookViewController::modifyNoteContent(QObject*) {
    if (!currentOpNote_) {
        return;
    }
    showAddNewNoteModifyPopup(currentOpNote_, {});
    currentOpNote_.reset();
}

void ReadBookViewController::copyNoteQuote(QObject*) {
    if (!currentOpNote_) {
        return;
    }
    platform::Pasteboard::generalPasteboard().setString(currentOpNote_->digest());
    currentOpNote_.reset();
}

// This overload is the menu's action, and deletePoppedNote calls it too. The removal from the
// database and the chapter is done by the overload that takes the note.
void ReadBookViewController::deleteNote(QObject*) {
    if (!currentOpNote_) {
        return;
    }
    deleteNote(currentOpNote_);
    currentOpNote_.reset();
}

// Opens the second menu and keeps currentOpNote_, because the chosen channel still needs it. The
// first title depends on the note: a public one offers 设为私密, a private one offers to publish, and
// both run the same toggling action.
void ReadBookViewController::chooseShareChannel(QObject*) {
    if (!currentOpNote_) {
        return;
    }
    RXAttribtedTextView* page = pageView(1);
    // The note's place is asked for again, as the action is not given the rectangle of the first
    // menu. Without a page the menu gets an empty one.
    const QRectF rect = page ? page->noteRect(*currentOpNote_) : QRectF();
    showMenuItems({item(currentOpNote_->allowedToShare() ? kMakePrivateTitle : kMakePublicTitle,
                        kMarkNotePublicAction),
                   item(kSinaTitle, kShareNoteToSinaAction), item(kWXTitle, kShareNoteToWXAction),
                   item(kWXCircleTitle, kShareNoteToWXCircleAction)},
                  rect, true);
}

// ---- Public and private ----

void ReadBookViewController::tellWhyNotesCannotSync() {
    // Being offline is judged before being logged out, since logging in needs the network. Logged
    // out and online asks for a login; offline gives the network message, logged in or not; logged
    // in and online leaves the document message.
    const bool online = NetworkUtil::IsEnableNetwork();
    if (!UserPinProvider::loggedIn() && online) {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
        return;
    }
    // Logged in and online, only a document the server does not know keeps the notes home.
    RXExtention::showErrorWithStatusDuration(
        text(online ? kDocumentNotSyncedText : kNoNetworkToShareText), kHudSeconds);
}

// Toggles the note's public flag. The new state is saved first, and taken back if the notes of
// this book cannot sync. The local pointer keeps the note alive through all the calls in between,
// whatever happens to currentOpNote_.
void ReadBookViewController::markNotePublic(QObject*) {
    const std::shared_ptr<BookNoteItem> note = currentOpNote_;
    if (!note) {
        return;
    }
    // The old value is kept because the flag is flipped on the next line, while the choice of
    // message and the way back both depend on what it was.
    const bool wasPublic = note->allowedToShare();
    note->setAllowedToShare(!wasPublic);
    note->setUpdateDt(platform::Clock::current().now());
    readerNote_saveNoteToDatabase(note);
    // A visible card is given the changed note at the index it is already showing, so the reader
    // stays on the same note.
    if (BookStickNoteViewController* card = noteCard()) {
        card->updateNote(note, quint64(card->currentShowIndex()));
    }
    if (canSyncNotes()) {
        if (!wasPublic) {
            // The success message waits for the delay, while the share call after it goes ahead at
            // once.
            platform::DelayedCalls::perform(this, QString::fromLatin1(kSharedToCommunityCall),
                                            kSharedToCommunityDelayMs, [] {
                                                RXExtention::showSuccessWithStatusDuration(
                                                    text(kSharedToCommunityText), kHudSeconds);
                                            });
            shareNoteToThirdParty(ShareNoteKit::kChannelAfterMadePublic, note);
        } else {
            RXExtention::showSuccessWithStatusDuration(text(kSharingCancelledText), kHudSeconds);
        }
        // Announced only on this branch; a change that is taken back is not reported through
        // didChangeNote.
        didChangeNote(note, false);
    } else {
        // Nothing that cannot reach the community changes.
        note->setAllowedToShare(wasPublic);
        // The date moves forward again instead of returning to its old value, so the stored note
        // carries the time of this last save.
        note->setUpdateDt(platform::Clock::current().now());
        readerNote_saveNoteToDatabase(note);
        tellWhyNotesCannotSync();
    }
    currentOpNote_.reset();
}

// ---- Social channels ----

void ReadBookViewController::makeNotePublic(const std::shared_ptr<BookNoteItem>& note) {
    // The flag and the date are set before saving, so the database row holds both by the time
    // didChangeNote passes the change on. Unlike markNotePublic, this makes no sync check and does
    // not take the flag back.
    note->setAllowedToShare(true);
    note->setUpdateDt(platform::Clock::current().now());
    readerNote_saveNoteToDatabase(note);
    didChangeNote(note, false);
}

// All three social channels end here. A private note is made public before it is sent; one that is
// already public is not saved again and keeps its update date.
void ReadBookViewController::shareCurrentOpNote(qint64 channel) {
    const std::shared_ptr<BookNoteItem> note = currentOpNote_;
    if (!note) {
        return;
    }
    if (!note->allowedToShare()) {
        makeNotePublic(note);
    }
    shareNoteToThirdParty(channel, note);
    currentOpNote_.reset();
}

void ReadBookViewController::shareNoteToSina(QObject*) {
    shareCurrentOpNote(ShareNoteKit::kChannelSinaWeibo);
}

void ReadBookViewController::shareNoteToWX(QObject*) {
    shareCurrentOpNote(ShareNoteKit::kChannelWeChatChat);
}

void ReadBookViewController::shareNoteToWXCircle(QObject*) {
    shareCurrentOpNote(ShareNoteKit::kChannelWeChatMoments);
}

// ---- The note card ----

void ReadBookViewController::showNoteStickPopover(
    const std::shared_ptr<NotePageLocationInfo>& info) {
    // Selection and pending note are cleared even if no card can be shown. The checks that follow
    // come before the old popover is touched, so unusable info leaves an open card in place.
    deselectAll();
    currentOpNote_.reset();
    RXAttribtedTextView* page = pageView(1);
    if (!info || info->notes().empty() || !info->notes().front() || !page || !view()) {
        return;
    }
    // The card is anchored to the first note, even when the info holds several.
    const QRectF rect = page->noteRect(*info->notes().front());
    auto* card = new BookStickNoteViewController(info);
    card->setDelegate(this);
    // hideNoteStickPopover would not do here: it returns early for a popover that is not visible
    // and animates one that is. The old presenter has to be gone before the new one takes its
    // place.
    if (noteStickPopover_) {
        noteStickPopover_->dismissPopoverAnimated(false);
        delete noteStickPopover_.data();
    }
    const QSizeF size = card->caculateContentPopoverSize();
    auto* popover = new platform::PopoverPresenter(card, this);
    popover->setPopoverContentSize(size);
    popover->setDelegate(this);
    noteStickPopover_ = popover;
    setNoteCard(card);
    // A card that fits neither below nor above the place points at the middle of the screen.
    const double cardHeight = size.height();
    const double screenHeight = view()->bounds().height();
    QRectF anchor = rect;
    // With a screen 800 high, a card of 300 and a note at y 250 that is 300 high, below needs 850
    // and above has only 250, so the anchor becomes a flat line at y 400. With the note at y 320
    // the card fits above and the note's own rectangle is kept.
    if (rect.y() + rect.height() + cardHeight >= screenHeight && rect.y() < cardHeight) {
        anchor = QRectF(rect.x(), screenHeight / 2, rect.width(), 0);
    }
    hideBars();
    popover->presentPopoverFromRect(anchor, page,
                                    platform::PopoverPresentationController::ArrowUp |
                                        platform::PopoverPresentationController::ArrowDown,
                                    true);
}

// With no card showing this returns before clearing currentOpNote_, so a note waiting for a menu
// action survives a redraw. With a card showing the note is cleared, which is why editPoppedNote
// hides the card first and sets the note afterwards.
void ReadBookViewController::hideNoteStickPopover() {
    if (!noteStickPopover_ || !noteStickPopover_->isPopoverVisible()) {
        return;
    }
    currentOpNote_.reset();
    if (RXAttribtedTextView* page = pageView(1)) {
        page->refreshNotesLayer();
    }
    noteStickPopover_->dismissPopoverAnimated(true);
}

void ReadBookViewController::onNoteTipBtnPressed(platform::Button* button) {
    // A button of another kind gives null from the cast and the press is ignored.
    if (auto* tip = qobject_cast<RXNoteTipButton*>(button)) {
        showNoteStickPopover(tip->noteRangeInfo());
    }
}
