// Small lists the community screens keep between runs, each one keyed archive in Caches:
// the cached friends timeline and its cursors, the enterprise information, the recent
// mentions, the per-user search keywords and push history, the post drafts, the splash
// entries; and the clearing of them at account changes and in the clear-cache setting.
//
// Main thread only. A missing, truncated or corrupt file reads as an empty list; failed
// writes and removals are not reported.

#include "src/data/ArchivedCacheFiles.h"
#include "src/data/BookModel.h"
#include "src/data/MicroblogLogOutProvider.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/data/TweetDraftInfo.h"
#include "src/data/UserPinProvider.h"
#include "src/util/PrintfFormat.h"
#include "src/util/QEBConstants.h"

#include "platform/core/Clock.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStore.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <mutex>

namespace {

// These strings are the names under which the cursors lie in the user defaults, so a changed
// spelling would leave values stored by earlier runs unread.
const QString kSinceGuidKey = QStringLiteral("kNameCachedFriendTweetsSinceGuid_");
const QString kBeforeGuidKey = QStringLiteral("kNameCachedFriendTweetsBeforeGuid_");
const QString kRecommendGuidKey = QStringLiteral("kNameCachedFriendTweetsRecommendGuid_");
const QString kNotifyDraftsKey = QStringLiteral("Should notify user drafts when app next launch");
const QString kLogoutNextTimeKey = QStringLiteral("logout_nexttime");
const QString kSplashIDKey = QStringLiteral("id");
const QString kSplashLocalKey = QStringLiteral("local");
// The extension of the timeline and enterprise cache files.
const QString kTimelineCacheSuffix = QStringLiteral("cahce");

// The mention limit applies to users and to books separately, so up to four of each are kept. The
// keyword limits are three for the user list, three for the post list and eight for the merged
// history.
constexpr int kRecentMentionLimit = 4;
constexpr int kKeywordLimit = 3;
constexpr int kAllKeywordLimit = 8;

// Runs both from loadArchivedCachesAtStart and from readListFile, so a list can be decoded even if
// it is asked for before the start-up step. The once flag makes the repeated calls cost almost
// nothing.
void registerArchivedClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        TweetDraftInfo::registerForArchiving();
        QVTeamInfoModel::registerForArchiving();
    });
}

QString cacheFile(const char* name) {
    return RXDBManager::getCacheFilePath(QString::fromUtf8(name));
}

// The root list of the archive at `path`; none when the file is missing or unreadable.
std::optional<QVariantList> readListFile(const QString& path) {
    // An empty path is what userCacheFilePath gives when no valid file name can be formed; it is
    // treated like a missing file.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        return std::nullopt;
    }
    // The classes must be known before decoding starts, or the archived objects could not be
    // turned back into models.
    registerArchivedClasses();
    platform::StorageError error;
    const QVariant root = platform::KeyedUnarchiver::unarchiveObjectWithFile(path, &error);
    // The error itself is not looked at: a failed read and an archive with some other root both
    // end here, as neither gives a list.
    if (root.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    return root.toList();
}

// Hides the difference between no file and an empty list. splashScreens() needs that difference
// and calls readListFile directly.
QVariantList readList(const QString& path) {
    return readListFile(path).value_or(QVariantList());
}

// Gives false for an empty path or when archiving fails. Most callers ignore the answer; the draft
// methods use it to decide whether to post a notification, and the merged keyword history to
// decide whether to go on.
bool writeList(const QVariantList& list, const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    // The folder is made first, so that a first save does not depend on something else having
    // created it.
    platform::Paths::ensureDirectory(QFileInfo(path).path());
    return platform::KeyedArchiver::archiveRootObject(list, path);
}

QVariantList stringsAsList(const QStringList& strings) {
    QVariantList list;
    for (const QString& text : strings) {
        list.append(text);
    }
    return list;
}

