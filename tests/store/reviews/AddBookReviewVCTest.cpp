// Writing a review against the store server: the length rules counted without the outer
// blanks while the text goes out as typed, the stars (none refused, the minimum by a touch left
// of them), share mode without a rating, a printed-only book, the post read back as a review,
// the points and share hooks after a post, a transport failure kept as a draft, a reopened
// draft deleted by its post, drafts replaced in place, the book strip and the book picker.

#include "src/store/reviews/AddBookReviewVC.h"
#include "src/store/BookCommentInfo.h"
#include "src/store/BookCommentListDao.h"
#include "src/store/ZOZuruRateDelegate.h"
#include "src/store/reviews/BookInfoView.h"

#include "src/app/ShellManagers.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/data/TweetDraftInfo.h"
#include "src/data/UserPinProvider.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Window.h"

#include "tests/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace reviewcomposertest {

using storetest::text;

// Whatever asks the installed UserPinProvider gets one fixed pin and a signed-in state, so no test
// depends on a real login on the client side.
struct Reader : UserPinProvider {
    explicit Reader(QString pin)
        : pin(std::move(pin)) {}
    QString currentUserPin() const override { return pin; }
    bool isLoggedIn() const override { return true; }
    QString pin;
};

// Records the points claimed and the shares offered after a post.
struct Managers : ShellManagers {
    // Ids are kept in call order and compared as a whole list, so a second claim for the same post
    // would fail a test as well as a missing one.
    QList<qint64> scored;
    QList<std::shared_ptr<RXTweetInfo>> shared;
    void commentGetScoreWith(qint64 bookId) override { scored.append(bookId); }
    void alertShareWithTweet(const std::shared_ptr<RXTweetInfo>& tweet, QObject*) override {
        shared.append(tweet);
    }
};

// Plays the screen that opened the composer. It keeps the reported books by shared pointer, so a
// test can still read them once the composer has closed.
struct Opener : QObject, ZOZuruRateDelegate {
    QList<std::shared_ptr<BookModel>> rated;
    void onDidRateBook(const std::shared_ptr<BookModel>& book) override { rated.append(book); }
};

// Presents a composer, inside a navigation controller, over an empty root controller, so that
// closing it shows as the root having nothing presented. The composer is handed over as a raw
// pointer and tracked only through a QPointer: once it is deleted the pointer reads null, and
// tests check closed() or the pointer before they use it.
class ComposerStage {
public:
    explicit ComposerStage(AddBookReviewVC* composer)
        : composer(composer) {
        root = new platform::ViewController();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->presentViewController(new platform::NavigationController(composer), false);
        window->layoutIfNeeded();
        testsupport::processEvents();
        // The first pass of events runs what the presentation queued. Moving the test clock then
        // lets timed steps end without real waiting, the next pass delivers their results, and the
        // second layout gives the frames that tests measure.
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
        window->layoutIfNeeded();
    }
    // This body runs before the members are destroyed, so the window still exists while the
    // remaining timers run out. The HUD is shared by the whole process; a message left up here
    // would be read by hudText() in the next stage.
    ~ComposerStage() {
        platform::ProgressHud::dismiss();
        testsupport::testClock().advance(3000);
        testsupport::processEvents();
    }
    // Either sign is enough: the composer object is gone, or it still exists but the root no
    // longer presents anything. The null check comes first, so a deleted composer settles the
    // answer without looking at the root.
    bool closed() const { return !composer || !root->presentedViewController(); }

    // The window is the only member that owns anything. The two QPointers below merely watch their
    // controllers and turn null when those are deleted.
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::ViewController> root;
    QPointer<AddBookReviewVC> composer;
};

