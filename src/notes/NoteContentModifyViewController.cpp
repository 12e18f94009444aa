/*
 * Loads a note's text and share flag into the composer and, when the user finishes, checks the
 * length, writes both back into the shared note object and closes the editor. The Done button, the
 * composer's save hook and the app going to the background all meet in doneModify, which moves on
 * to saveNoteAndClose only after the length check and, without a delegate, the database write have
 * succeeded. The delegate call and the dismissal then wait for a later turn of the main queue.
 * noteBook picks the book that both the points claim and the note sync refer to.
 */
#include "src/notes/NoteContentModifyViewController.h"

#include "src/app/ShellManagers.h"
#include "src/community/posts/BookDigestView.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/ui/NaviBarItem.h"
#include "src/util/PrintfFormat.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/NavigationItem.h"

namespace {

constexpr unsigned kDigestLines = 3;
constexpr int kDigestTextGrey = 115;
constexpr int kDigestBorderGrey = 191;

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

QString localized(const char* key) {
    return platform::LocalizedStrings::mainTable().localizedString(QString::fromLatin1(key));
}

} // namespace

NoteContentModifyViewController::NoteContentModifyViewController(std::shared_ptr<BookNoteItem> note,
                                                                 QObject* parent)
    : VNWriteTextVC(parent)
    , note_(std::move(note)) {}

NoteContentModifyViewController::~NoteContentModifyViewController() {
    // Opened from the reader, which hides the status bar while reading.
    if (!isPad() && draftGuid_.isEmpty()) {
        platform::Application::shared().setStatusBarHidden(true);
    }
}

// ---- Composer hooks ----

QString NoteContentModifyViewController::sharePrompt() const {
    return QString::fromUtf8(kSharePrompt);
}

QString NoteContentModifyViewController::textViewPlaceHolder() const {
    return QString::fromUtf8(kTextViewPlaceHolder);
}

QString NoteContentModifyViewController::saveContentPrompt() const {
    return QString::fromUtf8(kSaveContentPrompt);
}

void NoteContentModifyViewController::viewDidLoad() {
    VNWriteTextVC::viewDidLoad();
    platform::Application::shared().setStatusBarHidden(false);
    setTitle(localized(kTitleKey));
    navigationItem()->setRightBarButtonItem(new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { doneModify(); }, localized(kDoneKey),
        QString()));
    if (platform::Button* book = atBookBtn()) {
        book->setHidden(true);
    }
    textInput()->setText(note_->noteContent());
    // The note's own flag wins over whatever share state the composer was given.
    setShareBtnSelected(note_->allowedToShare());
}

void NoteContentModifyViewController::viewDidLayoutSubviews() {
    VNWriteTextVC::viewDidLayoutSubviews();
    // Layout passes repeat, so the header is built only while none is set; it is built here rather
    // than in viewDidLoad because its width comes from the laid-out view.
    if (!textHeader()) {
        setupDigestHeader();
    }
}

void NoteContentModifyViewController::setupDigestHeader() {
    const qreal margin = isPad() ? 48 : 32;
    const qreal top = isPad() ? 24 : 16;
    const qreal width = view()->bounds().width() - margin;
    // Measured with the same width and line limit that the BookDigestView below gets, so the frame
    // fits the quote it shows.
    const qreal height =
        BookDigestView::heightWithoutMarginsForText(note_->digest(), width, kDigestLines);
    // margin is twice top, which leaves equal space above the quote's text and below its frame. On
    // a phone the digest's frame ends at 16 - topTextMargin + height and the header is 32 -
    // topTextMargin + height tall, so 16 points remain underneath.
    auto* header =
        new platform::View(QRectF(0, 0, width, height - BookDigestView::topTextMargin() + margin));
    header->setBackgroundColor(Qt::transparent);
    auto* digest = new BookDigestView(
        QRectF(0, top - BookDigestView::topTextMargin(), width, height), kDigestLines);
    digest->setTextColor(QColor(kDigestTextGrey, kDigestTextGrey, kDigestTextGrey));
    digest->setBorderColor(QColor(kDigestBorderGrey, kDigestBorderGrey, kDigestBorderGrey));
    digest->resetText(note_->digest());
    header->addSubview(digest);
    setTextHeader(header);
}

// Compares the text alone, so flipping the share toggle does not count as a change. Clearing a
// note that had text does count, while a note without text needs saving only once something was
// typed.
bool NoteContentModifyViewController::needSaveContent() const {
    const QString typed = textInput() ? textInput()->text() : QString();
    if (!note_->isContentEmpty()) {
        return typed != note_->noteContent();
    }
    return !typed.isEmpty();
}

bool NoteContentModifyViewController::saveContent() {
    // A saved note closes the editor by itself on the next turn; a refused one keeps it open.
    doneModify();
    return false;
}