// The reverse of stringsAsList. Elements of another type are dropped rather than converted, so a
// stray number in the archive does not turn into a search keyword.
QStringList stringsOf(const QVariantList& list) {
    QStringList strings;
    for (const QVariant& item : list) {
        if (item.typeId() == QMetaType::QString) {
            strings.append(item.toString());
        }
    }
    return strings;
}

// The models of a cached list up to its first dictionary element.
template <class T>
std::vector<std::shared_ptr<T>> modelsBeforeDictionary(const QVariantList& list) {
    std::vector<std::shared_ptr<T>> models;
    for (const QVariant& item : list) {
        // A dictionary ends the reading, it is not just skipped: a list of model A, model B, a
        // dictionary and model C gives A and B.
        if (item.typeId() == QMetaType::QVariantMap) {
            break;
        }
        // An element that does not unwrap to T is passed over, and reading goes on with the next
        // one.
        if (auto model = platform::Codable::unwrap<T>(item)) {
            models.push_back(std::move(model));
        }
    }
    return models;
}

// Replaces a cached list; an empty one leaves no file.
template <class Container>
void replaceCachedList(const Container& models, const char* name) {
    const QString path = cacheFile(name);
    // The old file goes first, so after an empty list or a failed write the next read finds
    // nothing instead of the previous list.
    QFile::remove(path);
    if (!models.empty()) {
        writeList(platform::Codable::wrapList(models), path);
    }
}

void storeCursor(const QString& guid, const QString& key) {
    // An empty guid leaves the stored cursor as it was, so the setters built on this can replace a
    // cursor but not clear it.
    if (!guid.isEmpty()) {
        platform::UserDefaults::standard().setString(guid, key);
    }
}

// Puts `keyword` at the front unless it is there, keeping at most `limit`; false when it was
// there already.
bool addCapped(QStringList& list, const QString& keyword, int limit) {
    // With a limit of 3, adding d to a, b, c gives d, a, b. Adding b changes nothing, not even the
    // order, and the false tells the caller that there is nothing to write.
    if (list.contains(keyword)) {
        return false;
    }
    list.prepend(keyword);
    // A loop and not a single removal, because a list read from an archive may already be longer
    // than the limit.
    while (list.size() > limit) {
        list.removeLast();
    }
    return true;
}

// Appends the id as it stands. Its caller, toShowSplashScreen, passes a number turned back into
// text, so the id holds only digits and perhaps a minus sign.
QString splashPicturePath(const QString& id) {
    return RXDBManager::getPrivateDocumentFilePath(
        QString::fromLatin1(archivedcache::kSplashPictures) + id);
}

} // namespace

// Puts the current user's pin into the pattern and joins the result to the Caches folder. When
// safeJoin refuses the name the path is empty, which readListFile and writeList both take as no
// file. The path depends on who is logged in at the moment of the call, so it should not be kept
// across an account change.
QString RXDBManager::userCacheFilePath(const QString& pattern) {
    const QString name =
        PrintfFormat::format(pattern.toUtf8().constData(), {UserPinProvider::current()});
    return platform::Paths::safeJoin(platform::Paths::caches(), name).value_or(QString());
}

// Has to run before the draft reminder is used, since shouldNotifyDraft_ is filled here, and
// before the first login that should drop the kept keywords, since the observer is added here.
void RXDBManager::loadArchivedCachesAtStart() {
    registerArchivedClasses();
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // A logout asked for in an earlier run is carried out now: cookies, the microblog session, the
    // cached timeline and the recent mentions go before the rest of the start-up continues.
    if (defaults.boolForKey(kLogoutNextTimeKey)) {
        platform::CookieStore& cookies = platform::CookieStore::shared();
        for (const QNetworkCookie& cookie : cookies.storedCookies()) {
            cookies.deleteCookie(cookie);
        }
        MicroblogLogOutProvider::current()->logOutMicroblog();
        clearFriendTweetsCache();
        clearRecentMentions();
        // The flag is cleared last, so if the app ends during the clearing the whole of it is
        // repeated at the next start.
        defaults.setBool(false, kLogoutNextTimeKey);
        defaults.synchronize();
    }
    shouldNotifyDraft_ = defaults.boolForKey(kNotifyDraftsKey);
    // The callback holds a plain this, so the manager has to live as long as the registration
    // does.
    accountObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserLoginSuccess), nullptr,
        [this](const platform::Notification&) { onDidAccountChanged(); });
}

