/*
 * Shows the cart as sections of priced books and lets the user select, remove and order them. A
 * refresh fetches a logged-in user's server cart and then its prices, while a guest's local cart
 * is priced directly. The rows come from entitys_, but the selection lives in the items of the
 * shared BookCartManager, so a removal has to change both. A new selection asks for its amounts
 * through a DAO of its own, and confirming sends the selected ids and opens the payment or the
 * success page. Replies meet in didFinishDAO and didFailDAO, which tell the DAOs apart by address.
 */
#include "src/commerce/cart/BookStoreCartVC.h"

#include "src/account/AccountServices.h"
#include "src/account/UserManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RXRightSlideChild.h"
#include "src/commerce/cart/BookCartHeadView.h"
#include "src/commerce/cart/BookCartManager.h"
#include "src/commerce/cart/BookInCartCell.h"
#include "src/commerce/cart/CartListDao.h"
#include "src/commerce/cart/PromotionCartEntity.h"
#include "src/commerce/cart/ShoppingCartDao.h"
#include "src/commerce/cart/SuitCartEntity.h"
#include "src/commerce/payment/CartPayConfirmDao.h"
#include "src/commerce/payment/PayOrderViewController.h"
#include "src/commerce/payment/PaySuccessVC.h"
#include "src/data/BookModel.h"
#include "src/net/NetError.h"
#include "src/ui/DuoStateButton.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXExtention.h"
#include "src/ui/ResultSectionView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Image.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

namespace {

constexpr int kCartPageGrey = 242;

QString cartText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool cartUserLoggedIn() {
    return UserManager::sharedUserManager().isLoggedIn();
}

BookCartManager& sharedCart() {
    return BookCartManager::sharedInstance();
}

} // namespace

BookStoreCartVC::BookStoreCartVC(platform::TableView::Style style, QObject* parent)
    : RightSlideTableViewController(style, parent) {
    setObjectName(QStringLiteral("BookStoreCartVC"));
    // On a phone toolBar_ takes the bottom edge, where the tab bar would otherwise sit.
    setHidesBottomBarWhenPushed(true);
}

BookStoreCartVC::~BookStoreCartVC() {
    // Matches the owner passed to addObserver in viewDidLoad; without it the login closure would
    // stay registered after the page is gone.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    for (QVBaseDAO* dao :
         std::initializer_list<QVBaseDAO*>{shoppingCartDao_.get(), cartListDao_.get(),
                                           totalCostDao_.get(), payConfirmDao_.get()}) {
        if (dao) {
            dao->setDelegate(nullptr);
        }
    }
    // The HUD is not part of this page's views, so a page destroyed during an order has to take it
    // down itself.
    if (busy_) {
        platform::ProgressHud::dismiss();
    }
}

// ---- Loading ----

void BookStoreCartVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    setTitle(cartText(kTitle));
    isCheckAll_ = true;
    // As the first page of its navigation controller the cart has nothing to go back to, so it
    // gets a close item instead.
    if (navigationController() && navigationController()->viewControllers().size() == 1) {
        auto* closeItem = NaviBarItem::closeItemWithTarget(
            this, [this](platform::Control*, platform::Event*) { close(); });
        // The page becomes the QObject parent, so the item is deleted with it.
        closeItem->setParent(this);
        navigationItem()->setLeftBarButtonItem(closeItem);
    }
    // Just one of the two list DAOs is made here. The other follows when it is needed: refresh()
    // makes the server one after a login, and fetchPricesOf the price one after the server's
    // reply.
    if (cartUserLoggedIn()) {
        shoppingCartDao_ = std::make_unique<ShoppingCartDao>();
        shoppingCartDao_->setDelegate(this);
        shoppingCartDao_->setType(QString::fromLatin1(ShoppingCartDao::kTypeFetch));
    } else {
        cartListDao_ = std::make_unique<CartListDao>(sharedCart().cartItems());
        cartListDao_->setDelegate(this);
    }
    payConfirmDao_ = std::make_unique<CartPayConfirmDao>();
    payConfirmDao_->setDelegate(this);

    platform::TableView* table = tableView();
    platform::EdgeInsets inset = table->contentInset();
    inset.bottom = ListCellStyle::isPad() ? kBottomInsetPad : kBottomInsetPhone;
    table->setContentInset(inset);
    table->setBackgroundColor(QColor(kCartPageGrey, kCartPageGrey, kCartPageGrey));
    // cellForRow dequeues by this identifier and casts the result without a check, so the
    // registration must name BookInCartCell and come before the table asks for rows.
    table->registerCellClass<BookInCartCell>(QString::fromLatin1(BookInCartCell::kReuseIdentifier));
    updateBarItems();

    // The closures below hold the page weakly, as they may be called when it no longer exists.
    QPointer<BookStoreCartVC> weak(this);
    platform::PullToRefresh* pull = platform::PullToRefresh::addTo(table, [weak] {
        if (weak) {
            weak->refresh();
        }
    });
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserLoginSuccess), nullptr,
        [weak](const platform::Notification&) {
            if (weak) {
                weak->onAccountDidChange();
            }
        },
        this);
    // The first load takes the same path as a pull by the user. It comes last because refresh()
    // needs the DAOs and their delegates in place.
    pull->triggerRefresh();
}

