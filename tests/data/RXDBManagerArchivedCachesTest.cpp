// The archived cache files of the community screens: timeline and cursors, enterprise
// information, recent mentions, search keywords, push history, drafts and splash entries.

#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include "src/data/BookModel.h"
#include "src/data/MicroblogLogOutProvider.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/data/TweetDraftInfo.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QNetworkCookie>

#include <gtest/gtest.h>

namespace rxdbmanagerarchivedcachestest {

using namespace datatest;

namespace {

// Only joins the path and creates nothing, so tests that write an archive themselves make the
// caches directory first.
QString cache(const QString& name) {
    return platform::Paths::caches() + u'/' + name;
}

// A file that is missing or cannot be opened gives the same empty result as an empty file, so
// callers check existence separately where the difference matters.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The assertion leaves only this helper, not the test that called it. The file is closed when the
// function returns, so the bytes can be read right afterwards.
void writeBytes(const QString& path, const QByteArray& bytes) {
    platform::Paths::ensureDirectory(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

std::shared_ptr<RXTweetInfo> tweet(const QString& guid) {
    return RXTweetInfo::initWithGuid(guid);
}

// The nickname follows from the id, user 8 being "u8", so a test can check that more than the id
// survives storage.
std::shared_ptr<RXUser> user(qint64 id) {
    auto made = RXUser::initWithUserID(id);
    made->setNickName(QStringLiteral("u%1").arg(id));
    return made;
}

std::shared_ptr<BookModel> book(qint64 id) {
    auto made = std::make_shared<BookModel>();
    made->setBookID(id);
    return made;
}

// Ids keep the order of the list, so one comparison covers membership, order and length together.
std::vector<qint64> userIDs(const std::vector<std::shared_ptr<RXUser>>& users) {
    std::vector<qint64> ids;
    for (const auto& one : users) {
        ids.push_back(one->userID());
    }
    return ids;
}

QStringList guids(const RXDBManager::TweetDrafts& drafts) {
    QStringList out;
    for (const auto& draft : drafts) {
        out << draft->guid();
    }
    return out;
}

std::shared_ptr<TweetDraftInfo> draft(const QString& guid, const QString& content) {
    auto made = std::make_shared<TweetDraftInfo>();
    made->setGuid(guid);
    made->setContent(content);
    return made;
}

// Stands in for the log-out service and only counts calls, so a test can tell one log-out from
// none or two.
class MicroblogServices : public MicroblogLogOutProvider {
public:
    void logOutMicroblog() override { ++logOuts; }
    int logOuts = 0;
};

// Notifications of one name, by their user info.
class Posted {
public:
    // The callback holds a pointer to this object, so the object has to stay at its address while
    // it observes. Build it before the action under test, because notifications posted earlier are
    // not recorded.
    explicit Posted(const char* name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromUtf8(name), nullptr,
              [this](const platform::Notification& note) { infos.append(note.userInfo); })) {}
    QList<QVariantMap> infos;

private:
    // Declared after infos, so the list exists before the observer is registered, and the token is
    // released while the list is still there.
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token_;
};

} // namespace

TEST(RXDBManagerArchivedCaches, SavingAnEmptyTimelineDeletesItsFile) {
    // The spelling "cahce" is part of the name on disk. The path is written out here so that a
    // change of name, which would orphan files already stored, makes the test fail.
    const QString file = cache(QStringLiteral("v2.friendsTweets.cahce"));
    manager().saveFriendTweetsToCached({tweet(QStringLiteral("a")), tweet(QStringLiteral("b"))});
    ASSERT_TRUE(QFileInfo::exists(file));
    const auto read = manager().cachedFriendTweets();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1]->guid(), QStringLiteral("b"));

    // Saving an empty list removes the file and does not write an empty archive, and reading
    // afterwards still gives an empty list.
    manager().saveFriendTweetsToCached({});
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(manager().cachedFriendTweets().empty());
}

