/*
 * Turns the replies of several data-access objects into one table page. reloadAll() sends three
 * requests through bookDao_, and the detail reply reaches onDetail() by way of didFinishDAO(),
 * which stores bookModel_ and starts the follow-up requests. Their replies return to
 * didFinishDAO() too, where the sender's address tells them apart, and each fills a list or flag
 * before the table reloads. Until bookModel_ is set, refreshHeadView() and refreshToolBar() return
 * at once, so the header does not exist before the first detail. The data-access objects and the
 * header are made on first use and then kept, so a refresh reuses them.
 */
#include "src/store/detail/BookSlideVC2.h"

#include "src/account/UserManager.h"
#include "src/commerce/cart/BookCartManager.h"
#include "src/commerce/cart/CartItem.h"
#include "src/commerce/cart/CartNaviItem.h"
#include "src/commerce/gifts/SendBookFromDetail.h"
#include "src/commerce/payment/WalletKitObserver.h"
#include "src/data/BookModel.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/share/ShareSynDao.h"
#include "src/share/StoreMobileSite.h"
#include "src/store/BookCommentCellFrameModel.h"
#include "src/store/BookCommentListDao.h"
#include "src/store/BookDetailDao.h"
#include "src/store/BookStateDao.h"
#include "src/store/SearchAuthorBooksDao.h"
#include "src/store/detail/BookDetailCombinationBtn.h"
#include "src/store/detail/BookDetailHeadBar.h"
#include "src/store/detail/BookDetailHeadView.h"
#include "src/store/detail/BookDetailToolBar.h"
#include "src/store/detail/BookLikeBtn.h"
#include "src/ui/DuoStateButton.h"
#include "src/ui/NaviBarItem.h"
#include "src/util/QEBConstants.h"

#include "platform/components/PullToRefresh.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserActivity.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

namespace {

const QColor kTableBackground(242, 242, 242);
// Space below the last row. On a phone the 44-high tool bar lies over the bottom of the view, so
// 74 leaves 30 clear above it.
constexpr double kBottomInset = 74;
constexpr double kToolBarHeight = 44;
constexpr QSizeF kPadCombinationSize(208, 25);

// The constants hold Chinese text as UTF-8 bytes, so they must be decoded as UTF-8; a Latin-1
// conversion would garble them.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// Both generateBasicSummary() and generateBasicInfo() build their rows here, so each record
// carries the same three keys, even when the detail is empty as in the "更多" row.
QVariantMap rowRecord(const char* title, const QString& detail, bool clickable) {
    return {{text(BookSlideVC2::kTitleKey), text(title)},
            {text(BookSlideVC2::kDetailKey), detail},
            {text(BookSlideVC2::kClickableKey), clickable}};
}

} // namespace

BookSlideVC2::BookSlideVC2(qint64 bookID, bool fromSpecialPrice, QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent)
    , bookID_(bookID)
    , fromSpecialPrice_(fromSpecialPrice) {
    setHidesBottomBarWhenPushed(true);
}

// The page is created without a parent, so the caller has to take ownership. The source is set
// before any request starts, which lets the first detail reply already use it.
BookSlideVC2* BookSlideVC2::initWithBookIDFromBookSource(qint64 bookID, qint32 fromBookSource) {
    auto* page = new BookSlideVC2(bookID);
    page->setFromBookSource(fromBookSource);
    return page;
}

// Cuts the ways back into this object. The observers capture a plain `this`, and the data-access
// objects are shared pointers that may outlive the page, so a late notification or reply would
// otherwise call into a destroyed object.
BookSlideVC2::~BookSlideVC2() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    for (const std::shared_ptr<QVBaseDAO>& dao : std::initializer_list<std::shared_ptr<QVBaseDAO>>{
             bookDao_, ebookCommentListDao_, paperBookCommentListDao_, stateDao_,
             searchAuthorBooksDao_, shareSynDao_}) {
        if (dao) {
            dao->setDelegate(nullptr);
        }
    }
    if (shareMenuBar_) {
        shareMenuBar_->setDelegate(nullptr);
    }
    if (activity_) {
        activity_->invalidate();
    }
}

// -1 stands for "nobody logged in", so callers must test for it before using the result as an id.
qint64 BookSlideVC2::userID() {
    return UserPinProvider::loggedIn() ? UserPinProvider::userID() : -1;
}