// ---- Timeline cursors and cached timeline ----

QString RXDBManager::timelineSinceGuid() const {
    return platform::UserDefaults::standard().stringForKey(kSinceGuidKey);
}

QString RXDBManager::timelineBeforeGuid() const {
    return platform::UserDefaults::standard().stringForKey(kBeforeGuidKey);
}

QString RXDBManager::timelineRecommendGuid() const {
    return platform::UserDefaults::standard().stringForKey(kRecommendGuidKey);
}

void RXDBManager::setTimelineSinceGuid(const QString& guid) {
    storeCursor(guid, kSinceGuidKey);
}

void RXDBManager::setTimelineBeforeGuid(const QString& guid) {
    storeCursor(guid, kBeforeGuidKey);
}

void RXDBManager::setTimelineRecommendGuid(const QString& guid) {
    storeCursor(guid, kRecommendGuidKey);
}

void RXDBManager::saveTimelineSinceGuid(const QString& since, const QString& before,
                                        const QString& recommend) {
    // Clearing first means that an empty since or before guid leaves that cursor unset, where the
    // single setters would have kept the old value.
    clearTimelineGuid();
    storeCursor(since, kSinceGuidKey);
    storeCursor(before, kBeforeGuidKey);
    storeCursor(recommend, kRecommendGuidKey);
}

void RXDBManager::clearTimelineGuid() {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(kSinceGuidKey);
    defaults.removeObjectForKey(kBeforeGuidKey);
}

// Read from disk on each call and not kept in memory, so a caller that needs the list repeatedly
// should hold on to it.
RXDBManager::RXTweetInfos RXDBManager::cachedFriendTweets() {
    return modelsBeforeDictionary<RXTweetInfo>(
        readList(cacheFile(archivedcache::kFriendTweetsFile)));
}

void RXDBManager::saveFriendTweetsToCached(const RXTweetInfos& tweets) {
    replaceCachedList(tweets, archivedcache::kFriendTweetsFile);
}

void RXDBManager::clearFriendTweetsCache() {
    QFile::remove(cacheFile(archivedcache::kFriendTweetsFile));
}

QStringList RXDBManager::clearAllFriendTweetsCashe() {
    const QDir caches(platform::Paths::caches());
    QStringList remaining;
    // Hidden and system files have to be asked for by name, because entryList leaves them out by
    // default.
    for (const QString& name : caches.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // suffix() is the text after the last dot, so the match is on the extension alone and
        // takes the timeline and the enterprise caches together, whichever names they carry.
        if (QFileInfo(name).suffix() == kTimelineCacheSuffix) {
            remaining += platform::Paths::removeItem(caches.filePath(name));
        }
    }
    return remaining;
}

RXDBManager::TeamInfoModels RXDBManager::cachedTeamInfoModel() {
    return modelsBeforeDictionary<QVTeamInfoModel>(
        readList(cacheFile(archivedcache::kTeamInfoFile)));
}

void RXDBManager::saveTeamInfoModelToCached(const TeamInfoModels& models) {
    replaceCachedList(models, archivedcache::kTeamInfoFile);
}

void RXDBManager::clearTeamInfoModelCache() {
    QFile::remove(cacheFile(archivedcache::kTeamInfoFile));
}

// ---- Recent mentions ----

RXDBManager::RXUsers& RXDBManager::keptRecentMentionUsers() {
    // The optional tells not yet loaded from loaded and empty: the file is read once, and an empty
    // result is not read again. The reference leads to the kept list itself, so changes made
    // through it stay.
    if (!recentMentionUsers_) {
        recentMentionUsers_ = platform::Codable::unwrapList<RXUser>(
            readList(cacheFile(archivedcache::kRecentUsersFile)));
    }
    return *recentMentionUsers_;
}

