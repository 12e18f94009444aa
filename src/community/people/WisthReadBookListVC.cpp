/*
 * Adapts the read-books list to the books a user marked as wished: it adds a mark to the request
 * parameters and builds books whose description can come from the user's own text. A change
 * notification only sets a flag, and the next viewWillAppear() turns that flag into one refresh.
 * The empty view's button leads through GotoTimeline(), which announces the store and closes the
 * page.
 */
#include "community/people/WisthReadBookListVC.h"

#include "account/MeTabNotifications.h"
#include "app/MainTabBarVCForiPhone.h"
#include "app/RXRightSlideChild.h"
#include "app/ScreenFactory.h"
#include "data/BookModel.h"
#include "data/ServerValue.h"
#include "store/BSBookListTableCell.h"
#include "store/detail/BookDetailHeadView.h"
#include "ui/ResultSectionView.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Image.h"

WisthReadBookListVC::WisthReadBookListVC(std::shared_ptr<RXUser> user, QObject* parent)
    : HadReadBookListVC(std::move(user), QString::fromUtf8(kTitle), parent) {
    setObjectName(QStringLiteral("WisthReadBookListVC"));
    // Observed from construction on, not per appearance, so a change made while another page
    // covers this one is still noticed.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(BookDetailHeadView::kNeedRefreshFocusedNotification), nullptr,
        [this](const platform::Notification& notification) { OnBookLikeChanged(notification); },
        this);
}

WisthReadBookListVC::~WisthReadBookListVC() {
    // The observer's lambda captures a raw this, so it must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QVariantMap WisthReadBookListVC::extraParams() const {
    return {{QString::fromLatin1(kMarkParam), kWishMark}};
}

BookListViewVC::Books WisthReadBookListVC::parseRemoteBooks(const QVariantList& items) {
    Books books;
    const QString infoKey = QString::fromLatin1(kInfoKey);
    for (const QVariant& item : items) {
        // Entries that are not maps are skipped, so the result can be shorter than the reply's
        // list.
        if (item.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QVariantMap fields = item.toMap();
        std::shared_ptr<BookModel> book = BookModel::initAtTweetWithDict(fields);
        const QString info = ServerValue::toText(fields.value(infoKey));
        // Without such a text the description set by initAtTweetWithDict() stays.
        if (!info.isEmpty()) {
            book->setBookDescription(info);
        }
        books.append(std::move(book));
    }
    return books;
}

platform::TableViewCell* WisthReadBookListVC::cellForRow(platform::TableView* tableView,
                                                         const platform::IndexPath& indexPath) {
    // Calls BookListViewVC directly, passing over the HadReadBookListVC level; didSelectRow() does
    // the same.
    return BookListViewVC::cellForRow(tableView, indexPath);
}

void WisthReadBookListVC::didSelectRow(platform::TableView* tableView,
                                       const platform::IndexPath& indexPath) {
    BookListViewVC::didSelectRow(tableView, indexPath);
}

void WisthReadBookListVC::OnBookLikeChanged(const platform::Notification&) {
    // Several changes before the next appearance still cost one refresh.
    isNeedRefresh_ = true;
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(QVMsgListNeedRefershProfile));
}

void WisthReadBookListVC::viewWillAppear(bool animated) {
    HadReadBookListVC::viewWillAppear(animated);
    if (isNeedRefresh_) {
        // Cleared before the refresh starts, so a change reported from then on asks for another
        // one.
        isNeedRefresh_ = false;
        triggerRefresh();
    }
}

void WisthReadBookListVC::GotoTimeline() {
    QPointer<WisthReadBookListVC> weak(this);
    // Closing is queued, so the notification below goes out first; the weak pointer covers a page
    // deleted before the queue runs.
    platform::DispatchQueue::main()->async([weak] {
        if (weak) {
            RXRightSlideChild::closeSlideVC(*weak);
        }
    });
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(RXWillOpenBookStoreNotification));
}

platform::View* WisthReadBookListVC::emptyView() {
    auto* view = new ResultSectionView(tableView()->bounds());
    view->setImage(platform::Image::named(QString::fromLatin1(kEmptyImage)));
    view->setLittleTitle(QString::fromUtf8(kEmptyText));
    view->setRedBtnTitle(QString::fromUtf8(kEmptyButton), this, &WisthReadBookListVC::GotoTimeline);
    return view;
}
