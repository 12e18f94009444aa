/*
 * Loads one user's reading data and notes for a book or document and shows them as a table.
 * viewDidLoad starts updateInfo, whose reply fills the header row and then asks for notes page 1;
 * scrolling asks for later pages, which applyNotesPage merges. chaptersInOrder_ gives the section
 * order and notesChapterInPlayOrders_ the notes under each chapter's key, so a new chapter must
 * enter both, and section n stands for chapter n - 1. Loading, deleting a note and changing its
 * visibility share one request slot, where a new request cancels the one before it.
 */
#include "community/experience/SingleBookReadJourneyVC.h"

#include "account/UserManager.h"
#include "app/RXRightSlideChild.h"
#include "app/ScreenFactory.h"
#include "community/experience/ReadJourneyBriefTopCell.h"
#include "data/BookModel.h"
#include "data/BookNoteItem.h"
#include "data/Document.h"
#include "data/RXUser.h"
#include "data/ServerValue.h"
#include "notes/BookmarkHeaderView.h"
#include "notes/PublicNoteCell.h"
#include "ui/BookCover.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"
#include "util/QEBConstants.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/AlertAction.h"
#include "platform/views/NavigationController.h"

#include <cmath>

using platform::IndexPath;

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

QVariantMap objectAt(const QVariantMap& reply, const char* name) {
    return ServerValue::at(reply, key(name)).toMap();
}

// Tells an absent or null object from an empty one, which objectAt cannot, since toMap() yields an
// empty map in both cases. applyReadingData relies on this to keep its earlier book, author and
// document values.
bool hasObject(const QVariantMap& reply, const char* name) {
    return ServerValue::at(reply, key(name)).typeId() == QMetaType::QVariantMap;
}

} // namespace

SingleBookReadJourneyVC::SingleBookReadJourneyVC(qint64 bookID, qint64 userID, QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent)
    , userID_(userID)
    , bookID_(bookID) {
    book_ = std::make_shared<BookModel>();
    book_->setBookID(bookID);
    commonInit();
}

std::unique_ptr<SingleBookReadJourneyVC>
SingleBookReadJourneyVC::initWithDocumentID(qint64 docID, qint64 userID) {
    // The constructor runs with book id 0 and builds a model for it; dropping that model leaves
    // book_ null, which makes configureTopCell fall back to docName_. docID_ is set before a
    // request is sent, so sourceParams already names the document.
    auto page = std::make_unique<SingleBookReadJourneyVC>(0, userID);
    page->book_.reset();
    page->docID_ = docID;
    return page;
}

void SingleBookReadJourneyVC::commonInit() {
    setObjectName(QStringLiteral("SingleBookReadJourneyVC"));
    setHidesBottomBarWhenPushed(true);
    notesChapterInPlayOrders_.clear();
    chaptersInOrder_.clear();
    // Page 1 is requested by applyReadingData, so the first scroll asks for page 2.
    curPageInNotes_ = 1;
}

SingleBookReadJourneyVC::~SingleBookReadJourneyVC() {
    // The observer closure captures a bare this, so it must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::DelayedCalls::cancelAll(this);
}

// ---- Life cycle ----

void SingleBookReadJourneyVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    updateInfo();
    platform::TableView* table = tableView();
    // cellForRow casts the dequeued cell to PublicNoteCell without a check, so this registration
    // must come before the table asks for note rows.
    table->registerCellClass<PublicNoteCell>(key(kNoteCellIdentifier));
    BookmarkHeaderView::registerIn(*table);
    QPointer<SingleBookReadJourneyVC> self(this);
    // curPageInNotes_ moves on only when a later page brought notes, so a page that failed or came
    // back empty is asked for again on the next scroll.
    platform::InfiniteScroll::addTo(table, [self] {
        if (self) {
            self->loadNotesPage(self->curPageInNotes_ + 1);
        }
    });
    platform::NotificationCenter::defaultCenter().addObserver(
        key(kDidDeleteSingleTweetNotification), nullptr,
        [this](const platform::Notification& notification) {
            onDidDeleteSingleTweet(notification);
        },
        this);
}

void SingleBookReadJourneyVC::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    platform::AnalyticsClient::pageViews().beginLogPageView(utf8(kPageViewName));
}