void BookStoreCartVC::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    AccountServices::shared().refreshTransactions();
    platform::AnalyticsClient::pageViews().beginLogPageView(cartText(kPageName));
}

void BookStoreCartVC::viewDidDisappear(bool animated) {
    RightSlideTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::pageViews().endLogPageView(cartText(kPageName));
}

void BookStoreCartVC::onAccountDidChange() {
    refresh();
}

void BookStoreCartVC::refresh() {
    // The login state is asked anew on each refresh, since it may have changed after viewDidLoad
    // chose a DAO.
    if (cartUserLoggedIn()) {
        // A screen loaded without a user gets its server cart once someone logs in.
        if (!shoppingCartDao_) {
            shoppingCartDao_ = std::make_unique<ShoppingCartDao>();
            shoppingCartDao_->setDelegate(this);
        }
        shoppingCartDao_->setType(QString::fromLatin1(ShoppingCartDao::kTypeFetch));
        shoppingCartDao_->reloadData();
        shoppingCartDao_->fetchData();
        return;
    }
    // A page loaded with a user has no price DAO until the first server reply, so the local cart
    // is priced through a new one.
    if (!cartListDao_) {
        fetchPricesOf(sharedCart().cartItems());
        return;
    }
    cartListDao_->reloadData();
    cartListDao_->fetchData();
}

void BookStoreCartVC::fetchPricesOf(std::shared_ptr<const CartItems> items) {
    // Destroys the previous price DAO, so this must not be called from a reply of cartListDao_
    // itself. The callers here run from a refresh or from a reply of shoppingCartDao_.
    cartListDao_ = std::make_unique<CartListDao>(std::move(items));
    cartListDao_->setDelegate(this);
    cartListDao_->reloadData();
    cartListDao_->fetchData();
}

// ---- Replies ----

void BookStoreCartVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    const QVariantMap info = userInfo.value_or(QVariantMap());
    // A DAO that has not been made is a null pointer and so matches no reply.
    if (&dao == shoppingCartDao_.get()) {
        onServerCart(
            cartitems::unwrap(info.value(QString::fromLatin1(ShoppingCartDao::kCartItemsKey))));
    } else if (&dao == cartListDao_.get()) {
        onPrices();
    } else if (&dao == totalCostDao_.get()) {
        totalCost_ = totalCostDao_->totalCost();
        originPrice_ = totalCostDao_->originPrice();
        returnPrice_ = totalCostDao_->returnPrice();
        refreshTotalPrice();
    } else if (&dao == payConfirmDao_.get()) {
        onPayConfirm(info);
    }
    // Replies can change the cart count, on which the bar items and the bottom bar depend.
    updateBarItems();
}

void BookStoreCartVC::onServerCart(const CartItems& items) {
    if (!items.isEmpty()) {
        // Kept until the prices arrive, when onPrices compares the two lists to find books that
        // are no longer listed.
        severCartItems_ = items;
        fetchPricesOf(std::make_shared<const CartItems>(items));
    } else {
        // No price request follows: the rows of a cart emptied elsewhere go now.
        entitys_.clear();
        totalCost_ = originPrice_ = returnPrice_ = 0;
    }
    // The server's list replaces the local one: it is written to the archive first and then read
    // back, so the order of these two calls matters. The shared list object stays the same.
    sharedCart().saveCartItems(items);
    sharedCart().reloadAllCartItems();
    stopRefreshing();
    reloadTable();
    isCheckAll_ = true;
    refreshTotalPrice();
}

