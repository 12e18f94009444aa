/*
 * Lists the books and imported documents that hold a user's notes, one BookModel per usable reply
 * item. parseRemoteBooks attaches a Document to the model of a document item, and didSelectRow
 * later takes the presence of that Document as the sign to open the journey by document ID instead
 * of book ID. A notification about changed notes only sets isNeedRefresh_, which viewWillAppear
 * reads and clears when it starts the reload.
 */
#include "community/people/NotesSortedByBookVC.h"

#include "app/MainTabBarVCForiPhone.h"
#include "app/RXRightSlideChild.h"
#include "community/experience/SingleBookReadJourneyVC.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "data/RXUser.h"
#include "data/ServerValue.h"
#include "ui/ResultSectionView.h"

#include "platform/core/DelayedCalls.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Image.h"

#include <cmath>

namespace {

QString field(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

NotesSortedByBookVC::NotesSortedByBookVC(std::shared_ptr<RXUser> user, QObject* parent)
    : BookListViewVC(field(kPath), QString::fromUtf8(kTitle), std::move(user), parent) {
    setObjectName(QStringLiteral("NotesSortedByBookVC"));
    setRemoteBookKey(field(kReplyKey));
    // The callback captures a raw `this`, so the destructor has to remove the registration made
    // under the same pointer.
    platform::NotificationCenter::defaultCenter().addObserver(
        field(SingleBookReadJourneyVC::kNeedRefreshNoteMineNotification), nullptr,
        [this](const platform::Notification& notification) { OnNeedRefreshNoteList(notification); },
        this);
}

NotesSortedByBookVC::~NotesSortedByBookVC() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

BookListViewVC::Books NotesSortedByBookVC::parseRemoteBooks(const QVariantList& items) {
    Books books;
    for (const QVariant& item : items) {
        if (item.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QVariantMap fields = item.toMap();
        const QVariant bookValue = fields.value(field(kBookKey));
        const QVariant documentValue = fields.value(field(kDocumentKey));
        const bool hasBook = bookValue.typeId() == QMetaType::QVariantMap;
        const bool hasDocument = documentValue.typeId() == QMetaType::QVariantMap;
        // An item needs a map under "book" or "document"; one with neither is left out of the
        // list.
        if (!hasBook && !hasDocument) {
            continue;
        }
        std::shared_ptr<BookModel> book;
        // When an item carries both maps the book wins and no Document is attached, so a tap goes
        // by book ID.
        if (hasBook) {
            book = BookModel::initAtTweetWithDict(bookValue.toMap());
        } else {
            const QVariantMap document = documentValue.toMap();
            const QVariant inner = document.value(field(kBookKey));
            // The document may have a book nested in it. Without one an empty model is made, so
            // that the document still gets a row to hang on.
            book = inner.typeId() == QMetaType::QVariantMap
                       ? BookModel::initAtTweetWithDict(inner.toMap())
                       : std::make_shared<BookModel>();
            std::shared_ptr<Document> doc = std::make_shared<Document>();
            doc->setServerID(ServerValue::toInt64(document.value(QStringLiteral("id"))));
            doc->setBookName(ServerValue::toText(document.value(QStringLiteral("name"))));
            doc->setUserID(ServerValue::toInt64(document.value(QStringLiteral("user_id"))));
            doc->setUserPin(ServerValue::toText(document.value(QStringLiteral("user_pin"))));
            doc->setOpfMD5(ServerValue::toText(document.value(QStringLiteral("sign"))));
            doc->setBookID(ServerValue::toInt64(document.value(QStringLiteral("book_id"))));
            // The document's name replaces any title from the nested book. It has to be read
            // before the next line, since the move leaves `doc` null.
            book->setTitle(doc->bookName());
            book->setDoc(std::move(doc));
        }
        const QVariant count = fields.value(field(kNoteCountKey));
        // A count of 12 gives the description "笔记 12"; a missing or null count leaves the model's
        // description alone.
        if (count.isValid() && !count.isNull()) {
            book->setBookDescription(
                QString::fromUtf8(kNoteCountFormat).arg(ServerValue::toText(count)));
        }
        books.append(std::move(book));
    }
    return books;
}

void NotesSortedByBookVC::didSelectRow(platform::TableView*, const platform::IndexPath& indexPath) {
    if (indexPath.row() < books().size()) {
        const std::shared_ptr<BookModel>& book = books().at(indexPath.row());
        const qint64 userID = user() ? user()->userID() : 0;
        // Tested first because a document's model may also have a book ID from its nested book;
        // the document's server ID takes precedence.
        if (book->doc()) {
            pushPage(SingleBookReadJourneyVC::initWithDocumentID(book->doc()->serverID(), userID));
        } else {
            pushPage(std::make_unique<SingleBookReadJourneyVC>(book->bookID(), userID));
        }
    }
    // 0.5 seconds becomes 500 milliseconds. The call is scheduled even when the row was out of
    // range and no page was pushed.
    platform::DelayedCalls::perform(this, QStringLiteral("deselect"),
                                    qint64(std::llround(kDeselectSeconds * 1000)),
                                    [this] { deselect(); });
}

void NotesSortedByBookVC::deselect() {
    if (!isViewLoaded()) {
        return;
    }
    // Clears whatever is selected when the delay ends, not specifically the row that was tapped.
    for (const platform::IndexPath& selected : tableView()->indexPathsForSelectedRows()) {
        tableView()->deselectRow(selected, true);
    }
}

void NotesSortedByBookVC::OnNeedRefreshNoteList(const platform::Notification&) {
    // Several notifications before the next appearance lead to a single reload.
    isNeedRefresh_ = true;
}

void NotesSortedByBookVC::viewWillAppear(bool animated) {
    BookListViewVC::viewWillAppear(animated);
    if (isNeedRefresh_) {
        // Cleared before the reload starts, so a notification that arrives after this point sets
        // it again and is not lost.
        isNeedRefresh_ = false;
        triggerRefresh();
    }
}

void NotesSortedByBookVC::GotoTimeline() {
    QPointer<NotesSortedByBookVC> weak(this);
    // Though queued first, the close runs on a later turn of the main queue, after the
    // notification below was posted. The weak pointer covers a page destroyed in between.
    platform::DispatchQueue::main()->async([weak] {
        if (weak) {
            RXRightSlideChild::closeSlideVC(*weak);
        }
    });
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(RXWillOpenTimelineNotification));
}

platform::View* NotesSortedByBookVC::emptyView() {
    auto* view = new ResultSectionView(tableView()->bounds());
    view->setImage(platform::Image::named(field(kEmptyImage)));
    view->setTitle(QString::fromUtf8(kEmptyTitle), QString::fromUtf8(kEmptyText));
    view->setRedBtnTitle(QString::fromUtf8(kEmptyButton), this, &NotesSortedByBookVC::GotoTimeline);
    return view;
}