TEST(RXDBManagerArchivedCaches, ATimelineEndsAtItsFirstDictionary) {
    RXTweetInfo::registerForArchiving();
    // The archive is written directly because it holds a mix the save method does not take: posts
    // with a plain dictionary between them. Reading stops at the dictionary, so posts 1 and 2 are
    // kept and post 3 is lost although it is well formed.
    const QVariantList list{platform::Codable::wrap(tweet(QStringLiteral("1"))),
                            platform::Codable::wrap(tweet(QStringLiteral("2"))),
                            QVariantMap{{QStringLiteral("guid"), QStringLiteral("x")}},
                            platform::Codable::wrap(tweet(QStringLiteral("3")))};
    platform::Paths::ensureDirectory(platform::Paths::caches());
    ASSERT_TRUE(platform::KeyedArchiver::archiveRootObject(
        list, cache(QStringLiteral("v2.friendsTweets.cahce"))));
    const auto read = manager().cachedFriendTweets();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->guid(), QStringLiteral("1"));
    EXPECT_EQ(read[1]->guid(), QStringLiteral("2"));
}

TEST(RXDBManagerArchivedCaches, MissingTruncatedOrCorruptFilesReadAsEmptyLists) {
    manager().saveRemoteCachesNotificationWith({QVariantMap{{QStringLiteral("a"), 1}}});
    manager().addRecentMentionUser(user(1));
    manager().saveTeamInfoModelToCached({std::make_shared<QVTeamInfoModel>()});
    const QString push = cache(QStringLiteral("remoteNotificationHistory.cache"));
    const QString users = cache(QStringLiteral("recentMentionUsers.cache"));
    const QString team = cache(QStringLiteral("v2.qvTeamInfoModel.cahce"));
    // Each file must exist before it is damaged; with a wrong path the checks below would pass
    // without touching the real cache.
    for (const QString& path : {push, users, team}) {
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    }
    // The arguments are evaluated before writeBytes opens the file and truncates it, so half of
    // the old content is still there to be written back.
    writeBytes(push, bytesOf(push).left(bytesOf(push).size() / 2));
    writeBytes(team, QByteArray("not an archive at all"));
    QFile::remove(users);

    // The entries saved above are gone once their files are damaged, so these two reads depend on
    // the file and not on a copy in memory. The timeline was not saved in this test and covers the
    // case of a missing file.
    EXPECT_TRUE(manager().getRemoteNotificationCaches().isEmpty());
    EXPECT_TRUE(manager().cachedTeamInfoModel().empty());
    EXPECT_TRUE(manager().cachedFriendTweets().empty());
}

TEST(RXDBManagerArchivedCaches, EnterpriseInformationRoundTripsAndClearsWithTheTimeline) {
    auto team = std::make_shared<QVTeamInfoModel>();
    team->setCompanyId(77);
    team->setCompanyShort(QStringLiteral("短"));
    manager().saveTeamInfoModelToCached({team});
    manager().saveFriendTweetsToCached({tweet(QStringLiteral("a"))});
    manager().addRecentMentionUser(user(1));
    const auto read = manager().cachedTeamInfoModel();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->companyId(), 77);
    EXPECT_EQ(read[0]->companyShort(), QStringLiteral("短"));

    // Clearing the timeline takes the enterprise information with it but leaves the recent
    // mentions, which have a file and a clearing call of their own.
    manager().clearAllFriendTweetsCashe();
    EXPECT_TRUE(manager().cachedTeamInfoModel().empty());
    EXPECT_TRUE(manager().cachedFriendTweets().empty());
    EXPECT_TRUE(QFileInfo::exists(cache(QStringLiteral("recentMentionUsers.cache"))));

    // Saved again so that the separate clearing call has something to remove; the call above had
    // already emptied this cache.
    manager().saveTeamInfoModelToCached({team});
    manager().clearTeamInfoModelCache();
    EXPECT_TRUE(manager().cachedTeamInfoModel().empty());
}