RXDBManager::BookModels& RXDBManager::keptRecentMentionBooks() {
    if (!recentMentionBooks_) {
        recentMentionBooks_ = platform::Codable::unwrapList<BookModel>(
            readList(cacheFile(archivedcache::kRecentBooksFile)));
    }
    return *recentMentionBooks_;
}

// Hands out a copy of the list, which the caller may reorder freely; the users in it are still
// shared with the kept list.
RXDBManager::RXUsers RXDBManager::cachedRecentMentions() {
    return keptRecentMentionUsers();
}

RXDBManager::BookModels RXDBManager::cachedRecentMentionBooks() {
    return keptRecentMentionBooks();
}

void RXDBManager::addRecentMentionUser(const std::shared_ptr<RXUser>& user) {
    if (!user) {
        return;
    }
    RXUsers& users = keptRecentMentionUsers();
    for (const auto& known : users) {
        // A user already in the list keeps the old place and the old data, and nothing is written.
        // With users 4, 3, 2, 1, adding 2 leaves the list as it is, while adding 5 gives 5, 4, 3,
        // 2.
        if (known->userID() == user->userID()) {
            return;
        }
    }
    users.insert(users.begin(), user);
    if (users.size() > kRecentMentionLimit) {
        users.pop_back();
    }
    writeList(platform::Codable::wrapList(users), cacheFile(archivedcache::kRecentUsersFile));
}

// Works as addRecentMentionUser does, with the book id as identity and a list, limit and file of
// its own.
void RXDBManager::addRecentMentionZOZuru(const std::shared_ptr<BookModel>& book) {
    if (!book) {
        return;
    }
    BookModels& books = keptRecentMentionBooks();
    for (const auto& known : books) {
        if (known->bookID() == book->bookID()) {
            return;
        }
    }
    books.insert(books.begin(), book);
    if (books.size() > kRecentMentionLimit) {
        books.pop_back();
    }
    writeList(platform::Codable::wrapList(books), cacheFile(archivedcache::kRecentBooksFile));
}

QStringList RXDBManager::clearRecentMentions() {
    QStringList remaining;
    // A list is forgotten once its file is gone.
    const auto removed = [&remaining](const QString& path) {
        // Without a file there is nothing to remove, and the list in memory is left as it is.
        if (!QFileInfo::exists(path)) {
            return false;
        }
        const QStringList kept = platform::Paths::removeItem(path);
        remaining += kept;
        return kept.isEmpty();
    };
    if (removed(cacheFile(archivedcache::kRecentUsersFile))) {
        // An empty list instead of a reset optional counts as loaded, so the next request does not
        // go back to the disk.
        recentMentionUsers_ = RXUsers();
    }
    if (removed(cacheFile(archivedcache::kRecentBooksFile))) {
        recentMentionBooks_ = BookModels();
    }
    return remaining;
}

// ---- Search history ----

QStringList& RXDBManager::keptKeywords(std::optional<QStringList>& kept, const QString& pattern) {
    // Callers run followKeywordsOwner first; otherwise the list found here could still be the
    // previous user's. The reference points into the member, so it must not be used after that
    // member has been reset.
    if (!kept) {
        kept = stringsOf(readList(userCacheFilePath(pattern)));
    }
    return *kept;
}

void RXDBManager::followKeywordsOwner() {
    // The kept lists are one user's: another user's come from their own files.
    const QString owner = userCacheFilePath(QString::fromLatin1(archivedcache::kAllKeywordsFile));
    if (owner != timelineKeywordsOwner_) {
        timelineKeywordsOwner_ = owner;
        timelineSearchUserKeywords_.reset();
        timelineSearchTweetKeywords_.reset();
        timelineAllSearchKeywords_.reset();
    }
}

QStringList RXDBManager::cachedTimelineSearchUserKeywords() {
    followKeywordsOwner();
    return keptKeywords(timelineSearchUserKeywords_,
                        QString::fromLatin1(archivedcache::kUserKeywordsFile));
}