void BookStoreCartVC::onPrices() {
    entitys_ = cartListDao_->suits();
    totalCost_ = cartListDao_->totalCost();
    originPrice_ = cartListDao_->originPrice();
    returnPrice_ = cartListDao_->returnPrice();
    CartItems listed;
    if (!entitys_.isEmpty()) {
        for (const auto& suit : entitys_) {
            for (const auto& book : suit->books()) {
                // A listed book without an item in the cart cannot be selected: it shows an
                // empty box.
                if (auto item = sharedCart().cartItemWithBookID(book->bookID())) {
                    // Each load selects the listed books again, whatever state they had. The state
                    // is set on the shared item directly, so the archive is not written here.
                    item->setBookState(CartItem::kSelected);
                    listed.append(item);
                }
            }
        }
    }
    if (severCartItems_) {
        // Books the server cart holds but the order service no longer lists leave the cart
        // (and, through the removal, the server cart).
        QList<qint64> unlisted;
        // With books 1, 2 and 3 on the server and 1 and 3 priced, book 2 is unlisted and gets
        // removed.
        for (const auto& item : *severCartItems_) {
            if (cartitems::indexOf(listed, item->bookID()) < 0) {
                unlisted.append(item->bookID());
            }
        }
        // Cleared so that the comparison runs once for a server fetch; a later price request over
        // the local cart removes nothing.
        severCartItems_.reset();
        if (!unlisted.isEmpty()) {
            sharedCart().deleteCartItemWithBookIDs(unlisted, false);
        }
    }
    stopRefreshing();
    reloadTable();
    refreshTotalPrice();
}

void BookStoreCartVC::onPayConfirm(const QVariantMap& reply) {
    orderCost_ = CartPayConfirmDao::totalPrice(reply);
    orderedBooks_ = CartPayConfirmDao::orderedBooks(reply);
    orderID_ = CartPayConfirmDao::orderID(reply);
    // Books reported as bought leave the cart before the next page opens, whether or not a payment
    // is still to follow.
    removeInvilidBooksFromCart(CartPayConfirmDao::boughtBooks(reply));
    setBusy(false);
    // An order complete at once (free books) needs no payment.
    std::unique_ptr<platform::ViewController> next;
    if (CartPayConfirmDao::isTradeSuccess(reply)) {
        next = std::make_unique<PaySuccessVC>();
    } else {
        next = std::make_unique<PayOrderViewController>(orderID_, orderCost_, orderedBooks_,
                                                        QString());
    }
    // Without a navigation controller no page is shown, and the unique_ptr deletes it.
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewController(next.release(), true);
    }
}

void BookStoreCartVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    const qint64 code = userInfo.value(QString::fromLatin1(ShoppingCartDao::kCodeKey)).toLongLong();
    if (&dao == shoppingCartDao_.get()) {
        // A lost connection is just reported, and the rows already shown stay.
        if (code == NetError::kConnectionFailure) {
            RXExtention::showErrorWithStatusDuration(
                platform::localizedString(QString::fromLatin1(kConnectionFailureKey)), kHudSeconds);
        } else {
            // Other failures fall back on the local cart, so its books can still be priced and
            // shown.
            fetchPricesOf(sharedCart().cartItems());
        }
        stopRefreshing();
        reloadTable();
    } else if (&dao == cartListDao_.get()) {
        stopRefreshing();
        reloadTable();
    } else if (&dao == payConfirmDao_.get()) {
        // The busy HUD goes first, so that it does not take the error with it.
        setBusy(false);
        const QString message = userInfo.value(QString::fromLatin1(kMessageKey)).toString();
        if (!message.isEmpty()) {
            RXExtention::showErrorWithStatusDuration(message, kHudSeconds);
        }
    }
    updateBarItems();
}

// ---- Selection and amounts ----

