// The note card's actions on the reading screen: the author of another reader's note, editing,
// deleting and sharing a note from the card, and a note's community page.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/RXRightSlide.h"
#include "app/ScreenFactory.h"
#include "data/BookNoteItem.h"
#include "data/RXDBManager.h"
#include "data/RXTweetInfo.h"
#include "data/RXUser.h"
#include "notes/BookStickNoteViewController.h"
#include "platform/core/Clock.h"
#include "ui/RXExtention.h"
#include "util/NetworkUtil.h"

namespace {

constexpr char kNoNetworkText[] = "网络未连接，请检查网络连接";
constexpr double kHudDuration = 1.0;

} // namespace

BookStickNoteViewController* ReadBookViewController::noteCard() const {
    return noteStickPopover_ && noteStickPopover_->isPopoverVisible() ? noteCard_.data() : nullptr;
}

void ReadBookViewController::setNoteCard(BookStickNoteViewController* card) {
    noteCard_ = card;
}

void ReadBookViewController::hideNoteCard() {
    if (noteStickPopover_ && noteStickPopover_->isPopoverVisible()) {
        noteStickPopover_->dismissPopoverAnimated(false);
    }
}

std::shared_ptr<RXUser>
ReadBookViewController::userForPoppedNote(const std::shared_ptr<BookNoteItem>& note) {
    if (!note) {
        return nullptr;
    }
    for (const std::shared_ptr<RXUser>& user : allNoteAuthors_) {
        if (user && user->userID() == note->authorID()) {
            return user;
        }
    }
    return nullptr;
}

void ReadBookViewController::deleteNote(const std::shared_ptr<BookNoteItem>& note) {
    const std::shared_ptr<Chapter> chapter = note ? chapterOfNote(*note) : nullptr;
    // The note leaves its chapter only once the database has let it go.
    if (!chapter || !RXDBManager::sharedInstance().deleteNoteFromDatabase(note->noteID())) {
        return;
    }
    chapter->removeBookNote(*note);
    refreshPageViewsNotes();
    didChangeNote(note, true);
}

bool ReadBookViewController::deletePoppedNote(const std::shared_ptr<BookNoteItem>& note) {
    currentOpNote_ = note;
    deleteNote(static_cast<QObject*>(nullptr));
    hideNoteStickPopover();
    return true;
}

bool ReadBookViewController::changePoppedNotePublicProperty(
    const std::shared_ptr<BookNoteItem>& note) {
    if (!note) {
        return false;
    }
    if (!NetworkUtil::IsEnableNetwork()) {
        // Said, and the change goes on: the sync sends it once the network is back.
        RXExtention::showErrorWithStatusDuration(QString::fromUtf8(kNoNetworkText), kHudDuration);
    }
    currentOpNote_ = note;
    note->setAllowedToShare(!note->allowedToShare());
    note->setUpdateDt(platform::Clock::current().now());
    readerNote_saveNoteToDatabase(note);
    if (BookStickNoteViewController* card = noteCard()) {
        card->updateNote(note, quint64(card->currentShowIndex()));
    }
    didChangeNote(note, false);
    return true;
}

bool ReadBookViewController::editPoppedNote(const std::shared_ptr<BookNoteItem>& note) {
    hideNoteStickPopover();
    currentOpNote_ = note;
    modifyNoteContent(nullptr);
    return true;
}

bool ReadBookViewController::viewPoppedNoteAsTweet(const std::shared_ptr<BookNoteItem>& note) {
    hideNoteStickPopover();
    // The note's community post is known by its guid once the note is on the server.
    if (!note || note->noteServerID() < 1 || note->guid().isEmpty()) {
        return true;
    }
    std::unique_ptr<platform::ViewController> page = ScreenFactory::shared().makeDynamicDetailsVC(
        RXTweetInfo::initWithGuid(note->guid()), false);
    if (page) {
        RXRightSlide::revealSlideVC(*this, page.release());
    }
    return true;
}