QStringList RXDBManager::cachedTimelineSearchTweetKeywords() {
    followKeywordsOwner();
    return keptKeywords(timelineSearchTweetKeywords_,
                        QString::fromLatin1(archivedcache::kTweetKeywordsFile));
}

QStringList RXDBManager::cachedAllTimelineSearchKeywords() {
    followKeywordsOwner();
    const QString path = userCacheFilePath(QString::fromLatin1(archivedcache::kAllKeywordsFile));
    // The file decides here, not the kept list: once the file has gone the history is built anew,
    // even if a merged list is still in memory.
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        if (!timelineAllSearchKeywords_) {
            timelineAllSearchKeywords_ = stringsOf(readList(path));
        }
        return *timelineAllSearchKeywords_;
    }
    // First use, or after clearing: the merged history starts from the two lists.
    QStringList merged = cachedTimelineSearchUserKeywords();
    for (const QString& keyword : cachedTimelineSearchTweetKeywords()) {
        if (!merged.contains(keyword)) {
            merged.append(keyword);
        }
    }
    // Stored before the call, because addAllTimelineSearchKeywords() shortens and writes what it
    // finds in the member.
    timelineAllSearchKeywords_ = merged;
    addAllTimelineSearchKeywords();
    return *timelineAllSearchKeywords_;
}

void RXDBManager::addTimelineSearchUserKeywords(const QString& keyword) {
    followKeywordsOwner();
    const QString pattern = QString::fromLatin1(archivedcache::kUserKeywordsFile);
    QStringList& list = keptKeywords(timelineSearchUserKeywords_, pattern);
    // A keyword that is already there costs no write. The merged history is not touched; it has
    // its own add method.
    if (addCapped(list, keyword, kKeywordLimit)) {
        writeList(stringsAsList(list), userCacheFilePath(pattern));
    }
}

void RXDBManager::addTimelineSearchTweetKeywords(const QString& keyword) {
    followKeywordsOwner();
    const QString pattern = QString::fromLatin1(archivedcache::kTweetKeywordsFile);
    QStringList& list = keptKeywords(timelineSearchTweetKeywords_, pattern);
    if (addCapped(list, keyword, kKeywordLimit)) {
        writeList(stringsAsList(list), userCacheFilePath(pattern));
    }
}

void RXDBManager::addAllTimelineSearchKeywords(const QString& keyword) {
    followKeywordsOwner();
    // cachedAllTimelineSearchKeywords always leaves the member filled, which is what makes the
    // dereference below valid.
    if (!timelineAllSearchKeywords_) {
        cachedAllTimelineSearchKeywords();
    }
    QStringList& list = *timelineAllSearchKeywords_;
    // Unlike the two single lists, a known keyword moves to the front here: searching c again
    // turns a, b, c into c, a, b. As the order changes too, the list is written every time.
    if (list.contains(keyword)) {
        list.removeAll(keyword);
        list.prepend(keyword);
    } else {
        addCapped(list, keyword, kAllKeywordLimit);
    }
    writeList(stringsAsList(list),
              userCacheFilePath(QString::fromLatin1(archivedcache::kAllKeywordsFile)));
}

void RXDBManager::addAllTimelineSearchKeywords() {
    followKeywordsOwner();
    // value_or makes a copy before emplace replaces the content, so an existing list survives, and
    // a list not yet loaded starts empty. Either way the reference is valid.
    QStringList& merged =
        timelineAllSearchKeywords_.emplace(timelineAllSearchKeywords_.value_or(QStringList()));
    while (merged.size() > kAllKeywordLimit) {
        merged.removeLast();
    }
    // The single lists are written only after the merged one has been, so a failure here leaves
    // their files as they were.
    if (!writeList(stringsAsList(merged),
                   userCacheFilePath(QString::fromLatin1(archivedcache::kAllKeywordsFile)))) {
        return;
    }
    writeList(stringsAsList(cachedTimelineSearchTweetKeywords()),
              userCacheFilePath(QString::fromLatin1(archivedcache::kTweetKeywordsFile)));
    writeList(stringsAsList(cachedTimelineSearchUserKeywords()),
              userCacheFilePath(QString::fromLatin1(archivedcache::kUserKeywordsFile)));
}