// Fixture that puts a signed-in reader, recording managers and an empty draft list in place before
// each test. The provider, the managers and the database are process-wide, so whatever a test
// installs has to be taken out again in TearDown.
class ReviewComposer : public storetest::StoreServerTest {
protected:
    void SetUp() override {
        storetest::StoreServerTest::SetUp();
        // The server and the local provider get the same name, so the posts and the client's own
        // state belong to one reader.
        signIn(QStringLiteral("writer"));
        UserPinProvider::install(std::make_shared<Reader>(QStringLiteral("writer")));
        ShellManagers::install(managers_);
        // Drafts sit in a shared database, and some tests expect the list to be empty or to hold
        // exactly one, so leftovers from earlier tests must go first.
        RXDBManager::sharedInstance().deleteAllTweetDrafts();
        // Done last, so posts() sees only requests the test itself causes. A fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_TRUE(server_.clearRequestLog());
    }
    void TearDown() override {
        // Null takes out this fixture's objects before the base class shuts down, so a later test
        // cannot record into these managers or read this pin.
        ShellManagers::install(nullptr);
        UserPinProvider::install(nullptr);
        storetest::StoreServerTest::TearDown();
    }
    // Builds a local model only; the store learns of a book through addBook. The title and author
    // differ from those the tests give the store, so finding them on screen shows that they came
    // from this model. An id of 0 with a paperId describes a book that exists only in print.
    std::shared_ptr<BookModel> book(qint64 id, qint64 paperId = 0) {
        auto made = std::make_shared<BookModel>();
        made->setBookID(id);
        made->setPaperBookId(paperId);
        made->setTitle(text("被评的书"));
        made->setAuthor(text("某人"));
        return made;
    }
    // The "/book_comments" posts the server saw: their form fields.
    QList<QVariantMap> posts() {
        QList<QVariantMap> found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap call = entry.toMap();
            // Matching the end of the path leaves room for any prefix in front of the resource.
            // Only the path is compared, so a request of any HTTP method to it would count as a
            // post.
            if (call.value(QStringLiteral("path"))
                    .toString()
                    .endsWith(QLatin1String(AddBookReviewVC::kResource))) {
                found << call.value(QStringLiteral("fields")).toMap();
            }
        }
        return found;
    }
    // Publishes and waits for the post to end (the screen closes, or the HUD shows an error).
    bool publishAndWait(ComposerStage& stage) {
        stage.composer->publish();
        // closed() is tested first, so the composer is dereferenced only while it lives. A refusal
        // made before any request, such as a text that is too short, meets the second condition at
        // once; a running post meets it only when its request is gone and the bar item is enabled
        // again.
        const bool ended = testsupport::waitUntil(
            [&stage] {
                return stage.closed() ||
                       (stage.composer->request() == nullptr &&
                        stage.composer->navigationItem()->rightBarButtonItem()->isEnabled());
            },
            15000);
        // A closing screen slides away.
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
        // Tells only whether the wait met its condition in time. A refused review also gives true,
        // so callers check closed(), the HUD or posts() to learn how it ended.
        return ended;
    }
    // The reviews the store now serves for an e-book (or a printed book).
    QList<std::shared_ptr<BookCommentInfo>> reviewsOf(qint64 id, bool paper = false) {
        // Reads the reviews back through the app's own list object, with a single fetch. One page
        // is enough here because no test in this fixture posts more than one review.
        auto dao = paper ? BookCommentListDao::initWithPaperBookId(id)
                         : BookCommentListDao::initWithEbookId(id);
        storetest::Reports owner;
        dao->setDelegate(&owner);
        dao->fetchData();
        // A fatal assertion cannot be used in a function that returns a value, so after a timeout
        // the method goes on and returns whatever has been loaded.
        EXPECT_TRUE(owner.waitFor(1));
        return dao->comments();
    }
    // A hidden HUD gives an empty string, so a status text left over from an earlier message is
    // not taken for one on screen.
    static QString hudText() {
        return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                                  : QString();
    }

    // The test and ShellManagers share this one object, so the lists can be read directly after a
    // post. Each test gets a new fixture object and so starts with empty lists.
    std::shared_ptr<Managers> managers_ = std::make_shared<Managers>();
};

struct LengthCase {
    int length;        // characters between the blanks
    const char* error; // null: posted
};

