// The row of a comment entry against the seeded entries: the box of the commented post for
// every kind it quotes, the heights in whole timeline lines on phone and tablet, the deleted
// commented post, and the taps on both authors, the photos and the book card.

#include "src/community/feed/DynamicPhotoCell.h"
#include "src/community/feed/HomeTimelineCommentCell.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/data/BookModel.h"
#include "src/data/RXUser.h"

#include "platform/components/WebView.h"
#include "platform/net/Reachability.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"

#include "tests/community/PostCellTestSupport.h"

#include <gtest/gtest.h>

namespace commentrowtest {

using postcelltest::Device;

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// This and the three below read the constant on every call, so a formula worked out after a Device
// is made uses whatever QEBConstants returns at that moment.
double i() {
    return QEBConstants::cellInterval();
}
double m() {
    return QEBConstants::cellMargin();
}
double a() {
    return QEBConstants::avatarWidthInList();
}
double line() {
    return QEBConstants::timelineFontLineHeight();
}

// Records every tap a row reports.
class Taps : public TweetCellActionDelegate {
public:
    // Sender and user are pushed together, so one index in userSenders and users belongs to one
    // tap. The book and photo lists are paired in the same way.
    void onUserBtnPressed(platform::Control* sender, const std::shared_ptr<RXUser>& user) override {
        userSenders.push_back(sender);
        users.push_back(user);
    }
    void onBookBtnPressed(platform::View* sender, const std::shared_ptr<BookModel>& book) override {
        bookSenders.push_back(sender);
        books.push_back(book);
    }
    void onTweetImageClicked(RXTweetImageThumbnailDisplayer* displayer,
                             const std::shared_ptr<RXTweetInfo>& tweet, QSizeF box) override {
        photos.push_back(displayer);
        photoTweets.push_back(tweet);
        boxes.push_back(box);
    }
    // The senders are plain pointers that own nothing, so they are good for comparing only while
    // the row under test lives.
    std::vector<platform::Control*> userSenders;
    std::vector<std::shared_ptr<RXUser>> users;
    std::vector<platform::View*> bookSenders;
    std::vector<std::shared_ptr<BookModel>> books;
    std::vector<RXTweetImageThumbnailDisplayer*> photos;
    std::vector<std::shared_ptr<RXTweetInfo>> photoTweets;
    std::vector<QSizeF> boxes;
};

// A row of `width` in form `cellType` showing `tweet`, sized by its own height and laid out.
std::unique_ptr<HomeTimelineCommentCell> row(const std::shared_ptr<RXTweetInfo>& tweet,
                                             double width, qint32 cellType) {
    // The same cellType goes to the constructor and to the height call below. If they differed,
    // the frame would be sized for another form than the one laid out.
    auto cell = std::make_unique<HomeTimelineCommentCell>(
        width, QString::fromLatin1(HomeTimelineCommentCell::kIdentifier), cellType);
    cell->setFrame(
        QRectF(0, 0, width, HomeTimelineCommentCell::cellHeightForTweet(tweet, width, cellType)));
    cell->setTweet(tweet);
    // The tests read subview frames straight away, so the layout pass has to run here, after both
    // the frame and the tweet are set.
    cell->layoutIfNeeded();
    return cell;
}

} // namespace

// The fixture brings the server and seeded(), which looks an entry up by its guid. Each test
// asserts that the server runs before it relies on an entry.
class CommentRow : public postcelltest::SeededEntries {};