void RXDBManager::deleteTimelineSearchUserKeywords(const QString& keyword) {
    followKeywordsOwner();
    const QString pattern = QString::fromLatin1(archivedcache::kUserKeywordsFile);
    // The file is written only if the keyword was found. The merged history keeps its own copy,
    // which deleteAllTimelineSearchKeywords(keyword) removes.
    if (keptKeywords(timelineSearchUserKeywords_, pattern).removeAll(keyword) > 0) {
        writeList(stringsAsList(*timelineSearchUserKeywords_), userCacheFilePath(pattern));
    }
}

void RXDBManager::deleteTimelineSearchTweetKeywords(const QString& keyword) {
    followKeywordsOwner();
    const QString pattern = QString::fromLatin1(archivedcache::kTweetKeywordsFile);
    if (keptKeywords(timelineSearchTweetKeywords_, pattern).removeAll(keyword) > 0) {
        writeList(stringsAsList(*timelineSearchTweetKeywords_), userCacheFilePath(pattern));
    }
}

void RXDBManager::deleteAllTimelineSearchKeywords(const QString& keyword) {
    followKeywordsOwner();
    // Loading comes first, so that a keyword present only in the file is found and deleted as
    // well.
    if (!timelineAllSearchKeywords_) {
        cachedAllTimelineSearchKeywords();
    }
    if (timelineAllSearchKeywords_->removeAll(keyword) > 0) {
        writeList(stringsAsList(*timelineAllSearchKeywords_),
                  userCacheFilePath(QString::fromLatin1(archivedcache::kAllKeywordsFile)));
    }
}

void RXDBManager::deleteAllTimelineSearchKeywords() {
    followKeywordsOwner();
    timelineAllSearchKeywords_ = QStringList();
    timelineSearchTweetKeywords_ = QStringList();
    timelineSearchUserKeywords_ = QStringList();
    // An empty archive is written instead of removing the file. A missing file would make
    // cachedAllTimelineSearchKeywords merge the single lists again.
    writeList({}, userCacheFilePath(QString::fromLatin1(archivedcache::kAllKeywordsFile)));
}

QStringList RXDBManager::clearTimelineSearchKeyWordCashe() {
    followKeywordsOwner();
    QStringList remaining;
    for (const char* pattern : {archivedcache::kUserKeywordsFile, archivedcache::kTweetKeywordsFile,
                                archivedcache::kAllKeywordsFile}) {
        // The paths are formed with the current pin, so the files of other users of the device
        // stay.
        const QString path = userCacheFilePath(QString::fromLatin1(pattern));
        if (!path.isEmpty()) {
            remaining += platform::Paths::removeItem(path);
        }
    }
    // The kept lists go too, or the next read would bring back keywords whose files have just been
    // removed.
    clearTimelineSearchKeyWordInMemory();
    return remaining;
}

// Resets the optionals instead of emptying the lists, so the next request reads the files again.
void RXDBManager::clearTimelineSearchKeyWordInMemory() {
    timelineSearchUserKeywords_.reset();
    timelineSearchTweetKeywords_.reset();
    timelineAllSearchKeywords_.reset();
}

// Only memory is cleared: the files belong to each user by name, and the previous user finds them
// again after logging back in.
void RXDBManager::onDidAccountChanged() {
    clearTimelineSearchKeyWordInMemory();
}

// ---- Push history ----

QVariantList RXDBManager::getRemoteNotificationCaches() {
    // The name is made from a fixed part and the current pin. saveRemoteCachesNotificationWith has
    // to form it in exactly the same way, or the saved history would not be found.
    const QString name = PrintfFormat::format(
        archivedcache::kRemoteNotificationFile,
        {QString::fromLatin1(archivedcache::kRemoteNotificationName), UserPinProvider::current()});
    return readList(platform::Paths::safeJoin(platform::Paths::caches(), name).value_or(QString()));
}

