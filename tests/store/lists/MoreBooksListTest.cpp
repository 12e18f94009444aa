// The more-books list against the store server's seeded lists: the header picture and its link
// (with and without a scheme, empty), plain and price rows by the module's hint, by special price
// and for a banner's list, ten books a page with the next page asked at the end, the empty
// footer with and without a network (and its reload once the network is back), and a printed
// book opened by its printed-book id.

#include "tests/store/StoreListsTestSupport.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/QEBWebViewController.h"
#include "src/data/BookModel.h"
#include "src/store/BSBanner.h"
#include "src/store/BSBookListPriceCell.h"
#include "src/store/BSBookListTableCell.h"
#include "src/store/BSBooksInfo.h"
#include "src/store/BSMoreBooksDAO.h"
#include "src/store/BSMoreBooksVC.h"
#include "src/ui/FixedTableHeaderView.h"
#include "src/ui/ResultSectionView.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/ImageView.h"
#include "platform/views/TableView.h"

namespace morebookstest {

using platform::IndexPath;
using storelists::kDiscountList;
using storelists::listParams;
using storelists::settle;
using storelists::StoreListsTest;
using storelists::text;
using storelists::waitFor;

// Makes the module data a list is opened with. The name becomes the list's title, an empty imgUri
// means no header picture, and showInfo is the hint that helps choose the kind of row.
std::shared_ptr<BSBooksInfo> header(const QString& name, const QString& imgUri,
                                    const QString& showInfo = QString()) {
    auto info = std::make_shared<BSBooksInfo>();
    info->setName(name);
    info->setImgUri(imgUri);
    info->setShowInfo(showInfo);
    return info;
}

// The seeded smart-recommendation banner: its own list of 8 books.
std::shared_ptr<BSBanner> smartBanner() {
    auto banner = std::make_shared<BSBanner>();
    banner->setName(text("智能推荐"));
    banner->setFType(BSBanner::kCarouselModuleType);
    banner->setContainsType(BSBanner::kContainsSmartCommend);
    auto info = std::make_shared<BSBooksInfo>();
    // This id goes out as "fid" in the banner's request, which
    // ABannersListSendsItsOwnFunctionAndCurrentPage checks.
    info->setSid(1004);
    banner->setBooksInfo(info);
    return banner;
}

// Keeps the list shown last, so that waitLoaded, table and rows all speak of that one. Call show
// before them: table and rows use list_ without a check.
class MoreBooksListTest : public StoreListsTest {
protected:
    // Settings that shape the list, such as setMayShowImg or setIsSpecialPriceType, are made
    // before this call, because pushing the list puts it on screen and starts its first load.
    BSMoreBooksVC* show(BSMoreBooksVC* list) {
        push(list);
        list_ = list;
        return list;
    }
    // The reply arrived and the rows it brought are in place.
    bool waitLoaded() {
        // This sees only that no request is running, so it belongs after the step that starts one;
        // before that it would succeed at once. A list that has been deleted counts as not loaded
        // and lets the wait run out.
        const bool loaded = waitFor([&] { return list_ && !list_->netDAO()->loadingData(); });
        settle(500);
        return loaded;
    }
    platform::TableView* table() const { return list_->tableView(); }
    int rows() const { return table()->numberOfRows(0); }
    // The address is taken from the running test server, so the picture comes from there and not
    // from an outside host.
    QString pictureAddress() const {
        return server_.httpsUrl().toString() +
               QStringLiteral("/store/picture?kind=banner&text=x&scale=2");
    }