void SingleBookReadJourneyVC::viewDidDisappear(bool animated) {
    RightSlideTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(utf8(kPageViewName));
}

void SingleBookReadJourneyVC::stopInfiniteScroll() {
    if (auto* more = isViewLoaded() ? platform::InfiniteScroll::of(tableView()) : nullptr) {
        more->stopAnimating();
    }
}

QVariantMap SingleBookReadJourneyVC::sourceParams() const {
    QVariantMap params{{key("user_id"), userID_}};
    // A document id wins over a book id even after applyReadingData has stored the document's book
    // id: with docID_ 7 and bookID_ 42 the request still carries document_id 7.
    if (docID_ >= 1) {
        params.insert(key("document_id"), docID_);
    } else {
        params.insert(key("book_id"), bookID_);
    }
    return params;
}

// ---- Reading data ----

void SingleBookReadJourneyVC::updateInfo() {
    cancelCurrentRequest();
    auto sent = RXRequest::initWithMethod(RXRequest::GET, key(kReadingDataPath));
    sent->setParameters(sourceParams());
    QPointer<SingleBookReadJourneyVC> weak(this);
    // The closures hold the request weakly, since the request holds the closures and a strong
    // pointer would keep both alive in a cycle. Comparing it with request() drops the reply of a
    // request that has since been replaced.
    std::weak_ptr<RXRequest> asked = sent;
    sent->setCompletionBlock([weak, asked](const QString& reply) {
        if (weak && weak->request() == asked.lock()) {
            // The slot is emptied before the reply is applied, because applyReadingData ends by
            // putting the first notes request into it; clearing it afterwards would drop that
            // request.
            weak->setRequest(nullptr);
            weak->applyReadingData(reply);
        }
    });
    sent->setFailBlock([weak, asked](const QString& message, qint64) {
        if (!weak || weak->request() != asked.lock()) {
            return;
        }
        platform::ProgressHud::showErrorWithStatus(utf8(kReadingDataError).arg(message));
        weak->setRequest(nullptr);
        weak->stopInfiniteScroll();
    });
    setRequest(sent);
    sent->start();
}

void SingleBookReadJourneyVC::applyReadingData(const QString& reply) {
    const QVariantMap data = platform::Json::parse(reply.toUtf8()).value.toMap();
    // A missing book, user or document leaves the earlier values in place, while the comment,
    // total time and note count are replaced on each reply.
    if (hasObject(data, "book")) {
        book_ = BookModel::initAtTweetWithDict(objectAt(data, "book"));
    }
    if (hasObject(data, "user")) {
        author_ = RXUser::initWithUserInfoDict(objectAt(data, "user"));
        setTitle(utf8(kTitleFormat).arg(author_->nickName()));
    }
    if (hasObject(data, "document")) {
        const QVariantMap document = objectAt(data, "document");
        docName_ = ServerValue::toText(ServerValue::at(document, key("name")));
        bookID_ = ServerValue::toInt64(ServerValue::at(document, key("book_id")));
        // A book nested in the document overrides the top-level one read above.
        if (hasObject(document, "book")) {
            book_ = BookModel::initAtTweetWithDict(objectAt(document, "book"));
        }
    }
    commentDict_ = hasObject(data, "book_comment")
                       ? std::optional<QVariantMap>(objectAt(data, "book_comment"))
                       : std::nullopt;
    totalReadSec_ =
        double(ServerValue::toInt64(ServerValue::at(data, key("total_time_in_seconds"))));
    noteCount_ = ServerValue::toInt64(ServerValue::at(data, key("notes_count")));
    if (isViewLoaded()) {
        tableView()->reloadSections({0}, platform::TableView::RowAnimation::None);
    }
    // The notes follow the reading data instead of loading beside it, because the slot holds one
    // request at a time.
    loadNotesPage(1);
}

// ---- Notes pages ----

