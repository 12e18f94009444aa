// The square page's review row and the discover page's row and entries: heights and frames on
// phone and tablet, a review as the seeded store server's gateway sends it, its time, cover and
// deleted forms, and the package's discover list read into models that lead to the seeded
// store's banners and lists.

#include "src/community/feed/DynamicPhotoCell.h"
#include "src/community/feed/FoundModel.h"
#include "src/community/feed/HomeTimeLineSquareCell.h"
#include "src/community/feed/HomeTimelineFoundCell.h"
#include "src/community/feed/HomeTimelineRateCell.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/community/people/UserNameLinkBtn.h"
#include "src/community/posts/TweetBookView.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/data/BookModel.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/store/BSBanner.h"
#include "src/store/BSBooksInfo.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/RXDisabledRateView.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/HTMLPlainText.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Json.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"

#include "tests/community/PostCellTestSupport.h"
#include "tests/support/StoreServer.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <QtCore/QUrlQuery>

#include <cmath>

#include <gtest/gtest.h>

namespace squareandfoundcellstest {

namespace {

using postcelltest::Device;

// The zone dates are shown in, for one test.
class Zone {
public:
    // The initialiser runs before the body, so the zone saved is the one in force before the
    // change.
    explicit Zone(const char* name)
        : previous_(platform::DateFormatter::defaultTimeZone()) {
        platform::DateFormatter::setDefaultTimeZone(QTimeZone(QByteArray(name)));
    }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
    ~Zone() { platform::DateFormatter::setDefaultTimeZone(previous_); }

private:
    QTimeZone previous_;
};

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Built from the cell's own prefix constant, so a change of wording there does not break the
// expectations.
QString prefixed(const QString& review) {
    return utf8(HomeTimelineCell::kPrefixReview) + review;
}

// A review as the gateway sends one, for the cases made here.
QVariantMap squareDict(const char* content, double rating, const char* date,
                       const char* cover = "http://127.0.0.1:1/cover/7.jpg") {
    // Passing an empty cover gives a review whose book has no picture address. The default address
    // is on the local machine, so a case needs no outside host.
    return {
        {QStringLiteral("guid"), QStringLiteral("review-9")},
        {QStringLiteral("users"), QVariantMap{{QStringLiteral("nickName"), utf8("书友")}}},
        {QStringLiteral("newBookItemVo"), QVariantMap{{QStringLiteral("ebookId"), 7},
                                                      {QStringLiteral("imageUrl"), utf8(cover)},
                                                      {QStringLiteral("name"), utf8("浮生六记")}}},
        {QStringLiteral("commentdate"), utf8(date)},
        {QStringLiteral("content"), utf8(content)},
        {QStringLiteral("rating"), rating},
    };
}

} // namespace

TEST(SquareRow, HeightsAndFramesOnPhoneAndTablet) {
    const struct {
        const char* device;
        double width;
        QSizeF cover;
        // With an interval i of 6 the phone row comes to 12 + 124 + 6 + 14 + 6 + 44 = 206, and
        // with 8 the tablet row comes to 16 + 186 + 8 + 16 + 8 + 44 = 278.
        double height; // 2i + cover + i + F + i + 44
        double rateWidth;
    } cases[] = {
        {"phone", 375, {90, 124}, 12 + 124 + 6 + 14 + 6 + 44, 50},
        {"tablet", 768, {135, 186}, 16 + 186 + 8 + 16 + 8 + 44, 60},
    };
    for (const auto& c : cases) {
        // The device has to be in place before the metrics below are read and the cell is made,
        // since both differ between phone and tablet. A new one is made for each case.
        Device device(c.device);
        const double i = QEBConstants::cellInterval();
        const double m = QEBConstants::cellMargin();
        const double f = QEBConstants::avatarFontSize();
        const double line = QEBConstants::timelineFontLineHeight();
        const auto review =
            RXTweetInfo::initWithSquareTweetDict(squareDict("好", 4, "2025-05-06T07:08:09"));
        EXPECT_EQ(HomeTimeLineSquareCell::cellHeightForTweet(review, c.width), c.height);
        // The height does not depend on the review, so a null one gives the same value.
        EXPECT_EQ(HomeTimeLineSquareCell::cellHeightForTweet(nullptr, c.width), c.height);

        HomeTimeLineSquareCell cell(c.width, utf8(HomeTimeLineSquareCell::kIdentifier),
                                    HomeTimelineCell::CellTypeList);
        EXPECT_EQ(cell.mainWidth(), c.width - 2 * m) << c.device;
        const QRectF cover = cell.coverView()->frame();
        // On the phone, with margin 12 and interval 6, the cover is at (12, 12) and ends at x =
        // 102 and y = 136. The text column therefore starts at 102 + 12 = 114 and the book title
        // at y = 142.
        EXPECT_EQ(cover, QRectF(QPointF(m, 2 * i), c.cover)) << c.device;
        EXPECT_FALSE(cell.coverView()->isUserInteractionEnabled());
        EXPECT_EQ(cell.coverView()->cropRateOfLR(), 0.17);
        EXPECT_EQ(cell.userAvatarBtn()->frame().left(), cover.right() + 2 * i) << c.device;
        EXPECT_EQ(cell.userNameLinkBtn()->frame().left(),
                  cell.userAvatarBtn()->frame().right() + m);
        EXPECT_EQ(cell.bookTitle()->frame(), QRectF(m, cover.bottom() + i, c.cover.width(),
                                                    QEBConstants::labelFontLineHeight()));
        EXPECT_EQ(cell.tweetType()->frame().size(), QSizeF(30, f));
        EXPECT_FALSE(cell.tweetType()->image().isNull());
        EXPECT_EQ(cell.tweetType()->frame().right(),
                  c.width - QEBConstants::contentRightMarginInTweet());
        const QRectF rule = cell.topLineView()->frame();
        // The rule fills the text column up to the right margin. On the phone it starts at 114 and
        // is 375 - 24 - 90 - 12 = 249 wide, so it ends at 363, which is 12 short of the cell's
        // edge.
        EXPECT_EQ(rule, QRectF(cover.right() + 2 * i, cell.userAvatarBtn()->frame().bottom() + i,
                               c.width - 2 * m - c.cover.width() - 2 * i, 3))
            << c.device;
        EXPECT_EQ(cell.ratelabel()->frame(),
                  QRectF(rule.left(), rule.bottom() + i, c.rateWidth, line));
        EXPECT_EQ(cell.ratelabel()->text(), utf8(HomeTimelineRateCell::kRateLabel));
        // The time label is 90 wide and ends where the rule ends, so on the phone it starts at 363
        // - 90 = 273.
        EXPECT_EQ(cell.timeLbl()->frame(),
                  QRectF(rule.right() - 90, cell.ratelabel()->frame().top(), 90, line));
        // The stars get what the rating label and the time leave free: 249 - 50 - 90 = 109 on the
        // phone.
        EXPECT_EQ(cell.rateView()->frame().width(), rule.width() - c.rateWidth - 90);
        // The review text has three timeline lines of room, and keeps to them.
        EXPECT_EQ(
            cell.reviewView()->frame(),
            QRectF(rule.left(), cell.ratelabel()->frame().bottom() + i, rule.width(), 3 * line));
        EXPECT_EQ(cell.reviewView()->numberOfLines(), 3);

        // Ten characters repeated 40 times give 400, far more than three lines can hold on either
        // device.
        const QString longReview = QString(utf8("一本值得反复读的书，")).repeated(40);
        for (const auto& [text, lines] :
             {std::pair{QString(utf8("短评")), 1}, std::pair{longReview, 3}}) {
            auto shown = RXTweetInfo::initWithSquareTweetDict(
                squareDict(text.toUtf8().constData(), 4, "2025-05-06T07:08:09"));
            // The frame is set first, then the review, then the layout is forced, so that the
            // label has its final width and text when it is measured below.
            cell.setFrame(QRectF(0, 0, c.width, c.height));
            cell.setTweet(shown);
            cell.layoutIfNeeded();
            platform::RichTextLabel& label = *cell.reviewView();
            // The height of 1000 leaves more room than any case needs, so the line limit is what
            // caps the result. The short text must measure one line and the long one exactly
            // three.
            EXPECT_EQ(RichTextLabelHelper::sizeThatFitsConstraintsLimitedToNumberOfLines(
                          label, QSizeF(label.frame().width(), 1000), label.numberOfLines())
                          .height(),
                      lines * line)
                << c.device << " " << lines;
        }
        // The toolbar hangs below the book title, in the cover's column. The length of the review
        // text therefore cannot move it.
        EXPECT_EQ(cell.bottomToolbar()->frame().top(), cell.bookTitle()->frame().bottom() + i);
    }
    // Any other form only sets the main width.
    Device phone("phone");
    // The detail head form builds neither the cover nor the review view, and 375 - 24 is the width
    // less a margin of 12 on each side.
    HomeTimeLineSquareCell head(375, QStringLiteral("head"), HomeTimelineCell::CellTypeDetailHead);
    EXPECT_EQ(head.mainWidth(), 375 - 24);
    EXPECT_FALSE(head.coverView());
    EXPECT_FALSE(head.reviewView());
    // These two calls have no expectation of their own. They check that setting a review and
    // laying out cope with the views being null.
    head.setTweet(RXTweetInfo::initWithSquareTweetDict(squareDict("好", 4, "2025-05-06T07:08:09")));
    head.layoutIfNeeded();
}

TEST(SquareRow, TimesDropTheYearOfADateOnly) {
    const struct {
        const char* formatted;
        const char* shown;
    } cases[] = {
        {"2025-11-02", "11-02"}, {"今天 14:00", "今天 14:00"}, {"昨天 08:30", "昨天 08:30"},
        {"5分钟前", "5分钟前"},  {"a-b-c", "a-b-c"},           {"", ""},
    };
    // A full year-month-day text loses its year and the dash after it. Having two dashes is not
    // enough, as "a-b-c" stays whole, and relative times and empty text pass through unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(HomeTimeLineSquareCell::squareTimeText(utf8(c.formatted)), utf8(c.shown))
            << c.formatted;
    }