// The special-price mode is handed over once, when the object is made. The delegate is set before
// the object is returned, so no request can start without someone to receive its reply.
BookDetailDao& BookSlideVC2::bookDao() {
    if (!bookDao_) {
        bookDao_ = std::make_shared<BookDetailDao>();
        bookDao_->setFromSpecialPrice(fromSpecialPrice_);
        bookDao_->setDelegate(this);
    }
    return *bookDao_;
}

ShareSynDao& BookSlideVC2::shareSynDao() {
    if (!shareSynDao_) {
        shareSynDao_ = std::make_shared<ShareSynDao>();
        shareSynDao_->setDelegate(this);
    }
    return *shareSynDao_;
}

// ---- Building and appearance ----

void BookSlideVC2::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    setTitle(isPad() ? QString() : text(kPhoneTitle));
    platform::TableView* table = tableView();
    table->setContentInset(platform::EdgeInsets(0, 0, kBottomInset, 0));
    table->setBackgroundColor(kTableBackground);
    table->setOpaque(true);
    registerCells();
    // The refresh callback belongs to the table and checks a QPointer, so a refresh that fires
    // after the page is gone does nothing.
    QPointer<BookSlideVC2> weak(this);
    platform::PullToRefresh::addTo(table, [weak] {
        if (weak) {
            weak->reloadAll();
        }
    });
    cellFrames_.clear();
    authorBooksList_.clear();
    observeEvents();
    // Has to follow PullToRefresh::addTo(): without an attached control triggerPullToRefresh()
    // would load directly and show no indicator.
    triggerPullToRefresh();
    setupNavigationItems();
    setupToolBar();
}

void BookSlideVC2::setupNavigationItems() {
    platform::NavigationItem* item = navigationItem();
    // Starts from the items already in the bar and appends to them, since setRightBarButtonItems()
    // receives the whole list. setupHeadView() adds the tablet's button group in the same way.
    std::vector<platform::BarButtonItem*> items = item->rightBarButtonItems();
    items.push_back(CartNaviItem::cartNaviItem());
    items.push_back(platform::BarButtonItem::fixedSpace(isPad() ? 24 : 16));
    items.push_back(new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { onTapShareBtn(); }, QString(),
        QStringLiteral("Btn_Bar_Share")));
    item->setRightBarButtonItems(items);
}

// On a tablet the head bar takes this role, so toolBar_ stays null there. The check for an
// existing bar keeps a second call from stacking another one.
void BookSlideVC2::setupToolBar() {
    if (isPad() || toolBar_) {
        return;
    }
    const QRectF bounds = view()->bounds();
    auto* bar = new BookDetailToolBar(
        QRectF(0, bounds.height() - kToolBarHeight, bounds.width(), kToolBarHeight));
    // The flexible top margin keeps the bar at the bottom edge when the view changes height. In a
    // view 600 high it starts at 556.
    bar->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleTopMargin);
    bar->setDelegate(this);
    toolBar_ = bar;
    view()->addSubview(bar);
}

// Sorts events by how much they make stale. A login or purchase can change the detail and the
// reader's state, so everything is loaded again; a cart or book-info event just redraws the header
// from the model at hand. The last argument, `this`, is the key by which the destructor removes
// all of these observers.
void BookSlideVC2::observeEvents() {
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const char* name : {QVMsgUserLoginSuccess, kBoughtNotification}) {
        center.addObserver(
            text(name), nullptr, [this](const platform::Notification&) { triggerPullToRefresh(); },
            this);
    }
    for (const char* name : {CartNaviItem::kNeedShowCartVCNotification,
                             BookCartManager::kBookCartManagerNotificationDeleteCart,
                             kNeedRefreshBookInfoNotification}) {
        center.addObserver(
            text(name), nullptr, [this](const platform::Notification&) { refreshHeadView(); },
            this);
    }
}

void BookSlideVC2::viewWillAppear(bool animated) {
    RightSlideTableViewController::viewWillAppear(animated);
    // Picks up cart changes made while another page was in front. Before the first detail there is
    // no header to update, and the detail reply will build it.
    if (bookModel_ && headView_ && tableView()->tableHeaderView() == headView_) {
        refreshHeadView();
    }
    // Must stay paired with the endLogPageView() of the same client in viewDidDisappear(); the
    // page-view client is begun in viewDidAppear() and ended there as well.
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(text(kEventPage));
}

