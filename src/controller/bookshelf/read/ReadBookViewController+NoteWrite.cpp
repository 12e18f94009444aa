// Writing and sharing notes on the reading screen: new highlights merged with the reader's
// notes they touch and stored as one change, the note editor and what it saves, the syncs
// after a change, and sharing a note with its quoted passage.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "app/MainTab.h"
#include "app/NKNavigationController.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/BookNoteItem.h"
#include "data/RXDBManager.h"
#include "data/UserPinProvider.h"
#include "epub/layout/KXCSSStylesheet.h"
#include "epub/layout/KXHTMLAttributedStringBuilder.h"
#include "epub/layout/KXHTMLAttributedStringBuilderBoxSizes.h"
#include "epub/layout/KXTextAttachment.h"
#include "epub/layout/NSAttributedStringHTML.h"
#include "notes/EbookNoteSyncManager.h"
#include "notes/NoteContentModifyViewController.h"
#include "notes/NoteItemOperation.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/EdgeInsets.h"
#include "platform/core/NotificationCenter.h"
#include "share/ShareNoteKit.h"
// The editor's header holds its text view and tool bar by QPointer: their types must be whole.
#include "src/community/posts/RXTweetTextView.h"
#include "src/community/posts/VNWriteTextToolBar.h"
#include "src/net/ServerReply.h"
#include "ui/RXExtention.h"
#include "util/NetworkUtil.h"

#include <QtCore/QSizeF>
#include <QtGui/QColor>

namespace {

// The three messages are UTF-8 literals with Chinese text, so they go through QString::fromUtf8;
// the fromLatin1 used for the ASCII constants would garble them.
constexpr char kLoginToWriteText[] = "请登录Quiva阅读账号";
constexpr char kNoNetworkToShareText[] = "网络未连接，暂时无法分享";
constexpr char kNoteSharedText[] = "笔记已分享";
// The stored note-sharing choice that preselects sharing in the editor.
constexpr qint64 kSharingChoicePublic = 2;

// The phone-size layout of a quoted passage, for readers with a larger text.
constexpr double kDigestTextScale = 1.33;
// The image width is what the side insets leave of the phone screen: 320 - 2 * 24 = 272. Change
// the three values together.
const QSizeF kDigestMaxImageSize(272, 568);
const QSizeF kDigestScreenSize(320, 568);
constexpr qreal kDigestSideInset = 24;
constexpr char kFootnoteClassName[] = "rx-footnote-link";
constexpr char kDigestFontFamily[] = "HelveticaNeue";
// Left without its closing bracket so that a tag with attributes is found too. The search for it
// is case-sensitive.
constexpr char kHtmlStartTag[] = "<html";

// The HUD's durations have no effect; the messages are timed by their text.
constexpr double kHudDuration = 1.5;

} // namespace

NoteContentModifyViewController* ReadBookViewController::noteEditor() const {
    return noteEditor_;
}

// On false the reader has already been told and the login request posted, so a caller only has to
// stop.
bool ReadBookViewController::allowAddNote() {
    if (UserPinProvider::loggedIn()) {
        return true;
    }
    RXExtention::showErrorWithStatusDuration(QString::fromUtf8(kLoginToWriteText), kHudDuration);
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserNeedLogin));
    return false;
}

// For a book with a doc(), the document id is ebookID() with its sign flipped, so -12 gives 12.
// Other notes take the id of the book model, or the screen's own ebookID() while there is no
// model.
std::shared_ptr<BookNoteItem> ReadBookViewController::generateNote(QObject*) {
    const std::shared_ptr<BookModel> book = currentEbook();
    if (book && book->doc()) {
        return BookNoteItem::initWithDocumentID(-ebookID(), userPin());
    }
    return BookNoteItem::initWithEbookID(book ? book->bookID() : ebookID(), userPin());
}

bool ReadBookViewController::canSyncNotes() const {
    const std::shared_ptr<BookModel> book = currentEbook();
    return book && EbookNoteSyncManager::sharedInstance().canSyncNotes(*book);
}

void ReadBookViewController::syncNotesWithoutFetching() {
    if (const std::shared_ptr<BookModel> book = currentEbook()) {
        EbookNoteSyncManager::sharedInstance().syncEbookNotes(*book, false);
    }
}

void ReadBookViewController::willAddQuote(QObject*, const std::shared_ptr<BookNoteItem>& bookNote) {
    const std::shared_ptr<BookNoteItem> merged = readerNote_mergeNoteItem(bookNote);
    // Null only when bookNote itself is null: the merge hands back the given note when its chapter
    // isn't found or the save fails.
    if (!merged) {
        return;
    }
    setNeedsDisplayNotes(merged->chapterID());
    // A private highlight is pushed with the next change that syncs.
    if (merged->allowedToShare() && canSyncNotes()) {
        syncNotesWithoutFetching();
    }
}