    Device phone("phone");
    // The review dates carry no zone, so the display zone is fixed here to make the result
    // independent of the machine.
    const Zone shanghai("Asia/Shanghai");
    // "Today" and "yesterday" depend on the current time, so the clock is set to 15:00 on 10 March
    // 2026. 14:00 that day is then shown as today, 08:30 on the 9th as yesterday, and a date in
    // November 2025 as month and day.
    testsupport::testClock().setWallTime(
        QDateTime(QDate(2026, 3, 10), QTime(15, 0), QTimeZone(QByteArray("Asia/Shanghai"))));
    // One cell shows the dates in turn, so each review must also replace the time left by the one
    // before.
    HomeTimeLineSquareCell cell(375, QStringLiteral("s"), HomeTimelineCell::CellTypeList);
    const struct {
        const char* date;
        const char* shown;
    } dates[] = {
        {"2026-03-10T14:00:00", "今天 14:00"},
        {"2026-03-09T08:30:00", "昨天 08:30"},
        {"2025-11-02T09:00:00", "11-02"},
    };
    for (const auto& d : dates) {
        cell.setTweet(RXTweetInfo::initWithSquareTweetDict(squareDict("好", 3, d.date)));
        EXPECT_EQ(cell.timeLbl()->text(), utf8(d.shown)) << d.date;
    }
}

