#pragma once
// The cart screen ("购物车"): the cart's books grouped by the order service into promotion
// suits with their prices, a box per row to select books for checkout, the amounts of the
// selection, removing books (the selected ones, or one by a swipe) and ordering the selected
// books, which opens the payment screen (or the payment-success page for an order complete at
// once). A logged-in user's cart is loaded from the server first. A phone shows the amounts
// and buttons in the bottom bar, a tablet in its navigation bar and table header. Whether a
// book is selected is its item's state in the local cart. Main thread.

#include "src/app/RightSlideTableViewController.h"
#include "src/commerce/cart/BookCartHeadView.h"
#include "src/commerce/cart/CartItem.h"
#include "src/commerce/payment/BookCartToolBar.h"
#include "src/net/QVBaseDAO.h"
// The bottom bar's accessors hand out its select-all button.
#include "src/ui/DuoStateButton.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <memory>

class BookModel;
class CartListDao;
class CartPayConfirmDao;
class ShoppingCartDao;
class SuitCartEntity;

class BookStoreCartVC : public RightSlideTableViewController,
                        public BookCartToolBarDelegate,
                        public DAODelegate {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "购物车";
    static constexpr char QVMsgListNeedRefershBookInfo[] = "QVMsgListNeedRefershBookInfo";
    static constexpr char kNothingSelected[] = "暂无选中的图书";
    static constexpr char kDeleteTitle[] = "确认删除";
    static constexpr char kDeleteQuestion[] = "确定要删除 %1 本书吗?";
    static constexpr char kCancel[] = "取消";
    static constexpr char kConfirm[] = "确定";
    static constexpr char kPadConfirmItem[] = "结算";
    static constexpr char kPadDeleteItem[] = "移除";
    static constexpr char kPhoneDeleteItem[] = "删除";
    static constexpr char kUncheckAllItem[] = "取消全选";
    static constexpr char kCheckAllItem[] = "　　全选";
    static constexpr char kPriceFormat[] = "合计：%.2f Kora币";
    static constexpr char kCountFormat[] = "共 %1本";
    static constexpr char kOriginFormat[] = "原始金额：%.2f Kora币";
    static constexpr char kReturnFormat[] = "返现金额：%.2f Kora币";
    static constexpr char kTotalFormat[] = "合计金额：%.2f Kora币";
    static constexpr char kEmptyImage[] = "Icon_Empty_ShoppingCart";
    static constexpr char kEmptyTitle[] = "购物车还是空的，快去选购吧";
    static constexpr char kGoStore[] = "去书城";
    static constexpr char kConnectionFailureKey[] = "A connection failure occurred";
    static constexpr char kPageName[] = "购物车_iOS";
    static constexpr char kEventCategory[] = "书城_子模块";
    static constexpr char kDeleteEvent[] = "购物车_删除_PV";
    static constexpr char kConfirmEvent[] = "购物车_结算_PV";
    static constexpr char kMessageKey[] = "message";
    static constexpr qreal kBottomInsetPad = 92;
    static constexpr qreal kBottomInsetPhone = 88;
    static constexpr qreal kPhoneHeadHeight = 96;
    static constexpr qreal kPadHeadHeightPromotion = 195;
    static constexpr qreal kPadHeadHeight = 124;
    static constexpr qreal kPromotionHeaderHeight = 52;
    static constexpr qreal kPhonePlainHeaderHeight = 32;
    static constexpr qreal kPromotionTitleTop = 32;
    static constexpr qreal kRowSeparatorInset = 54;
    static constexpr qreal kBarItemSpace = 24;
    static constexpr qreal kToolBarHeight = 44;
    static constexpr double kHudSeconds = 1;

    explicit BookStoreCartVC(platform::TableView::Style style = platform::TableView::Style::Plain,
                             QObject* parent = nullptr);
    ~BookStoreCartVC() override;

    // ---- State the tests read ----
    const QList<std::shared_ptr<SuitCartEntity>>& entitys() const { return entitys_; }
    bool isCheckAll() const { return isCheckAll_; }
    double totalCost() const { return totalCost_; }
    double originPrice() const { return originPrice_; }
    double returnPrice() const { return returnPrice_; }
    qint64 selectedCount() const { return selectedCount_; }
    const QString& orderID() const { return orderID_; }
    double orderCost() const { return orderCost_; }
    const QList<std::shared_ptr<BookModel>>& orderedBooks() const { return orderedBooks_; }
    ShoppingCartDao* shoppingCartDao() const { return shoppingCartDao_.get(); }
    CartListDao* cartListDao() const { return cartListDao_.get(); }
    CartListDao* totalCostDao() const { return totalCostDao_.get(); }
    CartPayConfirmDao* payConfirmDao() const { return payConfirmDao_.get(); }
    BookCartHeadView* headView() const { return headView_; }
    BookCartToolBar* toolBar() const { return toolBar_; }
    bool isBusy() const { return busy_; }

    // ---- Actions ----
    void OnTapConfrim(platform::Button* sender) override;
    void OnTapCheckAll(platform::Button* sender) override;
    void OnTapDelete();
    void close();
    void goBookStoreVC();
    // A login: the cart is loaded again, from the server now.
    void onAccountDidChange();
    // The pull's action (also after a login and from the error view).
    void refresh();
    // Takes the books' items out of the local cart; reloads the table when any went.
    void removeInvilidBooksFromCart(const QList<std::shared_ptr<BookModel>>& books);
    static bool isExistBook(const CartItem& item, const QList<std::shared_ptr<BookModel>>& books);
    // Removes one row's book as a swipe does.
    void removeBookAt(const platform::IndexPath& indexPath);

    // ---- Replies ----
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

    // ---- The table ----
    int numberOfSections(platform::TableView* tableView) override;
    int numberOfRows(platform::TableView* tableView, int section) override;
    platform::TableViewCell* cellForRow(platform::TableView* tableView,
                                        const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView* tableView,
                                      const platform::IndexPath& indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView* tableView, int section) override;
    platform::View* viewForHeader(platform::TableView* tableView, int section) override;
    std::optional<qreal> heightForFooter(platform::TableView* tableView, int section) override;
    platform::View* viewForFooter(platform::TableView* tableView, int section) override;
    void didSelectRow(platform::TableView* tableView,
                      const platform::IndexPath& indexPath) override;
    bool canEditRow(platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void commitEditingStyle(platform::TableView* tableView,
                            platform::TableViewCell::EditingStyle style,
                            const platform::IndexPath& indexPath) override;

    bool showNetworkErrView() const override;
    bool onErrorViewWillReload(ErrorView* errorView) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<BookModel> bookAt(const platform::IndexPath& indexPath) const;
    bool isBookSelected(const BookModel& book) const;
    QList<qint64> selectedBookIDs() const;
    bool hasPromotion() const;
    void requestTotalCost();
    void refreshTotalPrice();
    void refreshHeadView();
    void updateBarItems();
    void setBusy(bool busy);
    void stopRefreshing();
    void reloadTable();
    void fetchPricesOf(std::shared_ptr<const CartItems> items);
    void onServerCart(const CartItems& items);
    void onPrices();
    void onPayConfirm(const QVariantMap& reply);
    void deleteSelectedBooks(const QList<qint64>& ids);
    void postNeedRefreshBookInfo() const;

    QList<std::shared_ptr<SuitCartEntity>> entitys_;
    bool isCheckAll_ = true;
    std::unique_ptr<ShoppingCartDao> shoppingCartDao_;
    std::unique_ptr<CartListDao> cartListDao_;
    std::unique_ptr<CartListDao> totalCostDao_;
    std::unique_ptr<CartPayConfirmDao> payConfirmDao_;
    double totalCost_ = 0;
    double originPrice_ = 0;
    double returnPrice_ = 0;
    qint64 selectedCount_ = 0;
    QString orderID_;
    double orderCost_ = 0;
    QList<std::shared_ptr<BookModel>> orderedBooks_;
    QPointer<BookCartHeadView> headView_;
    QPointer<BookCartToolBar> toolBar_;
    std::optional<CartItems> severCartItems_;
    std::optional<CartItems> localCartItems_;
    bool busy_ = false;
};