class ReviewLengths : public ReviewComposer, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(ReviewLengths, CountedWithoutTheOuterBlanksAndPostedAsTyped) {
    const qint64 id = addBook(text("书"), text("作者"));
    ComposerStage stage(new AddBookReviewVC(book(id), 4));
    // Three blank characters stand on either side. With length 4 the field holds 10 characters and
    // is still refused as too short; with 2000 it holds 2006 and is posted; with 2003 it holds
    // 2009 and the message speaks of 3 too many, not 9.
    const QString typed =
        QStringLiteral("  \n") + QString(GetParam().length, QChar(u'评')) + QStringLiteral(" \n ");
    stage.composer->textInput()->setText(typed);
    ASSERT_TRUE(publishAndWait(stage));
    if (GetParam().error) {
        EXPECT_EQ(hudText(), text(GetParam().error));
        EXPECT_TRUE(posts().isEmpty());
        EXPECT_FALSE(stage.closed());
        EXPECT_EQ(stage.composer->textInput()->text(), typed) << "the text stays";
        return;
    }
    EXPECT_TRUE(stage.closed());
    const QList<QVariantMap> sent = posts();
    ASSERT_EQ(sent.size(), 1);
    // Compared with the untrimmed text: the blanks are left out of the count but not out of the
    // post.
    EXPECT_EQ(sent.front().value(QStringLiteral("book_comment[content]")).toString(), typed);
    EXPECT_EQ(sent.front().value(QStringLiteral("book_comment[rating]")).toString(),
              QStringLiteral("4"));
    EXPECT_EQ(sent.front().value(QStringLiteral("book_comment[book_id]")).toString(),
              QString::number(id));
    // Nobody is mentioned and no journey link is set, so these fields must be absent altogether,
    // not sent empty.
    EXPECT_FALSE(sent.front().contains(QStringLiteral("at_user_ids")));
    EXPECT_FALSE(sent.front().contains(QStringLiteral("book_comment[reading_data_url]")));
    const auto stored = reviewsOf(id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front()->score(), 4.f);
    // Both sides are trimmed, so the check holds whether or not the outer blanks survive the way
    // through the store.
    EXPECT_EQ(stored.front()->plainContent().trimmed(), typed.trimmed());
    EXPECT_EQ(managers_->scored, QList<qint64>{id});
    ASSERT_EQ(managers_->shared.size(), 1);
    // The shared tweet carries its content as JSON text, so it is parsed before the review's text
    // and rating are compared.
    const auto content =
        platform::Json::parseObject(managers_->shared.front()->content().toString().toUtf8());
    EXPECT_EQ(content.value.value(QStringLiteral("content")).toString(), typed);
    EXPECT_EQ(content.value.value(QStringLiteral("rating")).toDouble(), 4);
    EXPECT_EQ(managers_->shared.front()->type(), 1);
}

// The values sit at the limits: 4 is one short of the minimum, 5 and 2000 are the shortest and
// longest texts accepted, and 2003 is over by a number that must appear in the message.
INSTANTIATE_TEST_SUITE_P(Lengths, ReviewLengths,
                         ::testing::Values(LengthCase{4, "请至少输入5个字"}, LengthCase{5, nullptr},
                                           LengthCase{2000, nullptr},
                                           LengthCase{2003, "最多只能输入2000字，已超出3字"}));

TEST_F(ReviewComposer, StarsAreNeededToReviewButNotToShare) {
    const qint64 id = addBook(text("书"), text("作者"));
    {
        // A rating of 0 means that no stars have been given. The text is nine characters long, so
        // only the missing stars can hold this review back. The block ends the first stage, HUD
        // included, before the share screen is shown.
        ComposerStage stage(new AddBookReviewVC(book(id), 0));
        EXPECT_EQ(stage.composer->rateValueLbl()->text(), text("轻按评分"));
        stage.composer->textInput()->setText(text("一本好书，值得一读"));
        ASSERT_TRUE(publishAndWait(stage));
        EXPECT_EQ(hudText(), text("要选择评分哦"));
        EXPECT_TRUE(posts().isEmpty());
    }
    // Declared before the stage, so it is destroyed after it; the composer is given its address
    // and must not outlive it.
    Opener opener;
    auto share = AddBookReviewVC::initWithBookToShare(book(id));
    share->setDelegate(&opener);
    // release() gives up ownership, as the stage passes the raw pointer on to the navigation
    // controller.
    ComposerStage stage(share.release());
    EXPECT_EQ(stage.composer->title(), text("分享"));
    EXPECT_EQ(stage.composer->ratingController(), nullptr);
    EXPECT_EQ(stage.composer->textInput()->placeholder(), text("写一段分享的理由吧"));
    // Without the keyboard the bar with the book strip keeps to the bottom of the view, also
    // when a prompt over the title makes the view shorter.
    ASSERT_TRUE(stage.composer->textInput()->resignFirstResponder());
    // Lets the keyboard's departure finish before the bar is measured; the prompt is set only
    // afterwards, so the frame checked below belongs to the shorter view.
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    stage.composer->navigationItem()->setPrompt(text("草稿"));
    stage.window->layoutIfNeeded();
    EXPECT_EQ(stage.composer->toolBar()->frame().bottom(),
              stage.composer->view()->bounds().bottom());
    stage.composer->textInput()->setText(text("推荐给大家读一读"));
    ASSERT_TRUE(publishAndWait(stage));
    EXPECT_TRUE(stage.closed());
    const QList<QVariantMap> sent = posts();
    ASSERT_EQ(sent.size(), 1);
    // Without stars the field is left out, not sent as 0. The store then serves the review with a
    // score of 0, as checked below.
    EXPECT_FALSE(sent.front().contains(QStringLiteral("book_comment[rating]")));
    ASSERT_EQ(opener.rated.size(), 1);
    EXPECT_EQ(opener.rated.front()->bookID(), id);
    const auto stored = reviewsOf(id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front()->score(), 0.f);
}