void BookSlideVC2::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    WalletKitObserver::sharedInstance().refreshTransactions();
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageViewName));
    // Another page may have made its own activity current in the meantime, so this one is claimed
    // again. Before the first detail there is no activity yet.
    if (activity_ && activity_->webpageURL().isValid()) {
        activity_->becomeCurrent();
    }
    sendBookFromDetail().pageDidAppear(bookID_);
}

void BookSlideVC2::viewWillDisappear(bool animated) {
    RightSlideTableViewController::viewWillDisappear(animated);
}

void BookSlideVC2::viewDidDisappear(bool animated) {
    RightSlideTableViewController::viewDidDisappear(animated);
    platform::NotificationCenter::defaultCenter().post(
        text(kDownloadRefreshNotification), {},
        QVariantMap{{text(kDownloadRefreshBookKey), bookID_}});
    platform::AnalyticsClient::eventsAndPages().endLogPageView(text(kEventPage));
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageViewName));
}

// ---- Loading ----

void BookSlideVC2::triggerPullToRefresh() {
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->triggerRefresh();
        return;
    }
    reloadAll();
}

// The three replies come back separately: the detail through didFinishDAO(), the recommendations
// through didFinishRecommendBook() and the readers through didFinishUserList(). None of these
// handlers may count on another having run.
void BookSlideVC2::reloadAll() {
    const QString id = QString::number(bookID_);
    BookDetailDao& dao = bookDao();
    dao.fetchBookDetailWithBookID(id);
    dao.fetchBookDetailRecommendListWithBookID(id);
    dao.fetchBookDetailRecentUserListWithBookID(id);
}

void BookSlideVC2::setupHeadView() {
    if (headView_) {
        return;
    }
    platform::TableView* table = tableView();
    auto* header = new BookDetailHeadView(
        QRectF(0, 0, table->bounds().width(), BookDetailHeadView::heightForHeadView()));
    headView_ = header;
    // A header with a head bar does not supply the cart and comment buttons, so they are created
    // here and put in the navigation bar. Otherwise the header's own group is used. Either way
    // combinationBtn_ points to the group in use, and the targets below are attached once, because
    // this method returns early when the header exists.
    if (BookDetailHeadBar* bar = header->headBar()) {
        bar->setDelegate(this);
        auto* combination =
            new BookDetailCombinationBtn(QRectF(QPointF(0, 0), kPadCombinationSize));
        combinationBtn_ = combination;
        auto* item = new platform::BarButtonItem(combination, this);
        std::vector<platform::BarButtonItem*> items = navigationItem()->rightBarButtonItems();
        items.push_back(item);
        navigationItem()->setRightBarButtonItems(items);
    } else {
        combinationBtn_ = header->combinationBtn();
    }
    if (combinationBtn_) {
        combinationBtn_->cartBtn()->addTarget(this, &BookSlideVC2::OnTabCart,
                                              platform::Control::TouchUpInside);
        combinationBtn_->commentBtn()->addTarget(this, &BookSlideVC2::onTapCommentBtn,
                                                 platform::Control::TouchUpInside);
    }
    header->sendBookBtn()->addTarget(this, &BookSlideVC2::onTapSendBookBtn,
                                     platform::Control::TouchUpInside);
    table->setTableHeaderView(header);
}

void BookSlideVC2::refreshHeadView() {
    if (!bookModel_) {
        return;
    }
    setupHeadView();
    headView_->setBookModel(bookModel_);
    // On a tablet the button group sits in the navigation bar, outside the header, so it needs the
    // model separately.
    if (isPad() && combinationBtn_) {
        combinationBtn_->setBookModel(bookModel_);
    }
    setIsInCart(BookCartManager::sharedInstance().cartItemWithBookID(bookModel_->bookID()) !=
                nullptr);
}

void BookSlideVC2::setIsInCart(bool inCart) {
    // With no button, or a hidden one, the method returns before storing anything, so isInCart()
    // keeps its earlier value and is not a substitute for asking the cart manager.
    if (!combinationBtn_) {
        return;
    }
    DuoStateButton* cart = combinationBtn_->cartBtn();
    if (cart->isHidden()) {
        return;
    }
    isInCart_ = inCart;
    cart->setIsOnState(inCart);
}