    // Becomes null when the controller is deleted, which waitLoaded relies on.
    QPointer<BSMoreBooksVC> list_;
};

TEST_F(MoreBooksListTest, AModuleListShowsTenBooksAndAsksTheNextPageAtTheEnd) {
    auto* list =
        show(new BSMoreBooksVC(header(text("书单"), QString()), listParams(kDiscountList)));
    EXPECT_EQ(list->title(), text("书单"));
    EXPECT_EQ(list->displayTitle(), text("书单"));
    ASSERT_TRUE(waitLoaded());
    settle();
    EXPECT_EQ(rows(), 10);
    EXPECT_FALSE(list->showEmpty());

    // Asks for the next page directly, so the test doesn't depend on how far the table must be
    // scrolled to reach its end.
    platform::InfiniteScroll::of(table())->triggerInfiniteScrolling();
    ASSERT_TRUE(waitLoaded());
    settle();
    EXPECT_EQ(rows(), 20);
    const QVariantList sent = calls(BSMoreBooksDAO::kBookRelateFunction);
    ASSERT_EQ(sent.size(), 2);
    // Pages count from 1 while the log counts from 0: page 2 is sent[1]. The loop also shows that
    // page size and list id stay the same from one page to the next.
    for (int page = 1; page <= 2; ++page) {
        const QVariantMap body = sent[page - 1].toMap();
        EXPECT_EQ(body.value(QStringLiteral("page")).toLongLong(), page);
        EXPECT_EQ(body.value(QStringLiteral("pageSize")).toLongLong(), BSMoreBooksVC::kPageSize);
        EXPECT_EQ(body.value(QStringLiteral("fid")).toLongLong(), kDiscountList);
    }
    // The scroll must come to rest after the reply, or the loading sign would stay and the end of
    // the list could not ask again.
    EXPECT_EQ(platform::InfiniteScroll::of(table())->state(),
              platform::InfiniteScroll::State::Stopped);
}

TEST_F(MoreBooksListTest, AFailedNextPageKeepsTheRowsAndTheNextAskIsTheSamePage) {
    show(new BSMoreBooksVC(header(text("书单"), QString()), listParams(kDiscountList)));
    ASSERT_TRUE(waitLoaded());
    // Queued only after the first page has arrived, so the failure falls on page 2. Queued before
    // show it would hit page 1 and bring up the empty footer instead.
    failNext(BSMoreBooksDAO::kBookRelateFunction);
    platform::InfiniteScroll::of(table())->triggerInfiniteScrolling();
    ASSERT_TRUE(waitLoaded());
    settle();
    EXPECT_EQ(rows(), 10);
    EXPECT_FALSE(list_->showEmpty());
    EXPECT_EQ(platform::InfiniteScroll::of(table())->state(),
              platform::InfiniteScroll::State::Stopped);
    platform::InfiniteScroll::of(table())->triggerInfiniteScrolling();
    ASSERT_TRUE(waitLoaded());
    settle();
    EXPECT_EQ(rows(), 20);
    const QVariantList sent = calls(BSMoreBooksDAO::kBookRelateFunction);
    ASSERT_EQ(sent.size(), 3);
    // The requests are page 1, page 2 (failed) and page 2 again. The page number may move on only
    // with a good reply; otherwise the third would ask for page 3 and ten books would be left out.
    EXPECT_EQ(sent[2].toMap().value(QStringLiteral("page")).toLongLong(), 2);
}

TEST_F(MoreBooksListTest, TheHeaderPictureAndItsLink) {
    // The header needs both the permission and a picture. In the last two cases one of them is
    // absent, so no header is made and their link has nothing to be tapped on.
    const struct {
        const char* name;
        bool mayShowImg;
        bool picture;
        const char* link;
        const char* opened; // nullptr: the tap opens nothing
    } cases[] = {
        {"a link with a scheme", true, true, "about:blank", "about:blank"},
        {"a link without one", true, true, "localhost/banner?id=3", "http://localhost/banner?id=3"},
        {"no link", true, true, "", nullptr},
        {"not allowed", false, true, "about:blank", nullptr},
        {"no picture", true, false, "about:blank", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* list =
            new BSMoreBooksVC(header(text("春节书单"), c.picture ? pictureAddress() : QString()),
                              listParams(kDiscountList));
        list->setMayShowImg(c.mayShowImg);
        list->setRelateLink(QString::fromUtf8(c.link));
        show(list);
        ASSERT_TRUE(waitLoaded());
        settle();
        const bool shown = c.mayShowImg && c.picture;
        // Has to stop the test on a mismatch, because the lines below use headerView() without
        // another check.
        ASSERT_EQ(list->headerView() != nullptr, shown);
        if (!shown) {
            EXPECT_EQ(table()->tableHeaderView(), nullptr);
            continue;
        }
        // As wide as the list and 0.6 times as high, above the first row.
        const QRectF frame = list->headerView()->frame();
        EXPECT_EQ(frame.width(), table()->bounds().width());
        // The tolerance of one point leaves room for a height rounded to whole points. The check
        // on the first row below allows the same.
        EXPECT_NEAR(frame.height(), frame.width() * BSMoreBooksVC::kHeaderAspect, 1);
        EXPECT_GE(table()->rectForRow(IndexPath(0, 0)).top(), frame.bottom() - 1);

        tap(list->headerView());
        platform::ViewController* opened = top();
        if (!c.opened) {
            // With an empty link the tap must leave the list itself on top, rather than push a web
            // page with nothing to load.
            EXPECT_EQ(opened, list);
            continue;
        }
        auto* web = qobject_cast<QEBWebViewController*>(opened);
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->urlToLoad(), QUrl(QString::fromUtf8(c.opened)));
        EXPECT_TRUE(web->showOptionsMenu());
        // Takes away the web page only; the lists pushed by the cases stay on the stack beneath
        // the next one.
        navigation()->popViewControllerAnimated(false);
        settle(1000);
    }
}

TEST_F(MoreBooksListTest, TheHeaderFollowsTheListsWidthAndStaysPinnedWhenPulled) {
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        // Made before the list, so that the list is built and laid out under this device's
        // profile, and kept for the whole pass of the loop.
        storepages::Device profile(device);
        auto* list =
            new BSMoreBooksVC(header(text("书单"), pictureAddress()), listParams(kDiscountList));
        list->setMayShowImg(true);
        show(list);
        ASSERT_TRUE(waitLoaded());
        settle();
        const qreal width = table()->bounds().width();
        EXPECT_NEAR(list->headerView()->frame().height(), width * BSMoreBooksVC::kHeaderAspect, 1);
        // The picture fills the header once it came.
        ASSERT_EQ(list->headerView()->contentView()->subviews().size(), 1u);
        auto* picture = qobject_cast<platform::ImageView*>(
            list->headerView()->contentView()->subviews().front());
        ASSERT_NE(picture, nullptr);
        // The picture is fetched apart from the books, so it may still be absent when waitLoaded
        // returns and needs a wait of its own.
        EXPECT_TRUE(waitFor([&] { return !picture->image().isNull(); }));
        EXPECT_EQ(picture->frame(), list->headerView()->contentView()->bounds());
        // An offset of -40 is the list pulled down by 40 points, which moves the header 40 points
        // down the screen. The content view has to move by -40 inside the header to cancel that:
        // 40 - 40 = 0, the top edge.
        table()->setContentOffset(QPointF(0, -40));
        settle();
        EXPECT_EQ(list->headerView()->contentView()->frame().top(), -40)
            << "the picture stays at the top of the screen";
    }
}