TEST(RXDBManagerArchivedCaches, TimelineCursorsKeepTheRecommendCursorWhenNoneIsGiven) {
    manager().saveTimelineSinceGuid(QStringLiteral("s1"), QStringLiteral("b1"),
                                    QStringLiteral("r1"));
    EXPECT_EQ(manager().timelineSinceGuid(), QStringLiteral("s1"));
    EXPECT_EQ(manager().timelineBeforeGuid(), QStringLiteral("b1"));

    // The same call treats its arguments differently: a null since cursor replaces s1 and reads as
    // empty, while an empty recommend cursor leaves r1 in place.
    manager().saveTimelineSinceGuid(QString(), QStringLiteral("b2"), QStringLiteral(""));
    EXPECT_TRUE(manager().timelineSinceGuid().isEmpty());
    EXPECT_EQ(manager().timelineBeforeGuid(), QStringLiteral("b2"));
    EXPECT_EQ(manager().timelineRecommendGuid(), QStringLiteral("r1"));

    manager().setTimelineSinceGuid(QStringLiteral("s3"));
    // The single setter ignores a null cursor and keeps s3, unlike the combined save above, which
    // clears it. Code that wants an empty cursor has to use the combined save or
    // clearTimelineGuid.
    manager().setTimelineSinceGuid(QString());
    EXPECT_EQ(manager().timelineSinceGuid(), QStringLiteral("s3"));
    manager().clearTimelineGuid();
    EXPECT_TRUE(manager().timelineSinceGuid().isEmpty());
    EXPECT_TRUE(manager().timelineBeforeGuid().isEmpty());
    // Clearing removes the since and before cursors only, so the recommend cursor survives.
    EXPECT_EQ(manager().timelineRecommendGuid(), QStringLiteral("r1"));
}

TEST(RXDBManagerArchivedCaches, RecentMentionsKeepFourUniqueNewestFirst) {
    const QString file = cache(QStringLiteral("recentMentionUsers.cache"));
    for (qint64 id : {1, 2, 3, 4}) {
        manager().addRecentMentionUser(user(id));
    }
    EXPECT_EQ(userIDs(manager().cachedRecentMentions()), (std::vector<qint64>{4, 3, 2, 1}));
    // These bytes are used only to show, further down, that the file had content before it was
    // removed.
    const QByteArray before = bytesOf(file);
    // With the file gone, any write would bring it back, so its absence after the next call proves
    // that nothing was written. The list itself still answers from memory.
    QFile::remove(file);

    // A user already there changes neither the order nor the file.
    manager().addRecentMentionUser(user(2));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(userIDs(manager().cachedRecentMentions()), (std::vector<qint64>{4, 3, 2, 1}));

    manager().addRecentMentionUser(user(5));
    // The list holds four, so adding 5 at the front pushes out 1, the oldest.
    EXPECT_EQ(userIDs(manager().cachedRecentMentions()), (std::vector<qint64>{5, 4, 3, 2}));
    EXPECT_FALSE(before.isEmpty());

    // Books follow the same rule as users: the second 10 is ignored and does not move to the
    // front, which leaves 11 and then 10.
    for (qint64 id : {10, 11, 10}) {
        manager().addRecentMentionZOZuru(book(id));
    }
    const auto books = manager().cachedRecentMentionBooks();
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[0]->bookID(), 11);

    manager().clearRecentMentions();
    EXPECT_TRUE(manager().cachedRecentMentions().empty());
    EXPECT_TRUE(manager().cachedRecentMentionBooks().empty());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(RXDBManagerArchivedCaches, StoredMentionsAreReadBackByANewRun) {
    manager().addRecentMentionUser(user(8));
    // The class is registered before the archive is opened, since this test goes past the manager
    // and decodes the file itself. Asking the manager could hide a failed write behind its copy in
    // memory.
    RXUser::registerForArchiving();
    const QVariant root = platform::KeyedUnarchiver::unarchiveObjectWithFile(
        cache(QStringLiteral("recentMentionUsers.cache")));
    const auto users = platform::Codable::unwrapList<RXUser>(root);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0]->userID(), 8);
    EXPECT_EQ(users[0]->nickName(), QStringLiteral("u8"));
}