TEST(SquareRow, CoverFallsBackToADrawnOneAndDeletedReviewsSaySo) {
    Device phone("phone");
    HomeTimeLineSquareCell cell(375, QStringLiteral("s"), HomeTimelineCell::CellTypeList);
    cell.setTweet(RXTweetInfo::initWithSquareTweetDict(
        squareDict("<p>好书<b>一本</b></p>", 4.5, "2025-05-06T07:08:09")));
    EXPECT_EQ(cell.coverView()->url(), QUrl(QStringLiteral("http://127.0.0.1:1/cover/7.jpg")));
    // The tags are stripped from the content and the review prefix is put in front of what
    // remains.
    EXPECT_EQ(cell.reviewView()->text(), prefixed(utf8("好书一本")));
    EXPECT_EQ(cell.rateView()->rate(), 4.5);
    // Loaded for comparison below, where the drawn cover must be a different picture from the
    // stock placeholder.
    const QImage placeholder =
        platform::Image::named(QString::fromLatin1(TweetBookView::kPlaceholderCover)).qimage();

    // No cover address: the cover drawn from the title, and no earlier address kept.
    cell.setTweet(
        RXTweetInfo::initWithSquareTweetDict(squareDict("无封面", 2, "2025-05-06T07:08:09", "")));
    // The cell still held the address of the previous review. Keeping it could show one book's
    // cover beside another book's title.
    EXPECT_TRUE(cell.coverView()->url().isEmpty());
    const QImage drawn = cell.coverView()->imgView()->image().qimage();
    EXPECT_FALSE(drawn.isNull());
    // Checking for a null image alone would let the placeholder pass as a drawn cover.
    EXPECT_NE(drawn, placeholder);
    EXPECT_EQ(cell.bookTitle()->text(), utf8("浮生六记"));

    auto deleted =
        RXTweetInfo::initWithSquareTweetDict(squareDict("删掉了", 5, "2025-05-06T07:08:09"));
    // The flag is set after the review is built, because the dictionary made here has no entry for
    // it.
    deleted->setIsDeleted(true);
    cell.setTweet(deleted);
    EXPECT_EQ(cell.reviewView()->text(), utf8("动态已删除"));
    // The 2 comes from the previous review. The deleted one is rated 5, so a 5 here would mean the
    // cell went on filling its other views.
    EXPECT_EQ(cell.rateView()->rate(), 2) << "nothing else is updated";
    cell.setTweet(nullptr);
    // A null review is ignored, and the cell keeps the deleted one it was given last.
    EXPECT_EQ(cell.tweet(), deleted);
}