TEST_F(MoreBooksListTest, RowsByHintBySpecialPriceAndForABanner) {
    // Price rows come from either the special-price setting or the hint "discount". The hint
    // "author qvPrice" names a price and still gives plain rows, and a banner's list, which has no
    // hint here, gets price rows through the setting alone.
    const struct {
        const char* name;
        bool banner;
        const char* showInfo;
        bool special;
        bool priceRows;
    } cases[] = {
        {"a discount hint", false, "discount", false, true},
        {"a special-price list", false, "author", true, true},
        {"another hint", false, "author qvPrice", false, false},
        {"a banner's list", true, "", false, false},
        {"a special-price banner list", true, "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* list = c.banner ? new BSMoreBooksVC(*smartBanner())
                              : new BSMoreBooksVC(header(text("书单"), QString(),
                                                         QString::fromLatin1(c.showInfo)),
                                                  listParams(kDiscountList));
        list->setIsSpecialPriceType(c.special);
        show(list);
        ASSERT_TRUE(waitLoaded());
        settle();
        ASSERT_GT(rows(), 0);
        platform::TableViewCell* cell = table()->cellForRow(IndexPath(0, 0));
        ASSERT_NE(cell, nullptr);
        // Both kinds of row share one height, so this check stands before the split by kind.
        EXPECT_EQ(table()->rectForRow(IndexPath(0, 0)).height(), BSBookListTableCell::cellHeight());
        const auto first = list->netDAO()->books().first();
        if (c.priceRows) {
            auto* row = qobject_cast<BSBookListPriceCell*>(cell);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->book(), first);
            // The special-price form names the selling price; the hint's form shows the prices
            // the hint names, here none.
            EXPECT_EQ(!row->qvPrice()->isHidden(), c.special);
        } else {
            auto* row = qobject_cast<BSBookListTableCell*>(cell);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->book(), first);
        }
    }
}