// What the box holds for each kind it quotes, in the list form on a phone.
TEST_F(CommentRow, TheBoxQuotesEachKind) {
    ASSERT_TRUE(server_->isRunning()) << server_->startError().toStdString();
    // Made before any row, so that the heights and the layout are both worked out for the same
    // device.
    Device phone("phone");
    // Each value is a bit of its own, so a case can join several: Text | Rate | Card is 1 + 4 + 8
    // = 13, and the checks below pick single bits out with &.
    enum Shown { Text = 1, Passage = 2, Rate = 4, Card = 8, Strip = 16 };
    const struct {
        const char* guid;
        const char* comment;
        const char* quoted;
        unsigned shown;
    } cases[] = {
        {"tw21", "回复｜说得好！", "发表了说说｜今天开始重读《论语》，每天一章。", Text},
        {"tw22", "回复｜照片拍得真好看。", "发表了说说｜周末的书店，两张照片。", Text | Strip},
        {"tw23", "回复｜我也喜欢这本书。", "分享了书籍｜", Text | Card},
        {"tw24", "回复｜三星有点低了吧。", "写了书评｜情节不错，人物略单薄。", Text | Rate | Card},
        {"tw25", "回复｜这句我也划过线。", "写了笔记｜学而时习之，这句话每次读都有新的理解。",
         Text | Passage | Card},
        {"tw26", "回复｜道可道，非常道。", nullptr, Passage | Card},
        // The commented post is gone: its author and the deleted text only.
        {"tw29", "回复｜原文不见了？", "动态已删除", Text},
        {"tw32", "回复｜书评怎么没了。", "动态已删除", Text},
    };
    for (const auto& c : cases) {
        const auto tweet = seeded(c.guid);
        ASSERT_TRUE(tweet) << c.guid;
        const auto cell = row(tweet, 375, HomeTimelineCell::CellTypeList);
        EXPECT_EQ(cell->commentContentView()->text(), utf8(c.comment)) << c.guid;
        // The name comes from originUser() for deleted posts too, so that author has to be present
        // even when the content is gone.
        EXPECT_EQ(cell->commentedUserNameLinkBtn()->nameLbl()->text(),
                  tweet->originUser()->nickName())
            << c.guid;
        EXPECT_EQ(!cell->commentedContentView()->isHidden(), (c.shown & Text) != 0) << c.guid;
        // A null text marks a kind without a quoted line, as with tw26, where only the hidden
        // state of that view is checked.
        if (c.quoted) {
            EXPECT_EQ(cell->commentedContentView()->text(), utf8(c.quoted)) << c.guid;
        }
        EXPECT_EQ(!cell->commentedDigestView()->isHidden(), (c.shown & Passage) != 0) << c.guid;
        EXPECT_EQ(!cell->commentedRateContainer()->isHidden(), (c.shown & Rate) != 0) << c.guid;
        EXPECT_EQ(!cell->commentedBookView()->isHidden(), (c.shown & Card) != 0) << c.guid;
        EXPECT_EQ(!cell->photoCollectionView()->isHidden(), (c.shown & Strip) != 0) << c.guid;
        for (const platform::View* hidden :
             {static_cast<platform::View*>(cell->commentedContentView()),
              static_cast<platform::View*>(cell->commentedDigestView()),
              cell->commentedRateContainer(),
              static_cast<platform::View*>(cell->commentedBookView()),
              static_cast<platform::View*>(cell->photoCollectionView())}) {
            // Being hidden isn't enough: views are placed under one another's bottom edge, so a
            // hidden one that kept its height would leave a hole in the box.
            if (hidden->isHidden()) {
                EXPECT_EQ(hidden->frame().height(), 0) << c.guid;
            }
        }
        // The row ends with the toolbar under the box, which starts under the comment line.
        const platform::View* box = cell->commentedViewContainer();
        // These three checks chain the row from the comment line down to its last edge. A height
        // formula that disagrees with the layout shows up as a gap or an overlap at the toolbar.
        EXPECT_EQ(box->frame().top(), cell->commentContentView()->frame().bottom()) << c.guid;
        EXPECT_EQ(cell->bottomToolbar()->frame().top(), box->frame().bottom()) << c.guid;
        EXPECT_EQ(cell->bottomToolbar()->frame().bottom(), cell->frame().height()) << c.guid;
        EXPECT_EQ(box->backgroundColor(), QColor(242, 242, 242));
        EXPECT_EQ(cell->commentedBookView()->bookViewTweetType(), TweetBookView::TypeSmall);
    }

    // A review: card, stars, then the text; an underline: the passage under the author line.
    const auto review = row(seeded("tw24"), 375, HomeTimelineCell::CellTypeList);
    // Measured from the top of the box, not of the row: margin, the commented author's avatar,
    // then one interval. Whatever the kind shows first starts here.
    const double top = m() + a() + i();
    EXPECT_EQ(review->commentedBookView()->frame().top(), top);
    EXPECT_EQ(review->commentedRateContainer()->frame().top(),
              review->commentedBookView()->frame().bottom() + i());
    EXPECT_EQ(review->commentedContentView()->frame().top(),
              review->commentedRateContainer()->frame().bottom() + i());
    EXPECT_EQ(review->commentedRateView()->rate(), 2);
    EXPECT_EQ(review->commentedBookView()->book()->title(), utf8("水浒传"));
    EXPECT_EQ(review->commentedBookView()->backgroundColor(), QColor(252, 252, 252));
    const auto underline = row(seeded("tw26"), 375, HomeTimelineCell::CellTypeList);
    // No interval is added between the passage and the card below it, unlike the review, which
    // puts one between card, stars and text.
    EXPECT_EQ(underline->commentedDigestView()->frame().top(), top);
    EXPECT_EQ(underline->commentedDigestView()->label()->text(),
              utf8("做了划线｜道可道，非常道；名可名，非常名。"));
    EXPECT_EQ(underline->commentedBookView()->frame().top(),
              underline->commentedDigestView()->frame().bottom());
    // A post without photos: the box ends right under the quoted text.
    const auto plain = row(seeded("tw21"), 375, HomeTimelineCell::CellTypeList);
    // The text view's frame is relative to the box, so its bottom can be compared with the box's
    // height directly. No closing space follows the text for this kind.
    EXPECT_EQ(plain->commentedViewContainer()->frame().height(),
              plain->commentedContentView()->frame().bottom());
}