TEST(RXDBManagerArchivedCaches, TheMergedHistoryMovesRepeatsToTheFrontAndKeepsEight) {
    setCurrentUserPin(QStringLiteral("alice"));
    for (int i = 1; i <= 8; ++i) {
        manager().addAllTimelineSearchKeywords(QStringLiteral("k%1").arg(i));
    }
    // Here a repeat does move, unlike in the recent mentions: k8 to k1 becomes k3, k8, k7, k6, k5,
    // k4, k2, k1, still eight entries.
    manager().addAllTimelineSearchKeywords(QStringLiteral("k3"));
    QStringList expected{QStringLiteral("k3"), QStringLiteral("k8"), QStringLiteral("k7"),
                         QStringLiteral("k6"), QStringLiteral("k5"), QStringLiteral("k4"),
                         QStringLiteral("k2"), QStringLiteral("k1")};
    EXPECT_EQ(manager().cachedAllTimelineSearchKeywords(), expected);

    manager().addAllTimelineSearchKeywords(QStringLiteral("k9"));
    // The new word goes in front and the ninth entry, k1, falls off the end.
    expected.prepend(QStringLiteral("k9"));
    expected.removeLast();
    EXPECT_EQ(manager().cachedAllTimelineSearchKeywords(), expected);

    // A new login reads the file back.
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("QVMsgUserLoginSuccess"));
    // The list in memory has to be dropped as well, or the comparison would not show that the file
    // holds the same order.
    manager().clearTimelineSearchKeyWordInMemory();
    EXPECT_EQ(manager().cachedAllTimelineSearchKeywords(), expected);
}