std::shared_ptr<BookModel> BookStoreCartVC::bookAt(const platform::IndexPath& indexPath) const {
    // An empty cart still has a section 0 in the table, so a valid table section may have no suit
    // behind it.
    if (indexPath.section() < 0 || indexPath.section() >= entitys_.size()) {
        return nullptr;
    }
    const auto& books = entitys_.at(indexPath.section())->books();
    return indexPath.row() >= 0 && indexPath.row() < books.size() ? books.at(indexPath.row())
                                                                  : nullptr;
}

bool BookStoreCartVC::isBookSelected(const BookModel& book) const {
    // A listed book without a cart item counts as not selected.
    const auto item = sharedCart().cartItemWithBookID(book.bookID());
    return item && item->isSelected();
}

QList<qint64> BookStoreCartVC::selectedBookIDs() const {
    QList<qint64> ids;
    for (const auto& suit : entitys_) {
        for (const auto& book : suit->books()) {
            // A book that stands in two suits is taken once, so the count shown and the ids
            // ordered hold no repeats.
            if (isBookSelected(*book) && !ids.contains(book->bookID())) {
                ids.append(book->bookID());
            }
        }
    }
    return ids;
}

bool BookStoreCartVC::hasPromotion() const {
    return std::any_of(entitys_.begin(), entitys_.end(),
                       [](const auto& suit) { return suit->promotionEntity() != nullptr; });
}

void BookStoreCartVC::didSelectRow(platform::TableView* tableView,
                                   const platform::IndexPath& indexPath) {
    const auto book = bookAt(indexPath);
    if (!book) {
        return;
    }
    const bool selected = !isBookSelected(*book);
    // Does nothing for a book without a cart item. That is why the cell below asks for the state
    // again instead of using `selected`.
    sharedCart().updateCartItemWithBookID(book->bookID(),
                                          selected ? CartItem::kSelected : CartItem::kNotSelected);
    // A row without a visible cell gets its box state from cellForRow when it is shown.
    if (auto* cell = qobject_cast<BookInCartCell*>(tableView->cellForRow(indexPath))) {
        cell->setBookSelected(isBookSelected(*book));
    }
    // Worked out again from all rows: with three books selected, deselecting one makes it false,
    // and selecting that one again makes it true. One listed book without a cart item keeps it
    // false.
    isCheckAll_ = true;
    for (const auto& suit : entitys_) {
        for (const auto& each : suit->books()) {
            if (!isBookSelected(*each)) {
                isCheckAll_ = false;
                break;
            }
        }
        if (!isCheckAll_) {
            break;
        }
    }
    requestTotalCost();
}

void BookStoreCartVC::OnTapCheckAll(platform::Button*) {
    // The order already sent holds the ids selected at that moment, so the selection is left alone
    // until its reply.
    if (busy_) {
        return;
    }
    isCheckAll_ = !isCheckAll_;
    for (const auto& suit : entitys_) {
        for (const auto& book : suit->books()) {
            sharedCart().updateCartItemWithBookID(
                book->bookID(), isCheckAll_ ? CartItem::kSelected : CartItem::kNotSelected);
        }
    }
    // Many rows may have changed, so the boxes are renewed by a reload rather than cell by cell as
    // in didSelectRow.
    reloadTable();
    requestTotalCost();
}

void BookStoreCartVC::requestTotalCost() {
    auto selected = std::make_shared<CartItems>();
    for (const auto& suit : entitys_) {
        for (const auto& book : suit->books()) {
            const auto item = sharedCart().cartItemWithBookID(book->bookID());
            if (item && item->isSelected()) {
                selected->append(item);
            }
        }
    }
    // With nothing selected no request is needed. A request still running is detached and dropped,
    // since its late reply would overwrite the zeros set here.
    if (selected->isEmpty()) {
        if (totalCostDao_) {
            totalCostDao_->setDelegate(nullptr);
            totalCostDao_.reset();
        }
        totalCost_ = 0;
        originPrice_ = 0;
        returnPrice_ = 0;
        refreshTotalPrice();
    } else {
        // A new DAO replaces the one before, so totalCostDao_ stands for the latest selection when
        // its reply is matched.
        totalCostDao_ = std::make_unique<CartListDao>(std::move(selected));
        totalCostDao_->setDelegate(this);
        totalCostDao_->fetchData();
    }
    // The tablet's check-all item has a title that depends on isCheckAll_, which the callers may
    // just have changed.
    updateBarItems();
}