void RXDBManager::saveRemoteCachesNotificationWith(const QVariantList& notifications) {
    const QString name = PrintfFormat::format(
        archivedcache::kRemoteNotificationFile,
        {QString::fromLatin1(archivedcache::kRemoteNotificationName), UserPinProvider::current()});
    // Replaces the whole history; a caller that wants to add an entry reads the list first and
    // passes it back complete.
    writeList(notifications,
              platform::Paths::safeJoin(platform::Paths::caches(), name).value_or(QString()));
}

// ---- Drafts ----

RXDBManager::TweetDrafts RXDBManager::tweetDrafts() {
    if (!tweetDrafts_) {
        tweetDrafts_.emplace();
        for (const auto& draft : platform::Codable::unwrapList<TweetDraftInfo>(
                 readList(cacheFile(archivedcache::kDraftsFile)))) {
            // The guid is how drafts are found, replaced and deleted, so an archived draft without
            // one could not be reached and is left out.
            if (!draft->guid().isEmpty()) {
                tweetDrafts_->push_back(draft);
            }
        }
    }
    // The list is a copy but the drafts are shared, so changing one changes the kept draft, which
    // then reaches the disk with the next write of any draft.
    return *tweetDrafts_;
}

std::shared_ptr<TweetDraftInfo> RXDBManager::draftWithGUID(const QString& guid) {
    const TweetDrafts drafts = tweetDrafts();
    const qint64 index = idxOfDraft(guid, drafts);
    return index == kNotFound ? nullptr : drafts[std::size_t(index)];
}

qint64 RXDBManager::idxOfDraft(const QString& guid, const TweetDrafts& arr) {
    for (std::size_t i = 0; i < arr.size(); ++i) {
        // The first match wins. Null entries are skipped because the list may come from a caller.
        if (arr[i] && arr[i]->guid() == guid) {
            return qint64(i);
        }
    }
    return kNotFound;
}

void RXDBManager::saveTweetDraftToDisk(const std::shared_ptr<TweetDraftInfo>& draft) {
    if (!draft) {
        return;
    }
    // Called for its loading alone: afterwards tweetDrafts_ is filled and can be dereferenced.
    tweetDrafts();
    TweetDrafts& drafts = *tweetDrafts_;
    const qint64 index = idxOfDraft(draft->guid(), drafts);
    // A new draft goes to the end, while a draft with a known guid takes the place of the old one,
    // so its position in the list does not change.
    if (index == kNotFound) {
        drafts.push_back(draft);
    } else {
        drafts[std::size_t(index)] = draft;
    }
    // The time is set before the write so that the archive holds it as well.
    draft->setSavedDt(platform::Clock::current().now());
    // Observers hear of the draft only once it is on disk. After a failed write the draft is still
    // in the kept list, but nothing is posted.
    if (writeList(platform::Codable::wrapList(drafts), cacheFile(archivedcache::kDraftsFile))) {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromUtf8(kDidSaveTweetDraftNotification), {},
            {{QString::fromLatin1(TweetDraftInfo::kDraftGuidKey), draft->guid()}});
    }
}

void RXDBManager::deleteTweetDraft(const QString& guid) {
    tweetDrafts();
    TweetDrafts& drafts = *tweetDrafts_;
    const qint64 index = idxOfDraft(guid, drafts);
    if (index == kNotFound) {
        return;
    }
    drafts.erase(drafts.begin() + index);
    // Deleting a single draft switches off the reminder for the next start, even when other drafts
    // remain.
    updateNextAppLanchedShoudNotifyUserDrafts(false);
    if (writeList(platform::Codable::wrapList(drafts), cacheFile(archivedcache::kDraftsFile))) {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromUtf8(kDidDeleteTweetDraftNotification), {},
            {{QString::fromLatin1(TweetDraftInfo::kDraftGuidKey), guid}});
    }
}