TEST(RXDBManagerArchivedCaches, WithoutItsFileTheMergedHistoryIsBuiltFromBothListsAndStored) {
    setCurrentUserPin(QStringLiteral("alice"));
    manager().addTimelineSearchUserKeywords(QStringLiteral("B"));
    manager().addTimelineSearchUserKeywords(QStringLiteral("A"));
    manager().addTimelineSearchTweetKeywords(QStringLiteral("C"));
    manager().addTimelineSearchTweetKeywords(QStringLiteral("B"));
    const QString merged = cache(QStringLiteral("timelineAllSearchKeywords+alice.cache"));
    // Adding to the user or post list does not create the merged file, so the read below has to
    // build it.
    ASSERT_FALSE(QFileInfo::exists(merged));

    // Newest first, the user list is A, B and the post list is B, C. The user list comes first and
    // the second B is skipped, which gives A, B, C.
    const QStringList expected{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    EXPECT_EQ(manager().cachedAllTimelineSearchKeywords(), expected);
    EXPECT_TRUE(QFileInfo::exists(merged));
    manager().clearTimelineSearchKeyWordInMemory();
    EXPECT_EQ(manager().cachedAllTimelineSearchKeywords(), expected);
}

TEST(RXDBManagerArchivedCaches, UserAndPostListsKeepThreeAndDeletionsWriteOnlyWhenFound) {
    setCurrentUserPin(QStringLiteral("alice"));
    const QString file = cache(QStringLiteral("timelineSearchUserKeywords+alice.cache"));
    // After a to d the list is d, c, b, since only three are kept and a has dropped out. The final
    // b is already there and changes nothing, unlike in the merged history.
    for (const char* keyword : {"a", "b", "c", "d", "b"}) {
        manager().addTimelineSearchUserKeywords(QString::fromLatin1(keyword));
    }
    EXPECT_EQ(manager().cachedTimelineSearchUserKeywords(),
              (QStringList{QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("b")}));

    // The file is removed so that a write shows up as the file coming back: deleting an unknown
    // word must not write, deleting c must.
    QFile::remove(file);
    manager().deleteTimelineSearchUserKeywords(QStringLiteral("zzz"));
    EXPECT_FALSE(QFileInfo::exists(file));
    manager().deleteTimelineSearchUserKeywords(QStringLiteral("c"));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(manager().cachedTimelineSearchUserKeywords(),
              (QStringList{QStringLiteral("d"), QStringLiteral("b")}));

    manager().addAllTimelineSearchKeywords(QStringLiteral("x"));
    // Despite being called on the merged history, this also empties the list of user keywords.
    manager().deleteAllTimelineSearchKeywords();
    EXPECT_TRUE(manager().cachedTimelineSearchUserKeywords().isEmpty());
    EXPECT_TRUE(manager().cachedAllTimelineSearchKeywords().isEmpty());
}

TEST(RXDBManagerArchivedCaches, KeywordFilesBelongToTheirUserAndClearingTakesOnlyTheCurrentOnes) {
    // With an empty pin the keyword file is still named, with nothing after the plus sign, and the
    // push history has no suffix at all.
    setCurrentUserPin(QStringLiteral(""));
    manager().addTimelineSearchTweetKeywords(QStringLiteral("anon"));
    manager().saveRemoteCachesNotificationWith({QVariantMap{{QStringLiteral("n"), 1}}});
    EXPECT_TRUE(QFileInfo::exists(cache(QStringLiteral("timelineSearchTweetKeywords+.cache"))));
    EXPECT_TRUE(QFileInfo::exists(cache(QStringLiteral("remoteNotificationHistory.cache"))));

    setCurrentUserPin(QStringLiteral("bob"));
    // Keywords are held in memory across a change of pin, so they must be dropped before bob's own
    // file is looked at.
    manager().clearTimelineSearchKeyWordInMemory();
    EXPECT_TRUE(manager().cachedTimelineSearchTweetKeywords().isEmpty());
    EXPECT_TRUE(manager().getRemoteNotificationCaches().isEmpty());
    manager().addTimelineSearchTweetKeywords(QStringLiteral("bob's"));
    manager().saveRemoteCachesNotificationWith({QVariantMap{{QStringLiteral("n"), 2}}});
    // The pin goes after the whole name of the push history, extension included, while keyword
    // files carry it before ".cache". Code that looks for these files by extension would miss this
    // one.
    EXPECT_TRUE(QFileInfo::exists(cache(QStringLiteral("remoteNotificationHistory.cachebob"))));

    // Clearing works on the pin that is current at the time, so bob's file goes and the one of the
    // empty pin stays.
    manager().clearTimelineSearchKeyWordCashe();
    EXPECT_FALSE(QFileInfo::exists(cache(QStringLiteral("timelineSearchTweetKeywords+bob.cache"))));
    EXPECT_TRUE(QFileInfo::exists(cache(QStringLiteral("timelineSearchTweetKeywords+.cache"))));

    // A pin that cannot be part of a file name stores nothing anywhere.
    setCurrentUserPin(QStringLiteral("../evil"));
    manager().clearTimelineSearchKeyWordInMemory();
    manager().addTimelineSearchTweetKeywords(QStringLiteral("k"));
    manager().saveRemoteCachesNotificationWith({QVariantMap{{QStringLiteral("n"), 3}}});
    // Joined in, the pin would give "timelineSearchTweetKeywords+../evil.cache", in which the part
    // before the slash is a folder name. The checks look for that folder in caches and for stray
    // files in the library directory.
    EXPECT_FALSE(QFileInfo::exists(platform::Paths::caches() +
                                   QStringLiteral("/timelineSearchTweetKeywords+..")));
    EXPECT_FALSE(QFileInfo::exists(platform::Paths::library() + QStringLiteral("/evil.cache")));
    EXPECT_FALSE(QFileInfo::exists(platform::Paths::library() + QStringLiteral("/evil")));
}

TEST(RXDBManagerArchivedCaches, ADraftSavedAgainKeepsItsPlaceAndAnnouncesIt) {
    Posted saved(RXDBManager::kDidSaveTweetDraftNotification);
    manager().saveTweetDraftToDisk(draft(QStringLiteral("g1"), QStringLiteral("one")));
    manager().saveTweetDraftToDisk(draft(QStringLiteral("g2"), QStringLiteral("two")));
    // Moves the test clock so that the third save has a time different from the first two;
    // otherwise an old time kept from the first save of g1 would look right.
    testsupport::testClock().advance(5000);
    manager().saveTweetDraftToDisk(draft(QStringLiteral("g1"), QStringLiteral("one again")));

    // Saving g1 again replaces it where it stands, so the drafts keep the order in which they were
    // first saved.
    EXPECT_EQ(guids(manager().tweetDrafts()),
              (QStringList{QStringLiteral("g1"), QStringLiteral("g2")}));
    const auto first = manager().draftWithGUID(QStringLiteral("g1"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->content(), QStringLiteral("one again"));
    EXPECT_EQ(first->savedDt(), testsupport::testClock().now());
    EXPECT_FALSE(manager().draftWithGUID(QStringLiteral("nope")));
    // Three saves give three notifications: replacing a draft is announced just like adding one,
    // and the user info carries its guid.
    ASSERT_EQ(saved.infos.size(), 3);
    TweetDraftInfo::registerForArchiving();
    EXPECT_EQ(saved.infos[2].value(QStringLiteral("draftGuid")).toString(), QStringLiteral("g1"));

    // Decodes the file without the manager, which shows that the second version of g1 is already
    // on disk and not only in memory.
    const auto stored = platform::Codable::unwrapList<TweetDraftInfo>(
        platform::KeyedUnarchiver::unarchiveObjectWithFile(
            cache(QStringLiteral("tweetdraft.cache"))));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]->content(), QStringLiteral("one again"));
    EXPECT_EQ(RXDBManager::idxOfDraft(QStringLiteral("g2"), stored), 1);
    // A missing draft gives kNotFound, so callers must compare with it before using the result as
    // an index.
    EXPECT_EQ(RXDBManager::idxOfDraft(QStringLiteral("g3"), stored), RXDBManager::kNotFound);
}

