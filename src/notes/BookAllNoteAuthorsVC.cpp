/*
 * Lists the users whose notes on one book or document can be imported, page by page from the
 * server. loadAuthosAtPage keeps one current request, and applyPage turns its reply into the user
 * list and the counts by user id that the rows read. A tap saves the import or, where one is
 * already saved, starts a sync, and may send a copy of the avatar flying to the back button.
 * Finished syncs arrive as notifications and reload the author's row. The sign of the ebook id
 * decides between book and document in lookups and requests.
 */
#include "notes/BookAllNoteAuthorsVC.h"

#include "app/RXRightSlideChild.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "data/RXDBManager.h"
#include "data/RXUser.h"
#include "data/UserPinProvider.h"
#include "net/RXRequest.h"
#include "net/ServerReply.h"
#include "notes/AvatarFlight.h"
#include "notes/BookNoteAuthorBriefCell.h"
#include "notes/EbookNoteSyncManager.h"
#include "platform/components/InfiniteScroll.h"
#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/ImageView.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "reader-tools/NavigationItem+ReaderLeftBackBtn.h"
#include "reader-tools/RDownloadBtn.h"
#include "ui/AvatarListView.h"
#include "ui/CloneImgView.h"

#include <cmath>

using Key = ReaderManager::ReaderColorKey;
using platform::IndexPath;

namespace {

const QString kRemoveFlightCall = QStringLiteral("removeAnimationView");
const QString kBookIDParam = QStringLiteral("book_id");
const QString kDocumentSignParam = QStringLiteral("document_sign");
const QString kPageParam = QStringLiteral("page");
const QString kUserKey = QStringLiteral("user");
const QString kNoteCountReplyKey = QStringLiteral("note_count");
const QString kContentSizeReplyKey = QStringLiteral("content_size");

QColor readerColor(qint64 key) {
    return ReaderManager::sharedManager().colorWithKey(key);
}

} // namespace

BookAllNoteAuthorsVC::BookAllNoteAuthorsVC(qint64 ebookID, QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent)
    , ebookID_(ebookID) {}

// The observer's closure holds a bare `this`, so it has to be removed here. The flying copy sits
// in the navigation controller's view, not in this page's, and would stay on screen after the page
// is gone.
BookAllNoteAuthorsVC::~BookAllNoteAuthorsVC() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    removeAnimationView();
}

// Built on first use and then kept, so the pin of that moment decides which record is used for the
// rest of the page's life.
std::shared_ptr<BookModel> BookAllNoteAuthorsVC::ebook() {
    if (ebook_) {
        return ebook_;
    }
    RXDBManager& database = RXDBManager::sharedInstance();
    const QString pin = UserPinProvider::current();
    // Ids below 1 stand for documents, stored negated: ebookID_ = -12 is the document 12. A
    // document missing from the database is replaced by a new one with that id, so the result is
    // never null on that account.
    if (ebookID_ < 1) {
        std::shared_ptr<Document> document = database.documentWithDocID(-ebookID_, pin);
        if (!document) {
            document = Document::initWithDocumentID(-ebookID_);
        }
        ebook_ = BookModel::initWithDocument(std::move(document));
    } else {
        ebook_ = database.bookModelWithBookID(ebookID_, pin);
        if (!ebook_) {
            // The book is not on this user's shelf: the synchroniser still needs a model.
            ebook_ = std::make_shared<BookModel>();
            ebook_->setBookID(ebookID_);
        }
    }
    return ebook_;
}

// A user without an entry gets default counts. find() is used because operator[] would add an
// entry and isn't allowed in a const method.
BookAllNoteAuthorsVC::Counts BookAllNoteAuthorsVC::countsOfUser(qint64 userID) const {
    const auto found = userNoteCountDict_.find(userID);
    return found == userNoteCountDict_.end() ? Counts{} : found->second;
}