TEST_F(ReviewComposer, OneStarReadsItsWordsAndIsPosted) {
    const qint64 id = addBook(text("书"), text("作者"));
    ComposerStage stage(new AddBookReviewVC(book(id), 0));
    platform::StarRatingView* stars = stage.composer->ratingController();
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->rate(), 0) << "no stars until the reader gives some";
    // Sets the rate from code; the label's words and colour must follow, just as they do for a
    // touch.
    stars->setRate(1);
    EXPECT_EQ(stage.composer->rateValueLbl()->text(), text("不知所云"));
    EXPECT_EQ(stage.composer->rateValueLbl()->textColor(), QColor(51, 51, 51));
    stage.composer->textInput()->setText(text("不太看得懂这本书"));
    ASSERT_TRUE(publishAndWait(stage));
    ASSERT_EQ(posts().size(), 1);
    // The rating goes out as a whole number, "1" and not "1.0".
    EXPECT_EQ(posts().front().value(QStringLiteral("book_comment[rating]")).toString(),
              QStringLiteral("1"));
}

// Covers the path from a real touch through the window to the rate and its label, which the tests
// that call setRate or pass a rating leave out.
TEST_F(ReviewComposer, ATapOnTheStarsRatesTheBook) {
    const qint64 id = addBook(text("书"), text("作者"));
    ComposerStage stage(new AddBookReviewVC(book(id), 0));
    platform::StarRatingView* stars = stage.composer->ratingController();
    ASSERT_NE(stars, nullptr);
    // The stars are centred, so a tap on their middle gives the third of five.
    platform::EventInjector(stage.window.get()).tapView(stars);
    testsupport::processEvents();
    EXPECT_EQ(stars->rate(), 3);
    EXPECT_EQ(stage.composer->rateValueLbl()->text(), text("马马虎虎"));
}

TEST_F(ReviewComposer, APrintedOnlyBookPostsItsPrintedId) {
    const qint64 id = addBook(text("书"), text("作者"));
    // The offset keeps the printed id apart from the e-book id, so a post that used the wrong one
    // could not pass.
    const qint64 paper = id + 700000;
    setPaperBook(id, paper);
    // With the e-book id at 0 the printed id takes its place in the same book_id field. The two
    // reads at the end show that the store files the review under the printed edition and not
    // under the e-book.
    ComposerStage stage(new AddBookReviewVC(book(0, paper), 5));
    stage.composer->textInput()->setText(text("纸书印得很好看"));
    ASSERT_TRUE(publishAndWait(stage));
    EXPECT_TRUE(stage.closed());
    ASSERT_EQ(posts().size(), 1);
    EXPECT_EQ(posts().front().value(QStringLiteral("book_comment[book_id]")).toString(),
              QString::number(paper));
    EXPECT_EQ(reviewsOf(paper, true).size(), 1);
    EXPECT_TRUE(reviewsOf(id).isEmpty());
}