void BookSlideVC2::refreshToolBar() {
    if (!bookModel_) {
        return;
    }
    if (headView_ && headView_->headBar()) {
        headView_->headBar()->refreshWithBookModel(bookModel_);
    } else if (toolBar_) {
        toolBar_->refreshWithBookModel(bookModel_);
    }
}

// Objects that match no branch, such as shareSynDao_, are ignored here. Each list branch ends with
// a table reload, because the rows are read from the members changed just before.
void BookSlideVC2::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    if (bookDao_ && &dao == bookDao_.get()) {
        onDetail();
        return;
    }
    if (ebookCommentListDao_ && &dao == ebookCommentListDao_.get()) {
        // The e-book list goes first and starts the rows afresh; the paper list then fills what is
        // left.
        cellFrames_.clear();
        appendReviews(*ebookCommentListDao_);
        // Chains the paper-book request to this reply, so that its rows land after the e-book
        // ones. The bound is inclusive: with exactly 3 e-book reviews the paper list is still
        // loaded, adds no row, but counts in heldReviews().
        if (paperBookCommentListDao_ && ebookCommentListDao_->dataArr().size() <= kShownReviews) {
            paperBookCommentListDao_->reloadData();
            paperBookCommentListDao_->fetchData();
        }
        tableView()->reloadData();
        return;
    }
    if (paperBookCommentListDao_ && &dao == paperBookCommentListDao_.get()) {
        // For a paper book this list is the sole source, so old rows go first. For an e-book they
        // are the e-book reviews and must stay.
        if (bookModel_ && !bookModel_->isEBook()) {
            cellFrames_.clear();
        }
        appendReviews(*paperBookCommentListDao_);
        tableView()->reloadData();
        return;
    }
    if (stateDao_ && &dao == stateDao_.get()) {
        if (headView_) {
            headView_->likeBtn()->setIsLike(stateDao_->isWished());
        }
        mineRating_ = float(stateDao_->mineRating());
        if (UserManager::currentUserPin().isEmpty() && bookModel_ && !bookModel_->isAlreadyBuy()) {
            bookModel_->setIsAlreadyBuy(stateDao_->isAlreadyBuy());
            bookModel_->setOrderID(stateDao_->orderID());
            if (headView_ && headView_->headBar()) {
                headView_->headBar()->setBuyFromRXRead(stateDao_->isAlreadyBuy());
            } else if (toolBar_) {
                toolBar_->setBuyFromRXRead(stateDao_->isAlreadyBuy());
            }
        }
        refreshHeadView();
        refreshToolBar();
        return;
    }
    if (searchAuthorBooksDao_ && &dao == searchAuthorBooksDao_.get()) {
        const Books found = searchAuthorBooksDao_->books();
        // An empty result keeps the books found earlier. Otherwise at most three are kept: 3 found
        // stay as they are, 5 found are cut to the first 3.
        if (!found.isEmpty()) {
            authorBooksList_ =
                found.size() < kShownAuthorBooks + 1 ? found : found.mid(0, kShownAuthorBooks);
        }
        tableView()->reloadData();
    }
}

void BookSlideVC2::onDetail() {
    bookModel_ = bookDao_->book();
    // Zero means no source was given, and the model then keeps its own.
    if (fromBookSource_ != 0) {
        bookModel_->setBookSource(fromBookSource_);
    }
    updateActivity();
    fetchReviews();
    // Made for visitors as well, but asked for the state just when someone is logged in.
    if (!stateDao_) {
        stateDao_ = std::make_shared<BookStateDao>(bookID_);
        stateDao_->setDelegate(this);
    }
    if (UserPinProvider::loggedIn()) {
        stateDao_->requestBookState();
    } else {
        // The state (wish, rating, purchase) is a signed-in reader's: for a visitor the server
        // answers "log in", which would put the login screen over every page a visitor opens.
        // The bar follows the detail instead.
        refreshToolBar();
    }
    searchAuthorBooks();
    // Both row lists are rebuilt from the new model before the reload at the end; a reload in
    // between would mix old rows with new data.
    generateBasicSummary();
    generateBasicInfo();
    refreshHeadView();
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->stopAnimating();
    }
    tableView()->reloadData();
}

void BookSlideVC2::updateActivity() {
    // Each detail reply makes a new activity, so the previous one is invalidated first to avoid
    // leaving two alive for the same page.
    if (activity_) {
        activity_->invalidate();
    }
    activity_ = std::make_shared<platform::UserActivity>(
        QString::fromLatin1(platform::UserActivity::kTypeBrowsingWeb));
    activity_->setTitle(bookModel_->title());
    activity_->setWebpageURL(
        QUrl(StoreMobileSite::handOffPage(bookModel_->bookID(), bookModel_->isEBook())));
    activity_->becomeCurrent();
}