// A document is named to the server by docOPFMD5_, not by its id, so without that value there is
// nothing to ask for.
bool BookAllNoteAuthorsVC::isUnlocatableDocument() const {
    return ebookID_ < 1 && docOPFMD5_.isEmpty();
}

// ---- Life cycle ----

void BookAllNoteAuthorsVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    clickedUserIDs_.clear();
    setTitle(QString::fromUtf8(kTitle));
    platform::TableView* table = tableView();
    table->setAllowsSelection(true);
    // Has to come before the observer check and the first load below, since both depend on
    // docOPFMD5_.
    if (ebookID_ < 0) {
        const std::shared_ptr<Document> document =
            RXDBManager::sharedInstance().documentWithDocID(-ebookID_, QString());
        docOPFMD5_ = document ? document->opfMD5() : QString();
    }
    if (ebookID_ > 0 || !docOPFMD5_.isEmpty()) {
        platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(EbookNoteSyncManager::kDidSyncEbookNotesNotification), nullptr,
            [this](const platform::Notification& notification) { onDidEndSyncNotes(notification); },
            this);
    }
    userNoteCountDict_.clear();

    platform::PullToRefresh::addTo(table, [this] {
        // Set back before the call, because loadAuthosAtPage refuses to go backwards: with
        // curPage_ still at 3, asking for page 0 would be dropped.
        curPage_ = 0;
        loadAuthosAtPage(0);
    });
    platform::InfiniteScroll::addTo(table, [this] {
        // With no users shown there is no page to continue from, so the indicator is stopped here,
        // as no request will do it.
        if (!allUsers_.empty()) {
            loadAuthosAtPage(curPage_ + 1);
        } else if (auto* more = platform::InfiniteScroll::of(tableView())) {
            more->stopAnimating();
        }
    });
    loadAuthosAtPage(curPage_);

    view()->setBackgroundColor(readerColor(Key::ReaderColorKeyBackground));
    table->setBackgroundColor(readerColor(Key::ReaderColorKeyBackground));
    table->registerCellClass<BookNoteAuthorBriefCell>(QString::fromLatin1(kCellIdentifier));
    ReaderLeftBackBtn::setupLeftBackBtnWithSel(
        *navigationItem(), [this](platform::Control*, platform::Event*) { onTapBackItem(); }, this);
}

void BookAllNoteAuthorsVC::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    // The name has to match the one in viewDidDisappear, so that the view's beginning and end form
    // a pair.
    platform::AnalyticsClient::pageViews().beginLogPageView(QString::fromUtf8(kPageViewName));
}

void BookAllNoteAuthorsVC::viewDidDisappear(bool animated) {
    RightSlideTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(QString::fromUtf8(kPageViewName));
}

void BookAllNoteAuthorsVC::onTapBackItem() {
    RXRightSlideChild::onTapBackItem(*this);
}

// ---- Pages ----

void BookAllNoteAuthorsVC::stopIndicators() {
    platform::TableView* table = tableView();
    if (auto* refresh = platform::PullToRefresh::of(table)) {
        refresh->stopAnimating();
    }
    if (auto* more = platform::InfiniteScroll::of(table)) {
        more->stopAnimating();
    }
}