// Replies of the seeded store server, read as the signed-in "zozuru".
class SeededStore : public ::testing::Test {
protected:
    // Runs once for the suite, so its tests share one server and one sign-in. The members are
    // static for that reason, and a test that changed data on the server would be seen by those
    // after it.
    static void SetUpTestSuite() {
        server_ = std::make_unique<testsupport::StoreServer>();
        cookie_ = server_->signIn(QStringLiteral("zozuru"));
    }
    // The server is destroyed after the suite's last test instead of living until the program's
    // static objects are torn down.
    static void TearDownTestSuite() { server_.reset(); }

    // The reply object of gateway function `functionId` with `body`.
    static QVariantMap gateway(const QString& functionId, const QVariantMap& body) {
        // The request carries the function's name and its parameters as two query items, the
        // parameters being serialised to JSON text.
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("functionId"), functionId);
        query.addQueryItem(QStringLiteral("body"),
                           QString::fromUtf8(platform::Json::serialize(body).value));
        const QVariantMap json =
            postcelltest::serverObject(*server_, cookie_, QStringLiteral("/client.action"), query);
        // An ASSERT cannot be used in a function that returns a value, so a bad reply is recorded
        // here and still returned. Callers check the content they need themselves.
        EXPECT_EQ(json.value(QStringLiteral("code")).toString(), QStringLiteral("0"))
            << functionId.toStdString();
        return json;
    }

    static std::unique_ptr<testsupport::StoreServer> server_;
    static QByteArray cookie_;
};

std::unique_ptr<testsupport::StoreServer> SeededStore::server_;
QByteArray SeededStore::cookie_;