void BookStoreCartVC::refreshTotalPrice() {
    refreshHeadView();
    selectedCount_ = selectedBookIDs().size();
    // The bar exists on phones only, and there not before the cart first has books; updateBarItems
    // calls this method again once it has made one.
    if (toolBar_) {
        toolBar_->priceLabel()->setText(QString::asprintf(kPriceFormat, totalCost_));
        toolBar_->countLabel()->setText(cartText(kCountFormat).arg(selectedCount_));
        toolBar_->checkAllBtn()->setIsOnState(isCheckAll_);
    }
}

void BookStoreCartVC::refreshHeadView() {
    platform::TableView* table = tableView();
    if (!table) {
        return;
    }
    const bool promotion = hasPromotion();
    const bool pad = ListCellStyle::isPad();
    // Made on the first call and kept. The promotion state at that moment sets the height on a
    // tablet and the number of lines.
    if (!headView_) {
        const qreal height =
            pad ? (promotion ? kPadHeadHeightPromotion : kPadHeadHeight) : kPhoneHeadHeight;
        headView_ = new BookCartHeadView(QRectF(0, 0, table->bounds().width(), height), promotion);
        // The page owns the view for as long as it is not the table's header.
        headView_->setParent(this);
    }
    // Both upper lines are made together, so one check covers the two.
    if (headView_->originPrice()) {
        headView_->originPrice()->setText(QString::asprintf(kOriginFormat, originPrice_));
        headView_->returnPrice()->setText(QString::asprintf(kReturnFormat, returnPrice_));
    }
    headView_->totalPrice()->setText(QString::asprintf(kTotalFormat, totalCost_));
    // A tablet shows the amounts whenever there are rows, a phone only when some suit has a
    // promotion; on a phone without one the total stands in the bottom bar alone.
    const bool shown = !entitys_.isEmpty() && (promotion || pad);
    if (shown && table->tableHeaderView() != headView_) {
        table->setTableHeaderView(headView_);
    } else if (!shown && table->tableHeaderView() == headView_) {
        table->setTableHeaderView(nullptr);
        // Taken back from the table, so that the same view can be shown again later.
        headView_->setParent(this);
    }
}

// ---- Bar items and the bottom bar ----

void BookStoreCartVC::updateBarItems() {
    // Decided by the shared cart, not by the rows: it may already hold books while their prices
    // are still on the way.
    const bool hasBooks = sharedCart().cartCount() > 0;
    if (ListCellStyle::isPad()) {
        if (!hasBooks) {
            navigationItem()->setRightBarButtonItems({});
            // refreshHeadView goes by entitys_ and not by the cart count, so the header is taken
            // down here as well.
            if (tableView() && tableView()->tableHeaderView()) {
                tableView()->setTableHeaderView(nullptr);
                if (headView_) {
                    headView_->setParent(this);
                }
            }
            return;
        }
        // The items are made anew on each call, which is how the check-all title follows
        // isCheckAll_.
        auto* confirm = new NaviBarItem(
            this, [this](platform::Control*, platform::Event*) { OnTapConfrim(nullptr); },
            cartText(kPadConfirmItem), QString());
        auto* remove = new NaviBarItem(
            this, [this](platform::Control*, platform::Event*) { OnTapDelete(); },
            cartText(kPadDeleteItem), QString());
        auto* checkAll = new NaviBarItem(
            this, [this](platform::Control*, platform::Event*) { OnTapCheckAll(nullptr); },
            cartText(isCheckAll_ ? kUncheckAllItem : kCheckAllItem), QString());
        std::vector<platform::BarButtonItem*> items{
            confirm, platform::BarButtonItem::fixedSpace(kBarItemSpace, this), remove,
            platform::BarButtonItem::fixedSpace(kBarItemSpace, this), checkAll};
        for (platform::BarButtonItem* item : items) {
            item->setParent(this);
        }
        navigationItem()->setRightBarButtonItems(items);
        return;
    }
    if (!hasBooks) {
        navigationItem()->setRightBarButtonItem(nullptr);
        if (toolBar_) {
            // Hidden rather than deleted, so it can return with its delegate still set when the
            // cart gets books again.
            toolBar_->setHidden(true);
        }
        return;
    }
    auto* remove = new NaviBarItem(
        this, [this](platform::Control*, platform::Event*) { OnTapDelete(); },
        cartText(kPhoneDeleteItem), QString());
    remove->setParent(this);
    navigationItem()->setRightBarButtonItem(remove);
    if (!toolBar_) {
        const QRectF tableFrame = tableView()->frame();
        // Placed against the table's bottom edge, but added to the page's view, so it does not
        // scroll with the rows.
        toolBar_ = new BookCartToolBar(
            QRectF(0, tableFrame.height() - kToolBarHeight, tableFrame.width(), kToolBarHeight));
        toolBar_->setToolBarType(BookCartToolBar::kCartType);
        toolBar_->setDelegate(this);
        view()->addSubview(toolBar_);
        // Earlier amounts could not reach a bar that did not exist yet, so they are filled in now.
        refreshTotalPrice();
    }
    toolBar_->setHidden(false);
}