TEST_F(MoreBooksListTest, ABannersListSendsItsOwnFunctionAndCurrentPage) {
    auto* list = show(new BSMoreBooksVC(*smartBanner()));
    EXPECT_EQ(list->title(), text("智能推荐"));
    // A list made from a banner takes its title from the banner and holds no module info, so code
    // that reads info() has to allow for null.
    EXPECT_EQ(list->info(), nullptr);
    ASSERT_TRUE(waitLoaded());
    settle();
    // All 8 books fit in one page of 10, which is why a single request is expected below.
    EXPECT_EQ(rows(), 8);
    const QVariantList sent = calls("smartCommendList");
    ASSERT_EQ(sent.size(), 1);
    const QVariantMap body = sent.front().toMap();
    // The banner's function names its page "currentPage", where the module list sends "page". The
    // numbering starts at 1 in both.
    EXPECT_EQ(body.value(QStringLiteral("currentPage")).toLongLong(), 1);
    EXPECT_EQ(body.value(QStringLiteral("pageSize")).toLongLong(), 10);
    EXPECT_EQ(body.value(QStringLiteral("fid")).toLongLong(), 1004);
}

TEST_F(MoreBooksListTest, TheEmptyFooterWithAndWithoutANetwork) {
    // The four cases cross reachability with the kind of result. Text and button follow
    // reachability alone: an empty reply and a failure look the same to the reader.
    const struct {
        const char* name;
        bool reachable;
        bool failure; // else a reply without books
        const char* littleTitle;
        const char* button;
    } cases[] = {
        {"no books, online", true, false, BSMoreBooksVC::kModuleGoneText,
         BSMoreBooksVC::kGoBookStoreTitle},
        {"a failure, online", true, true, BSMoreBooksVC::kModuleGoneText,
         BSMoreBooksVC::kGoBookStoreTitle},
        {"no books, offline", false, false, BSMoreBooksVC::kNetworkFailureText,
         BSMoreBooksVC::kReloadTitle},
        {"a failure, offline", false, true, BSMoreBooksVC::kNetworkFailureText,
         BSMoreBooksVC::kReloadTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The network state and the prepared reply must be in place before show, which starts the
        // request they are meant for.
        setReachable(c.reachable);
        if (c.failure) {
            failNext(BSMoreBooksDAO::kBookRelateFunction);
        } else {
            // Zero books over zero pages: a good reply that leaves the list empty, as opposed to
            // the failure above.
            answerListOnce(BSMoreBooksDAO::kBookRelateFunction, 0, 0);
        }
        auto* list =
            show(new BSMoreBooksVC(header(text("书单"), QString()), listParams(kDiscountList)));
        ASSERT_TRUE(waitLoaded());
        settle();
        EXPECT_TRUE(list->showEmpty());
        EXPECT_EQ(rows(), 0);
        ResultSectionView* footer = list->emptyFooter();
        ASSERT_NE(footer, nullptr);
        // The footer is as high as the table, so with no rows it fills the visible list.
        EXPECT_EQ(table()->rectForFooterInSection(0).height(), table()->bounds().height());
        EXPECT_EQ(footer->descriptionLb()->text(), text(c.littleTitle));
        EXPECT_FALSE(footer->redBtn()->isHidden());
        EXPECT_EQ(footer->redBtn()->titleForState(platform::Control::StateNormal), text(c.button));
        // Compares two truth values: the button is grey exactly when the network is away, and must
        // have another tint when it is there.
        EXPECT_EQ(footer->redBtn()->tintColor() == QColor(165, 165, 165), !c.reachable);
    }
}

TEST_F(MoreBooksListTest, ReloadOnceTheNetworkIsBackFetchesThePageAndDropsTheFooter) {
    setReachable(false);
    // The first load uses up this failure, so the request sent by the button gets the server's
    // normal answer.
    failNext(BSMoreBooksDAO::kBookRelateFunction);
    auto* list =
        show(new BSMoreBooksVC(header(text("书单"), QString()), listParams(kDiscountList)));
    ASSERT_TRUE(waitLoaded());
    settle();
    ASSERT_NE(list->emptyFooter(), nullptr);
    // Forgets the failed first request, so the single call counted at the end is the one made by
    // the reload.
    ASSERT_TRUE(server_.clearRequestLog());

    setReachable(true);
    tap(list->emptyFooter()->redBtn());
    ASSERT_TRUE(waitLoaded());
    settle();
    EXPECT_FALSE(list->showEmpty());
    EXPECT_EQ(rows(), 10);
    EXPECT_EQ(list->emptyFooter(), nullptr);
    // The footer's space has to go along with its view, or an empty stretch as high as the table
    // would remain below the ten books.
    EXPECT_EQ(table()->rectForFooterInSection(0).height(), 0);
    const QVariantList sent = calls(BSMoreBooksDAO::kBookRelateFunction);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.front().toMap().value(QStringLiteral("page")).toLongLong(), 1);
}