// Picks the review lists by kind of book. The lists are created once with the ids of the first
// reply and reused on later refreshes.
void BookSlideVC2::fetchReviews() {
    const BookModel& book = *bookModel_;
    if (book.isEBook()) {
        if (book.bookID() > 0) {
            if (!ebookCommentListDao_) {
                ebookCommentListDao_ = BookCommentListDao::initWithEbookId(book.ebookId());
                ebookCommentListDao_->setDelegate(this);
            }
            ebookCommentListDao_->reloadData();
            ebookCommentListDao_->fetchData();
        }
        // The paper edition's list is just prepared here. Its request is sent from didFinishDAO()
        // once the e-book reviews have arrived and left room.
        if (book.paperBookId() > 0 && !paperBookCommentListDao_) {
            paperBookCommentListDao_ = BookCommentListDao::initWithPaperBookId(book.paperBookId());
            paperBookCommentListDao_->setDelegate(this);
        }
        return;
    }
    if (book.paperBookId() > 0) {
        if (!paperBookCommentListDao_) {
            paperBookCommentListDao_ = BookCommentListDao::initWithPaperBookId(book.paperBookId());
            paperBookCommentListDao_->setDelegate(this);
        }
        paperBookCommentListDao_->reloadData();
        paperBookCommentListDao_->fetchData();
    }
}

// Both brackets become "$", so after the split the even pieces lie outside brackets and the odd
// ones inside. "A（B），C，等" gives "A", "B", "，C，等"; the even ones join to "A，C，等", which splits into
// A, C and 等, and the result is A and C. "等" is dropped only as a whole piece, so "C等" stays.
// Spaces are not trimmed, and doubled separators yield empty names, which the caller must remove.
QStringList BookSlideVC2::authorSearchNames(const QString& author) {
    QString marked = author;
    marked.replace(QStringLiteral("（"), QStringLiteral("$"));
    marked.replace(QStringLiteral("）"), QStringLiteral("$"));
    const QStringList pieces = marked.split(u'$');
    QString outside;
    for (qsizetype at = 0; at < pieces.size(); at += 2) {
        outside += pieces[at];
    }
    for (const char* separator : {"，", "、", "；", ","}) {
        outside.replace(text(separator), QStringLiteral("^"));
    }
    QStringList names = outside.split(u'^');
    names.removeAll(QStringLiteral("等"));
    return names;
}

void BookSlideVC2::searchAuthorBooks() {
    if (!searchAuthorBooksDao_) {
        searchAuthorBooksDao_ = std::make_shared<SearchAuthorBooksDao>();
        searchAuthorBooksDao_->setDelegate(this);
    }
    const QString author = bookModel_->author();
    // A missing or anonymous author would match unrelated books, so no search is sent and
    // authorBooksList_ stays as it was.
    if (author.isEmpty() || author == text(kUnknownAuthor)) {
        return;
    }
    QStringList names = authorSearchNames(author);
    // An empty name would ask the store for every book.
    names.removeAll(QString());
    if (names.isEmpty()) {
        return;
    }
    SearchAuthorBooksDao& search = *searchAuthorBooksDao_;
    search.reloadData();
    search.setKeyWordArray(names);
    // This list runs parallel to the names, with one page number per name, each starting at 1:
    // three names give 1, 1, 1. Without the clear, entries from an earlier search would put the
    // two out of step.
    search.currentPageOfKeywords().clear();
    for (qsizetype at = 0; at < names.size(); ++at) {
        search.currentPageOfKeywords().append(1);
    }
    search.setIsAtBookSlideVC2(true);
    // The book on display is passed to the filter, since the section is about the author's other
    // works.
    search.externalFilterByBookID().append(bookID_);
    search.fetchData();
}

// Adds to the rows present and stops at three in total, so the order of calls decides who gets the
// places: 2 e-book reviews followed by 5 paper ones give 2 + 1. Callers that want a fresh list
// clear cellFrames_ first.
void BookSlideVC2::appendReviews(const BookCommentListDao& dao) {
    const double width = view()->bounds().width();
    for (const auto& comment : dao.comments()) {
        if (cellFrames_.size() >= kShownReviews) {
            break;
        }
        // The row model takes the view's width at this moment, so rows made earlier do not follow
        // a later change of width.
        auto row = std::make_shared<BookCommentCellFrameModel>(width);
        row->setCommentInfo(comment);
        cellFrames_.append(std::move(row));
    }
}