void BookStoreCartVC::setBusy(bool busy) {
    busy_ = busy;
    if (busy) {
        // Shown without a mask, so the bar's buttons are disabled below. The tablet's items are
        // not, and there the busy_ checks in OnTapConfrim and OnTapCheckAll do the work.
        platform::ProgressHud::show(platform::ProgressHud::MaskType::None);
    } else {
        platform::ProgressHud::dismiss();
    }
    if (toolBar_) {
        toolBar_->confrimBtn()->setEnabled(!busy);
        toolBar_->checkAllBtn()->setUserInteractionEnabled(!busy);
    }
}

void BookStoreCartVC::stopRefreshing() {
    if (tableView()) {
        if (auto* pull = platform::PullToRefresh::of(tableView())) {
            pull->stopAnimating();
        }
    }
}

void BookStoreCartVC::reloadTable() {
    if (tableView()) {
        tableView()->reloadData();
    }
}

// ---- Removing ----

void BookStoreCartVC::OnTapDelete() {
    // Taken before the question is asked and captured by its closure, so exactly the books counted
    // in the text are removed, even if the selection changes meanwhile.
    const QList<qint64> ids = selectedBookIDs();
    if (ids.isEmpty()) {
        RXExtention::showSuccessWithStatusDuration(cartText(kNothingSelected), kHudSeconds);
        return;
    }
    QPointer<BookStoreCartVC> weak(this);
    std::unique_ptr<QVOptionalToastView> question(QVBaseToastView::toastViewOptionWithTitle(
        cartText(kDeleteTitle), cartText(kDeleteQuestion).arg(ids.size()),
        QVToastButtonItem{cartText(kCancel), {}},
        QVToastButtonItem{cartText(kConfirm), [weak, ids] {
                              if (weak) {
                                  weak->deleteSelectedBooks(ids);
                              }
                          }}));
    // A dialog that found no place to be shown has no superview, and the unique_ptr deletes it.
    question->show();
    // A shown dialog belongs to its window.
    if (question->superview()) {
        question.release();
    }
}

void BookStoreCartVC::deleteSelectedBooks(const QList<qint64>& ids) {
    // The rows are removed by hand because no new price list is fetched after a removal, just new
    // amounts.
    for (const auto& suit : entitys_) {
        suit->books().removeIf([&ids](const std::shared_ptr<BookModel>& book) {
            return ids.contains(book->bookID());
        });
    }
    // Emptied suits go too, or their promotion headers would stay above no rows. This is possible
    // here because the whole table is reloaded.
    entitys_.removeIf([](const auto& suit) { return suit->books().isEmpty(); });
    sharedCart().deleteCartItemWithBookIDs(ids, false);
    postNeedRefreshBookInfo();
    reloadTable();
    // If the selection has not changed since the question, nothing is selected now and the amounts
    // become 0 without a request.
    requestTotalCost();
    platform::AnalyticsClient::eventsAndPages().event(cartText(kEventCategory),
                                                      cartText(kDeleteEvent));
}