TEST_F(SeededStore, SquareReviewsFillTheirRowsOnBothDevices) {
    // Without a running server the checks below would fail for an unrelated reason, so the test
    // stops here and prints the start error.
    ASSERT_TRUE(server_->isRunning()) << server_->startError().toStdString();
    const QVariantList reviews =
        gateway(QStringLiteral("eBookCommuntiyComments"), {{QStringLiteral("sortType"), 0},
                                                           {QStringLiteral("currentPage"), 1},
                                                           {QStringLiteral("pageSize"), 8}})
            .value(QStringLiteral("resultList"))
            .toList();
    // The size must match the page size asked for. A short or empty page would otherwise let the
    // loop below pass with little checked.
    ASSERT_EQ(reviews.size(), 8);
    // A run of line breaks, including the Unicode line separator, counts as one match, so
    // "a\r\n\nb" becomes "a b".
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\r\\x{2028}]+"));
    for (const char* device : {"phone", "tablet"}) {
        Device shown(device);
        // The first letter tells the devices apart and picks the same widths as the frame test
        // above.
        const double width = device[0] == 'p' ? 375 : 768;
        // The cell is reused for the eight reviews, as a scrolling list would do, so text or a
        // picture left from an earlier row would show up as a mismatch.
        HomeTimeLineSquareCell cell(width, utf8(HomeTimeLineSquareCell::kIdentifier),
                                    HomeTimelineCell::CellTypeList);
        for (const QVariant& item : reviews) {
            const QVariantMap dict = item.toMap();
            const QVariantMap book = dict.value(QStringLiteral("newBookItemVo")).toMap();
            const auto review = RXTweetInfo::initWithSquareTweetDict(dict);
            const std::string guid = review->guid().toStdString();
            cell.setFrame(
                QRectF(0, 0, width, HomeTimeLineSquareCell::cellHeightForTweet(review, width)));
            cell.setTweet(review);
            cell.layoutIfNeeded();
            EXPECT_EQ(cell.bookTitle()->text(), book.value(QStringLiteral("name")).toString())
                << guid;
            EXPECT_FALSE(cell.bookTitle()->text().isEmpty()) << guid;
            EXPECT_EQ(cell.coverView()->url().toString(),
                      book.value(QStringLiteral("imageUrl")).toString())
                << guid;
            // The expected text is worked out from the raw reply: HTML to plain text first, then
            // line breaks to spaces, then the prefix. Replacing the breaks after the conversion
            // also catches those that the conversion itself puts in.
            EXPECT_EQ(cell.reviewView()->text(),
                      prefixed(HTMLPlainText::plainTextFromHTML(
                                   dict.value(QStringLiteral("content")).toString())
                                   .replace(lineBreaks, QStringLiteral(" "))))
                << guid;
            EXPECT_EQ(cell.rateView()->rate(), dict.value(QStringLiteral("rating")).toDouble())
                << guid;
            EXPECT_FALSE(cell.userNameLinkBtn()->nameLbl()->text().isEmpty()) << guid;
            EXPECT_EQ(cell.userNameLinkBtn()->nameLbl()->text(), review->user()->nickName());
            // The name button reaches as far as the kind picture, so a long name ends there and
            // does not run beneath it.
            EXPECT_EQ(cell.userNameLinkBtn()->frame().right(), cell.tweetType()->frame().left());
            EXPECT_FALSE(cell.timeLbl()->text().isEmpty()) << guid;
            // A text starting with "20" would be a date that still has its year, which the row is
            // meant to drop.
            EXPECT_FALSE(cell.timeLbl()->text().startsWith(QStringLiteral("20"))) << guid;
            // A review without comments shows the word for comments instead of a zero. Otherwise
            // the title is the number after a space, so 3 comments give " 3".
            EXPECT_EQ(
                cell.bottomToolbar()->commentsBtn()->titleForState(platform::Control::StateNormal),
                review->commentsNum() != 0 ? QStringLiteral(" %1").arg(review->commentsNum())
                                           : utf8("评论"))
                << guid;
        }
    }
}

TEST(FoundData, ThePackageListReadsIntoModelsWithEveryField) {
    const auto models = FoundModel::foundDataSource();
    ASSERT_EQ(models.size(), 7u);
    for (size_t k = 0; k < models.size(); ++k) {
        const FoundModel& model = *models[k];
        const std::string label = model.title().toStdString();
        // The ids run from 0 in list order. The switch below relies on this to know which kind of
        // child an entry holds.
        EXPECT_EQ(model.foundId(), qint64(k)) << label;
        EXPECT_FALSE(model.title().isEmpty()) << k;
        EXPECT_FALSE(model.desc().isEmpty()) << label;
        EXPECT_FALSE(platform::Image::named(model.iconString()).isNull()) << label;
        // What the child holds depends on the entry: a banner for 0 and 6, a book list for 1, 2
        // and 4, and nothing for 3 and 5.
        const QVariantMap child = model.moduleBookChild();
        switch (model.foundId()) {
        case 0:
        case 6: {
            const auto banner = BSBanner::initWithDic(child);
            EXPECT_FALSE(banner->name().isEmpty()) << label;
            // The banner page opens only banners with a list function of their own.
            EXPECT_FALSE(banner->sepecialFunctionID().isEmpty()) << label;
            EXPECT_TRUE(banner->relateLink().isEmpty()) << label;
            break;
        }
        case 1:
        case 2:
        case 4: {
            const auto list = BSBooksInfo::initWithDic(child);
            EXPECT_GT(list->sid(), 0) << label;
            EXPECT_NE(list->sid(), 253) << label;
            EXPECT_FALSE(list->name().isEmpty()) << label;
            break;
        }
        default:
            EXPECT_TRUE(child.isEmpty()) << label;
        }
    }
}