// Lets NoteItemOperation work out one note from the new one and the chapter's notes, then stores
// it in place of those it replaces. If that fails the given note comes back unmerged, so a
// non-null result doesn't prove that anything was stored.
std::shared_ptr<BookNoteItem>
ReadBookViewController::readerNote_mergeNoteItem(const std::shared_ptr<BookNoteItem>& note) {
    const std::shared_ptr<Chapter> chapter = note ? chapterOfNote(*note) : nullptr;
    if (!chapter) {
        return note;
    }
    NoteItemOperation operation(chapter);
    // Must run before mergedNoteItem() and toDeleteNotes() are read, as both are results of this
    // merge.
    operation.startToMerge(note);
    const std::shared_ptr<BookNoteItem> merged = operation.mergedNoteItem();
    if (!merged || !storeMergedNote(chapter, merged, operation.toDeleteNotes())) {
        return note;
    }
    return merged;
}

// Stores a merge that was worked out earlier, such as the one the note editor carries. Nothing
// happens when the note is null or its chapter isn't found.
void ReadBookViewController::readerNote_saveMergedNote(const std::shared_ptr<BookNoteItem>& note,
                                                       const Chapter::Notes& notesToDel) {
    if (!note) {
        return;
    }
    if (const std::shared_ptr<Chapter> chapter = chapterOfNote(*note)) {
        storeMergedNote(chapter, note, notesToDel);
    }
}

// The common path for new highlights, edited notes and plain saves, the last with an empty
// notesToDel. On false the chapter's list is untouched, but the note keeps the title and time it
// was given for saving.
bool ReadBookViewController::storeMergedNote(const std::shared_ptr<Chapter>& chapter,
                                             const std::shared_ptr<BookNoteItem>& note,
                                             const Chapter::Notes& notesToDel) {
    // Looked up before the save and the removals, so it describes the list as it was when the
    // change began. It decides below between updating the entry and appending one.
    const bool listed = chapter->indexOfNoteList(*note) != Chapter::kNotFound;
    prepareNoteForSaving(*chapter, *note);
    // The replaced notes go and the merged note is stored in one change: a failure loses
    // neither, and the chapter's list then stays as the database has it.
    if (!RXDBManager::sharedInstance().saveMergedNote(*note, notesToDel)) {
        return false;
    }
    // notesToDel has to be a separate list, not chapter->notes() itself, because the loop removes
    // entries from the chapter's list while it runs. Null entries are skipped.
    for (const std::shared_ptr<BookNoteItem>& replaced : notesToDel) {
        if (replaced) {
            chapter->removeBookNote(*replaced);
        }
    }
    if (listed) {
        chapter->updateBookNote(*note);
    } else {
        // Goes to the end of the list, whatever its place in the text, so don't rely on the list
        // being in reading order.
        chapter->notes().push_back(note);
    }
    return true;
}

// Fills in what is derived at saving time, the title of the contents entry and the update time, so
// it has to run before the note is written to the database.
void ReadBookViewController::prepareNoteForSaving(const Chapter& chapter,
                                                  BookNoteItem& note) const {
    const std::shared_ptr<EPub> book = epub();
    // shared_from_this() on a const chapter yields a pointer to const, while the book's title
    // lookup is given a non-const one. The chapter must already be owned by a shared_ptr, or this
    // call throws.
    const std::shared_ptr<Chapter> shared =
        std::const_pointer_cast<Chapter>(chapter.shared_from_this());
    const qint64 offset = shared->offsetInChapterWithPara(qint64(note.startParaIdx()),
                                                          qint64(note.startOffsetInPara()), true);
    // Without an open book the note keeps the title it had; the update time is still renewed.
    if (book) {
        note.setNaviTitle(book->naviTitleOfChapter(shared, offset));
    }
    note.setUpdateDt(platform::Clock::current().now());
}

// Writes the database only and leaves the chapter's list as it is. Use
// readerNote_saveNoteToLocalListAndDatabase when the note must also appear in that list.
bool ReadBookViewController::readerNote_saveNoteToDatabase(
    const std::shared_ptr<BookNoteItem>& note) {
    const std::shared_ptr<Chapter> chapter = note ? chapterOfNote(*note) : nullptr;
    if (!chapter) {
        return false;
    }
    prepareNoteForSaving(*chapter, *note);
    return RXDBManager::sharedInstance().saveNoteToDatabase(*note);
}

bool ReadBookViewController::readerNote_saveNoteToLocalListAndDatabase(
    const std::shared_ptr<BookNoteItem>& note) {
    const std::shared_ptr<Chapter> chapter = note ? chapterOfNote(*note) : nullptr;
    return chapter && storeMergedNote(chapter, note, {});
}