// Starts the request for one page, replacing the current one if that asks for a different page.
// curPage_ isn't moved here but when the answer is applied, so after a failed next page the
// following scroll asks for that same page again.
void BookAllNoteAuthorsVC::loadAuthosAtPage(quint64 page) {
    if (isUnlocatableDocument()) {
        stopIndicators();
        platform::ProgressHud::showErrorWithStatus(QString::fromUtf8(kNoBookText));
        return;
    }
    // The current request is forgotten once answered: while it is kept it is on its way.
    const std::shared_ptr<RXRequest>& running = request();
    if (running && running->parameters().value(kPageParam).toULongLong() == page) {
        return;
    }
    // Only the page shown again or the next one.
    if (page - curPage_ > 1) {
        return;
    }
    cancelCurrentRequest();
    auto sent = RXRequest::initWithMethod(RXRequest::GET, QString::fromLatin1(kUsersListPath));
    if (ebookID_ >= 1) {
        sent->setParameters({{kBookIDParam, ebookID_}, {kPageParam, page}});
    } else {
        sent->setParameters({{kDocumentSignParam, docOPFMD5_}, {kPageParam, page}});
    }
    QPointer<BookAllNoteAuthorsVC> weak(this);
    // Weak, because the request keeps these closures: a strong pointer in them would make the
    // request own itself and never be freed.
    std::weak_ptr<RXRequest> asked = sent;
    sent->setFailBlock([weak, asked](const QString& message, qint64) {
        // Drops an answer when the page is gone or another request has taken this one's place, so
        // a late reply can't overwrite newer rows or clear the newer request.
        if (!weak || weak->request() != asked.lock()) {
            return;
        }
        platform::ProgressHud::showErrorWithStatus(message);
        // Both indicators: a failed next page would otherwise leave its indicator turning.
        weak->stopIndicators();
        weak->setRequest(nullptr);
    });
    sent->setCompletionBlock([weak, asked, page](const QString& reply) {
        if (!weak || weak->request() != asked.lock()) {
            return;
        }
        weak->applyPage(page, reply);
    });
    // Stored before it starts: the closures compare themselves with request(), and an answer
    // delivered from within start() would otherwise be ignored.
    setRequest(sent);
    sent->start();
}

// Page 0 replaces the list and later pages are appended. A reply that doesn't parse to a list
// yields no entries, so on page 0 it empties the table and the text for no users is handed on.
void BookAllNoteAuthorsVC::applyPage(quint64 page, const QString& reply) {
    curPage_ = page;
    const QString pin = UserPinProvider::current();
    Users received;
    const QVariantList entries = platform::Json::parse(reply.toUtf8()).value.toList();
    for (const QVariant& entry : entries) {
        const QVariantMap fields = entry.toMap();
        std::shared_ptr<RXUser> user = RXUser::initWithUserInfoDict(fields.value(kUserKey).toMap());
        // The reader's own entry is left out, so a page can add fewer rows than the server sent.
        if (user->userPin() == pin) {
            continue;
        }
        // Keyed by user id, so a user who turns up again gets the newer counts. Entries stay when
        // page 0 replaces the list, which does no harm to the rows, as they look up only users in
        // allUsers_.
        userNoteCountDict_[user->userID()] =
            Counts{ServerReply::intValue(fields.value(kNoteCountReplyKey)),
                   ServerReply::intValue(fields.value(kContentSizeReplyKey))};
        received.push_back(std::move(user));
    }
    if (page == 0) {
        allUsers_ = std::move(received);
    } else {
        allUsers_.insert(allUsers_.end(), received.begin(), received.end());
    }
    stopIndicators();
    tableView()->reloadData();
    onDidUpdateNewest(QString::fromLatin1(kUsersKey), allUsers_.empty(),
                      QString::fromUtf8(kNoUsersText));
    // Comes last: while the request is kept, loadAuthosAtPage takes its page as still loading and
    // ignores further calls for it.
    setRequest(nullptr);
}

// ---- Rows ----

int BookAllNoteAuthorsVC::numberOfRows(platform::TableView*, int) {
    return static_cast<int>(allUsers_.size());
}

