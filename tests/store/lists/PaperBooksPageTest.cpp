// The printed-book page against the store server's "topPaperBookList": both rankings asked in
// order, a title row and at most ten books a section, sizes and background lines on a phone and
// a tablet, a failed ranking left with its title row, the full ranking opened from the title row
// showing the same books at once (and asking page 2 only when there is one), printed books
// opened by their printed-book id, and the ranking's replies reaching this page once the full
// list has gone.

#include "tests/store/StoreListsTestSupport.h"

#include "src/data/BookModel.h"
#include "src/store/BSBookListCell.h"
#include "src/store/BSBookSetTitleCell.h"
#include "src/store/BSMoreBooksDAO.h"
#include "src/store/BSMoreBooksVC.h"
#include "src/store/BSPaperBooksVC.h"
#include "src/store/BSSectionBackgroud.h"
#include "src/store/GSKSectionBackgroundFlowLayout.h"
#include "src/ui/ListCellStyle.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"

namespace paperbookstest {

using platform::IndexPath;
using storelists::settle;
using storelists::StoreListsTest;
using storelists::text;
using storelists::waitFor;

constexpr char kRankings[] = "topPaperBookList";

class PaperBooksPageTest : public StoreListsTest {
protected:
    BSPaperBooksVC* showPage() {
        page_ = new BSPaperBooksVC();
        push(page_);
        return page_;
    }
    bool waitLoaded() {
        return waitFor([&] {
            return page_ && !page_->latestDao()->loadingData() && !page_->hotDao()->loadingData();
        });
    }
    platform::CollectionView* collection() const { return page_->collectionView(); }
    int items(int section) const {
        collection()->layoutElements();
        return collection()->numberOfItems(section);
    }
    QRectF itemFrame(int section, int item) const {
        collection()->layoutElements();
        return collection()->layoutAttributesForItem(IndexPath::forItem(item, section))->frame();
    }
    // The section whose ranking starts with book `firstId` (the two rankings are asked side by
    // side, so a reply queued for the function reaches whichever the server sees first).
    int sectionStartingWith(qint64 firstId) const {
        for (const int section :
             {int(BSPaperBooksVC::LatestSection), int(BSPaperBooksVC::HotSection)}) {
            const auto books = page_->rankingOf(section)->books();
            if (!books.isEmpty() && books.first()->bookID() == firstId) {
                return section;
            }
        }
        return -1;
    }
    void tapItem(int section, int item) {
        page_->didSelectItem(collection(), IndexPath::forItem(item, section));
        settle(1000);
    }

    QPointer<BSPaperBooksVC> page_;
};

TEST_F(PaperBooksPageTest, BothRankingsAreAskedInOrderAndShowTenBooksUnderTheirTitle) {
    auto* page = showPage();
    ASSERT_TRUE(waitLoaded());
    settle();
    // One request of each ranking, the newest first (the server may see them either way).
    QStringList asked;
    for (const QVariant& call : calls(kRankings)) {
        const QVariantMap body = call.toMap();
        asked << body.value(QStringLiteral("boolNew")).toString();
        EXPECT_EQ(body.value(QStringLiteral("currentPage")).toLongLong(), 1);
        EXPECT_EQ(body.value(QStringLiteral("pageSize")).toLongLong(), 10);
    }
    asked.sort();
    EXPECT_EQ(asked, QStringList({QStringLiteral("false"), QStringLiteral("true")}));
    const char* boolNew[] = {"true", "false"};
    for (int section = 0; section < 2; ++section) {
        SCOPED_TRACE(section);
        EXPECT_EQ(page->rankingOf(section)->fParams().value(QStringLiteral("boolNew")).toString(),
                  QString::fromLatin1(boolNew[section]));

        EXPECT_EQ(items(section), 11);
        // The second ranking lies below the first screen: its rows are made once scrolled to.
        collection()->scrollToItem(IndexPath::forItem(0, section),
                                   platform::CollectionView::ScrollPositionTop, false);
        collection()->layoutIfNeeded();
        auto* title = qobject_cast<BSBookSetTitleCell*>(
            collection()->cellForItem(IndexPath::forItem(0, section)));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->titleL()->text(),
                  text(section == 0 ? BSPaperBooksVC::kLatestTitle : BSPaperBooksVC::kHotTitle));
        auto* row = qobject_cast<BSBookListCell*>(
            collection()->cellForItem(IndexPath::forItem(1, section)));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->book(), page->rankingOf(section)->books().first());
        EXPECT_TRUE(row->isShowBookTag());
        EXPECT_TRUE(row->shouldDrawArrow());
    }
}