TEST_F(MoreBooksListTest, GoToTheStoreLeavesForTheStoreTab) {
    answerListOnce(BSMoreBooksDAO::kBookRelateFunction, 0, 0);
    auto* list =
        show(new BSMoreBooksVC(header(text("书单"), QString()), listParams(kDiscountList)));
    ASSERT_TRUE(waitLoaded());
    settle();
    int posted = 0;
    QObject observer;
    // The observer object is the handle used to remove the callback at the end. The callback holds
    // a reference to the local counter, so it must be removed before this test returns.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(RXWillOpenBookStoreNotification), nullptr,
        [&](const platform::Notification&) { ++posted; }, &observer);
    tap(list->emptyFooter()->redBtn());
    // The return to the root happens at the tap, before the clock moves; only the notification is
    // delayed. The list has left the stack by now, so its pointer is not used from here on.
    EXPECT_EQ(navigation()->viewControllers().size(), 1u) << "back at the root at once";
    // Stops one millisecond short of the delay, where nothing may have been posted yet. The single
    // millisecond added below then reaches it, which pins the delay exactly without any real
    // waiting.
    testsupport::testClock().advance(BSMoreBooksVC::kOpenBookStoreDelayMs - 1);
    settle();
    EXPECT_EQ(posted, 0);
    testsupport::testClock().advance(1);
    settle();
    EXPECT_EQ(posted, 1);
    platform::NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST_F(MoreBooksListTest, RowsOpenTheBookByItsIdOrItsPrintedBookId) {
    const struct {
        const char* name;
        bool printed;
        bool special;
        qint64 opened; // of the first row, whose e-book id is 5
        bool fromSpecialPrice;
    } cases[] = {
        {"an e-book", false, false, 5, false},
        {"a printed book", true, false, 200005, false},
        {"a special price", false, true, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three books on one page, with ids counting from 5. In these answers a printed book's own
        // id lies 200000 above its e-book id, so the first row opens 200005 when printed and 5
        // otherwise.
        answerListOnce(BSMoreBooksDAO::kBookRelateFunction, 3, 1, 5, c.printed);
        auto* list = new BSMoreBooksVC(header(text("书单"), QString()), listParams(kDiscountList));
        list->setIsSpecialPriceType(c.special);
        show(list);
        ASSERT_TRUE(waitLoaded());
        settle();
        ASSERT_EQ(rows(), 3);
        tap(table()->cellForRow(IndexPath(0, 0)));
        platform::ViewController* opened = top();
        // Stops here if the tap opened nothing, since the checks below would then read the list
        // itself.
        ASSERT_NE(opened, list);
        EXPECT_EQ(opened->objectName(), QStringLiteral("BookSlideVC2"));
        // The book page is read through its object name and Qt properties, so the test needs no
        // header of its class; renaming a property there would show up here only when the test
        // runs.
        EXPECT_EQ(opened->property("bookId").toLongLong(), c.opened);
        EXPECT_EQ(opened->property("fromSpecialPrice").toBool(), c.fromSpecialPrice);
    }
}

} // namespace morebookstest