// Counts what the lists have loaded, not the rows shown: 5 e-book and 2 paper reviews give 7 while
// cellFrames_ holds 3. A list not yet made counts as 0.
qsizetype BookSlideVC2::heldReviews() const {
    return (ebookCommentListDao_ ? ebookCommentListDao_->dataArr().size() : 0) +
           (paperBookCommentListDao_ ? paperBookCommentListDao_->dataArr().size() : 0);
}

void BookSlideVC2::generateBasicSummary() {
    basicSummary_.clear();
    const BookModel& book = *bookModel_;
    const std::pair<const char*, QString> rows[] = {{kAdWordsTitle, book.adWords()},
                                                    {kPromotionTitle, book.promotion()},
                                                    {kDescriptionTitle, book.bookDescription()},
                                                    {kCatalogTitle, book.catalog()}};
    for (const auto& [title, detail] : rows) {
        if (!detail.isEmpty()) {
            // Compares addresses, not text. This works because the table above holds pointers to
            // these very constants; a title copied from elsewhere would not match.
            const bool clickable = title == kDescriptionTitle || title == kCatalogTitle;
            basicSummary_.append(rowRecord(title, detail, clickable));
        }
    }
}

void BookSlideVC2::generateBasicInfo() {
    basicInfo_.clear();
    const BookModel& book = *bookModel_;
    if (!book.author().isEmpty()) {
        // The author row can be tapped just when there is an introduction to open; the publisher
        // row below has no such condition.
        basicInfo_.append(rowRecord(kAuthorTitle, book.author(), !book.authorInfo().isEmpty()));
    }
    if (!book.publisher().isEmpty()) {
        basicInfo_.append(rowRecord(kPublisherTitle, book.publisher(), true));
    }
    if (book.size() > 0) {
        // Two decimals are always written, so a size of 3.5 reads "3.50MB". A size of zero or less
        // gives no row.
        basicInfo_.append(rowRecord(
            kSizeTitle, text(kSizeFormat).arg(QString::number(book.size(), 'f', 2)), false));
    }
    // "更多" closes the section and needs at least one fact above it, so a book without any leaves
    // the list empty.
    if (!basicInfo_.isEmpty()) {
        basicInfo_.append(rowRecord(kMoreTitle, QString(), true));
    }
}

void BookSlideVC2::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    // Failures of reviews, state or author search are passed over in silence: the page remains
    // usable with what it has. A failed detail is different, because the spinner is still running
    // and has to be stopped here.
    if (!bookDao_ || &dao != bookDao_.get()) {
        return;
    }
    if (platform::PullToRefresh* refresh = platform::PullToRefresh::of(tableView())) {
        refresh->stopAnimating();
    }
    // Before any detail the page would stay blank: it says why, and pulling down retries.
    if (!bookModel_) {
        // A reply without a code reads as 0 here, since an invalid QVariant converts to 0.
        const bool unknown =
            userInfo.value(QStringLiteral("code")).toLongLong() == BookDetailDao::kUnknownBookCode;
        showErrViewWithDescription(
            text(unknown ? BookDetailDao::kUnknownBookText : BookDetailDao::kNoDataText));
    }
    tableView()->reloadData();
}

void BookSlideVC2::didFinishRecommendBook(const Books& books) {
    bookLists_ = books;
    tableView()->reloadData();
}

void BookSlideVC2::didFinishUserList(const Users& users) {
    userLists_ = users;
    // The total is read from the data-access object, apart from the list, so the two need not be
    // equal.
    userListAmount_ = bookDao_ ? bookDao_->amount() : 0;
    tableView()->reloadData();
}

// A full reload is used because a new rating touches several parts: the detail reply fetches the
// reviews again and, for a logged-in reader, the state that holds mineRating_.
void BookSlideVC2::onDidRateBook(const std::shared_ptr<BookModel>&) {
    triggerPullToRefresh();
}

// Cancelling changes no data, so nothing is reloaded.
void BookSlideVC2::onDidCancelRateBook(const std::shared_ptr<BookModel>&) {}