TEST_F(PaperBooksPageTest, SizesAndSectionLinesOnAPhoneAndATablet) {
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        storepages::Device profile(device);
        showPage();
        ASSERT_TRUE(waitLoaded());
        settle();
        const QSizeF bounds = collection()->bounds().size();
        const bool pad = ListCellStyle::isPad();
        EXPECT_EQ(collection()->contentInset().bottom, pad ? 48 : 32);

        QSizeF title = BSBookSetTitleCell::itemSizeInsize(bounds);
        if (pad) {
            title.setHeight(title.height() - BSPaperBooksVC::kTabletTitleLowering);
        }
        EXPECT_EQ(itemFrame(0, 0).size(), title);
        // The title, alone in its line, stands in the middle with a margin on either side.
        EXPECT_EQ(itemFrame(0, 0).left(), (bounds.width() - title.width()) / 2);
        QSizeF row = BSBookListCell::itemSizeInsize(bounds);
        if (pad) {
            row.setWidth(bounds.width());
        }
        EXPECT_EQ(itemFrame(0, 1).size(), row);
        // Rows follow each other without a gap, a section under an 8-point header.
        EXPECT_EQ(itemFrame(0, 2).top(), itemFrame(0, 1).bottom());
        const auto header = collection()->layoutAttributesForSupplementaryElement(
            QString::fromLatin1(platform::FlowLayout::kElementKindSectionHeader),
            IndexPath::forItem(0, 1));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frame().size(), QSizeF(bounds.width(), BSPaperBooksVC::kHeaderHeight));

        auto* background = qobject_cast<BSSectionBackgroud*>(page_->viewForSupplementaryElement(
            collection(),
            QString::fromLatin1(GSKSectionBackgroundFlowLayout::kElementKindSectionBackground),
            IndexPath::forItem(0, 0)));
        ASSERT_NE(background, nullptr);
        EXPECT_TRUE(background->shouldShowLines());
        EXPECT_EQ(background->bgKind(), 5);
    }
}

TEST_F(PaperBooksPageTest, AFailedRankingKeepsItsTitleRowAlone) {
    failNext(kRankings);
    showPage();
    ASSERT_TRUE(waitLoaded());
    settle();
    // Whichever ranking the server saw first failed.
    const bool latestFailed = page_->latestDao()->books().isEmpty();
    EXPECT_NE(latestFailed, page_->hotDao()->books().isEmpty());
    EXPECT_EQ(items(BSPaperBooksVC::LatestSection), latestFailed ? 1 : 11);
    EXPECT_EQ(items(BSPaperBooksVC::HotSection), latestFailed ? 11 : 1);
    // The lone title stands in the middle of the page, as the other one does.
    const double width = collection()->bounds().width();
    for (const int section :
         {int(BSPaperBooksVC::LatestSection), int(BSPaperBooksVC::HotSection)}) {
        const QRectF title = itemFrame(section, 0);
        EXPECT_DOUBLE_EQ(title.left(), width - title.right()) << "section " << section;
    }
}