platform::TableViewCell* BookAllNoteAuthorsVC::cellForRow(platform::TableView* tableView,
                                                          const IndexPath& indexPath) {
    auto* cell = static_cast<BookNoteAuthorBriefCell*>(
        tableView->dequeueReusableCell(QString::fromLatin1(kCellIdentifier), indexPath));
    const std::shared_ptr<RXUser>& user = allUsers_.at(indexPath.row());
    // The count is raised to at least 0 before the cast below, since -1 as an unsigned number
    // would read 18446744073709551615.
    const Counts counts = countsOfUser(user->userID());
    cell->updateUser(*user, static_cast<quint64>(std::max<qint64>(counts.noteCount, 0)),
                     counts.wordCount);
    // Both branches set the button's visibility because cells are reused: one that last showed a
    // tapped user would otherwise keep its button hidden for the next.
    if (clickedUserIDs_.contains(user->userID())) {
        cell->importBtn()->setHidden(true);
    } else {
        cell->importBtn()->setHidden(false);
        const bool imported = RXDBManager::sharedInstance().hasImportedNoteWithUserPin(
            UserPinProvider::current(), user->userID(), ebookID_);
        cell->setSyncStatus(imported ? BookNoteAuthorBriefCell::Imported
                                     : BookNoteAuthorBriefCell::NotImported);
    }
    platform::EdgeInsets inset = cell->separatorInset();
    inset.left = BookNoteAuthorBriefCell::textLeftMargin();
    cell->setSeparatorInset(inset);
    return cell;
}

QString BookAllNoteAuthorsVC::titleForFooter(platform::TableView*, int) {
    return QString::fromLatin1(kUsersKey);
}

std::optional<qreal> BookAllNoteAuthorsVC::heightForRow(platform::TableView*, const IndexPath&) {
    return BookNoteAuthorBriefCell::cellHeight();
}

// Searches the loaded rows from the top. A user who isn't among them gives an invalid path, which
// callers must test before reloading.
IndexPath BookAllNoteAuthorsVC::indexPathOfUser(qint64 userID) const {
    for (size_t row = 0; row < allUsers_.size(); ++row) {
        if (allUsers_[row]->userID() == userID) {
            return IndexPath(0, static_cast<int>(row));
        }
    }
    return IndexPath();
}

void BookAllNoteAuthorsVC::didSelectRow(platform::TableView* tableView,
                                        const IndexPath& indexPath) {
    // Every way out of this method calls this, so the row doesn't stay highlighted.
    const auto done = [tableView, indexPath] { tableView->deselectRow(indexPath, true); };
    if (isUnlocatableDocument() || indexPath.row() >= static_cast<int>(allUsers_.size())) {
        done();
        return;
    }
    // A copy of the pointer, not a reference into allUsers_, so the user stays alive even if the
    // list is replaced during the calls below.
    const std::shared_ptr<RXUser> user = allUsers_.at(indexPath.row());
    if (clickedUserIDs_.contains(user->userID())) {
        done();
        return;
    }
    // Recorded before the import, because the import reloads the row and cellForRow then hides the
    // button of a tapped user. It also makes a second tap on the same user do nothing but
    // deselect.
    clickedUserIDs_.insert(user->userID());
    if (RXDBManager::sharedInstance().hasImportedNoteWithUserPin(UserPinProvider::current(),
                                                                 user->userID(), ebookID_)) {
        EbookNoteSyncManager::sharedInstance().syncImportNotesAuthorUID(*ebook(),
                                                                        user->authorUID());
    } else {
        importBookNoteWithUser(user, ebookID_);
    }
    // Fetched after the import, since reloading the row may have put another cell in its place. It
    // is null when the row isn't on screen; then the import still stands but no avatar flies.
    auto* cell = static_cast<BookNoteAuthorBriefCell*>(tableView->cellForRow(indexPath));
    if (cell) {
        cell->importBtn()->setHidden(true);
    }
    platform::NavigationController* navigation = navigationController();
    // A valid animationIndex_ means a copy is in flight. A tap on another user during that time
    // imports as usual, without a second copy.
    if (!animationIndex_.isValid() && cell && navigation) {
        platform::ImageView* avatar = cell->avatarListView()->avatarView();
        std::unique_ptr<platform::ImageView> copy = CloneImgView::cloneImgView(*avatar);
        copy->setBackgroundColor(readerColor(Key::ReaderColorKeyFill));
        // Converted to the navigation controller's view, where the copy will be placed, so that it
        // starts exactly over the avatar in the row.
        copy->setFrame(avatar->convertRectToView(avatar->bounds(), navigation->view()));
        animationIndex_ = indexPath;
        animateCicleAlongPath(std::move(copy), user);
    }
    done();
}