void BookStoreCartVC::removeBookAt(const platform::IndexPath& indexPath) {
    const auto book = bookAt(indexPath);
    if (!book) {
        return;
    }
    sharedCart().deleteCartItemWithBookIDs({book->bookID()}, false);
    // The book leaves entitys_ before deleteRows, so numberOfRows already gives the new count when
    // the table asks for it.
    entitys_.at(indexPath.section())->books().removeAt(indexPath.row());
    // The section stays, also without rows, until the list is loaded again.
    tableView()->deleteRows({indexPath}, platform::TableView::RowAnimation::Automatic);
    postNeedRefreshBookInfo();
    requestTotalCost();
}

bool BookStoreCartVC::canEditRow(platform::TableView*, const platform::IndexPath& indexPath) {
    return bookAt(indexPath) != nullptr;
}

void BookStoreCartVC::commitEditingStyle(platform::TableView*,
                                         platform::TableViewCell::EditingStyle style,
                                         const platform::IndexPath& indexPath) {
    if (style == platform::TableViewCell::EditingStyle::Delete) {
        removeBookAt(indexPath);
    }
}

void BookStoreCartVC::removeInvilidBooksFromCart(const QList<std::shared_ptr<BookModel>>& books) {
    // The ids are collected first, since the removal changes the very list this loop walks over.
    QList<qint64> ids;
    for (const auto& item : *sharedCart().cartItems()) {
        if (isExistBook(*item, books)) {
            ids.append(item->bookID());
        }
    }
    const qint64 before = sharedCart().cartCount();
    // Also called with no ids: nothing is removed then, but the cart's removal notification is
    // still posted.
    sharedCart().deleteCartItemWithBookIDs(ids, false);
    // An unchanged count means that none of the books was in the cart, and the table is left as it
    // is.
    if (sharedCart().cartCount() != before) {
        reloadTable();
    }
}

bool BookStoreCartVC::isExistBook(const CartItem& item,
                                  const QList<std::shared_ptr<BookModel>>& books) {
    return std::any_of(books.begin(), books.end(), [&item](const auto& book) {
        return book && book->bookID() == item.bookID();
    });
}

void BookStoreCartVC::postNeedRefreshBookInfo() const {
    if (cartUserLoggedIn()) {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(QVMsgListNeedRefershBookInfo));
    }
}

// ---- Ordering ----

void BookStoreCartVC::OnTapConfrim(platform::Button*) {
    // Stops a second tap from sending the same order twice.
    if (busy_) {
        return;
    }
    const QList<qint64> ids = selectedBookIDs();
    if (ids.isEmpty()) {
        RXExtention::showSuccessWithStatusDuration(cartText(kNothingSelected), kHudSeconds);
        return;
    }
    // Set before the request, so that even a reply arriving at once finds the busy state to end.
    setBusy(true);
    payConfirmDao_->requestPayConfirmWithBookIDs(ids);
    platform::AnalyticsClient::eventsAndPages().event(cartText(kEventCategory),
                                                      cartText(kConfirmEvent));
}

// ---- Leaving ----

void BookStoreCartVC::close() {
    postNeedRefreshBookInfo();
    // A page shown in a slide panel is hidden by its host. Dismissing is for a cart that was
    // presented, through its navigation controller when it has one.
    if (platform::ViewController* host = RXRightSlideChild::slideParentVC(*this)) {
        RXRightSlide::hideSlideVCAnimated(*host, true, {});
        return;
    }
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->dismissViewControllerAnimated(true);
    } else {
        dismissViewControllerAnimated(true);
    }
}

void BookStoreCartVC::goBookStoreVC() {
    // The cart starts to leave before the store is asked to open, so that it does not stay in
    // front of it.
    close();
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(RXWillOpenBookStoreNotification));
}

// ---- The table ----

int BookStoreCartVC::numberOfSections(platform::TableView*) {
    // One section is kept even without suits, because the empty-cart view is that section's
    // footer.
    return entitys_.isEmpty() ? 1 : int(entitys_.size());
}

int BookStoreCartVC::numberOfRows(platform::TableView*, int section) {
    return section >= 0 && section < entitys_.size() ? int(entitys_.at(section)->books().size())
                                                     : 0;
}

