// Publishing from the new-post composer against the store server: the length checks and the
// text as sent, photos uploaded once each (a failed one again, at most three passes), the post
// with the photos in strip order, failures with and without a draft, text edited while photos
// go up, photos the album lost, and the post going on under a picker but not after closing.

#include "tests/community/newpost/NewPostTestSupport.h"

#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/data/TweetDraftInfo.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/util/NSStringMD5.h"
#include "src/util/UIDeviceAddition.h"

#include "platform/components/ImageCache.h"
#include "platform/views/Application.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationItem.h"

#include "tests/support/ClockedWait.h"

namespace addnewtweetvctest {
namespace {

using namespace newposttest;

// Counts the composer's reports of a finished post. The tests declare it ahead of the
// ShownComposer, so it is destroyed after the composer that was given its address.
struct Added : AddNewTweetDelegate {
    int posts = 0;
    void onDidAddNewTweet() override { ++posts; }
};

// Fixture for publishing: a reader is signed in before each test, and the helpers judge the
// outcome from three places, which are the window's dialogs, the stored drafts and the server's
// request log. The log and the fault queue live on the server, not in a composer, so a test that
// loops over cases has to clear or use up what an earlier case left.
class AddNewTweetVCTest : public NewPostTest {
protected:
    void SetUp() override {
        NewPostTest::SetUp();
        signIn(name(QStringLiteral("me")));
    }
    // The titles of the dialogs over the window now.
    static QStringList dialogs(const ShownComposer& shown) {
        QStringList titles;
        // Only direct subviews of the window are searched, and titles come in subview order. Two
        // dialogs shown together give two entries, which lets a test insist on exactly one.
        for (platform::View* view : shown.window->subviews()) {
            if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                titles << toast->title();
            }
        }
        return titles;
    }
    static bool publishEnabled(const ShownComposer& shown) {
        // A composer without a right bar button counts as not enabled, so a true result means the
        // button is there and can be tapped.
        platform::BarButtonItem* item = shown.composer->navigationItem()->rightBarButtonItem();
        return item && item->isEnabled();
    }
    static std::shared_ptr<TweetDraftInfo> draftWithContent(const QString& content) {
        // The match is on the whole content and the first hit wins, so a test looking for its own
        // draft needs a text no other draft has. The looping tests append the case name for this,
        // as in "kept time-out".
        for (const auto& draft : RXDBManager::sharedInstance().tweetDrafts()) {
            if (draft->content() == content) {
                return draft;
            }
        }
        return nullptr;
    }
    // Queues `times` refusals of the next uploads.
    void refuseUploads(int times) {
        // A failed ASSERT here leaves only this helper; the calling test records the failure and
        // goes on.
        ASSERT_TRUE(server().queueFault(
            {{QStringLiteral("path"), QString::fromLatin1(AddNewTweetVC::kUploadPath)},
             {QStringLiteral("kind"), QStringLiteral("code")},
             {QStringLiteral("code"), QStringLiteral("5")},
             {QStringLiteral("times"), QString::number(times)}}));
    }
    void hold(const char* path) {
        // The next request to `path` stays unanswered until releaseHeld() is called. Call this
        // before the action that sends the request, and use waitHeld() afterwards to know that the
        // request has arrived.
        ASSERT_TRUE(server().queueFault({{QStringLiteral("path"), QString::fromLatin1(path)},
                                         {QStringLiteral("kind"), QStringLiteral("hold")}}));
    }
    // The address each photo was stored under, by the file name its upload carried.
    QMap<QString, QString> uploadedByFileName() const {
        QMap<QString, QString> addresses;
        for (const QVariant& entry : server().requestLog()) {
            const QVariantMap map = entry.toMap();
            // Only uploads answered with code 0 count. A refused attempt carries the same file
            // name as its retry but stored nothing, so it must not supply an address.
            if (map.value(QStringLiteral("path")).toString() ==
                    QLatin1String(AddNewTweetVC::kUploadPath) &&
                map.value(QStringLiteral("code")).toInt() == 0) {
                addresses.insert(map.value(QStringLiteral("fileName")).toString(),
                                 map.value(QStringLiteral("url")).toString());
            }
        }
        return addresses;
    }
    static QString fileNameOf(const WVAsset& asset) {
        // Builds the name the composer is expected to give a photo's upload: the MD5 of
        // identifier, "&" and device id, plus ".jpg". If the composer's naming changes, this has
        // to change with it, or lookups in uploadedByFileName() find nothing and give empty
        // addresses.
        return NSStringMD5::MD5String(asset.identifier() + QStringLiteral("&") +
                                      UIDeviceAddition::openUDID()) +
               QStringLiteral(".jpg");
    }
    static QStringList imageURLs(const QVariantMap& post) {
        QStringList urls;
        // The addresses travel as one JSON text inside the field, not as a list, so they are
        // parsed here. Their order is kept because the strip-order test compares it.
        for (const QVariant& url : platform::Json::parseArray(
                                       post.value(QStringLiteral("image_urls")).toString().toUtf8())
                                       .value) {
            urls << url.toString();
        }
        return urls;
    }
    // Waits for what follows the server's answers (the composer closing, dialogs), moving the
    // test clock on while no request is on its way.
    static bool waitFor(const std::function<bool()>& done) {
        return testsupport::waitUntilWithClock(
            done,
            [] {
                // The clock moves before events are processed, so whatever falls due through the
                // step can already run in the same turn, before `done` is asked again.
                testsupport::testClock().advance(20);
                testsupport::processEvents();
            },
            30000);
    }
};

TEST_F(AddNewTweetVCTest, TheTextIsCheckedAndSentAsPrepared) {
    struct Case {
        const char* name;
        QString typed;
        const char* hud; // "" when the post goes
        // The expected content as the server receives it, trimmed and escaped; left empty in the
        // refused cases, where it is not read.
        QString sent;
    };
    // The limit is inclusive: 3000 characters pass and 3001 are one too many. It applies to the
    // escaped text, where each "&" becomes the five characters of "&amp;", so 601 of them make
    // 3005 and the message names an excess of 5.
    const Case cases[] = {
        {"3000", QString(3000, QLatin1Char('x')), "", QString(3000, QLatin1Char('x'))},
        {"3001", QString(3001, QLatin1Char('x')), "最多只能输入3000字，已超出1字", {}},
        {"blanks", QStringLiteral("  \n \n "), "请至少输入1个字", {}},
        {"blank lines around", QStringLiteral("\n\n读书\n \n"), "", QStringLiteral("读书")},
        {"markup typed", QStringLiteral("<b>&"), "", QStringLiteral("&lt;b&gt;&amp;")},
        // Escapes count: 600 ampersands are 3000 characters as sent.
        {"escapes counted", QString(601, QLatin1Char('&')), "最多只能输入3000字，已超出5字", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a refused case would find the post of an earlier successful case in
        // lastPost() and fail.
        server().clearRequestLog();
        Added added;
        ShownComposer shown;
        shown.composer->setDelegate(&added);
        shown.composer->textInput()->setText(c.typed);
        shown.composer->publishTweet();
        if (*c.hud != '\0') {
            // The message is read straight after publishTweet(), with no wait, so the length check
            // has to answer within the call. The settling that follows gives a wrongly sent post
            // time to reach the log before its absence is checked.
            EXPECT_EQ(hudText(), utf8(c.hud));
            settle(200);
            EXPECT_TRUE(lastPost().isEmpty());
            EXPECT_FALSE(shown.closed());
            continue;
        }
        // The composer closes only once its post has succeeded, so after this wait both the
        // delegate call and the logged post can be read.
        ASSERT_TRUE(waitFor([&] { return shown.closed(); }));
        EXPECT_EQ(added.posts, 1);
        const QVariantMap post = lastPost();
        EXPECT_EQ(post.value(QStringLiteral("content")).toString(), c.sent);
        // No photos, no mentions: none of their keys.
        EXPECT_FALSE(post.contains(QStringLiteral("image_urls")));
        EXPECT_FALSE(post.contains(QStringLiteral("book_ids")));
        EXPECT_FALSE(post.contains(QStringLiteral("at_user_ids")));
    }
}

TEST_F(AddNewTweetVCTest, MentionsAreSentAsLinksAndIdsAndCountWithTheirMarkup) {
    auto book = std::make_shared<BookModel>();
    // With a book id of 0, the expected link and book_ids carry the paper book id, 77, instead.
    book->setBookID(0);
    book->setPaperBookId(77);
    // The angle brackets in the title show that a title is escaped inside its link, while the
    // link's own markup goes out as it is.
    book->setTitle(utf8("论语<注>"));
    auto user = RXUser::initWithUserID(2001);
    user->setNickName(utf8("林秋读书"));
    {
        Added added;
        ShownComposer shown;
        shown.composer->setDelegate(&added);
        RXTweetTextView* input = shown.composer->textInput();
        input->setText(utf8("推荐 "));
        // "推荐 " is three characters long, so this puts the caret at its end, and the book lands
        // after the typed words.
        input->setSelectedRange(platform::TextRange{3, 0});
        shown.composer->didSelectBook(book);
        // The caret is put at the end again so that the user's mention follows the book's.
        input->setSelectedRange(platform::TextRange{input->text().size(), 0});
        shown.composer->didSelectUser(user);
        shown.composer->publishTweet();
        ASSERT_TRUE(waitFor([&] { return shown.closed(); }));
        const QVariantMap post = lastPost();
        // A book is written out as a link, whereas a user stays plain "@" and nickname with the id
        // only in at_user_ids. The space before "@" is not typed by the test; it comes with the
        // picks.
        EXPECT_EQ(post.value(QStringLiteral("content")).toString(),
                  utf8("推荐 <a href='/books/more/77'>《论语&lt;注&gt;》</a> @林秋读书"));
        EXPECT_EQ(post.value(QStringLiteral("book_ids")).toString(), QStringLiteral("77"));
        EXPECT_EQ(post.value(QStringLiteral("at_user_ids")).toString(), QStringLiteral("2001"));
    }
    // A text that reads under 3000 characters is refused once its mention is written out.
    ShownComposer shown;
    RXTweetTextView* input = shown.composer->textInput();
    // Chosen so that only the markup passes the limit: the book's link as sent is 42 characters
    // long, and 2980 + 42 = 3022.
    input->setText(QString(2980, QLatin1Char('x')));
    input->setSelectedRange(platform::TextRange{input->text().size(), 0});
    shown.composer->didSelectBook(book);
    ASSERT_LT(input->text().trimmed().size(), 3000);
    // The excess is taken from tweetContent(), the outgoing form, rather than from the visible
    // text. The assertions around it make sure that the visible text alone would have passed and
    // that there is an excess to report.
    const int excess = int(shown.composer->tweetContent().size()) - 3000;
    ASSERT_GT(excess, 0);
    shown.composer->publishTweet();
    EXPECT_EQ(hudText(), utf8("最多只能输入3000字，已超出") + QString::number(excess) + utf8("字"));
}

TEST_F(AddNewTweetVCTest, AFailedUploadIsSentAgainAloneAndThePhotosKeepTheStripsOrder) {
    Added added;
    ShownComposer shown;
    shown.composer->setDelegate(&added);
    const auto first = shown.addPhoto(addAlbumPhoto(QStringLiteral("first.png")));
    const auto second = shown.addPhoto(addAlbumPhoto(QStringLiteral("second.png")));
    shown.composer->textInput()->setText(QStringLiteral("two photos"));
    // A single refusal is queued, so whichever upload meets it first fails and the other succeeds.
    // The checks below hold in either case.
    refuseUploads(1);
    shown.composer->publishTweet();
    ASSERT_TRUE(waitFor([&] { return shown.closed(); }));
    EXPECT_EQ(added.posts, 1);
    // Two in the first pass, the refused one again in the second.
    EXPECT_EQ(uploadCount(), 3);
    const QMap<QString, QString> stored = uploadedByFileName();
    // The expected list is built from file names, not from the order of uploads. If the first
    // photo is refused, it is stored after the second, yet its address must still come first in
    // the post.
    EXPECT_EQ(imageURLs(lastPost()),
              (QStringList{stored.value(fileNameOf(*first)), stored.value(fileNameOf(*second))}));
    EXPECT_EQ(first->uploadStatus(), WVAsset::Uploaded);
    EXPECT_EQ(second->uploadStatus(), WVAsset::Uploaded);
}

TEST_F(AddNewTweetVCTest, ThreeFailedPassesEndWithADialogAndNoDraft) {
    struct Case {
        const char* name;
        platform::Reachability::Status network;
        const char* title;
    };
    const Case cases[] = {
        {"reachable", platform::Reachability::Status::ReachableViaWiFi, "图片上传失败"},
        {"unreachable", platform::Reachability::Status::NotReachable, "亲,网络不给力哟～"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The upload count below is for this case alone; without clearing, the second case would
        // see six.
        server().clearRequestLog();
        // The override decides only which dialog is expected. The uploads still reach the server
        // in both cases, as the count of three shows.
        platform::Reachability::shared().setOverride(c.network);
        ShownComposer shown;
        const auto photo = shown.addPhoto(addAlbumPhoto(QStringLiteral("refused.png")));
        const QString typed = QStringLiteral("refused ") + utf8(c.name);
        shown.composer->textInput()->setText(typed);
        // One photo over three passes uses up exactly three refusals. A fourth pass would meet no
        // fault, succeed and send the post, which the checks below would catch.
        refuseUploads(3);
        shown.composer->publishTweet();
        ASSERT_TRUE(waitFor([&] { return dialogs(shown).contains(utf8(c.title)); }));
        EXPECT_EQ(uploadCount(), 3);
        EXPECT_TRUE(lastPost().isEmpty());
        EXPECT_FALSE(shown.closed());
        EXPECT_TRUE(publishEnabled(shown));
        EXPECT_EQ(photo->uploadStatus(), WVAsset::Failed);
        // A draft is not expected here, because no post was sent that could have been lost; the
        // text and the photo are still in the open composer.
        EXPECT_EQ(draftWithContent(typed), nullptr);
        // Restores the network state so that the unreachable case does not carry over into later
        // tests.
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
    }
}

TEST_F(AddNewTweetVCTest, APostThatMayBeLostIsKeptAsADraft) {
    struct Case {
        const char* name;
        const char* kind;
        // The full title where the case fixes it; when empty, only the ending about the saved
        // draft is checked.
        QString title;
    };
    const Case cases[] = {
        {"time-out", "hold", utf8("亲,网络不给力,发布失败") + utf8("，已保存该动态至草稿箱")},
        {"not json", "nonjson", {}},
        {"dropped", "drop", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownComposer shown;
        const QString typed = QStringLiteral("kept ") + utf8(c.name);
        shown.composer->textInput()->setText(typed);
        // Every attempt of a dropped send is cut off (the transport tries again).
        const bool drop = QByteArray(c.kind) == "drop";
        ASSERT_TRUE(server().queueFault(
            {{QStringLiteral("path"), QString::fromLatin1(AddNewTweetVC::kPublishPath)},
             {QStringLiteral("kind"), QString::fromLatin1(c.kind)},
             {QStringLiteral("times"), drop ? QStringLiteral("8") : QStringLiteral("1")}}));
        shown.composer->publishTweet();
        if (QByteArray(c.kind) == "hold") {
            // The held post gets no answer, so the clock is run on until the request gives up by
            // itself.
            settle(61000);
        }
        // The draft is waited for first, and the settling after it lets the dialog appear before
        // the dialogs are counted.
        ASSERT_TRUE(waitFor([&] { return draftWithContent(typed) != nullptr; }));
        settle();
        const QStringList shownDialogs = dialogs(shown);
        ASSERT_EQ(shownDialogs.size(), 1);
        EXPECT_TRUE(shownDialogs.first().endsWith(utf8("，已保存该动态至草稿箱")));
        if (!c.title.isEmpty()) {
            EXPECT_EQ(shownDialogs.first(), c.title);
        }
        EXPECT_FALSE(shown.closed());
        EXPECT_TRUE(publishEnabled(shown));
        EXPECT_TRUE(shown.composer->navigationItem()->prompt().startsWith(utf8("草稿已于 ")));
        server().releaseHeld();
        // The drops the attempts left over go before the next case posts.
        for (int n = 0; drop && n < 8; ++n) {
            // Each send that fails uses up drops still queued for this path. The first answer with
            // code 0 means none are left, so the loop ends early; eight rounds are enough for the
            // eight queued.
            if (ask(RXRequest::POST, QString::fromLatin1(AddNewTweetVC::kPublishPath),
                    {{QStringLiteral("content"), QStringLiteral("drained")}})
                    .code == 0) {
                break;
            }
        }
    }
}

// An answer with an error code is a definite no, unlike a time-out or a dropped connection, so
// nothing may be lost and no draft is needed. The text and photo stay in the composer for another
// try.
TEST_F(AddNewTweetVCTest, ARefusedPostShowsTheServersMessageAndKeepsNoDraft) {
    ShownComposer shown;
    const auto photo = shown.addPhoto(addAlbumPhoto(QStringLiteral("kept.png")));
    shown.composer->textInput()->setText(QStringLiteral("refused post"));
    ASSERT_TRUE(server().queueFault(
        {{QStringLiteral("path"), QString::fromLatin1(AddNewTweetVC::kPublishPath)},
         {QStringLiteral("kind"), QStringLiteral("code")},
         {QStringLiteral("code"), QStringLiteral("7")},
         {QStringLiteral("message"), utf8("内容不合适")}}));
    shown.composer->publishTweet();
    ASSERT_TRUE(waitFor([&] { return hudText() == utf8("内容不合适"); }));
    EXPECT_FALSE(shown.closed());
    EXPECT_TRUE(publishEnabled(shown));
    EXPECT_EQ(shown.composer->textInput()->text(), QStringLiteral("refused post"));
    EXPECT_EQ(shown.strip()->assetsArray().size(), 1u);
    EXPECT_EQ(draftWithContent(QStringLiteral("refused post")), nullptr);
    // The next try sends the photo's address again without uploading it again.
    shown.composer->publishTweet();
    ASSERT_TRUE(waitFor([&] { return shown.closed(); }));
    // The log is not cleared between the two tries, so this one upload covers both.
    EXPECT_EQ(uploadCount(), 1);
    EXPECT_EQ(imageURLs(lastPost()).size(), 1);
    EXPECT_EQ(photo->uploadStatus(), WVAsset::Uploaded);
}

TEST_F(AddNewTweetVCTest, TextEditedWhilePhotosGoUpIsNotSentUntilTheNextTap) {
    ShownComposer shown;
    shown.addPhoto(addAlbumPhoto(QStringLiteral("edited.png")));
    shown.composer->textInput()->setText(QStringLiteral("first words"));
    // Holding the upload keeps the first tap unfinished while the text is changed. The hold has to
    // be in place before publishing, or the post could go out with the first words.
    hold(AddNewTweetVC::kUploadPath);
    shown.composer->publishTweet();
    shown.composer->textInput()->setText(QStringLiteral("second words"));
    ASSERT_TRUE(waitHeld());
    server().releaseHeld();
    // When the uploads end and the text no longer matches what was tapped, the composer only
    // reports that the photos are up and enables publishing again.
    ASSERT_TRUE(waitFor([&] { return hudText() == utf8("图片上传已完成！"); }));
    EXPECT_TRUE(lastPost().isEmpty());
    EXPECT_TRUE(publishEnabled(shown));
    shown.composer->publishTweet();
    ASSERT_TRUE(waitFor([&] { return shown.closed(); }));
    // The second tap sends only the post, because the photo kept its address from the first.
    EXPECT_EQ(uploadCount(), 1);
    EXPECT_EQ(lastPost().value(QStringLiteral("content")).toString(),
              QStringLiteral("second words"));
    EXPECT_EQ(imageURLs(lastPost()).size(), 1);
}

TEST_F(AddNewTweetVCTest, PhotosTheAlbumLostGoWhenCachedAndKeepTheDraftWhenNot) {
    // A copy in the image cache, as a draft's save keeps one, then the album loses the photo.
    const QUrl cachedURL = addAlbumPhoto(QStringLiteral("cached.png"));
    {
        // This composer serves only to read the photo once, which leaves a copy in the image
        // cache; the block closes it before the album file is removed.
        ShownComposer first;
        bool kept = false;
        first.composer->fetchImageWithAssetURL(
            cachedURL, [&kept](const QByteArray&, const NetError&) { kept = true; });
        ASSERT_TRUE(waitFor([&] { return kept; }));
    }
    ASSERT_TRUE(QFile::remove(cachedURL.toLocalFile()));
    // This address never had a file behind it, so neither the album nor the cache can supply the
    // photo.
    const QUrl goneURL = platform::PhotoBrowserAlbum::assetURLForPath(
        QDir(platform::PhotoBrowserAlbum::directory()).filePath(QStringLiteral("never.png")));

    auto* cached = new AddNewTweetVC();
    // The photos are handed over before the composer is shown, the way a draft is opened.
    cached->setupSelectedImages({cachedURL.toString()});
    ShownComposer withCopy(cached);
    ASSERT_EQ(withCopy.strip()->assetsArray().size(), 1u);
    // The draft's photo shows once read, without a reload.
    ASSERT_TRUE(waitFor([&] { return !withCopy.strip()->assetsArray()[0]->photo().isNull(); }));
    cached->textInput()->setText(QStringLiteral("from the cache"));
    cached->publishTweet();
    ASSERT_TRUE(waitFor([&] { return withCopy.closed(); }));
    EXPECT_EQ(uploadCount(), 1);
    EXPECT_EQ(imageURLs(lastPost()).size(), 1);

    // Clears the first composer's upload and post, so that the zero count and the empty post below
    // speak for the lost photo alone.
    server().clearRequestLog();
    auto* lost = new AddNewTweetVC();
    lost->setupSelectedImages({goneURL.toString()});
    ShownComposer withoutCopy(lost);
    lost->textInput()->setText(QStringLiteral("photo lost"));
    lost->publishTweet();
    ASSERT_TRUE(waitFor([&] { return hudText() == utf8("image not found"); }));
    EXPECT_EQ(uploadCount(), 0);
    EXPECT_TRUE(lastPost().isEmpty());
    EXPECT_FALSE(withoutCopy.closed());
    const auto draft = draftWithContent(QStringLiteral("photo lost"));
    ASSERT_NE(draft, nullptr);
    // The draft keeps the photo's address even though nothing could be read from it.
    EXPECT_EQ(draft->imageAssetURLs(), QStringList{goneURL.toString()});
}

TEST_F(AddNewTweetVCTest, DraftsAreKeptOnTheBackgroundAndGoWhenPublished) {
    Added added;
    ShownComposer shown;
    shown.composer->setDelegate(&added);
    shown.addPhoto(addAlbumPhoto(QStringLiteral("draft.png")));
    shown.composer->textInput()->setText(QStringLiteral("kept for later"));
    EXPECT_TRUE(shown.composer->needSaveContent());
    // The notification is posted by hand, and the draft is looked up on the next statement without
    // a wait, so the save has to finish within the call.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(platform::Application::kDidEnterBackgroundNotification), nullptr);
    const auto draft = draftWithContent(QStringLiteral("kept for later"));
    ASSERT_NE(draft, nullptr);
    EXPECT_EQ(draft->draftType(), TweetDraftInfo::TypePost);
    EXPECT_EQ(draft->imageAssetURLs().size(), 1);
    // The composer takes over the draft's guid. This is what makes the later save overwrite the
    // same entry and lets publishing remove it.
    EXPECT_EQ(shown.composer->draftGuid(), draft->guid());
    EXPECT_FALSE(shown.composer->needSaveContent());
    // A second save writes the same draft.
    shown.composer->textInput()->setText(QStringLiteral("kept for later, edited"));
    EXPECT_TRUE(shown.composer->needSaveContent());
    shown.composer->saveContent();
    EXPECT_EQ(RXDBManager::sharedInstance().draftWithGUID(draft->guid())->content(),
              QStringLiteral("kept for later, edited"));
    shown.composer->publishTweet();
    ASSERT_TRUE(waitFor([&] { return shown.closed(); }));
    EXPECT_EQ(added.posts, 1);
    // The draft object is still held here, so its guid can be used to show that the stored entry
    // has gone.
    EXPECT_EQ(RXDBManager::sharedInstance().draftWithGUID(draft->guid()), nullptr);
}

TEST_F(AddNewTweetVCTest, ClosingStopsUploadsButAPickerOverThePostDoesNot) {
    {
        ShownComposer shown;
        shown.addPhoto(addAlbumPhoto(QStringLiteral("closing.png")));
        shown.composer->textInput()->setText(QStringLiteral("closed early"));
        hold(AddNewTweetVC::kUploadPath);
        shown.composer->publishTweet();
        ASSERT_TRUE(waitHeld());
        EXPECT_EQ(shown.composer->runningUploadCount(), 1);
        shown.root->dismissViewControllerAnimated(false);
        settle(600);
        // After closing, the composer may already be destroyed or still be alive; if alive, it
        // must have no upload running.
        EXPECT_TRUE(!shown.composer || shown.composer->runningUploadCount() == 0);
        // The server now answers the upload of a composer that was closed. The settling gives a
        // post time to appear, and none may.
        server().releaseHeld();
        settle(600);
        EXPECT_TRUE(lastPost().isEmpty());
    }
    // On a pad the test ends here, and the picker half below is not run.
    if (platform::DeviceProfile::current().isPad()) {
        return;
    }
    Added added;
    ShownComposer shown;
    shown.composer->setDelegate(&added);
    shown.composer->textInput()->setText(QStringLiteral("under a picker"));
    // This time the post itself is held, not an upload, so the page is pushed while the post is on
    // its way.
    hold(AddNewTweetVC::kPublishPath);
    shown.composer->publishTweet();
    ASSERT_NE(shown.composer->request(), nullptr);
    ASSERT_TRUE(waitHeld());
    // A page on top hides the composer much as closing does, but the composer stays in the
    // navigation, and its request has to survive.
    shown.composer->navigationController()->pushViewController(new platform::ViewController(),
                                                               false);
    settle(600);
    EXPECT_NE(shown.composer->request(), nullptr);
    server().releaseHeld();
    // The answer arrives with the other page still on top, and the composer must nevertheless
    // close and tell its delegate once.
    ASSERT_TRUE(waitFor([&] { return shown.closed(); }));
    EXPECT_EQ(added.posts, 1);
}

} // namespace
} // namespace addnewtweetvctest