// Row heights in whole lines: the comment line and the quoted text are stated in lines, the
// rest follows the box of the kind. Laid out at those heights, the list row ends with its
// toolbar and the page head (with the body and the interval the page adds) with its box.
TEST_F(CommentRow, HeightsOnPhoneAndTablet) {
    ASSERT_TRUE(server_->isRunning());
    enum Kind { Post, PhotoPost, Share, Review, Note, Underline, Deleted };
    // The line counts are stated by hand rather than measured, so a change in wrapping fails the
    // test. For tw21 the quoted text takes two lines at width 375 and one at 768.
    const struct {
        const char* device;
        double width;
        const char* guid;
        Kind kind;
        int commentLines; // list form, in the main width
        int listLines;    // the quoted text in the list's box
        int headLines;    // the quoted text in the page head's box
    } cases[] = {
        {"phone", 375, "tw21", Post, 1, 2, 2},       {"phone", 375, "tw22", PhotoPost, 1, 1, 1},
        {"phone", 375, "tw23", Share, 1, 1, 1},      {"phone", 375, "tw24", Review, 1, 1, 1},
        {"phone", 375, "tw25", Note, 1, 2, 2},       {"phone", 375, "tw26", Underline, 1, 0, 0},
        {"phone", 375, "tw29", Deleted, 1, 1, 1},    {"tablet", 768, "tw21", Post, 1, 1, 1},
        {"tablet", 768, "tw22", PhotoPost, 1, 1, 1}, {"tablet", 768, "tw24", Review, 1, 1, 1},
        {"tablet", 768, "tw25", Note, 1, 1, 1},      {"tablet", 768, "tw26", Underline, 1, 0, 0},
        {"tablet", 768, "tw32", Deleted, 1, 1, 1},
    };
    for (const auto& c : cases) {
        // Each case has a Device of its own, made before the constants are read, because the
        // expected values below are built from them.
        Device device(c.device);
        const auto tweet = seeded(c.guid);
        ASSERT_TRUE(tweet) << c.guid;
        // The box of the kind, `inner` wide: texts, passage, card and a strip of three.
        const auto box = [&](int lines, double card, double inner) {
            const double text = lines * line();
            // Worked out for every kind but added only for Note and Underline. The passage stops
            // at four lines and uses the avatar font size, not the size of the quoted text.
            const double passage =
                BookDigestView::heightForText(HomeTimelineCommentCell::passageForTweet(*tweet),
                                              inner, QEBConstants::avatarFontSize(), 4);
            // Three square thumbnails share the width with four intervals, one at each side and
            // two between them, so the side of a square is also the height of the strip.
            const double strip = (inner - 4 * i()) / 3;
            const double head = m() + a() + i();
            // The kinds differ in order and in their closing space: a post ends at its text, a
            // deleted post and a review add one interval, and the others add a margin. The star
            // row of a review counts as one text line.
            switch (c.kind) {
            case Post:
                return head + text;
            case PhotoPost:
                return head + text + strip + m();
            case Share:
                return head + text + card + m();
            case Review:
                return head + card + i() + line() + i() + text + i();
            case Note:
                return head + text + passage + card + m();
            case Underline:
                return head + passage + card + m();
            case Deleted:
                return head + text + i();
            }
            // Every kind returns inside the switch; this gives the lambda a result on the path
            // after it.
            return 0.0;
        };
        // The width between the two content margins is the width of the list's box. The box then
        // keeps a margin on both sides, hence content - 2 * m() for what it holds.
        const double content = c.width - QEBConstants::contentLeftMarginInTweet() -
                               QEBConstants::contentRightMarginInTweet();
        const double list = 3 * i() + a() + c.commentLines * line() +
                            box(c.listLines, TweetBookView::viewHeight(), content - 2 * m()) + 44;
        EXPECT_EQ(HomeTimelineCommentCell::cellHeightForTweet(tweet, c.width, 0), list)
            << c.device << " " << c.guid;
        // Four margins go off the width here, two outside the box and two inside it. The card is
        // the large one, and the body of the comment isn't part of this height, so whoever shows
        // the head must add it.
        const double head =
            box(c.headLines, TweetBookView::largeViewHeight(), c.width - 4 * m()) + 5 * i() + a();
        EXPECT_EQ(HomeTimelineCommentCell::cellHeightForTweet(tweet, c.width, 1), head)
            << c.device << " " << c.guid;
        // Form 2 is neither the list (0) nor the page head (1), and an unknown form measures 0.
        EXPECT_EQ(HomeTimelineCommentCell::cellHeightForTweet(tweet, c.width, 2), 0);

        const auto listRow = row(tweet, c.width, HomeTimelineCell::CellTypeList);
        EXPECT_EQ(listRow->bottomToolbar()->frame().bottom(), list) << c.device << " " << c.guid;
        HomeTimelineCommentCell headRow(c.width, QStringLiteral("head"),
                                        HomeTimelineCell::CellTypeDetailHead);
        const double body = 3 * line();
        // The frame is the measured head plus the body and one interval, the two parts the formula
        // leaves out. Without them the box would run past the bottom of the row.
        headRow.setFrame(QRectF(0, 0, c.width, head + body + i()));
        // The body's height is handed in from outside, and before the layout, since the box is
        // placed below the body.
        headRow.setWebViewHeight(body);
        headRow.setTweet(tweet);
        headRow.layoutIfNeeded();
        EXPECT_EQ(headRow.commentedViewContainer()->frame().bottom(), head + body + i())
            << c.device << " " << c.guid;
    }
    // A missing entry measures 0 instead of being read.
    EXPECT_EQ(HomeTimelineCommentCell::cellHeightForTweet(nullptr, 375, 0), 0);
}