void NoteContentModifyViewController::onDidAppEnterBackground() {
    // The note itself is saved (and the editor closed): no draft is left to remind of.
    doneModify();
}

// ---- Saving ----

bool NoteContentModifyViewController::doneModify() {
    // A text of exactly 3000 code units passes; one of 3001 is refused with a message naming the
    // limit 3000 and the excess 1. The note is still untouched at this point.
    const QString typed = textInput()->text();
    if (typed.size() > kMaxContentLength) {
        platform::ProgressHud::showErrorWithStatus(
            PrintfFormat::format(kOverLimitFormat, {qint64(kMaxContentLength),
                                                    qint64(typed.size() - kMaxContentLength)}));
        return false;
    }
    if (!delegate()) {
        // Opened from the drafts list nobody else stores the note: store it here, and claim
        // the points only for a note that was stored.
        if (!storeNoteWithoutDelegate()) {
            platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kSaveFailedText));
            return false;
        }
    }
    // Comes after both early returns, so neither a text over the limit nor a failed database write
    // claims points.
    ShellManagers::shared().notesGetScoreWith(scoreBookID());
    saveNoteAndClose();
    return true;
}

void NoteContentModifyViewController::saveNoteAndClose() {
    note_->setNoteContent(textInput()->text());
    note_->setAllowedToShare(shareBtn() && shareBtn()->isSelected());
    // The queued block may run after the editor is gone, so it holds a weak pointer and does
    // nothing when that has become null.
    const QPointer<NoteContentModifyViewController> self(this);
    platform::DispatchQueue::main()->async([self] {
        if (!self) {
            return;
        }
        // The delegate is looked up when the block runs, not when it is queued, because it is held
        // weakly and may have disappeared in between. The note already carries the new text and
        // share flag by then.
        if (ModifyNoteDelegate* delegate = self->delegate()) {
            delegate->willSaveModificationNote(self->note_, self->mergeNotesToDel_);
        }
        self->reallyDismiss();
    });
}

// Runs on leaving without saving and also at the end of saveNoteAndClose. After a save the
// delegate therefore gets willSaveModificationNote first and didCancelAddNewNote second, so the
// latter alone does not mean that the edit was dropped.
void NoteContentModifyViewController::reallyDismiss() {
    if (ModifyNoteDelegate* delegate = this->delegate()) {
        delegate->didCancelAddNewNote(note_);
    }
    VNWriteTextVC::reallyDismiss();
}

// Changes the note in place before writing it, because the database call takes the note itself;
// the old text and flag are kept aside to undo that on failure. After a success saveNoteAndClose
// sets the same values once more, which changes nothing.
bool NoteContentModifyViewController::storeNoteWithoutDelegate() {
    const QString content = note_->noteContent();
    const bool share = note_->allowedToShare();
    note_->setNoteContent(textInput()->text());
    note_->setAllowedToShare(shareBtn() && shareBtn()->isSelected());
    if (!RXDBManager::sharedInstance().saveNoteToDatabase(*note_)) {
        // The note stays as it was, so Done can be tried again.
        note_->setNoteContent(content);
        note_->setAllowedToShare(share);
        return false;
    }
    // The note is already stored here, so a missing book only skips the sync and the result is
    // still true.
    if (const std::shared_ptr<BookModel> book = noteBook()) {
        ShellManagers::shared().syncEbookNotes(*book, false);
    }
    return true;
}

// Tries the open book, then the imported document when documentID is 1 or more, then builds a bare
// BookModel holding just the note's ebookID and author PIN. Null comes back only when the document
// lookup finds nothing, so callers must check for it.
std::shared_ptr<BookModel> NoteContentModifyViewController::noteBook() const {
    if (ebook_) {
        return ebook_;
    }
    if (note_->documentID() >= 1) {
        std::shared_ptr<Document> document = RXDBManager::sharedInstance().documentWithDocID(
            note_->documentID(), note_->authorPIN());
        return document ? BookModel::initWithDocument(std::move(document)) : nullptr;
    }
    auto book = std::make_shared<BookModel>();
    book->setBookID(note_->ebookID());
    book->setUserPin(note_->authorPIN());
    return book;
}

// Ids below 1 count as unset: a book with bookID 0 and a document whose serverID is 55 yields 55.
// Without a document the unset bookID is returned as it is, and without a book the result is 0.
qint64 NoteContentModifyViewController::scoreBookID() const {
    const std::shared_ptr<BookModel> book = noteBook();
    if (!book) {
        return 0;
    }
    if (book->bookID() >= 1) {
        return book->bookID();
    }
    if (book->doc()) {
        return book->doc()->serverID();
    }
    return book->bookID();
}