TEST(RXDBManagerArchivedCaches, DeletingDraftsClearsTheReminderAndAnnouncesKnownOnes) {
    Posted deleted(RXDBManager::kDidDeleteTweetDraftNotification);
    manager().saveTweetDraftToDisk(draft(QStringLiteral("g1"), QStringLiteral("one")));
    manager().saveTweetDraftToDisk(draft(QStringLiteral("g2"), QStringLiteral("two")));
    // The reminder is kept twice, as a flag in the manager and as a stored default for the next
    // start, so the test checks both after each change.
    manager().updateNextAppLanchedShoudNotifyUserDrafts(true);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(
        QStringLiteral("Should notify user drafts when app next launch")));

    // An unknown guid has no effect: no notification, and the reminder stays on.
    manager().deleteTweetDraft(QStringLiteral("unknown"));
    EXPECT_TRUE(deleted.infos.isEmpty());
    EXPECT_TRUE(manager().shouldNotifyDraft());

    // Deleting one known draft switches the reminder off even though g2 is still stored.
    manager().deleteTweetDraft(QStringLiteral("g1"));
    ASSERT_EQ(deleted.infos.size(), 1);
    EXPECT_EQ(deleted.infos[0].value(QStringLiteral("draftGuid")).toString(), QStringLiteral("g1"));
    EXPECT_FALSE(manager().shouldNotifyDraft());
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(
        QStringLiteral("Should notify user drafts when app next launch")));
    EXPECT_EQ(guids(manager().cachedTweetDrafts()), QStringList{QStringLiteral("g2")});

    // Deleting all drafts posts no notification for each one, so the count stays at 1. Observers
    // that follow single deletions are not told about this call.
    manager().deleteAllTweetDrafts();
    EXPECT_TRUE(manager().tweetDrafts().empty());
    EXPECT_EQ(deleted.infos.size(), 1);
    // An invalid variant also converts to an empty list, so this accepts both an empty archive and
    // a missing file.
    EXPECT_TRUE(platform::KeyedUnarchiver::unarchiveObjectWithFile(
                    cache(QStringLiteral("tweetdraft.cache")))
                    .toList()
                    .isEmpty());
}