void SingleBookReadJourneyVC::loadNotesPage(quint64 page) {
    cancelCurrentRequest();
    QVariantMap params = sourceParams();
    params.insert(key("count"), QEBConstants::pageCount());
    params.insert(key("page"), page);
    params.insert(key("order"), key(kOrderChapter));
    auto sent = RXRequest::initWithMethod(RXRequest::GET, key(kNotesPath));
    sent->setParameters(params);
    QPointer<SingleBookReadJourneyVC> weak(this);
    std::weak_ptr<RXRequest> asked = sent;
    sent->setCompletionBlock([weak, asked, page](const QString& reply) {
        if (weak && weak->request() == asked.lock()) {
            weak->stopInfiniteScroll();
            weak->setRequest(nullptr);
            weak->applyNotesPage(page, reply);
        }
    });
    sent->setFailBlock([weak, asked](const QString& message, qint64) {
        if (!weak || weak->request() != asked.lock()) {
            return;
        }
        platform::ProgressHud::showErrorWithStatus(utf8(kNotesError).arg(message));
        weak->setRequest(nullptr);
        weak->stopInfiniteScroll();
    });
    setRequest(sent);
    sent->start();
}

qsizetype SingleBookReadJourneyVC::idxOfChapter(const QString& chapterKey) const {
    for (qsizetype i = 0; i < chaptersInOrder_.size(); ++i) {
        if (chaptersInOrder_.at(i).identifier == chapterKey) {
            return i;
        }
    }
    return -1;
}