TEST_F(ReviewComposer, ATransportFailureKeepsTheReviewAsADraft) {
    const qint64 id = addBook(text("书"), text("作者"));
    ASSERT_TRUE(server_.queueFault(
        {{QStringLiteral("path"), QString::fromLatin1(AddBookReviewVC::kResource)},
         {QStringLiteral("kind"), QStringLiteral("drop")},
         // Every attempt fails: the network layer sends a request again on a dropped
         // connection.
         {QStringLiteral("times"), QStringLiteral("8")}}));
    auto* composer = new AddBookReviewVC(book(id), 3);
    composer->setJourneyLink(QStringLiteral("/books/%1/users/9/reading_data").arg(id));
    ComposerStage stage(composer);
    stage.composer->textInput()->setText(text("  断网时写下的书评  "));
    ASSERT_TRUE(publishAndWait(stage));
    // Fatal, because everything below dereferences the composer, which has to stay open after a
    // failed post.
    ASSERT_NE(stage.composer, nullptr);
    EXPECT_FALSE(stage.closed());
    ASSERT_FALSE(stage.composer->draftGuid().isEmpty());
    const auto draft = RXDBManager::sharedInstance().draftWithGUID(stage.composer->draftGuid());
    ASSERT_NE(draft, nullptr);
    EXPECT_EQ(draft->draftType(), TweetDraftInfo::TypeReview);
    // Unlike a post, the draft holds the text without its outer blanks: two were typed on each
    // side and none is kept.
    EXPECT_EQ(draft->content(), text("断网时写下的书评"));
    EXPECT_FLOAT_EQ(float(draft->commentRaing()), 3.f);
    ASSERT_NE(draft->toCommentBook(), nullptr);
    EXPECT_EQ(draft->toCommentBook()->bookID(), id);
    EXPECT_EQ(draft->journeyLink(), QStringLiteral("/books/%1/users/9/reading_data").arg(id));
    // Only the start of the notice is compared, since what follows depends on when the draft was
    // saved.
    EXPECT_TRUE(stage.composer->navigationItem()->prompt().startsWith(text("草稿已于 ")));
    // The fault names only the post's path, so this read gets through even if some of the eight
    // drops are still queued.
    EXPECT_TRUE(reviewsOf(id).isEmpty()) << "nothing reached the store";

    // Saving again while editing replaces the same draft.
    stage.composer->textInput()->setText(text("断网时写下的书评，又改了改"));
    stage.composer->saveContent();
    const auto drafts = RXDBManager::sharedInstance().tweetDrafts();
    // One entry holding the new text shows that the second save went to the guid the composer
    // already had, instead of adding a draft.
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts.front()->content(), text("断网时写下的书评，又改了改"));
}

TEST_F(ReviewComposer, AReopenedDraftIsDeletedByItsPost) {
    const qint64 id = addBook(text("书"), text("作者"));
    auto draft = std::make_shared<TweetDraftInfo>();
    draft->setDraftType(TweetDraftInfo::TypeReview);
    draft->setContent(text("上次没写完的书评"));
    draft->setToCommentBook(book(id));
    RXDBManager::sharedInstance().saveTweetDraftToDisk(draft);

    auto* composer = new AddBookReviewVC(book(id), 2);
    // The guid ties the composer to the stored draft, so its post knows which one to delete. It is
    // set together with the text before the screen is shown, and that text becomes the state
    // against which needSaveContent() looks for changes.
    composer->setDraftGuid(draft->guid());
    composer->setWithContent(draft->content());
    ComposerStage stage(composer);
    EXPECT_EQ(stage.composer->title(), text("被评的书"));
    EXPECT_EQ(stage.composer->textInput()->text(), text("上次没写完的书评"));
    EXPECT_FALSE(stage.composer->needSaveContent()) << "nothing changed since the draft";
    stage.composer->textInput()->setText(text("上次没写完的书评，今天写完了"));
    EXPECT_TRUE(stage.composer->needSaveContent());
    ASSERT_TRUE(publishAndWait(stage));
    EXPECT_TRUE(stage.closed());
    EXPECT_EQ(RXDBManager::sharedInstance().draftWithGUID(draft->guid()), nullptr);
    EXPECT_TRUE(RXDBManager::sharedInstance().tweetDrafts().empty());
}