TEST_F(CommentRow, TheCommentLineSaysReplyOnceAndLongTextsStopAtFourLines) {
    ASSERT_TRUE(server_->isRunning());
    Device phone("phone");
    const auto tweet = seeded("tw21");
    ASSERT_TRUE(tweet);
    // Both the leading "回复" and the one inside the tags go, the tags go too, and a single "回复｜" is
    // put in front. What is left is "@林秋读书：得好".
    tweet->setCommentContent(utf8("回复@林秋读书：<b>回复</b>得好"));
    // Seven characters repeated 40 times make 280, more than four lines can take at this width.
    // Both texts are set before row() because it measures the entry as it stands.
    tweet->setTweetContentPlainStr(QString(utf8("很长的一行文字")).repeated(40));
    const auto cell = row(tweet, 375, HomeTimelineCell::CellTypeList);
    EXPECT_EQ(cell->commentContentView()->text(), utf8("回复｜@林秋读书：得好"));
    EXPECT_EQ(cell->commentedContentView()->numberOfLines(), 4);
    // The cap in numbers: 4 lines of 24 are 96, however long the text is.
    EXPECT_EQ(cell->commentedContentView()->frame().height(), 4 * 24);
    EXPECT_EQ(cell->bottomToolbar()->frame().bottom(), cell->frame().height());
}