// ---- Imports and syncs ----

void BookAllNoteAuthorsVC::importBookNoteWithUser(const std::shared_ptr<RXUser>& user,
                                                  qint64 ebookID) {
    const bool saved = RXDBManager::sharedInstance().saveImportNoteWithUserPin(
        UserPinProvider::current(), user, ebookID);
    // A failed save leaves the row as it was. After a successful one the reload makes cellForRow
    // ask the database again for the import state.
    if (!saved || !user) {
        return;
    }
    const IndexPath row = indexPathOfUser(user->userID());
    if (row.isValid() && isViewLoaded()) {
        tableView()->reloadRows({row}, platform::TableView::RowAnimation::None);
    }
}

void BookAllNoteAuthorsVC::onDidEndSyncNotes(const platform::Notification& notification) {
    const QVariantMap& info = notification.userInfo;
    // The observer isn't bound to a sender, so syncs of other books arrive here too and are passed
    // over.
    if (ServerReply::intValue(info.value(QString::fromLatin1(EbookNoteSyncManager::kEbookIdKey))) !=
        ebookID_) {
        return;
    }
    const qint64 authorID =
        ServerReply::intValue(info.value(QString::fromLatin1(EbookNoteSyncManager::kAuthorUidKey)));
    const IndexPath row = indexPathOfUser(authorID);
    if (row.isValid() && isViewLoaded()) {
        tableView()->reloadRows({row}, platform::TableView::RowAnimation::None);
    }
}

// ---- The flying avatar ----

void BookAllNoteAuthorsVC::animateCicleAlongPath(std::unique_ptr<platform::ImageView> copy,
                                                 const std::shared_ptr<RXUser>&) {
    platform::NavigationController* navigation = navigationController();
    if (!copy || !navigation) {
        return;
    }
    platform::View* stage = navigation->view();
    // The unique pointer gives up the copy, which has to outlive this method. From here it is
    // reached through animationAvatarView_ until removeAnimationView takes it out.
    platform::ImageView* flying = copy.release();
    stage->addSubview(flying);
    animationAvatarView_ = flying;

    // Stays at (0, 0) when the back item has no custom view. The landing point is then (-20, 0),
    // just past the left edge of the stage.
    QPointF buttonCentre;
    platform::BarButtonItem* back = navigationItem()->leftBarButtonItem();
    if (platform::View* button = back ? back->customView() : nullptr) {
        buttonCentre = button->convertPointToView(button->bounds().center(), stage);
    }
    const QRectF frame = flying->frame();
    platform::LayerAnimationGroup group =
        AvatarFlight::flickAway(frame, AvatarFlight::target(buttonCentre), flying->transform3D());
    const double seconds = group.duration;
    QPointer<BookAllNoteAuthorsVC> weak(this);
    // The end of the group is a second way to the removal besides the delayed call below. The weak
    // pointer covers a page destroyed while the copy is still flying.
    group.didStop = [weak](bool) {
        if (weak) {
            weak->removeAnimationView();
        }
    };
    group.addTo(*flying, QString::fromLatin1(AvatarFlight::kAnimationKey));
    // Set for 95% of the flight, so the copy goes before the group ends and its animations are
    // taken off: a flight of 0.7 seconds gives 665 ms.
    platform::DelayedCalls::perform(
        this, kRemoveFlightCall,
        static_cast<qint64>(std::llround(seconds * AvatarFlight::kRemovalFraction * 1000)),
        [this] { removeAnimationView(); });
}

void BookAllNoteAuthorsVC::removeAnimationView() {
    if (platform::ImageView* flying = animationAvatarView_) {
        // Cleared before the view is taken out, so a call that arrives during the removal finds
        // nothing left to remove.
        animationAvatarView_ = nullptr;
        flying->setHidden(true);
        flying->removeFromSuperview();
    }
    // Reset even when there was no copy; only an invalid index lets didSelectRow start the next
    // flight.
    animationIndex_ = IndexPath();
}
