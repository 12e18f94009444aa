#pragma once
// What a question to the online customer service is about: three pages, the orders of the
// last month, the older orders and the books read on the subscription card. A tapped order or
// book opens the customer-service chat page with it as the subject, over HTTPS, for a
// logged-in user only; the empty states offer the store and the chat without a subject. Pages
// change by their titles only, never by a swipe. Main thread.

#include "src/ui/QVSegmentedViewController.h"

#include <QtCore/QUrl>

#include <memory>

class BookModel;
class OrderModel;
class OrderVC;
class ResultSectionView;

class KKOdersViewController : public QVSegmentedViewController {
    Q_OBJECT

public:
    static constexpr char kInOneMonthTitle[] = "近一个月订单";
    static constexpr char kOutOneMonthTitle[] = "一个月前订单";
    static constexpr char kZestTitle[] = "我的Zest";
    static constexpr char kChatTitle[] = "Quiva客服";
    static constexpr char kChatPath[] = "/chat/index.action";
    static constexpr char kVenderId[] = "1";
    static constexpr char kEntry[] = "reader_self_qv";
    static constexpr char kEmptyOrdersImageName[] = "KK_Empty_dingdanweikong";
    static constexpr char kEmptyZestImageName[] = "Icon_Empty_Zest";
    static constexpr char kKolKolImageName[] = "KK_icon_kolkol";
    static constexpr char kNoOrdersText[] = "您还没有下过订单哦";
    static constexpr char kNoZestText[] = "您还没有Zest过电子书";
    static constexpr char kGoBookStoreTitle[] = "去书城逛逛呗";
    static constexpr char kKolKolTitle[] = "  在线Tamtam客服";
    static constexpr qint64 kOpenBookStoreDelayMs = 300;

    explicit KKOdersViewController(QObject* parent = nullptr);

    OrderVC* inOneMonthPage() const;
    OrderVC* outOneMonthPage() const;
    platform::ViewController* zestPage() const;

    // The chat page's address with the order's number or else the book's id as its subject;
    // with neither, none.
    static QUrl chatAddress(const std::shared_ptr<OrderModel>& order,
                            const std::shared_ptr<BookModel>& book);
    // Pushes the chat page about the order or book; nothing unless a user is logged in.
    void openKolKolWithOrder(const std::shared_ptr<OrderModel>& order,
                             const std::shared_ptr<BookModel>& book);
    void onTapKolKolBtnInEmptyView();
    // Back to the root of the stack, then the store tab.
    void onTapGoToBookStore();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void setUpEmptyOrders(ResultSectionView* empty);
    void stopSwiping();
};