TEST_F(CommentRow, BothAuthorsAndThePhotosReportTheirTaps) {
    ASSERT_TRUE(server_->isRunning());
    Device phone("phone");
    // The network state is pinned so that the address a thumbnail loads doesn't depend on the
    // machine the test runs on.
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    const auto tweet = seeded("tw45");
    ASSERT_TRUE(tweet);
    ASSERT_EQ(tweet->photoUrls().size(), 3);
    // Five photos: three thumbnails fill the strip, the others stay outside it.
    QStringList five = tweet->photoUrls();
    // The additions go to the end, so the first three photos keep their places and index 1 is
    // still the second photo of the entry.
    five << five.first() << five.last();
    tweet->setPhotoUrls(five);
    const auto cell = row(tweet, 375, HomeTimelineCell::CellTypeList);
    Taps taps;
    cell->setDelegate(&taps);

    // The events are sent to the controls directly, without a touch being located first. Their
    // order fixes the indexes below: 0 is the entry's author, 1 and 2 are the commented one by
    // avatar and by name.
    cell->userAvatarBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    cell->commentedUserAvatarBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    cell->commentedUserNameLinkBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    ASSERT_EQ(taps.users.size(), 3u);
    EXPECT_EQ(taps.users[0], tweet->user());
    EXPECT_EQ(taps.users[1], tweet->originUser());
    EXPECT_EQ(taps.userSenders[2], cell->commentedUserNameLinkBtn());
    // If both authors were the same user, the checks above couldn't tell a mixed-up button from a
    // right one.
    EXPECT_NE(tweet->user()->userID(), tweet->originUser()->userID());

    platform::CollectionView* strip = cell->photoCollectionView();
    // The strip creates its cells in its own layout pass, so this comes before the visible items
    // are counted or a cell is asked for.
    strip->layoutIfNeeded();
    EXPECT_EQ(strip->indexPathsForVisibleItems().size(), 3u);
    const double side = cell->dynamicPhotoCellHeight();
    // The same sum as in the height test, turned round: three sides and four intervals fill the
    // strip exactly, leaving no room for a fourth thumbnail.
    EXPECT_DOUBLE_EQ(3 * side + 4 * i(), strip->frame().width());
    // forItem takes the item first and the section second, so this selects the second photo of
    // section 0.
    cell->didSelectItem(strip, platform::IndexPath::forItem(1, 0));
    ASSERT_EQ(taps.photos.size(), 1u);
    EXPECT_EQ(taps.photoTweets[0], tweet);
    EXPECT_EQ(taps.boxes[0], QSizeF(side, side));
    // The cast gives null if no cell stands at that place or it is of another type, and the
    // assertion below stops the test before it is used.
    auto* tile =
        dynamic_cast<DynamicPhotoCell*>(strip->cellForItem(platform::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(tile);
    // The displayer handed to the delegate is the cell itself, not a copy or an inner view.
    EXPECT_EQ(taps.photos[0], tile);
    EXPECT_EQ(tile->originImageURL(), five[1]);
    EXPECT_TRUE(tile->imageURL().contains(QStringLiteral("_zqs/")))
        << tile->imageURL().toStdString();
    // Between two thumbnails the touch goes to the row.
    const QPointF gap = strip->convertPointToView(QPointF(side + i(), side / 2), cell.get());
    EXPECT_EQ(cell->hitTest(gap, nullptr), cell->contentView());
    // The override sits on a shared object that outlives the test, so it is cleared here to keep
    // it from reaching later tests.
    platform::Reachability::shared().setOverride(std::nullopt);
}

TEST_F(CommentRow, ThePageHeadShowsTheLargeCardThatOpensTheBook) {
    ASSERT_TRUE(server_->isRunning());
    Device phone("phone");
    const auto tweet = seeded("tw24");
    ASSERT_TRUE(tweet);
    // The injected touch is delivered through a window, so the cell has to hang in a visible one,
    // and the window has to outlive the cell.
    platform::Window window;
    window.makeKeyAndVisible();
    for (const qint32 form :
         {HomeTimelineCell::CellTypeList, HomeTimelineCell::CellTypeDetailHead}) {
        const double height = HomeTimelineCommentCell::cellHeightForTweet(tweet, 375, form);
        auto* cell = new HomeTimelineCommentCell(375, QStringLiteral("c"), form);
        // The head's height leaves out the body, so the extra 200 makes room for the body of 40
        // and keeps the card inside the row, where a touch can reach it.
        cell->setFrame(QRectF(0, 0, 375, height + 200));
        window.addSubview(cell);
        cell->setWebViewHeight(40);
        cell->setTweet(tweet);
        cell->layoutIfNeeded();
        // Declared inside the loop, so each form starts with empty lists, and the cell is deleted
        // before the delegate it points to goes.
        Taps taps;
        cell->setDelegate(&taps);
        TweetBookView* card = cell->commentedBookView();
        platform::EventInjector injector(&window);
        // The title area of the card, away from its buttons.
        injector.tap(card->convertPointToView(QPointF(card->frame().width() / 2, 20), nullptr));
        platform::EventInjector::advance(500);
        if (form == HomeTimelineCell::CellTypeDetailHead) {
            EXPECT_EQ(card->bookViewTweetType(), TweetBookView::TypeLarge);
            EXPECT_EQ(cell->commentedViewContainer()->backgroundColor(), QColor(229, 229, 229));
            EXPECT_EQ(cell->commentedViewContainer()->frame().top(),
                      cell->commentContentWebView()->frame().bottom() + 2 * i());
            EXPECT_EQ(cell->commentContentWebView()->frame().height(), 40);
            // One margin on each side of 375. This is the width of the box, and taking its inner
            // margins off as well gives the width - 4 * m() of the height test.
            EXPECT_EQ(cell->mainWidth(), 375 - 2 * m());
            // The page head shows the comment in the web view, so the plain text view is null in
            // this form and must be checked before use.
            EXPECT_FALSE(cell->commentContentView());
            ASSERT_EQ(taps.books.size(), 1u);
            EXPECT_EQ(taps.bookSenders[0], card);
            EXPECT_EQ(taps.books[0], tweet->book());
        } else {
            // The same tap on the small card of the list form reports no book.
            EXPECT_TRUE(taps.books.empty());
        }
        // The cell was made with new and is deleted by hand, so it is taken out of the window
        // first; the window then holds no pointer to it in the next round.
        cell->removeFromSuperview();
        delete cell;
    }
}

} // namespace commentrowtest