// Deletes nothing itself: mergeNotesToDel is only handed to the editor. Notes are removed in
// storeMergedNote, reached through willSaveModificationNote, so cancelling leaves them in place.
void ReadBookViewController::showAddNewNoteModifyPopup(const std::shared_ptr<BookNoteItem>& note,
                                                       const Chapter::Notes& mergeNotesToDel) {
    // The editor is presented over the app's root; without one it has nowhere to show.
    if (!note || !MainTab::topPresentedFrom(MainTab::mainTabBar())) {
        return;
    }
    auto* editor = new NoteContentModifyViewController(note);
    editor->setDelegate(this);
    editor->setEbook(currentEbook());
    editor->setMergeNotesToDel(mergeNotesToDel);
    // Only a note with an id below 1 takes the sharing choice stored for this book and user. A
    // note with a real id isn't preset from it, and any stored choice other than 2 leaves the
    // button as the editor set it.
    if (note->noteID() < 1) {
        const qint64 choice =
            RXDBManager::sharedInstance().readPrivateSettingWithEbookID(ebookID(), userPin());
        if (choice == kSharingChoicePublic) {
            editor->setShareBtnSelected(true);
        }
    }
    noteEditor_ = editor;
    auto* navigation = new NKNavigationController(editor);
    // A form sheet on a tablet, a semi-modal sheet on a phone.
    MainTab::presentViewController(navigation, !platform::DeviceProfile::current().isPad());
}

void ReadBookViewController::didCancelAddNewNote(const std::shared_ptr<BookNoteItem>& note) {
    if (note) {
        setNeedsDisplayNotes(note->chapterID());
    }
}

void ReadBookViewController::willSaveModificationNote(const std::shared_ptr<BookNoteItem>& note,
                                                      const BookNoteItems& notesToDel) {
    // Stored first, so that the redraw and the sync below work from the changed notes. Unlike
    // willAddQuote, the sync here doesn't depend on whether the note may be shared.
    readerNote_saveMergedNote(note, notesToDel);
    if (!note) {
        return;
    }
    setNeedsDisplayNotes(note->chapterID());
    // The sync checks itself whether it can run.
    syncNotesWithoutFetching();
}

qint64 ReadBookViewController::bookIDWithNoteToMention(const std::shared_ptr<BookNoteItem>&) {
    const std::shared_ptr<BookModel> book = currentEbook();
    return book ? book->bookID() : 0;
}

void ReadBookViewController::didChangeNote(const std::shared_ptr<BookNoteItem>&, bool) {
    if (canSyncNotes()) {
        syncNotesWithoutFetching();
    }
}

void ReadBookViewController::shareNoteToThirdParty(qint64 channel,
                                                   const std::shared_ptr<BookNoteItem>& note) {
    if (!NetworkUtil::IsEnableNetwork()) {
        RXExtention::showErrorWithStatusDuration(QString::fromUtf8(kNoNetworkToShareText),
                                                 kHudDuration);
        return;
    }
    if (!note) {
        return;
    }
    std::shared_ptr<ShareNoteKit> kit = ShareNoteKit::initWithNote(note, currentEbook());
    if (!kit) {
        return;
    }
    // Kept in a member because the outcome arrives through didShareNote or cancelShareNote. The
    // local pointer also holds the kit until share() returns, even if one of those callbacks
    // clears the member during the call. A new share replaces the kit of an earlier one.
    shareNoteKit_ = kit;
    kit->setChannel(channel);
    kit->setDelegate(this);
    kit->share();
}

void ReadBookViewController::didShareNote(ShareNoteKit* kit) {
    RXExtention::showSuccessWithStatusDuration(QString::fromUtf8(kNoteSharedText), kHudDuration);
    if (kit && kit->note()) {
        EbookNoteSyncManager::sharedInstance().syncNoteShareState(kit->note()->noteID());
    }
    // Compared by address so that a late callback from an earlier kit doesn't drop the current
    // one. This comes last because the reset may destroy the kit, after which the raw pointer must
    // not be used.
    if (kit && kit == shareNoteKit_.get()) {
        shareNoteKit_.reset();
    }
}

void ReadBookViewController::cancelShareNote(ShareNoteKit* kit, qint64) {
    if (kit && kit == shareNoteKit_.get()) {
        shareNoteKit_.reset();
    }
}

