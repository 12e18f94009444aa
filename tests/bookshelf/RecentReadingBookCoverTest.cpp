/*
 * Checks a single page of the recently-read strip by filling it with books made in code and
 * reading back its frames, texts, ribbon and cover. Most cases go through updateViewWithBookModel,
 * often several times on one page, so that left-over state from the book before would show. Device
 * and edition are switched by scoped objects that undo themselves, while the wall clock is set by
 * the case that needs it. The last cases report cover results to the page by hand and let go of
 * its book, to check what it passes on and what it keeps.
 */
#include "controller/bookshelf/RecentReadingBookCover.h"

#include "controller/bookshelf/BookShelfCoverImgView.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "tests/bookshelf/RecentBooksFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/UiTestSupport.h"
#include "util/DateUtil.h"
#include "util/QEBConstants.h"

#include <gtest/gtest.h>

#include <vector>

namespace recentreadingbookcovertest {

namespace {

using platform::DeviceProfile;
using recentbooks::Reading;
using recentbooks::storeBook;

// Loads and failures are kept apart, so a case can tell which of the two calls the page passed on.
class CoverRecorder : public BookShelfCoverDelegate {
public:
    std::vector<BookShelfCoverImgView*> loaded;
    std::vector<BookShelfCoverImgView*> failed;
    void onDidLoadCover(BookShelfCoverImgView* cover) override { loaded.push_back(cover); }
    void onFailedLoadCover(BookShelfCoverImgView* cover) override { failed.push_back(cover); }
};

QDateTime utc(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

platform::Image named(const char* name) {
    return platform::Image::named(QString::fromLatin1(name));
}

TEST(RecentReadingBookCoverTest, LaysOutCoverAndLinesPerDevice) {
    struct Case {
        const char* device;
        QSizeF page;
        QRectF cover;
        qreal textX;
        qreal textWidth;
        qreal line;
        qreal small;
        qreal authorY;
        qreal detailAY;
        qreal detailBY;
    };
    // The default phone has a 750 x 1334 screen and so the large shelf covers.
    const Case cases[] = {
        {"phone", {375, 167.5}, {16, 31.5, 102, 136}, 134, 175, 14, 12, 51.5, 81.5, 99.5},
        {"phone-small", {320, 139.5}, {16, 31.5, 80, 108}, 112, 142, 14, 12, 51.5, 81.5, 99.5},
        {"tablet", {768, 247.5}, {48, 47.5, 150, 200}, 222, 448, 16, 14, 69.5, 109.5, 133.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // The override must be in place before the page is made, and it ends with this turn of the
        // loop.
        DeviceProfile::Override device(QString::fromLatin1(c.device));
        // The page is placed at x = 375, as a second page would be. The expected frames are the
        // page's own coordinates, so they must not contain that offset.
        RecentReadingBookCover page(QRectF(QPointF(375, 0), c.page));
        EXPECT_EQ(page.coverView()->frame(), c.cover);
        EXPECT_FALSE(page.coverView()->isUserInteractionEnabled());
        // The rectangle is available even though no book, and so no image, has been set yet.
        EXPECT_EQ(page.loadedImgRect(), c.cover);
        EXPECT_EQ(page.coverRibbonView()->superview(), page.coverView());
        EXPECT_EQ(page.coverRibbonView()->frame().topLeft(), QPointF(0, 0));
        EXPECT_TRUE(page.coverRibbonView()->isHidden());
        const struct {
            platform::Label* label;
            qreal y;
            qreal font;
        } lines[] = {{page.titleLb(), c.cover.top(), c.line},
                     {page.authorLb(), c.authorY, c.small},
                     {page.detailALb(), c.detailAY, c.small},
                     {page.detailBLb(), c.detailBY, c.small}};
        for (const auto& line : lines) {
            // All four lines are as high as the title's line, although the other three use the
            // smaller font.
            EXPECT_EQ(line.label->frame(), QRectF(c.textX, line.y, c.textWidth, c.line));
            EXPECT_DOUBLE_EQ(platform::fontSize(line.label->font()), line.font);
            EXPECT_TRUE(line.label->font().bold());
            EXPECT_EQ(line.label->textColor(), QColor(51, 51, 51));
        }
        // A page made at another size lays itself out again.
        page.setFrame(QRectF(QPointF(0, 0), c.page + QSizeF(100, 20)));
        page.layoutIfNeeded();
        // Twenty points more height push the cover down by 20, as it keeps to the bottom edge. The
        // 100 points of extra width do not move or stretch it.
        EXPECT_EQ(page.coverView()->frame(), c.cover.translated(0, 20));
    }
}

TEST(RecentReadingBookCoverTest, ProgressNotesAndLastReadTexts) {
    // Midday, so that five minutes ago is still today.
    testsupport::testClock().setWallTime(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    const QDateTime now = testsupport::testClock().now();
    // This is 400 days after the start of 1970, early enough to be shown as a date and late enough
    // to count as a real reading time.
    const QDateTime longAgo = utc(86400 * 400);
    struct Case {
        Reading reading;
        QString detailA;
        QString detailB;
    };
    // The progress is shown with one decimal, so 0.125 gives 12.5%, and a negative note count is
    // shown as 0. Having no time, the time 0 and the time 1 all read as new, whatever the progress
    // says. Three hundred seconds ago becomes five minutes, and a distant time falls back to
    // DateUtil's date text.
    const Case cases[] = {
        {{0.125f, 3, QDateTime()},
         QStringLiteral("已读到 12.5%,笔记 3 条"),
         QStringLiteral("全新")},
        {{0.457f, -4, utc(1)}, QStringLiteral("已读到 45.7%,笔记 0 条"), QStringLiteral("全新")},
        {{0, 0, utc(0)}, QStringLiteral("已读到 0.0%,笔记 0 条"), QStringLiteral("全新")},
        {{1, 12, now.addSecs(-300)},
         QStringLiteral("已读到 100.0%,笔记 12 条"),
         QStringLiteral("上次阅读在 5分钟前")},
        {{0.5f, 1, longAgo},
         QStringLiteral("已读到 50.0%,笔记 1 条"),
         QStringLiteral("上次阅读在 ") + DateUtil::getFommatedDateString(longAgo)},
    };
    // One page serves all the cases, so each update has to replace both lines of the one before.
    RecentReadingBookCover page(QRectF(0, 0, 375, 167.5));
    for (const Case& c : cases) {
        const auto book = storeBook(7, QStringLiteral("围城"), BookModel::SourceBought, c.reading);
        page.updateViewWithBookModel(book);
        EXPECT_EQ(page.detailALb()->text(), c.detailA);
        EXPECT_EQ(page.detailBLb()->text(), c.detailB);
    }
    // Without any progress the book reads as new.
    const auto book = storeBook(8, QStringLiteral("边城"));
    // storeBook gives every book a progress object, so it has to be removed to reach the case of a
    // book that has none.
    book->setProgress(nullptr);
    page.updateViewWithBookModel(book);
    EXPECT_EQ(page.detailALb()->text(), QStringLiteral("已读到 0.0%,笔记 0 条"));
    EXPECT_EQ(page.detailBLb()->text(), QStringLiteral("全新"));
}

TEST(RecentReadingBookCoverTest, RibbonFollowsTheBooksSourceAndTheEdition) {
    struct Case {
        qint32 source;
        const char* ribbon; // nullptr: hidden
    };
    // Sources with and without a ribbon alternate, so the single page has to hide the ribbon and
    // show it again as the books change. Both kinds of borrowing share one ribbon.
    const Case cases[] = {
        {BookModel::SourceTrial, "Badge_CoverLabel_Trial"},
        {BookModel::SourceBought, nullptr},
        {BookModel::SourceSubscription, "Badge_CoverLabel_VIP"},
        {BookModel::SourceGift, nullptr},
        {BookModel::SourceStoreBorrow, "Badge_CoverLabel_Borrow"},
        {BookModel::SourceNotSet, nullptr},
        {BookModel::SourceBuyBorrow, "Badge_CoverLabel_Borrow"},
    };
    RecentReadingBookCover page(QRectF(0, 0, 375, 167.5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const auto book = storeBook(9, QStringLiteral("书"), c.source);
        page.updateViewWithBookModel(book);
        EXPECT_EQ(page.coverRibbonView()->isHidden(), c.ribbon == nullptr);
        if (c.ribbon) {
            // An image that could not be found would be null on both sides of the next comparison,
            // which would then pass without proving anything.
            EXPECT_FALSE(named(c.ribbon).isNull());
            EXPECT_EQ(page.coverRibbonView()->image(), named(c.ribbon));
        }
    }
    // The subscription ribbon is the edition's own, and an edition change fills the page anew.
    const auto book = storeBook(10, QStringLiteral("书"), BookModel::SourceSubscription,
                                Reading{0.25f, 1, QDateTime()});
    page.updateViewWithBookModel(book);
    // The count is changed without telling the page. The 2 can appear below only if the edition
    // change fills the whole page from the book again, and not just the ribbon.
    book->setNoteCount(2);
    {
        // The switch lasts until the closing brace. The check after it therefore sees the change
        // back to the first edition, which must bring back the first ribbon.
        uitest::EditionSwitch enterprise;
        EXPECT_EQ(page.coverRibbonView()->image(), named("ToB_Badge_CoverLabel_VIP"));
        EXPECT_EQ(page.detailALb()->text(), QStringLiteral("已读到 25.0%,笔记 2 条"));
    }
    EXPECT_EQ(page.coverRibbonView()->image(), named("Badge_CoverLabel_VIP"));
}

TEST(RecentReadingBookCoverTest, StoreBookAndDocumentTitlesAndGeneratedCovers) {
    RecentReadingBookCover page(QRectF(0, 0, 375, 167.5));
    EXPECT_TRUE(page.loadedImg().isNull());

    const auto book = storeBook(11, QStringLiteral("呐喊"), BookModel::SourceTrial);
    page.updateViewWithBookModel(book);
    EXPECT_EQ(page.book(), book);
    EXPECT_FALSE(page.coverView()->isHidden());
    // The page is its cover view's delegate, and this is how the results of loading reach it
    // before it passes them on to its own delegate.
    EXPECT_EQ(page.coverView()->delegate(), &page);
    EXPECT_EQ(page.titleLb()->text(), QStringLiteral("呐喊"));
    EXPECT_EQ(page.authorLb()->text(), QStringLiteral("呐喊 的作者"));
    // No cover address: a cover drawn from the title, which is also where the flight starts.
    EXPECT_TRUE(page.coverView()->hasLoadedImg());
    EXPECT_FALSE(page.loadedImg().isNull());
    EXPECT_EQ(page.loadedImg(), page.coverView()->image());

    // A document is named by its file when it has no title, and has no ribbon.
    RecentReadingBookCover docPage(QRectF(0, 0, 375, 167.5));
    // No title is set on this document, so the file name has to appear in the title line,
    // extension included.
    const auto doc =
        recentbooks::documentBook(3, QStringLiteral("小王子.epub"), QStringLiteral("圣埃克苏佩里"));
    docPage.updateViewWithBookModel(doc);
    EXPECT_EQ(docPage.titleLb()->text(), QStringLiteral("小王子.epub"));
    EXPECT_EQ(docPage.authorLb()->text(), QStringLiteral("圣埃克苏佩里"));
    EXPECT_TRUE(docPage.coverRibbonView()->isHidden());
    EXPECT_FALSE(docPage.loadedImg().isNull());
}

TEST(RecentReadingBookCoverTest, RemoteCoverIsNoStartingImageBeforeItLoads) {
    RecentReadingBookCover page(QRectF(0, 0, 375, 167.5));
    const auto book = storeBook(12, QStringLiteral("家"));
    // The book has a cover address, so no cover is drawn from the title. No events are processed
    // before the checks, which therefore see the page while the cover is still outstanding.
    book->setCoverURL(QStringLiteral("http://127.0.0.1:9/cover/12.jpg"));
    page.updateViewWithBookModel(book);
    EXPECT_FALSE(page.coverView()->hasLoadedImg());
    EXPECT_TRUE(page.loadedImg().isNull());
    // The place of the cover is known without the image, so only loadedImg is empty while loading.
    EXPECT_EQ(page.loadedImgRect(), page.coverView()->frame());
}

TEST(RecentReadingBookCoverTest, SettledCoverGetsItsBorderAndTellsTheStrip) {
    RecentReadingBookCover page(QRectF(0, 0, 375, 167.5));
    CoverRecorder strip;
    page.setDelegate(&strip);
    BookShelfCoverImgView* cover = page.coverView();
    // Both values are first set to something other than what is expected, so the border and the
    // clipping seen below can only come from the page's handler.
    cover->setBorderWidth(0);
    cover->setClipsToBounds(false);
    // A failed load is told on as a load.
    page.onFailedLoadCover(cover);
    EXPECT_DOUBLE_EQ(cover->borderWidth(), 0.5);
    EXPECT_EQ(cover->borderColor(), QColor(51, 51, 51));
    EXPECT_TRUE(cover->clipsToBounds());
    EXPECT_EQ(strip.loaded, std::vector<BookShelfCoverImgView*>{cover});
    // The page's delegate needs to wait for one kind of message only, since a failed cover is
    // settled as well.
    EXPECT_TRUE(strip.failed.empty());
    page.onDidLoadCover(cover);
    // Two entries are one for the failure above and one for this load.
    EXPECT_EQ(strip.loaded.size(), 2u);
}

TEST(RecentReadingBookCoverTest, PageHoldsItsBookWeakly) {
    RecentReadingBookCover page(QRectF(0, 0, 375, 167.5));
    auto book =
        storeBook(13, QStringLiteral("春"), BookModel::SourceBought, Reading{0.1f, 0, QDateTime()});
    page.updateViewWithBookModel(book);
    const QString shown = page.detailALb()->text();
    // This was the only owner left, as the page keeps just a weak reference, so book() has to give
    // null from here on.
    book.reset();
    EXPECT_EQ(page.book(), nullptr);
    // An edition change with the book gone leaves the page as it was.
    uitest::EditionSwitch enterprise;
    // The page is still told of the edition change, and with no book to read from it must leave
    // its texts alone and not clear them.
    EXPECT_EQ(page.detailALb()->text(), shown);
    // Nothing to show: the page stays as it is.
    page.updateViewWithBookModel(nullptr);
    EXPECT_EQ(page.titleLb()->text(), QStringLiteral("春"));
}

} // namespace

} // namespace recentreadingbookcovertest