TEST_F(PaperBooksPageTest, TheFullRankingShowsTheSameBooksAtOnceAndAsksPage2OnlyWhenThereIsOne) {
    const struct {
        qint64 totalPage;
        bool asksPage2;
    } cases[] = {{1, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.totalPage);
        ASSERT_TRUE(server_.clearRequestLog());
        // One ranking: 10 printed books over `totalPage` pages.
        answerListOnce(kRankings, 10, c.totalPage, 20, true);
        auto* page = showPage();
        ASSERT_TRUE(waitLoaded());
        settle();
        const int section = sectionStartingWith(20);
        ASSERT_GE(section, 0);
        const bool latest = section == BSPaperBooksVC::LatestSection;
        const auto& ranking = latest ? page->latestDao() : page->hotDao();
        ASSERT_EQ(items(section), 11);
        platform::AnalyticsClient::eventsAndPages().clearRecords();

        tapItem(section, 0);
        auto* list = qobject_cast<BSMoreBooksVC*>(navigation()->topViewController());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->title(),
                  text(latest ? BSPaperBooksVC::kLatestTitle : BSPaperBooksVC::kHotTitle));
        EXPECT_TRUE(list->isShowBookPaperTag());
        EXPECT_EQ(list->netDAO(), ranking);
        EXPECT_EQ(list->tableView()->numberOfRows(0), 10) << "at once";
        EXPECT_EQ(calls(kRankings).size(), 2) << "without a request";
        const auto events = platform::AnalyticsClient::eventsAndPages().records();
        const QString label =
            text(latest ? BSPaperBooksVC::kLatestEventLabel : BSPaperBooksVC::kHotEventLabel);
        const bool recorded = std::any_of(events.begin(), events.end(), [&](const auto& record) {
            return record.name == text(BSPaperBooksVC::kEventName) && record.label == label;
        });
        EXPECT_TRUE(recorded);

        platform::InfiniteScroll::of(list->tableView())->triggerInfiniteScrolling();
        ASSERT_TRUE(waitFor([&] { return !ranking->loadingData(); }));
        settle();
        const QVariantList sent = calls(kRankings);
        ASSERT_EQ(sent.size(), c.asksPage2 ? 3 : 2);
        if (c.asksPage2) {
            const QVariantMap body = sent.back().toMap();
            EXPECT_EQ(body.value(QStringLiteral("currentPage")).toLongLong(), 2);
            EXPECT_EQ(body.value(QStringLiteral("boolNew")).toString(),
                      QString::fromLatin1(latest ? BSPaperBooksVC::kBoolNewLatest
                                                 : BSPaperBooksVC::kBoolNewHot));
            EXPECT_EQ(list->tableView()->numberOfRows(0), 20);
        }
        EXPECT_EQ(platform::InfiniteScroll::of(list->tableView())->state(),
                  platform::InfiniteScroll::State::Stopped);
        // Back on the page, the ranking still shows ten.
        navigation()->popViewControllerAnimated(false);
        settle(1000);
        EXPECT_EQ(items(section), 11);
    }
}

TEST_F(PaperBooksPageTest, APrintedBookOpensByItsPrintedBookId) {
    // One ranking of printed books, the other of e-books.
    answerListOnce(kRankings, 4, 1, 30, true);
    answerListOnce(kRankings, 4, 1, 40, false);
    showPage();
    ASSERT_TRUE(waitLoaded());
    settle();
    const int printed = sectionStartingWith(30);
    ASSERT_GE(printed, 0);
    ASSERT_EQ(sectionStartingWith(40), 1 - printed);
    const struct {
        int section;
        qint64 opened;
    } cases[] = {{printed, 200030}, {1 - printed, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        tapItem(c.section, 1);
        platform::ViewController* opened = navigation()->topViewController();
        ASSERT_EQ(opened->objectName(), QStringLiteral("BookSlideVC2"));
        EXPECT_EQ(opened->property("bookId").toLongLong(), c.opened);
        navigation()->popViewControllerAnimated(false);
        settle(1000);
    }
    // And from the full ranking's rows.
    tapItem(printed, 0);
    auto* list = qobject_cast<BSMoreBooksVC*>(navigation()->topViewController());
    ASSERT_NE(list, nullptr);
    list->didSelectRow(list->tableView(), IndexPath(0, 1));
    settle(1000);
    EXPECT_EQ(navigation()->topViewController()->property("bookId").toLongLong(), 200031);
}

TEST_F(PaperBooksPageTest, OnceTheFullListHasGoneTheRankingsRepliesReachThisPageOnly) {
    auto* page = showPage();
    ASSERT_TRUE(waitLoaded());
    settle();
    tapItem(BSPaperBooksVC::HotSection, 0);
    QPointer<BSMoreBooksVC> list = qobject_cast<BSMoreBooksVC*>(navigation()->topViewController());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(page->hotDao()->delegate(), static_cast<DAODelegate*>(list.data()));

    // Page 2 is on its way when the list goes.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QString::fromLatin1(kRankings)},
                                    {QStringLiteral("kind"), QStringLiteral("hold")}}));
    platform::InfiniteScroll::of(list->tableView())->triggerInfiniteScrolling();
    ASSERT_TRUE(page->hotDao()->loadingData());
    navigation()->popViewControllerAnimated(false);
    ASSERT_TRUE(waitFor([&] { return list.isNull(); }));
    EXPECT_EQ(page->hotDao()->delegate(), static_cast<DAODelegate*>(page));

    // The held request may still be on its way to the server.
    ASSERT_TRUE(waitFor([&] { return server_.releaseHeld() > 0; }));
    ASSERT_TRUE(waitFor([&] { return !page->hotDao()->loadingData(); }));
    settle();
    EXPECT_EQ(page->hotDao()->books().size(), 20);
    EXPECT_EQ(items(BSPaperBooksVC::HotSection), 11);
    EXPECT_EQ(items(BSPaperBooksVC::LatestSection), 11);
}

} // namespace paperbookstest