TEST(FoundData, BrokenListsGiveNoEntriesAndStrayKeysAreIgnored) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file object is closed when the lambda returns, so the content is on disk before the
    // returned path is read.
    const auto write = [&](const char* name, const QByteArray& body) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        return path;
    };
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">";
    // The XML breaks off inside the array, so the whole file is rejected instead of giving the
    // entries read so far.
    EXPECT_TRUE(FoundModel::modelsFromFile(write("cut.plist", head + "<array><dict>")).empty());
    EXPECT_TRUE(
        FoundModel::modelsFromFile(write("dict.plist", head + "<dict></dict></plist>")).empty());
    // A path with no file behind it and a null path both give an empty list, just as broken
    // content does.
    EXPECT_TRUE(FoundModel::modelsFromFile(folder.filePath(QStringLiteral("none.plist"))).empty());
    EXPECT_TRUE(FoundModel::modelsFromFile(QString()).empty());

    // One list holds several oddities at once: an element that is not a dictionary, an id written
    // as text, a key the model does not know, and a child of the wrong type.
    const auto models = FoundModel::modelsFromFile(write(
        "mixed.plist", head + "<array><string>x</string><dict><key>foundId</key><string>5</string>"
                              "<key>title</key><string>积分</string><key>colour</key>"
                              "<string>red</string><key>moduleBookChild</key><string>no</string>"
                              "</dict></array></plist>"));
    // The bare string is skipped without costing the dictionary after it.
    ASSERT_EQ(models.size(), 1u);
    // The id is given as the string "5" and is converted to a number.
    EXPECT_EQ(models[0]->foundId(), 5);
    EXPECT_EQ(models[0]->title(), utf8("积分"));
    EXPECT_TRUE(models[0]->desc().isEmpty());
    // The child was given as text, so it reads as an empty map and the entry itself is kept.
    EXPECT_TRUE(models[0]->moduleBookChild().isEmpty());
}

TEST_F(SeededStore, DiscoverEntriesOpenSeededBannersAndLists) {
    ASSERT_TRUE(server_->isRunning());
    const auto models = FoundModel::foundDataSource();
    ASSERT_EQ(models.size(), 7u);
    int opened = 0;
    for (const auto& model : models) {
        const std::string label = model->title().toStdString();
        QString function;
        QVariantMap body;
        // The ids are split as in the switch of the package list test, so a new or moved entry has
        // to be changed in both places.
        if (model->foundId() == 0 || model->foundId() == 6) {
            // As the banner's book page asks for its list.
            const auto banner = BSBanner::initWithDic(model->moduleBookChild());
            function = banner->sepecialFunctionID();
            body = banner->bookReleteParams();
            // The banner's own parameters do not settle the page here, so the first one is asked
            // for explicitly.
            body.insert(QStringLiteral("currentPage"), 1);
        } else if (model->foundId() == 1 || model->foundId() == 2 || model->foundId() == 4) {
            // As the list page asks for a discover book list.
            const auto list = BSBooksInfo::initWithDic(model->moduleBookChild());
            function = QStringLiteral("getBookRelate");
            body = {{QStringLiteral("fid"), list->sid()},
                    {QStringLiteral("ftype"), QStringLiteral("2")},
                    {QStringLiteral("relationType"), QStringLiteral("1")},
                    {QStringLiteral("page"), 1}};
        } else {
            // Entries 3 and 5 have no child and so nothing to request.
            continue;
        }
        body.insert(QStringLiteral("pageSize"), 10);
        const QVariantMap reply = gateway(function, body);
        EXPECT_FALSE(reply.value(QStringLiteral("resultList")).toList().isEmpty()) << label;
        // Counts the entries requested, because a loop that skipped them all would otherwise pass
        // without a single check.
        ++opened;
    }
    // The five are entries 0, 1, 2, 4 and 6.
    EXPECT_EQ(opened, 5);
}