void RXDBManager::deleteAllTweetDrafts() {
    // An empty list, not a reset one, so the old drafts are not read from the file again. No
    // notification is posted for the drafts removed this way.
    tweetDrafts_ = TweetDrafts();
    updateNextAppLanchedShoudNotifyUserDrafts(false);
    writeList({}, cacheFile(archivedcache::kDraftsFile));
}

void RXDBManager::updateNextAppLanchedShoudNotifyUserDrafts(bool notify) {
    // Compares with the value loaded at start, which spares a write to the defaults when nothing
    // changes.
    if (notify == shouldNotifyDraft_) {
        return;
    }
    shouldNotifyDraft_ = notify;
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.setBool(notify, kNotifyDraftsKey);
    defaults.synchronize();
}

// ---- Splash entries and the store's page cache ----

std::optional<QVariantList> RXDBManager::splashScreens() {
    if (!splashScreens_) {
        // When there is no readable file the member stays unset and the next call tries again, so
        // entries saved later are found. A list that was read, even an empty one, is kept until
        // clearCachedSplashScreens.
        splashScreens_ = readListFile(cacheFile(archivedcache::kSplashFile));
    }
    return splashScreens_;
}

quint64 RXDBManager::cachedSplashScreenCount() {
    return quint64(splashScreens().value_or(QVariantList()).size());
}

std::optional<QVariantMap> RXDBManager::toShowSplashScreen(quint64 index) {
    const QVariantList entries = splashScreens().value_or(QVariantList());
    // An index past the end gives no entry, which also covers a missing file, where the list is
    // empty.
    if (index >= quint64(entries.size())) {
        return std::nullopt;
    }
    QVariantMap entry = entries[qsizetype(index)].toMap();
    const QString id = QString::number(entry.value(kSplashIDKey).toLongLong());
    const QString picture = splashPicturePath(id);
    if (!picture.isEmpty() && QFileInfo::exists(picture)) {
        // The path is put into the returned copy only, so the kept entry does not carry a path
        // that may stop being true. An entry whose picture is absent is still returned, without
        // this key.
        entry.insert(kSplashLocalKey, picture);
    }
    return entry;
}

// Differs from toShowSplashScreen in leaving out the entries whose picture is not on disk; each
// one returned has its local path filled in.
QVariantList RXDBManager::downloadedSplashScreens() {
    QVariantList downloaded;
    for (const QVariant& item : splashScreens().value_or(QVariantList())) {
        QVariantMap entry = item.toMap();
        const QVariant id = entry.value(kSplashIDKey);
        if (!id.isValid() || id.isNull()) {
            continue;
        }
        // An id from outside names a file only when it is a plain file name.
        const auto picture = platform::Paths::safeJoin(
            getPrivateDocumentFilePath(QString::fromLatin1(archivedcache::kSplashPictures)),
            id.toString());
        if (picture && QFileInfo::exists(*picture)) {
            entry.insert(kSplashLocalKey, *picture);
            downloaded.append(entry);
        }
    }
    return downloaded;
}

QStringList RXDBManager::clearCachedSplashScreens() {
    QStringList remaining;
    const QString pictures =
        getPrivateDocumentFilePath(QString::fromLatin1(archivedcache::kSplashPictures));
    if (!pictures.isEmpty()) {
        remaining += platform::Paths::removeItem(pictures);
    }
    // The pictures and the list go together, and the reset makes the next request look at the disk
    // instead of the entries kept in memory.
    remaining += platform::Paths::removeItem(cacheFile(archivedcache::kSplashFile));
    splashScreens_.reset();
    return remaining;
}

QStringList RXDBManager::clearCachedOfBookStore() {
    const QDir store(cacheFile(archivedcache::kStorePermanentCache));
    if (!store.exists()) {
        return {};
    }
    QStringList remaining;
    // The content is removed entry by entry so that the folder itself stays. Without
    // NoDotAndDotDot the listing would include the folder and its parent.
    for (const QFileInfo& entry : store.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                      QDir::Hidden | QDir::System)) {
        remaining += platform::Paths::removeItem(entry.filePath());
    }
    return remaining;
}