TEST(RXDBManagerArchivedCaches, StoredDraftsWithoutGuidAreDroppedWhenRead) {
    TweetDraftInfo::registerForArchiving();
    // One guid is empty and one is null; both count as missing. The archive is written directly so
    // that these drafts reach the reading code as stored data.
    const QVariantList list{
        platform::Codable::wrap(draft(QStringLiteral(""), QStringLiteral("x"))),
        platform::Codable::wrap(draft(QStringLiteral("g"), QStringLiteral("y"))),
        platform::Codable::wrap(draft(QString(), QStringLiteral("z")))};
    platform::Paths::ensureDirectory(platform::Paths::caches());
    ASSERT_TRUE(platform::KeyedArchiver::archiveRootObject(
        list, cache(QStringLiteral("tweetdraft.cache"))));
    EXPECT_EQ(guids(manager().tweetDrafts()), QStringList{QStringLiteral("g")});
}

TEST(RXDBManagerArchivedCaches, SplashEntriesShowTheirPicturesWhenOnDisk) {
    // Asked before the file exists, the manager gives no list and a count of 0. That answer must
    // not be remembered, because the file written below has to be found later in the same test.
    EXPECT_FALSE(manager().splashScreens());
    EXPECT_EQ(manager().cachedSplashScreenCount(), 0u);

    // Three kinds of entry: one with an id and a picture, one with an id but no picture, and one
    // with no id at all.
    const QVariantList entries{
        QVariantMap{{QStringLiteral("id"), 12}, {QStringLiteral("url"), QStringLiteral("u")}},
        QVariantMap{{QStringLiteral("id"), 13}},
        QVariantMap{{QStringLiteral("url"), QStringLiteral("no id")}}};
    platform::Paths::ensureDirectory(platform::Paths::caches());
    ASSERT_TRUE(platform::KeyedArchiver::archiveRootObject(
        entries, cache(QStringLiteral("splashScreen.cache"))));
    // A picture is stored under the bare id, here 12, with no extension. The folder spelling
    // "splahscreens" is the name used on disk.
    const QString picture =
        platform::Paths::privateDocuments() + QStringLiteral("/splahscreens/image/12");
    writeBytes(picture, "png");

    // A failed read is tried again.
    EXPECT_EQ(manager().cachedSplashScreenCount(), 3u);
    const auto first = manager().toShowSplashScreen(0);
    ASSERT_TRUE(first);
    // The stored entry has no "local" key; it is added on reading because the picture exists.
    // Entry 13 has no file and so gets no such key.
    EXPECT_EQ(first->value(QStringLiteral("local")).toString(), picture);
    EXPECT_EQ(first->value(QStringLiteral("url")).toString(), QStringLiteral("u"));
    const auto second = manager().toShowSplashScreen(1);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->contains(QStringLiteral("local")));
    // Valid positions are 0 to 2, and one past the end gives null.
    EXPECT_FALSE(manager().toShowSplashScreen(3));

    // Only entries whose picture is on disk are listed, which leaves one of the three.
    const QVariantList downloaded = manager().downloadedSplashScreens();
    ASSERT_EQ(downloaded.size(), 1);
    EXPECT_EQ(downloaded[0].toMap().value(QStringLiteral("local")).toString(), picture);

    manager().clearCachedSplashScreens();
    EXPECT_FALSE(QFileInfo::exists(picture));
    EXPECT_FALSE(QFileInfo::exists(cache(QStringLiteral("splashScreen.cache"))));
    EXPECT_FALSE(manager().splashScreens());
}

