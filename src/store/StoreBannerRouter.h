#pragma once
// What a tap on a store banner or category tag opens, shown from the page that owns the
// router (a slide-in page on a tablet, a pushed page on a phone): read-card introductions,
// more-books lists, the printed-book page, activity pages, the lucky draw and web pages. A
// lucky-draw banner tapped while logged out asks for a login and opens the page 1 s after the
// login succeeds. Every route records the store's analytics event. Main thread.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class BSBanner;
class BSTag;

namespace platform {
class ViewController;
}

class StoreBannerRouter : public QObject {
    Q_OBJECT

public:
    static constexpr char kEventCategory[] = "书城_子模块";
    static constexpr char kSendBookMark[] = "type=sendbook";
    static constexpr char kOneClickBuyMark[] = "type=oneClickBuy";
    static constexpr char kBorrowListFunction[] = "borrowBookList";
    static constexpr char kRelateListFunction[] = "getBookRelate";
    // The lucky-draw page opens this long after the login.
    static constexpr qint64 kLuckyDrawDelayMs = 1000;
    // Banner targets (containsType) and link kinds (relateType).
    enum ContainsType : qint64 {
        ReadCard = 1,
        BorrowList = 2,
        CommendList = 3,
        PaperBooks = 4,
        RelateList = 5,
        RelateListToo = 6,
    };
    static constexpr qint64 kWebRelateType = 2;
    // Activity page types and the operation sources passed with them.
    static constexpr int kSendBookActivity = 1;
    static constexpr int kSendBookSource = 1;
    static constexpr int kOneClickBuyActivity = 2;
    static constexpr int kOneClickBuySource = 4;

    // `page` (not owned, outlives the router: it owns it) shows what a tap opens. On the home
    // page a borrow-list banner with a link opens the book Q&A page instead of its list.
    StoreBannerRouter(platform::ViewController& page, bool isHomePage);
    ~StoreBannerRouter() override;

    void onTapBanner(const std::shared_ptr<BSBanner>& banner);
    void onTapTag(const std::shared_ptr<BSTag>& tag);

    // The lucky-draw page that waits for a login.
    const QString& luckyLinkUrl() const { return luckyLinkUrl_; }
    const QString& luckyTitle() const { return luckyTitle_; }
    bool isWaitingForLogin() const { return waitingForLogin_; }

private:
    void route(const std::shared_ptr<BSBanner>& banner);
    void routeWeb(const BSBanner& banner);
    void show(std::unique_ptr<platform::ViewController> page);
    void openLuckyDraw(const QString& link, const QString& title);
    void observeLogin();
    void stopObservingLogin();

    platform::ViewController& page_;
    const bool isHomePage_;
    QString luckyLinkUrl_;
    QString luckyTitle_;
    bool waitingForLogin_ = false;
};