TEST_F(ReviewComposer, AServerRefusalKeepsTheTextWithoutADraft) {
    const qint64 id = addBook(text("书"), text("作者"));
    // This fault answers with an error code and a message, so the connection itself works. That is
    // the difference from the dropped connection above: the server has judged the text, so it
    // stays in the field but no draft is saved.
    ASSERT_TRUE(server_.queueFault(
        {{QStringLiteral("path"), QString::fromLatin1(AddBookReviewVC::kResource)},
         {QStringLiteral("kind"), QStringLiteral("code")},
         {QStringLiteral("code"), QStringLiteral("1")},
         {QStringLiteral("message"), text("内容不合规")}}));
    ComposerStage stage(new AddBookReviewVC(book(id), 5));
    stage.composer->textInput()->setText(text("一段会被拒绝的书评"));
    ASSERT_TRUE(publishAndWait(stage));
    EXPECT_FALSE(stage.closed());
    EXPECT_EQ(hudText(), text("内容不合规"));
    EXPECT_TRUE(stage.composer->draftGuid().isEmpty());
    EXPECT_TRUE(RXDBManager::sharedInstance().tweetDrafts().empty());
    // Points are claimed only for a review the server has accepted.
    EXPECT_TRUE(managers_->scored.isEmpty());
}

TEST_F(ReviewComposer, WithoutABookThePickerComesFirst) {
    auto* composer = new AddBookReviewVC(nullptr, 0);
    ComposerStage stage(composer);
    platform::NavigationController* navigation = composer->navigationController();
    // The composer stays at the bottom of the stack with the picker on top, so popping the picker
    // uncovers it.
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController()->objectName(),
              QStringLiteral("InsertMentionBookViewController"));
    // Read as a Qt property, because the picker's own type is not included here. False means the
    // reader cannot go back to a composer that has no book.
    EXPECT_FALSE(navigation->topViewController()->property("canGoBack").toBool());
    EXPECT_EQ(navigation->topViewController()->title(), text("选一本想评的书"));
    EXPECT_FALSE(composer->navigationItem()->rightBarButtonItem()->isEnabled());
    EXPECT_FALSE(composer->needSaveContent());

    // Stands for the picker's report of a choice. The call does not remove the picker, so the test
    // pops it itself.
    composer->didSelectBook(book(42));
    navigation->popViewControllerAnimated(false);
    testsupport::processEvents();
    ASSERT_NE(composer->toRateBook(), nullptr);
    EXPECT_EQ(composer->toRateBook()->bookID(), 42);
    EXPECT_TRUE(composer->navigationItem()->rightBarButtonItem()->isEnabled());
    EXPECT_EQ(composer->title(), platform::localizedString(text("Review")));
    ASSERT_NE(composer->bookInfoView(), nullptr);
    EXPECT_EQ(composer->bookInfoView()->titleLbl()->text(), text("被评的书"));
    // With the book set, a second pick is a mention in the text.
    auto other = book(43);
    other->setTitle(text("另一本"));
    composer->didSelectBook(other);
    // Only the first pick sets the book to review. The second leaves id 42 in place and puts the
    // other title in the text, in book title marks and followed by a blank.
    EXPECT_EQ(composer->toRateBook()->bookID(), 42);
    EXPECT_EQ(composer->textInput()->text(), text("《另一本》 "));
}

TEST_F(ReviewComposer, TheBookStripHasNoHeightOnTheSmallestScreen) {
    {
        // The override lasts until the end of this block, so the sizes checked after it are those
        // of the normal device.
        const platform::DeviceProfile::Override small(QStringLiteral("phone-small"));
        EXPECT_EQ(BookInfoView::bookInfoViewHight(), 0);
        BookInfoView strip(QRectF(0, 0, 320, 0));
        strip.setBookInfo(book(1));
        // With no height there is nothing to show, so setBookInfo leaves the labels unfilled even
        // though the book has a title.
        EXPECT_TRUE(strip.titleLbl()->text().isEmpty());
    }
    EXPECT_EQ(BookInfoView::bookInfoViewHight(), 76);
    const qint64 id = addBook(text("书"), text("作者"));
    ComposerStage stage(new AddBookReviewVC(book(id), 0));
    BookInfoView* strip = stage.composer->bookInfoView();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(stage.composer->toolBarAccessoryView(), strip);
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    EXPECT_EQ(strip->frame().height(), 76);
    // The strip is part of the bar: 76 for the strip and 44 for the row of buttons give 120.
    EXPECT_EQ(stage.composer->toolBar()->frame().height(), 76 + 44);
    EXPECT_EQ(strip->titleLbl()->text(), text("被评的书"));
    EXPECT_EQ(strip->authorLbl()->text(), text("某人"));
}

} // namespace reviewcomposertest