TEST(RXDBManagerArchivedCaches, ASplashIdNeverNamesAFileOutsideThePictures) {
    // The first id leads two levels up from the picture folder, into privateDocuments; the second
    // names the folder above, which exists but is no picture.
    const QVariantList entries{
        QVariantMap{{QStringLiteral("id"), QStringLiteral("../../zozuru.sqlite")}},
        QVariantMap{{QStringLiteral("id"), QStringLiteral("..")}}};
    platform::Paths::ensureDirectory(platform::Paths::caches());
    ASSERT_TRUE(platform::KeyedArchiver::archiveRootObject(
        entries, cache(QStringLiteral("splashScreen.cache"))));
    // The folder must exist for paths that climb out of it to resolve; without it the ids would
    // find nothing for an unrelated reason.
    platform::Paths::ensureDirectory(platform::Paths::privateDocuments() +
                                     QStringLiteral("/splahscreens/image"));
    // The database file has to be present, or the missing "local" key below could simply mean that
    // there was no file.
    ASSERT_TRUE(QFileInfo::exists(manager().dbFilePath()));

    EXPECT_TRUE(manager().downloadedSplashScreens().isEmpty());
    // The entry itself is still returned; it only goes without a picture path.
    const auto first = manager().toShowSplashScreen(0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->contains(QStringLiteral("local")));
}

TEST(RXDBManagerArchivedCaches, ClearingTheStoreCacheEmptiesButKeepsItsFolder) {
    const QString store = cache(QStringLiteral("myCache/PermanentStore"));
    // One file directly in the store, one in a subfolder and one beside the store, so the test
    // sees both that clearing goes deep and that it stops at the store's own folder.
    writeBytes(store + QStringLiteral("/a"), "1");
    writeBytes(store + QStringLiteral("/sub/b"), "2");
    writeBytes(cache(QStringLiteral("myCache/other")), "3");
    manager().clearCachedOfBookStore();
    EXPECT_TRUE(QDir(store).exists());
    // Hidden entries are counted too, so a leftover hidden file would make the folder non-empty.
    // The dot entries are left out because every folder has them.
    EXPECT_TRUE(QDir(store).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_TRUE(QFileInfo::exists(cache(QStringLiteral("myCache/other"))));
}

TEST(RXDBManagerArchivedCaches, StartStepsFinishAPendingLogOutAndLoadTheReminder) {
    auto services = std::make_shared<MicroblogServices>();
    MicroblogLogOutProvider::install(services);
    manager().saveFriendTweetsToCached({tweet(QStringLiteral("a"))});
    manager().addRecentMentionUser(user(1));
    QNetworkCookie cookie("session", "1");
    cookie.setDomain(QStringLiteral("example.com"));
    platform::CookieStore::shared().setCookie(cookie, QUrl(QStringLiteral("https://example.com/")));
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Both defaults are set as a former run would have left them: a log-out put off until the next
    // start, and a reminder about drafts.
    defaults.setBool(true, QStringLiteral("logout_nexttime"));
    defaults.setBool(true, QStringLiteral("Should notify user drafts when app next launch"));

    // One call has to do all of it: log out of the service, empty the cookies, the timeline and
    // the recent mentions, and take down the pending flag.
    manager().loadArchivedCachesAtStart();

    EXPECT_EQ(services->logOuts, 1);
    EXPECT_TRUE(platform::CookieStore::shared().storedCookies().isEmpty());
    EXPECT_TRUE(manager().cachedFriendTweets().empty());
    EXPECT_TRUE(manager().cachedRecentMentions().empty());
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("logout_nexttime")));
    // The reminder is loaded from its stored default and is not lost to the log-out done in the
    // same call.
    EXPECT_TRUE(manager().shouldNotifyDraft());

    // Nothing pending: the next start logs nothing out.
    manager().loadArchivedCachesAtStart();
    EXPECT_EQ(services->logOuts, 1);
    // The installed provider is shared state, so it is taken out again for the tests that follow.
    // The checks above are all EXPECT, which let the body go on after a failure, so this line is
    // still reached.
    MicroblogLogOutProvider::install(nullptr);
}

} // namespace rxdbmanagerarchivedcachestest