// Turns the note's paragraph positions into character offsets in the chapter and returns that
// stretch as styled text. Up to a text scale of 1.33 the chapter's own rendering serves; above it
// the passage is laid out again at phone size. Gives nullopt without a note, a book or a matching
// chapter.
std::optional<platform::AttributedString>
ReadBookViewController::digestAttriStr(const std::shared_ptr<BookNoteItem>& note) {
    const std::shared_ptr<EPub> book = epub();
    const std::shared_ptr<Chapter> chapter =
        note && book ? book->chapterWithItemRef(note->chapterItemRef()) : nullptr;
    if (!chapter) {
        return std::nullopt;
    }
    // The end offset is one past the note's last character.
    const qint64 start = chapter->offsetInChapterWithPara(qint64(note->startParaIdx()),
                                                          qint64(note->startOffsetInPara()), true);
    const qint64 end = chapter->offsetInChapterWithPara(qint64(note->endParaIdx()),
                                                        qint64(note->endOffsetInPara()), true);
    // Offsets 120 and 150 give a range at 120 of length 30. An end before the start gives length 0
    // instead of a negative one.
    const platform::TextRange range{start, std::max<qint64>(end - start, 0)};
    if (ReaderManager::sharedManager().textScale() <= kDigestTextScale) {
        return chapter->getRenderAttrStr(range);
    }
    return phoneLayoutDigest(chapter, range);
}

// Builds the whole chapter again with fixed phone options and cuts the passage out of the result.
// The range was counted in the chapter's own text, so an option that adds or drops characters
// would shift the quote.
std::optional<platform::AttributedString>
ReadBookViewController::phoneLayoutDigest(const std::shared_ptr<Chapter>& chapter,
                                          platform::TextRange range) const {
    const ReaderManager& hub = ReaderManager::sharedManager();
    const std::shared_ptr<EPub> book = epub();
    std::shared_ptr<KXCSSStylesheet> styleSheet =
        doc() ? hub.externalCSSStyleSheetForIPhone() : hub.cssStyleSheetForIPhone();
    if (book) {
        if (const QString css = book->localCSSStringForIPhone(); !css.isEmpty()) {
            styleSheet->parseStyleBlock(css);
        }
    }
    QVariantMap options;
    options.insert(KXHTMLAttributedStringBuilder::kDefaultStyleSheetOption,
                   QVariant::fromValue(styleSheet));
    // A fixed multiplier in place of the reader's own scale, so the quote stops growing with the
    // reader's setting.
    options.insert(KXHTMLAttributedStringBuilder::kTextSizeMultiplierDocumentOption,
                   float(kDigestTextScale));
    options.insert(KXTextAttachment::kMaxImageSizeOption, kDigestMaxImageSize);
    options.insert(KXHTMLAttributedStringBuilderBoxSizes::kScreenFrameSizeOption,
                   kDigestScreenSize);
    options.insert(
        KXHTMLAttributedStringBuilderBoxSizes::kScreenContentEdgeSizeOption,
        QVariant::fromValue(platform::EdgeInsets(0, kDigestSideInset, 0, kDigestSideInset)));
    if (book) {
        // Relative paths in the markup count from the chapter's own file: base folder /b/OPS/ and
        // spine path text/c1.html give /b/OPS/text/c1.html. URL resolution replaces the last
        // segment of a base that doesn't end in a slash.
        options.insert(KXTextAttachment::kBaseURLDocumentOption,
                       book->ebookBaseURL().resolved(QUrl(chapter->spinePath())));
    }
    options.insert(KXHTMLAttributedStringBuilder::kRXFootnoteClassNameOption,
                   QString::fromLatin1(kFootnoteClassName));
    options.insert(KXHTMLAttributedStringBuilder::kForceElementSpacingValueOption, true);
    options.insert(KXHTMLAttributedStringBuilder::kForceRemoveBlankParagraphOption, false);
    options.insert(KXHTMLAttributedStringBuilder::kDefaultFontFamilyOption,
                   QString::fromLatin1(kDigestFontFamily));
    options.insert(KXHTMLAttributedStringBuilder::kDefaultTextColorOption,
                   QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1));
    QByteArray markup = chapter->htmlData();
    // Drops whatever precedes the html tag, such as an XML declaration. At 0 there is nothing to
    // cut, and at -1 the tag wasn't found and the markup is used whole.
    if (const qsizetype at = markup.indexOf(kHtmlStartTag); at > 0) {
        markup = markup.mid(at);
    }
    const std::optional<platform::AttributedString> text =
        NSAttributedStringHTML::initWithHTMLData(markup, options);
    if (!text) {
        return std::nullopt;
    }
    // Keeps the cut inside the new text if it came out shorter. With 500 characters, a range at
    // 490 of length 30 becomes 490 and 10, and one at 600 becomes 500 and 0, an empty quote.
    const qint64 start = std::min<qint64>(range.location, text->length());
    const qint64 length = std::min<qint64>(range.length, text->length() - start);
    return text->substring({start, length});
}