void SingleBookReadJourneyVC::applyNotesPage(quint64 page, const QString& reply) {
    const QVariantList notes =
        ServerValue::at(platform::Json::parse(reply.toUtf8()).value.toMap(), key("notes")).toList();
    if (notes.isEmpty()) {
        return;
    }
    // Moves on even if every note below is skipped, so paging does not stall on a page of deleted
    // notes. Page 1 needs no update, as the counter starts there.
    if (page > 1) {
        curPageInNotes_ = page;
    }
    // Sections beyond this count are not yet in the table. A note for one of them needs no row
    // insertion of its own, because insertSections brings the whole section and numberOfRows
    // reports its notes.
    const qsizetype shownChapters = chaptersInOrder_.size();
    std::vector<IndexPath> newRows;
    std::vector<int> newSections;
    for (const QVariant& element : notes) {
        if (element.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        std::shared_ptr<BookNoteItem> note = BookNoteItem::initWithDict(element.toMap());
        if (!note || note->isDeletedAtRemote()) {
            continue;
        }
        // The key joins the title with the chapter reference, or with the chapter id when the
        // reference is empty, so chapters with equal titles but different ids stay apart. Title
        // "Preface" with no reference and id 3 gives "Preface-3".
        const QString chapterKey =
            note->chapterItemRef().isEmpty()
                ? QStringLiteral("%1-%2").arg(note->naviTitle()).arg(note->chapterID())
                : QStringLiteral("%1-%2").arg(note->naviTitle(), note->chapterItemRef());
        auto found = notesChapterInPlayOrders_.find(chapterKey);
        if (found != notesChapterInPlayOrders_.end()) {
            const qsizetype index = idxOfChapter(chapterKey);
            if (index < shownChapters) {
                // size() is read before the append below, so it is the index the new note will
                // have. With two chapters shown and three notes in the second, index is 1 and the
                // new row is section 2, row 3.
                newRows.emplace_back(int(index + 1), int(found->size()));
            }
            found->append(std::move(note));
            continue;
        }
        chaptersInOrder_.append(
            NotesChapterInfo{chapterKey, quint64(note->chapterID()), note->naviTitle()});
        notesChapterInPlayOrders_.insert(chapterKey, {std::move(note)});
        // After the append, size() is the new chapter's index plus one, which is its section
        // number past the header row.
        newSections.push_back(int(chaptersInOrder_.size()));
    }
    if (!isViewLoaded()) {
        return;
    }
    platform::TableView* table = tableView();
    // Sections and rows go in as one batch, since both lists have already changed and the table's
    // counts must match them when the update ends. The closure refers to local vectors, so it has
    // to run before this method returns.
    table->performBatchUpdates([table, &newRows, &newSections] {
        if (!newSections.empty()) {
            table->insertSections(newSections, platform::TableView::RowAnimation::None);
        }
        if (!newRows.empty()) {
            table->insertRows(newRows, platform::TableView::RowAnimation::None);
        }
    });
}

// Returns null for the header row and for a path outside the lists, so callers can pass a path
// that has gone stale after a deletion.
std::shared_ptr<BookNoteItem> SingleBookReadJourneyVC::noteAt(const IndexPath& indexPath) const {
    if (indexPath.section() < 1 || indexPath.section() > chaptersInOrder_.size()) {
        return nullptr;
    }
    const auto& notes =
        notesChapterInPlayOrders_.value(chaptersInOrder_.at(indexPath.section() - 1).identifier);
    return indexPath.row() >= 0 && indexPath.row() < notes.size() ? notes.at(indexPath.row())
                                                                  : nullptr;
}

// ---- The table ----

int SingleBookReadJourneyVC::numberOfSections(platform::TableView*) {
    return int(chaptersInOrder_.size()) + 1;
}

int SingleBookReadJourneyVC::numberOfRows(platform::TableView*, int section) {
    if (section == 0) {
        return 1;
    }
    if (section > chaptersInOrder_.size()) {
        return 0;
    }
    // A chapter whose last note was deleted still has a section here, with 0 rows, so the numbers
    // of the sections after it do not shift.
    return int(notesChapterInPlayOrders_.value(chaptersInOrder_.at(section - 1).identifier).size());
}

// Picks the largest unit that reaches 1 and formats in it. Hours keep one decimal unless exact:
// 5400 gives "1.5 小时" and 7200 gives "2 小时". Minutes are rounded to whole numbers, so 90 gives "2
// 分钟". Anything below a minute is printed in seconds: 45 gives "45 秒".
QString SingleBookReadJourneyVC::stringFromTimeInterval(double seconds) {
    const double hours = seconds / 3600;
    if (hours >= 1) {
        if (std::fmod(seconds, 3600) != 0) {
            return QStringLiteral("%1 小时").arg(hours, 0, 'f', 1);
        }
        return QStringLiteral("%1 小时").arg(qint64(hours));
    }
    const double minutes = seconds / 60;
    if (minutes >= 1) {
        if (std::fmod(seconds, 60) != 0) {
            return QStringLiteral("%1 分钟").arg(qint64(std::round(minutes)));
        }
        return QStringLiteral("%1 分钟").arg(qint64(minutes));
    }
    return QStringLiteral("%1 秒").arg(seconds, 0, 'f', 0);
}

void SingleBookReadJourneyVC::configureTopCell(ReadJourneyBriefTopCell& cell) {
    BookCoverButton* cover = cell.coverImgBtn();
    if (book_ && !book_->coverURL().isEmpty()) {
        cover->setImageWithURLPlaceholderImage(QUrl(book_->coverURL()),
                                               platform::Image::named(key(kPlaceholderCover)));
    } else {
        cover->setImageWithURLPlaceholderImage(
            QUrl(), BookCover::imageWithBookNameAndSize(docName_, cover->bounds().size()));
    }
    if (book_) {
        cell.titleLbl()->setText(book_->title());
        cell.authorLbl()->setText(book_->author());
    } else {
        cell.titleLbl()->setText(docName_);
    }
    // For 5400 seconds and 12 notes this reads "阅读 1.5 小时，笔记 12 条".
    cell.detailLbl()->setText(
        utf8(kDetailFormat).arg(stringFromTimeInterval(totalReadSec_)).arg(noteCount_));
    if (commentDict_) {
        const double rating = ServerValue::toDouble(ServerValue::at(*commentDict_, key("rating")));
        cell.ratingView()->setHidden(rating <= 0);
        if (rating > 0) {
            cell.ratingView()->setRate(rating);
        }
    }
    cell.setShouldDrawSeperatorLine(true);
    cell.setNeedsLayout();
}

platform::TableViewCell* SingleBookReadJourneyVC::cellForRow(platform::TableView* tableView,
                                                             const IndexPath& indexPath) {
    if (indexPath.section() == 0) {
        auto* cell = qobject_cast<ReadJourneyBriefTopCell*>(
            tableView->dequeueReusableCell(key(kTopCellIdentifier)));
        // viewDidLoad does not register this identifier, so the dequeue can return null and the
        // cell is then built by hand at the table's width.
        if (!cell) {
            cell =
                new ReadJourneyBriefTopCell(tableView->bounds().width(), key(kTopCellIdentifier));
            cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        }
        configureTopCell(*cell);
        return cell;
    }
    auto* cell = static_cast<PublicNoteCell*>(
        tableView->dequeueReusableCell(key(kNoteCellIdentifier), indexPath));
    if (const std::shared_ptr<BookNoteItem> note = noteAt(indexPath)) {
        cell->resetBookNote(*note);
    }
    return cell;
}

std::optional<qreal> SingleBookReadJourneyVC::heightForRow(platform::TableView*,
                                                           const IndexPath& indexPath) {
    if (indexPath.section() == 0) {
        return ReadJourneyBriefTopCell::cellHeight();
    }
    const std::shared_ptr<BookNoteItem> note = noteAt(indexPath);
    return note ? PublicNoteCell::cellHeightWithBooknote(*note, view()->bounds().width()) : 0.0;
}

QString SingleBookReadJourneyVC::titleForHeader(platform::TableView*, int section) {
    return section >= 1 && section <= chaptersInOrder_.size()
               ? chaptersInOrder_.at(section - 1).title
               : QString();
}

std::optional<qreal> SingleBookReadJourneyVC::heightForHeader(platform::TableView*, int section) {
    // Zero height goes with the null view that viewForHeader returns for section 0.
    return section == 0 ? 0.0 : BookmarkHeaderView::itemHeight();
}

std::optional<qreal> SingleBookReadJourneyVC::heightForFooter(platform::TableView*, int) {
    return 0.0;
}

platform::View* SingleBookReadJourneyVC::viewForHeader(platform::TableView* tableView,
                                                       int section) {
    if (section == 0) {
        return nullptr;
    }
    return BookmarkHeaderView::dequeue(*tableView, titleForHeader(tableView, section));
}

// ---- Taps ----

void SingleBookReadJourneyVC::didSelectRow(platform::TableView* tableView,
                                           const IndexPath& indexPath) {
    QPointer<platform::TableView> table(tableView);
    // The row stays selected for 300 ms (0.3 s times 1000, rounded) and is then deselected. The
    // call is registered under this, so the destructor cancels it, and the QPointer covers a table
    // that goes away earlier.
    platform::DelayedCalls::perform(this, QStringLiteral("deselect"),
                                    qint64(std::llround(kDeselectSeconds * 1000)),
                                    [table, indexPath] {
                                        if (table) {
                                            table->deselectRow(indexPath, true);
                                        }
                                    });
    if (indexPath.section() == 0) {
        // A page opened for a document may have no book but only the book id from the reply, so a
        // model is made for that id on the spot. With neither id the tap does nothing.
        if (book_ && book_->bookID() > 0) {
            onBookBtnPressed(nullptr, book_);
        } else if (bookID_ > 0) {
            auto opened = std::make_shared<BookModel>();
            opened->setBookID(bookID_);
            onBookBtnPressed(nullptr, opened);
        }
        return;
    }
    const std::shared_ptr<BookNoteItem> note = noteAt(indexPath);
    if (!note) {
        return;
    }
    // Only the user's own notes get the menu. The selection must be set before showActionSheet,
    // which reads the note to word its visibility entry.
    if (userID_ == UserManager::currentUserID()) {
        currentSelectedNote_ = note;
        currentSelectedIndexPath_ = indexPath;
        showActionSheet();
        return;
    }
    openNote(note, false);
}

void SingleBookReadJourneyVC::openNote(const std::shared_ptr<BookNoteItem>& note,
                                       bool forDocument) {
    std::unique_ptr<platform::ViewController> detail;
    // A shared note is opened by its server id alone. A private one is handed over as an object,
    // together with the author and the book.
    if (note->allowedToShare()) {
        detail = ScreenFactory::shared().makeDynamicDetailsVCWithNoteID(note->noteServerID());
    } else {
        std::shared_ptr<BookModel> book = book_;
        // From the action sheet, a document page passes a book built around the Document and its
        // stored names instead of book_.
        if (forDocument && docID_ > 0) {
            std::shared_ptr<Document> document = Document::initWithDocumentID(docID_);
            document->setBookName(docName_);
            document->setAuthorName(docAuthorName_);
            book = BookModel::initWithDocument(std::move(document));
        }
        detail = ScreenFactory::shared().makeDynamicDetailsVCWithNote(note, author_, book);
    }
    platform::NavigationController* navigation = navigationController();
    if (!detail || !navigation) {
        return;
    }
    // The new screen gets this page's own slide parent rather than this page as its parent.
    RXRightSlideChild::setSlideParentVC(*detail, RXRightSlideChild::slideParentVC(*this));
    navigation->pushViewController(detail.release(), true);
}

void SingleBookReadJourneyVC::showActionSheet() {
    // currentSelectedNote_ must be set on entry: the visibility entry below reads it without a
    // check.
    auto* sheet = new platform::AlertController(utf8(kSheetTitle), QString(),
                                                platform::AlertController::Style::ActionSheet);
    QPointer<SingleBookReadJourneyVC> weak(this);
    // Turns a number into a tap handler. The numbers name actions, not positions: delete is listed
    // first but sends 1, as actionSheetDidDismissWithButtonIndex expects.
    const auto choice = [weak](int index) {
        return [weak, index](platform::AlertAction*) {
            if (weak) {
                weak->actionSheetDidDismissWithButtonIndex(index);
            }
        };
    };
    sheet->addAction(new platform::AlertAction(
        utf8(kDeleteText), platform::AlertAction::Style::Destructive, choice(1)));
    sheet->addAction(new platform::AlertAction(utf8(kViewText),
                                               platform::AlertAction::Style::Default, choice(0)));
    sheet->addAction(new platform::AlertAction(
        utf8(currentSelectedNote_->allowedToShare() ? kMakePrivateText : kMakePublicText),
        platform::AlertAction::Style::Default, choice(2)));
    sheet->addAction(new platform::AlertAction(utf8(kCancelText),
                                               platform::AlertAction::Style::Cancel, choice(-1)));
    actionSheet_ = sheet;
    presentViewController(sheet, true);
}

void SingleBookReadJourneyVC::actionSheetDidDismissWithButtonIndex(int index) {
    actionSheet_ = nullptr;
    if (index < 0 || !currentSelectedNote_) {
        return;
    }
    if (index == 0) {
        // The selection is kept while the note is open, because onDidDeleteSingleTweet reads it if
        // a post is deleted meanwhile.
        openNote(currentSelectedNote_, true);
        return;
    }
    if (index == 1) {
        // The selection must last until a button is tapped, since deleteNote reads it then; both
        // buttons clear it afterwards.
        QPointer<SingleBookReadJourneyVC> weak(this);
        std::unique_ptr<QVOptionalToastView> question(QVBaseToastView::toastViewOptionWithTitle(
            utf8(kConfirmTitle), utf8(kConfirmText),
            QVToastButtonItem{utf8(kCancelText),
                              [weak] {
                                  if (weak) {
                                      weak->forgetSelection();
                                  }
                              }},
            QVToastButtonItem{utf8(kDeleteText), [weak] {
                                  if (weak) {
                                      weak->deleteNote();
                                      weak->forgetSelection();
                                  }
                              }}));
        question->show();
        // A shown dialog belongs to its window.
        if (question->superview()) {
            question.release();
        }
        return;
    }
    // The selection can be cleared right after this call because changeNotePublic has copied the
    // note and its path by then.
    changeNotePublic();
    forgetSelection();
}

void SingleBookReadJourneyVC::forgetSelection() {
    currentSelectedNote_.reset();
    currentSelectedIndexPath_ = IndexPath();
}

// ---- Note actions ----

void SingleBookReadJourneyVC::deleteNote() {
    if (!currentSelectedNote_) {
        return;
    }
    cancelCurrentRequest();
    platform::ProgressHud::show(platform::ProgressHud::MaskType::Clear);
    auto sent = RXRequest::initWithMethod(
        RXRequest::DELETE, utf8(kDeletePathFormat).arg(currentSelectedNote_->noteServerID()));
    // Copies of the path and the note, because the dialog's delete button clears the selection as
    // soon as the request is sent.
    const IndexPath row = currentSelectedIndexPath_;
    const std::shared_ptr<BookNoteItem> note = currentSelectedNote_;
    QPointer<SingleBookReadJourneyVC> weak(this);
    std::weak_ptr<RXRequest> asked = sent;
    sent->setCompletionBlock([weak, asked, row, note](const QString&) {
        if (!weak || weak->request() != asked.lock()) {
            return;
        }
        weak->setRequest(nullptr);
        const QString chapter = row.section() >= 1 && row.section() <= weak->chaptersInOrder_.size()
                                    ? weak->chaptersInOrder_.at(row.section() - 1).identifier
                                    : QString();
        auto found = weak->notesChapterInPlayOrders_.find(chapter);
        // The row is removed only if it still holds the very same note object, so a list that
        // changed during the request does not lose a different note.
        if (found != weak->notesChapterInPlayOrders_.end() && row.row() < found->size() &&
            found->at(row.row()) == note) {
            // The list must shrink before the table row goes, because numberOfRows reports the
            // list's size to the table.
            found->removeAt(row.row());
            if (weak->isViewLoaded()) {
                weak->tableView()->deleteRows({row}, platform::TableView::RowAnimation::Fade);
            }
        }
        // Cleared only if it still points at this row, so a note selected meanwhile keeps its
        // path.
        if (weak->currentSelectedIndexPath_ == row) {
            weak->currentSelectedIndexPath_ = IndexPath();
        }
        platform::ProgressHud::dismiss();
        platform::NotificationCenter::defaultCenter().post(key(kNeedRefreshNoteMineNotification));
    });
    sent->setFailBlock([weak, asked](const QString& message, qint64) {
        // Shown ahead of the page checks, so the failure is reported even when the page has gone.
        platform::ProgressHud::showErrorWithStatus(utf8(kDeleteError).arg(message));
        if (weak && weak->request() == asked.lock()) {
            weak->setRequest(nullptr);
            weak->currentSelectedIndexPath_ = IndexPath();
        }
    });
    setRequest(sent);
    sent->start();
}

void SingleBookReadJourneyVC::changeNotePublic() {
    if (!currentSelectedNote_) {
        return;
    }
    cancelCurrentRequest();
    platform::ProgressHud::show(platform::ProgressHud::MaskType::Clear);
    const std::shared_ptr<BookNoteItem> note = currentSelectedNote_;
    auto sent = RXRequest::initWithMethod(RXRequest::POST, key(kUpdatePublicPath));
    // The action is the opposite of the note's present state: a shared note sends "off", a private
    // one "on".
    sent->setParameters(
        {{key("id"), note->noteServerID()},
         {key("note_action"), key(note->allowedToShare() ? kActionOff : kActionOn)}});
    const IndexPath row = currentSelectedIndexPath_;
    QPointer<SingleBookReadJourneyVC> weak(this);
    std::weak_ptr<RXRequest> asked = sent;
    sent->setCompletionBlock([weak, asked, row, note](const QString&) {
        if (!weak || weak->request() != asked.lock()) {
            return;
        }
        weak->setRequest(nullptr);
        // The local flag flips only once the request has succeeded. The closure holds the note
        // itself, so the flag changes even though the selection has been cleared.
        note->setAllowedToShare(!note->allowedToShare());
        // The row is reloaded only if it still shows this note, since its place may have changed
        // during the request.
        if (weak->isViewLoaded() && weak->noteAt(row) == note) {
            weak->tableView()->reloadRows({row}, platform::TableView::RowAnimation::Fade);
        }
        if (weak->currentSelectedIndexPath_ == row) {
            weak->currentSelectedIndexPath_ = IndexPath();
        }
        platform::ProgressHud::dismiss();
    });
    sent->setFailBlock([weak, asked](const QString& message, qint64) {
        platform::ProgressHud::showErrorWithStatus(utf8(kPublicError).arg(message));
        if (weak && weak->request() == asked.lock()) {
            weak->setRequest(nullptr);
            weak->currentSelectedIndexPath_ = IndexPath();
        }
    });
    setRequest(sent);
    sent->start();
}

void SingleBookReadJourneyVC::onDidDeleteSingleTweet(const platform::Notification&) {
    // A deleted post may only take a note out of the community: a private note stays private
    // rather than being made public and shared.
    if (currentSelectedNote_ && currentSelectedNote_->allowedToShare()) {
        changeNotePublic();
    }
    // The request started above keeps its own copies of the note and path, so its reply does not
    // need the selection.
    forgetSelection();
}