TEST(FeedPictures, EveryPictureTheRowsAskForIsInThePackage) {
    const char* const names[] = {
        HomeTimeLineSquareCell::kKindImage,  TweetButtomToolbar::kShareImage,
        TweetButtomToolbar::kForwardImage,   TweetButtomToolbar::kCommentsImage,
        TweetButtomToolbar::kRecommendImage, TweetButtomToolbar::kDividerImage,
        TweetButtomToolbar::kTopLineImage,   TweetBookView::kPlaceholderCover,
        TweetBookView::kAddToShelfImage,     DynamicPhotoCell::kPlaceholderImage,
        RXUser::kDefaultAvatarResource,      RXDisabledRateView::kFullStarName,
        RXDisabledRateView::kEmptyStarName,
    };
    // The names are looked up once for each device, so a picture that can be found on just one of
    // them is reported.
    for (const char* phone : {"phone", "tablet"}) {
        Device device(phone);
        for (const char* name : names) {
            EXPECT_FALSE(platform::Image::named(QString::fromLatin1(name)).isNull()) << name;
        }
    }
}

TEST(FoundRow, ShowsAnEntryAcrossTheScreen) {
    const struct {
        const char* device;
        double x0;
        double inset;
    } cases[] = {{"phone", 16, 77}, {"tablet", 24, 85}};
    // The separator starts level with the text: 16 + 45 + 16 = 77 on the phone and 24 + 45 + 16 =
    // 85 on the tablet, that is the left margin, the icon and a gap.
    for (const auto& c : cases) {
        Device device(c.device);
        const double screen = platform::Screen::mainScreen().bounds().width();
        // The width of 100 is deliberately not the screen's. The labels below are expected to span
        // the screen, so a layout based on the cell's width would fail.
        HomeTimelineFoundCell cell(100, utf8(HomeTimelineFoundCell::kIdentifier));
        EXPECT_EQ(cell.iconImageView()->frame(), QRectF(c.x0, 8, 45, 45)) << c.device;
        // Half of 45, which together with clipping makes the icon a circle.
        EXPECT_EQ(cell.iconImageView()->cornerRadius(), 22.5);
        EXPECT_TRUE(cell.iconImageView()->clipsToBounds());
        // The text starts 61 after the margin and stops one margin before the screen's edge. On a
        // screen 375 wide with margin 16 that leaves 375 - 16 - 61 - 16 = 282.
        EXPECT_EQ(cell.cellTitle()->frame(), QRectF(c.x0 + 61, 8, screen - c.x0 - 61 - c.x0, 24))
            << c.device;
        // The description follows the title directly, at 8 + 24 = 32.
        EXPECT_EQ(cell.cellDesc()->frame(), QRectF(c.x0 + 61, 32, screen - c.x0 - 61 - c.x0, 16));
        EXPECT_EQ(cell.cellTitle()->textColor(), QColor(51, 51, 51));
        EXPECT_EQ(cell.cellDesc()->textColor(), QColor(165, 165, 165));
        EXPECT_EQ(cell.separatorLineInset(), c.inset);
        EXPECT_EQ(cell.separatorLineTailInset(), c.x0);

        const auto models = FoundModel::foundDataSource();
        // Calling back() on an empty vector is undefined, so the test has to stop here if the list
        // could not be read.
        ASSERT_FALSE(models.empty());
        cell.setFoundModel(models.back());
        EXPECT_EQ(cell.foundModel(), models.back());
        EXPECT_EQ(cell.cellTitle()->text(), models.back()->title());
        EXPECT_EQ(cell.cellDesc()->text(), models.back()->desc());
        EXPECT_EQ(cell.iconImageView()->image().qimage(),
                  platform::Image::named(models.back()->iconString()).qimage());
        // Two null images compare as equal, so the comparison above would also hold if the icon
        // were not found.
        EXPECT_FALSE(cell.iconImageView()->image().isNull());
    }
}

} // namespace squareandfoundcellstest