platform::TableViewCell* BookStoreCartVC::cellForRow(platform::TableView* tableView,
                                                     const platform::IndexPath& indexPath) {
    // The cast relies on the class registered in viewDidLoad for this identifier.
    auto* cell = static_cast<BookInCartCell*>(tableView->dequeueReusableCell(
        QString::fromLatin1(BookInCartCell::kReuseIdentifier), indexPath));
    const auto book = bookAt(indexPath);
    if (!book) {
        return cell;
    }
    cell->setBook(book);
    cell->setBookSelected(isBookSelected(*book));
    // With three rows, row 2 is the last: its line has no inset and closes the section, while the
    // rows above it have the inset and row 0 also draws a line at its top.
    const bool last = indexPath.row() == numberOfRows(tableView, indexPath.section()) - 1;
    cell->setSeparatorLineInset(last ? 0 : kRowSeparatorInset);
    cell->setDrawHeadLine(indexPath.row() == 0);
    return cell;
}

std::optional<qreal> BookStoreCartVC::heightForRow(platform::TableView*,
                                                   const platform::IndexPath&) {
    return BookInCartCell::cellHeight();
}

std::optional<qreal> BookStoreCartVC::heightForHeader(platform::TableView*, int section) {
    // The section kept for an empty cart has no suit, so the size is checked before the suit is
    // read.
    if (section < entitys_.size() && entitys_.at(section)->promotionEntity()) {
        return kPromotionHeaderHeight;
    }
    return ListCellStyle::isPad() ? 0 : kPhonePlainHeaderHeight;
}

platform::View* BookStoreCartVC::viewForHeader(platform::TableView* tableView, int section) {
    auto* header = new platform::View();
    header->setUserInteractionEnabled(false);
    // Must take the same branch as heightForHeader, which gives the promotion height on the same
    // condition.
    if (section >= entitys_.size() || !entitys_.at(section)->promotionEntity()) {
        header->setBackgroundColor(Qt::transparent);
        return header;
    }
    const bool pad = ListCellStyle::isPad();
    const qreal x = pad ? 24 : 16;
    const qreal size = pad ? 14 : 12;
    header->setFrame(QRectF(0, 0, tableView->bounds().width(), kPromotionHeaderHeight));
    header->setBackgroundColor(QColor(kCartPageGrey, kCartPageGrey, kCartPageGrey));
    // The margin is kept on both sides: a table 320 wide on a phone gives a name 288 wide from x
    // 16.
    auto* name = new platform::Label(
        QRectF(x, kPromotionTitleTop, tableView->bounds().width() - 2 * x, size));
    name->setFont(platform::systemFont(size));
    name->setTextColor(QEBConstants::themeMainColor());
    name->setText(entitys_.at(section)->promotionEntity()->name());
    header->addSubview(name);
    return header;
}

std::optional<qreal> BookStoreCartVC::heightForFooter(platform::TableView* tableView, int) {
    // In an empty cart the footer fills the table except for the height of the bottom bar.
    return sharedCart().cartCount() == 0 ? tableView->bounds().height() - kToolBarHeight : 0;
}

platform::View* BookStoreCartVC::viewForFooter(platform::TableView* tableView, int) {
    // The same test as in heightForFooter, so a footer view is made just when it has a height.
    if (sharedCart().cartCount() != 0) {
        return nullptr;
    }
    auto* empty = new ResultSectionView(
        QRectF(0, 0, tableView->bounds().width(), tableView->bounds().height() - kToolBarHeight));
    empty->setImage(platform::Image::named(QString::fromLatin1(kEmptyImage)));
    empty->setLittleTitle(cartText(kEmptyTitle));
    empty->setRedBtnTitle(cartText(kGoStore), this, &BookStoreCartVC::goBookStoreVC);
    return empty;
}

bool BookStoreCartVC::showNetworkErrView() const {
    // Rows already loaded stay visible after a failure; the error view is for a page with nothing
    // to show.
    return entitys_.isEmpty();
}

bool BookStoreCartVC::onErrorViewWillReload(ErrorView*) {
    // Hidden before the new request, so that a second failure can show it again.
    hideErrView();
    refresh();
    return true;
}
