// The book parts of community rows: the bracketed title link, the book card in its three
// layouts and the quoted-post background.

#include "src/community/feed/BookLinkBtn.h"
#include "src/community/feed/HomeTimelineBookCell.h"
#include "src/community/feed/HomeTimelineNoteCell.h"
#include "src/community/feed/HomeTimelineRateCell.h"
#include "src/community/posts/BookDigestView.h"
#include "src/community/posts/TweetBookView.h"
#include "src/community/posts/TweetContentHeightCaculator.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/store/detail/BookLikeBtn.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/RXDisabledRateView.h"
#include "src/util/QEBConstants.h"

#include "platform/components/RichTextLabel.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"

#include "tests/community/PostCellTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QJsonDocument>

#include <cmath>

#include <gtest/gtest.h>

namespace postbookcardtest {

using postcelltest::Device;

namespace {

// Checks the book parts of community posts, from the single title link and book card up to the
// review, note and share rows that contain a card. Most tests walk through a table of cases and
// build a fresh view for each. Row tests first ask the row class for a height, give the cell a
// frame of that height, then set the tweet and lay it out before reading frames. Sizes depend on
// the device, so a Device is put in place before any view is made or size is read.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Author and publisher default to empty strings, which is what the cards' fallback texts and
// hidden labels are tested with.
std::shared_ptr<BookModel> book(qint64 id, const char* title, const char* author = "",
                                const char* publisher = "") {
    auto made = std::make_shared<BookModel>();
    made->setBookID(id);
    made->setTitle(utf8(title));
    made->setAuthor(utf8(author));
    made->setPublisher(utf8(publisher));
    return made;
}

} // namespace

TEST(BookLink, TitleIsBracketedTrimmedAndGreyedWithoutStoreId) {
    Device phone("phone");
    // White space, line breaks and tabs around a title are removed before the brackets are added.
    // A book with id 0 gets the other grey and takes no touches, since it has no store id.
    const struct {
        qint64 id;
        const char* title;
        const char* shown;
        int grey;
        bool tappable;
    } cases[] = {
        {12, "活着", "《活着》", BookLinkBtn::kTextGrey, true},
        {12, "  \n 围城\t\n", "《围城》", BookLinkBtn::kTextGrey, true},
        {0, "我的读书报告", "《我的读书报告》", BookLinkBtn::kNoStoreIdGrey, false},
    };
    for (const auto& c : cases) {
        BookLinkBtn link(QRectF(0, 0, 200, 0));
        link.setBook(book(c.id, c.title));
        EXPECT_EQ(link.titleLbl()->text(), utf8(c.shown)) << c.title;
        EXPECT_EQ(link.titleLbl()->textColor(), QColor(c.grey, c.grey, c.grey)) << c.title;
        EXPECT_EQ(link.isUserInteractionEnabled(), c.tappable) << c.title;
        // The link was made with height 0, so setBook itself has to give it the height of one
        // line.
        EXPECT_EQ(link.frame().height(), QEBConstants::timelineFontLineHeight()) << c.title;
    }
}

TEST(BookLink, TheSameBookAgainChangesNothingAndLongTitlesWrap) {
    Device phone("phone");
    BookLinkBtn link(QRectF(0, 0, 120, 0));
    const auto shown = book(3, "短");
    link.setBook(shown);
    // The title is changed inside the object the link already shows. The second setBook gets the
    // same pointer and skips the fill, so the old text stays. Changes to a shown book therefore do
    // not reach the link this way.
    shown->setTitle(QStringLiteral("changed"));
    link.setBook(shown);
    EXPECT_EQ(link.titleLbl()->text(), utf8("《短》"));

    link.setMaxWidth(120);
    link.setBook(book(4, "一本名字非常非常非常非常长的书，长到一行放不下"));
    const double line = QEBConstants::timelineFontLineHeight();
    const double height = link.requiredHeight();
    EXPECT_GE(height, 2 * line);
    // The height is a whole number of text lines, with no padding added.
    EXPECT_EQ(std::fmod(height, line), 0.0);
    EXPECT_EQ(link.frame().height(), height);
    // The static calculation has to agree with a real link, so that space can be reserved before a
    // link exists.
    EXPECT_EQ(BookLinkBtn::requiredSizeWithBookName(
                  utf8("一本名字非常非常非常非常长的书，长到一行放不下"), nullptr, 0, 120),
              QSizeF(120, height));
    // With 30 as the third argument a one-line title gets a height of exactly 30, while the 0
    // above left the wrapped height as it was.
    EXPECT_EQ(BookLinkBtn::requiredSizeWithBookName(utf8("短"), nullptr, 30, 120).height(), 30);
}

TEST(BookCard, HeightsPerDevice) {
    // The large card is taller by four cell intervals: 24 on the phone, where the interval is 6,
    // and 32 on the tablet, where it is 8.
    const struct {
        const char* device;
        double small;
        double large;
    } cases[] = {{"phone", 112, 136}, {"tablet", 164, 196}};
    for (const auto& c : cases) {
        // Made inside the loop, so one device is gone before the next is set up.
        Device device(c.device);
        EXPECT_EQ(TweetBookView::viewHeight(), c.small) << c.device;
        EXPECT_EQ(TweetBookView::largeViewHeight(), c.large) << c.device;
    }
}

TEST(BookCard, EachLayoutFillsItsTextsAndFreesSpaceWithoutAStoreId) {
    Device phone("phone");
    const double w = 300;
    const double ci = QEBConstants::cellInterval();
    // An empty author is shown as 佚名, and the large layout puts 作者： in front of either. The shelf
    // button needs a store id other than 0 and is also withheld for the subscription id 30104683.
    // The fav button appears on the large card alone, again only with a store id.
    const struct {
        int type;
        qint64 id;
        const char* author;
        const char* publisher;
        const char* authorShown;
        bool publisherShown;
        bool shelf;
        bool fav;
    } cases[] = {
        {TweetBookView::TypeSmall, 5, "余华", "", "余华", false, true, false},
        {TweetBookView::TypeSmall, 0, "", "", "佚名", false, false, false},
        {TweetBookView::TypeMedium, 5, "余华", "作家出版社", "余华", true, true, false},
        {TweetBookView::TypeMedium, 0, "", "", "佚名", false, false, false},
        // A subscription card is never offered for the shelf.
        {TweetBookView::TypeMedium, 30104683, "余华", "", "余华", false, false, false},
        {TweetBookView::TypeLarge, 5, "余华", "作家出版社", "作者：余华", true, true, true},
        {TweetBookView::TypeLarge, 0, "", "", "作者：佚名", false, false, false},
    };
    for (const auto& c : cases) {
        const double h = c.type == TweetBookView::TypeLarge ? TweetBookView::largeViewHeight()
                                                            : TweetBookView::viewHeight();
        TweetBookView card(QRectF(0, 0, w, h), c.type);
        card.setBook(book(c.id, "活着", c.author, c.publisher));
        card.layoutIfNeeded();
        const std::string label = std::to_string(c.type) + "/" + std::to_string(c.id);
        EXPECT_EQ(card.authorLb()->text(), utf8(c.authorShown)) << label;
        EXPECT_EQ(!card.addToBookShlefBtn()->isHidden(), c.shelf) << label;
        // A layout may have no publisher label at all, so the pointer is tested before use.
        if (card.publisherLb()) {
            EXPECT_EQ(!card.publisherLb()->isHidden(), c.publisherShown) << label;
            EXPECT_EQ(card.publisherLb()->frame().width(), card.authorLb()->frame().width());
        }
        // With an interval of 6 and a cover 66 wide, this is 300 - 24 - 66 = 210, the full width
        // for text when no button takes space.
        const double textWidth = w - 4 * ci - card.coverView()->frame().width();
        if (c.type == TweetBookView::TypeMedium) {
            // A visible shelf button costs the author its own width and one interval. When it is
            // hidden, as for id 0, the author gets the whole 210.
            EXPECT_EQ(card.authorLb()->frame().width(),
                      textWidth - (c.shelf ? ci + card.addToShelfSize().width() : 0))
                << label;
        }
        if (c.type == TweetBookView::TypeLarge) {
            EXPECT_EQ(card.titleLbForDetile()->text(), utf8("活着"));
            EXPECT_EQ(!card.addFavBookBtn()->isHidden(), c.fav) << label;
            // On the large card it is the fav button that narrows the author, not the shelf
            // button.
            EXPECT_EQ(card.authorLb()->frame().width(),
                      textWidth - (c.fav ? ci + card.addFavSize().width() : 0))
                << label;
            // On the phone this is 88 + 24 = 112, in a card 136 high.
            EXPECT_EQ(card.coverView()->frame().height(), 88 + 4 * ci);
        } else {
            EXPECT_EQ(card.titleLb()->text(), utf8("活着")) << label;
            EXPECT_EQ(card.coverView()->frame().size(), QSizeF(66, 88)) << label;
        }
    }
}

TEST(BookCard, TheSameBookIsNotFilledTwiceAndOnlyTheLargeCardTakesTaps) {
    Device phone("phone");
    platform::Window window;
    window.makeKeyAndVisible();
    const int types[] = {TweetBookView::TypeSmall, TweetBookView::TypeMedium,
                         TweetBookView::TypeLarge};
    for (int type : types) {
        auto* card = new TweetBookView(QRectF(0, 0, 300, TweetBookView::largeViewHeight()), type);
        window.addSubview(card);
        const auto shown = book(5, "活着", "余华");
        card->setBook(shown);
        // Setting the same pointer again must not fill the card again, which fillCount shows by
        // staying at 1.
        card->setBook(shown);
        EXPECT_EQ(card->fillCount(), 1) << type;
        QObject owner;
        std::vector<TweetBookView*> tapped;
        // The action holds a reference to tapped, so the card has to be deleted before tapped goes
        // out of scope. The end of the loop body does that.
        card->addTargetAndAction(&owner,
                                 [&tapped](TweetBookView* from) { tapped.push_back(from); });
        platform::EventInjector injector(&window);
        // The title area: away from both buttons.
        injector.tap(QPointF(150, 20));
        // Time is moved on before the list is read, so an empty list means that the card ignored
        // the tap.
        platform::EventInjector::advance(500);
        if (type == TweetBookView::TypeLarge) {
            ASSERT_EQ(tapped.size(), 1u);
            EXPECT_EQ(tapped[0], card);
        } else {
            EXPECT_TRUE(tapped.empty()) << type;
        }
        // Each card is taken out of the window before the next is added at the same place, so a
        // tap can only meet the card under test.
        card->removeFromSuperview();
        delete card;
    }
}

TEST(BookCard, WithoutACoverAddressTheCoverIsDrawnFromTheTitle) {
    Device phone("phone");
    TweetBookView card(QRectF(0, 0, 300, TweetBookView::viewHeight()), TweetBookView::TypeSmall);
    // Taken before the book is set. A placeholder left in place could pass the null check alone,
    // so the image is also compared with this one.
    const auto placeholder = card.coverView()->imgView()->image().qimage();
    card.setBook(book(5, "活着"));
    EXPECT_FALSE(card.coverView()->imgView()->image().isNull());
    EXPECT_NE(card.coverView()->imgView()->image().qimage(), placeholder);
}

TEST(QuoteBackground, AClearColourIsRefused) {
    QuoteTweetBgView view(QRectF(0, 0, 100, 40));
    const QColor start(242, 242, 242);
    EXPECT_EQ(view.backgroundColor(), start);
    // A fully transparent colour is ignored and the 242 grey stays, while the opaque red below is
    // accepted.
    view.setBackgroundColor(Qt::transparent);
    EXPECT_EQ(view.backgroundColor(), start);
    view.setBackgroundColor(Qt::red);
    EXPECT_EQ(view.fillColor(), QColor(Qt::red));
    // The highlight changes the fill to the 51 grey although red was set just before, so it takes
    // precedence over the background colour.
    view.setIsHighlight(true);
    EXPECT_EQ(view.fillColor(), QColor(51, 51, 51));
}

namespace {

// The content is JSON text, as the rows expect to parse it, so a key left out of body, such as the
// rating, is really absent from the post. The type is 2 until a caller sets another one.
std::shared_ptr<RXTweetInfo> reviewPost(const QVariantMap& body) {
    auto tweet = RXTweetInfo::initWithGuid(QStringLiteral("r"));
    tweet->setType(2);
    tweet->setContent(QString::fromUtf8(QJsonDocument::fromVariant(body).toJson()));
    tweet->setUser(RXUser::initWithUserInfoDict(
        {{QStringLiteral("id"), 3}, {QStringLiteral("name"), QStringLiteral("读者")}}));
    tweet->setBook(book(7, "活着", "余华"));
    return tweet;
}

// Both lists grow together, so the same index in each belongs to one call.
class BookTaps : public TweetCellActionDelegate {
public:
    void onBookBtnPressed(platform::View* sender, const std::shared_ptr<BookModel>& book) override {
        senders.push_back(sender);
        books.push_back(book);
    }
    std::vector<platform::View*> senders;
    std::vector<std::shared_ptr<BookModel>> books;
};

} // namespace

TEST(RateRow, HeightsOnPhoneAndTablet) {
    // On the phone the text is 320 - 60 - 16 - 24 = 220 wide, and the list row needs 36 + 112 + 24
    // + 24 + 44 = 240 besides the text. The tablet gives 371 and 313. The detail heights, 232 and
    // 317, contain no text part, so they are the same for any review.
    const struct {
        const char* device;
        double width;
        double textWidth; // W - content margins - 4 i
        double fixedList; // A + card + L + 4 i + toolbar
        double detail;    // 6 i + A + L + large card
    } cases[] = {
        {"phone", 320, 320 - 60 - 16 - 24, 36 + 112 + 24 + 24 + 44, 36 + 36 + 24 + 136},
        {"tablet", 512, 512 - 85 - 24 - 32, 45 + 164 + 28 + 32 + 44, 48 + 45 + 28 + 196},
    };
    for (const auto& c : cases) {
        Device device(c.device);
        const auto tweet = reviewPost(
            {{QStringLiteral("content"), utf8("好书，值得一读。")}, {QStringLiteral("rating"), 4}});
        // Measured separately with the same width, so that the row's height can be split into its
        // text and its fixed parts.
        const double text =
            TweetContentHeightCaculator::plainTextHeightForTweet(tweet, c.textWidth);
        EXPECT_GT(text, 0) << c.device;
        EXPECT_EQ(HomeTimelineRateCell::cellHeightForTweet(tweet, c.width, 0), text + c.fixedList)
            << c.device;
        // Asking for the row height also leaves the height of the text on the tweet, where layout
        // can find it.
        EXPECT_EQ(tweet->originalTweetHeight(), text) << c.device;
        EXPECT_EQ(HomeTimelineRateCell::cellHeightForTweet(tweet, c.width, 1), c.detail)
            << c.device;
        // The third argument selects the style: 0 is the list row, 1 the detail head. An unknown
        // style such as 5 yields height 0.
        EXPECT_EQ(HomeTimelineRateCell::cellHeightForTweet(tweet, c.width, 5), 0) << c.device;
    }
}

TEST(RateRow, FillsStarsTextAndCardAndReportsTheLargeCardsBook) {
    Device phone("phone");
    // A review without a rating shows 0 stars. A deleted post shows the notice and 0 stars
    // although its body still says 5, and its card gets no book.
    const struct {
        QVariantMap body;
        bool deleted;
        const char* text;
        double stars;
    } cases[] = {
        {{{QStringLiteral("content"), utf8("好")}, {QStringLiteral("rating"), 3}},
         false,
         "写了书评｜好",
         3},
        {{{QStringLiteral("content"), utf8("没打分")}}, false, "写了书评｜没打分", 0},
        // Server markup in a review is shown as its text.
        {{{QStringLiteral("content"), utf8("<p>好书<b>一本</b></p>")},
          {QStringLiteral("rating"), 2}},
         false,
         "写了书评｜好书一本",
         2},
        {{{QStringLiteral("content"), utf8("x")}, {QStringLiteral("rating"), 5}},
         true,
         "动态已删除",
         0},
    };
    for (const auto& c : cases) {
        const auto tweet = reviewPost(c.body);
        tweet->setIsDeleted(c.deleted);
        HomeTimelineRateCell cell(320, QString::fromLatin1(HomeTimelineRateCell::kIdentifier), 0);
        // The frame uses the calculated height, so layout is checked under the size a list would
        // give the row.
        cell.setFrame(QRectF(0, 0, 320, HomeTimelineRateCell::cellHeightForTweet(tweet, 320, 0)));
        cell.setTweet(tweet);
        cell.layoutIfNeeded();
        EXPECT_EQ(cell.reviewView()->text(), utf8(c.text));
        EXPECT_EQ(cell.rateView()->rate(), c.stars) << c.text;
        EXPECT_EQ(cell.bookView()->book() != nullptr, !c.deleted) << c.text;
        EXPECT_EQ(cell.bookView()->bookViewTweetType(), TweetBookView::TypeSmall);
        if (!c.deleted) {
            // In a review row the stars and text come below the card and touch it without a gap.
            EXPECT_EQ(cell.rateAndReviewContainer()->frame().top(),
                      cell.bookView()->frame().bottom());
        }
    }

    const auto tweet = reviewPost({{QStringLiteral("content"), utf8("好")}});
    // Style 1 builds another set of views: there is no review view, so reviewView() is null, and
    // the card is the large one.
    HomeTimelineRateCell head(320, QString::fromLatin1(HomeTimelineRateCell::kIdentifier), 1);
    head.setTweet(tweet);
    BookTaps taps;
    head.setDelegate(&taps);
    EXPECT_EQ(head.reviewView(), nullptr);
    EXPECT_EQ(head.bookView()->bookViewTweetType(), TweetBookView::TypeLarge);
    // The handler is called directly, so this part needs no window, frame or layout. The delegate
    // must get the card as sender and the tweet's own book.
    head.onBookLinkBtnPressed(head.bookView());
    ASSERT_EQ(taps.books.size(), 1u);
    EXPECT_EQ(taps.senders[0], head.bookView());
    EXPECT_EQ(taps.books[0], tweet->book());
}

TEST(NoteRow, NotesShowTheirLineUnderlinesOnlyThePassage) {
    // A note shows its own line and the bare passage. An underline has no line of its own, so that
    // view is hidden and the passage carries the words 做了划线 in front. A deleted underline brings
    // the line view back to show the notice.
    const struct {
        const char* device;
        double width;
        qint32 type;
        bool deleted;
        const char* line;
        bool lineShown;
        const char* passage;
    } cases[] = {
        {"phone", 320, RXTweetInfo::TypeNote, false, "写了笔记｜想了很久", true, "那一段话"},
        {"phone", 320, RXTweetInfo::TypeUnderline, false, "", false, "做了划线｜那一段话"},
        {"phone", 320, RXTweetInfo::TypeUnderline, true, "动态已删除", true, ""},
        {"tablet", 512, RXTweetInfo::TypeNote, false, "写了笔记｜想了很久", true, "那一段话"},
    };
    for (const auto& c : cases) {
        Device device(c.device);
        auto note = std::make_shared<BookNoteItem>();
        note->setDigest(utf8("那一段话"));
        note->setNoteContent(utf8("想了很久"));
        auto tweet = RXTweetInfo::initWithGuid(QStringLiteral("n"));
        tweet->setType(c.type);
        // The post carries the note as wrapped text in its content, so the row has to unwrap it to
        // reach the digest and the note's words.
        tweet->setContent(platform::Codable::wrap(note));
        tweet->setUser(RXUser::initWithUserInfoDict(
            {{QStringLiteral("id"), 3}, {QStringLiteral("name"), QStringLiteral("读者")}}));
        tweet->setBook(book(7, "活着", "余华"));
        tweet->setIsDeleted(c.deleted);
        const double i = QEBConstants::cellInterval();
        const double a = QEBConstants::avatarWidthInList();
        const double width = c.width - QEBConstants::contentLeftMarginInTweet() -
                             QEBConstants::contentRightMarginInTweet();
        // This call must come before the sum below, which reads originalTweetHeight: the call is
        // what fills it.
        const double height = HomeTimelineNoteCell::cellHeightForTweet(tweet, c.width, 0);
        const double passage =
            BookDigestView::heightForText(HomeTimelineNoteCell::passageForTweet(*tweet), width,
                                          QEBConstants::avatarFontSize(), 4);
        // The last interval is the gap between passage and card. On the phone the fixed part is 4
        // * 6 + 112 + 44 = 180, to which the avatar, the line and the passage are added. The
        // deleted post follows the same sum, so it still reserves the card's height.
        EXPECT_EQ(height, 3 * i + a + tweet->originalTweetHeight() + passage + i +
                              TweetBookView::viewHeight() + 44)
            << c.line;
        // The detail head has no toolbar and uses the large card. A note gets one interval more
        // than an underline.
        EXPECT_EQ(HomeTimelineNoteCell::cellHeightForTweet(tweet, c.width, 1),
                  2 * i + a + (c.type == RXTweetInfo::TypeNote ? i : 0) +
                      TweetBookView::largeViewHeight());

        HomeTimelineNoteCell cell(c.width, QString::fromLatin1(HomeTimelineNoteCell::kIdentifier),
                                  0);
        cell.setFrame(QRectF(0, 0, c.width, height));
        cell.setTweet(tweet);
        cell.layoutIfNeeded();
        EXPECT_EQ(!cell.noteContentView()->isHidden(), c.lineShown) << c.line;
        if (c.lineShown) {
            EXPECT_EQ(cell.noteContentView()->text(), utf8(c.line));
        }
        // For a deleted post the passage text is not checked, but its position below still is.
        if (!c.deleted) {
            EXPECT_EQ(cell.digestView()->label()->text(), utf8(c.passage)) << c.line;
        }
        // This also holds when the line view is hidden, so a hidden line must still get a frame
        // whose bottom edge is right.
        EXPECT_EQ(cell.digestView()->frame().top(), cell.noteContentView()->frame().bottom());
        EXPECT_EQ(cell.bookView()->frame().top(), cell.digestView()->frame().bottom() + i);
    }
}

TEST(BookShareRow, ShowsTheShareOverTheCardOnBothDevices) {
    const struct {
        const char* device;
        double width;
        bool deleted;
        const char* line;
    } cases[] = {
        {"phone", 320, false, "分享了书籍｜推荐给大家"},
        {"phone", 320, true, "动态已删除"},
        {"tablet", 512, false, "分享了书籍｜推荐给大家"},
    };
    for (const auto& c : cases) {
        Device device(c.device);
        auto tweet = reviewPost({{QStringLiteral("content"), utf8("推荐给大家")}});
        // reviewPost made this a review, so the type must be changed before any height is asked
        // for.
        tweet->setType(RXTweetInfo::TypeBookShare);
        tweet->setIsDeleted(c.deleted);
        const double i = QEBConstants::cellInterval();
        const double a = QEBConstants::avatarWidthInList();
        const double height = HomeTimelineBookCell::cellHeightForTweet(tweet, c.width, 0);
        // This covers the deleted post too: its notice takes up height like ordinary text.
        EXPECT_GT(tweet->originalTweetHeight(), 0);
        // Fixed parts besides the avatar and the text are 24 + 112 + 44 = 180 on the phone and 32
        // + 164 + 44 = 240 on the tablet. A deleted share keeps the space of its card although no
        // book is set.
        EXPECT_EQ(height,
                  4 * i + a + tweet->originalTweetHeight() + TweetBookView::viewHeight() + 44)
            << c.device;
        // The detail head drops the text and the 44 of the toolbar and has the large card in place
        // of the small one.
        EXPECT_EQ(HomeTimelineBookCell::cellHeightForTweet(tweet, c.width, 1),
                  4 * i + a + TweetBookView::largeViewHeight());
        HomeTimelineBookCell cell(c.width, QString::fromLatin1(HomeTimelineBookCell::kIdentifier),
                                  0);
        cell.setFrame(QRectF(0, 0, c.width, height));
        cell.setTweet(tweet);
        cell.layoutIfNeeded();
        EXPECT_EQ(cell.shareContentView()->text(), utf8(c.line));
        EXPECT_EQ(cell.bookView()->book() != nullptr, !c.deleted);
        // Here the card stands below the text with one interval between them, the reverse of the
        // review row, where the text follows the card.
        EXPECT_EQ(cell.bookView()->frame().top(), cell.shareContentView()->frame().bottom() + i);
    }
}

} // namespace postbookcardtest
