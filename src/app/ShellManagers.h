#pragma once
// What the app shell needs of the managers of later subsystems (the account, the shelf, the
// downloads, the points and gift managers, read-aloud, the community counts and the install
// attribution). Each of those installs its part by deriving from this; until then the defaults
// answer "nobody logged in", "no version answer", "no gift", "no read-aloud" and "no counts",
// and the launch steps that create managers do nothing. Main thread only.

#include "src/app/QVCpaDelegate.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

class BookModel;
class EPub;
class LocalUIImageView;
class QObject;
class RXTweetInfo;
struct ReadCardModel;

namespace platform {
class BarButtonItem;
class Image;
class View;
class ViewController;
} // namespace platform

class ShellManagers {
public:
    using Completion = std::function<void()>;
    using Outcome = std::function<void(bool success)>;

    virtual ~ShellManagers() = default;

    // The installed managers (the defaults when none is installed).
    static ShellManagers& shared();
    // Installs `managers` (null: back to the defaults).
    static void install(std::shared_ptr<ShellManagers> managers);

    // ---- Launch: the managers made once per process ----
    // The account singleton (UserManager).
    virtual void createUserManager() {}
    // The points manager (AcountScoreManager).
    virtual void createAcountScoreManager() {}
    // The read-aloud manager (ReadVoiceSettingManager), which sets up the speech engine.
    virtual void createReadVoiceSettingManager() {}
    // The gift manager (GiftManager): starts the version check and the send-book check.
    virtual void createGiftManager() {}
    // The shelf synchroniser (BookshelfSyncManager).
    virtual void createBookshelfSyncManager() {}

    // ---- Account (whether someone is logged in, and the pin: UserPinProvider) ----
    // Starts an automatic login when a stored cookie is in error; answers whether it did.
    virtual bool checkAndHandleLocalCookieError() { return false; }
    // Logs the saved user in again.
    virtual void autoLoginSavedUser() {}
    // The logged-in user's community id (UserManager); 0 for nobody.
    virtual qint64 currentUserID() const { return 0; }

    // ---- The store's bar ----
    // The cart button with its count badge (CartNaviItem); the caller takes it.
    virtual platform::BarButtonItem* makeCartNaviItem();

    // ---- Community posts ----
    // Reloads the post from the server and tells every list showing it (ZOZuruDelegate).
    virtual void updateSingleTweetInfo(const std::shared_ptr<RXTweetInfo>& tweet) {}

    // ---- Downloads ----
    virtual void resetBookDownloadsState() {}
    virtual void deleteUnusedBookDownloadsState() {}
    virtual void cancelAllDownloadTasks() {}

    // ---- Gift and points managers ----
    // 0: no answer yet, 1: this version is not the latest, 2: the latest.
    virtual int versionType() const { return 0; }
    virtual bool needShowGiftBagView() const { return false; }
    virtual void showGiftBagView() {}
    // The send-book activity is on.
    virtual bool isNeedShowSendBooks() const { return false; }
    // Invites a visitor to log in and collect points.
    virtual void showLoginGetScore() {}
    // The points manager's daily sign-in button, hidden while the shelf is in edit mode.
    virtual void setSignBtnHidden(bool hidden) {}
    // Today's sign-in is open (canSign), the button itself (signBtn; null without the points
    // manager), and the check of today's sign-in state the shelf asks for as it appears.
    virtual bool canSign() const { return false; }
    virtual platform::View* signBtn() const { return nullptr; }
    virtual void checkTodayCanSignIfNeeded() {}
    virtual bool hasReadCardUnreadMessage() const { return false; }
    virtual bool hasScoreUnreadMessage() const { return false; }
    virtual bool hasUserBuyBorrowUnreadMessage() const { return false; }
    virtual bool hasSendBookUnreadMessage() const { return false; }

    // ---- Community counts ----
    virtual int unreadTweetsCount() const { return 0; }
    virtual int atMeNotifCount() const { return 0; }
    virtual int commentNotifCount() const { return 0; }
    virtual int generalNotifCount() const { return 0; }
    virtual int msgNotifCount() const { return 0; }
    virtual int followerNotifCount() const { return 0; }

    // ---- The shelf and community roots ----
    // Closes the book being read, then runs `completion` (at once when none is open).
    virtual void closeCurrentReadingWithCompletionBlock(platform::ViewController* shelfRoot,
                                                        Completion completion);
    virtual void openBookToRead(platform::ViewController* shelfRoot,
                                const std::shared_ptr<BookModel>& book) {}
    // Selects a menu entry of the shelf ("已购": the bought books).
    virtual void onDidSelectMenu(platform::ViewController* shelfRoot, const QString& menu) {}
    // Scrolls the timeline to the top and reloads it (the community tab's root does).
    virtual void scrollToTopAndUpdate(platform::ViewController* communityRoot);

    // ---- Read-aloud and the audio-track player ----
    // A reading view is being read aloud.
    virtual bool isReadAloudActive() const { return false; }
    // The speech engine's companion voice app is installed.
    virtual bool checkServiceInstalled() const { return true; }
    virtual bool isOpenSpeechSynthesis() const { return false; }
    virtual void closeReadingWhenNotInstalledPlug() {}
    virtual void resumeReadAloud() {}
    virtual void pauseReadAloud() {}
    virtual void readNextSentenceByTime() {}
    virtual void readPreviousSentenceByTime() {}
    virtual void setLockScreenNowPlayingInfo() {}
    virtual void playCurrentTrack() {}
    virtual void pauseTrack() {}
    virtual void configPlayingInfo() {}
    // The reading screen's hooks on the read-aloud manager (ReadVoiceSettingManager).
    virtual void openAudioStyle() {}
    virtual void readAloudThemeChanged() {}
    // The view read aloud; nullptr when the screen goes.
    virtual void setReadAloudScrollView(QObject* screen) {}
    // An interface orientation value.
    virtual void setReadAloudOrientation(int orientation) {}
    virtual void setReadAloudVoiceType(int voiceType) {}
    // The audio-track player (ReadAudioPlayManager): the number of tracks it lists (none here),
    // the cover of its now-playing display, and its unloading when a book closes.
    virtual int audioTrackCount() const { return 0; }
    virtual void setEpubCoverImg(const platform::Image& cover) {}
    virtual void unloadAudioPlayer() {}
    // The shelf's cover cache; a null picture until the shelf installs it.
    virtual platform::Image cachedBookCover(const QString& key) const;
    // Binds the audio-track player to a book's own tracks (setupTrackListWithEpub); after it,
    // audioTrackCount() counts them.
    virtual void setupTrackListWithEpub(const std::shared_ptr<EPub>& epub) {}
    // The player is playing (isPlaying), and the id of its current track ("" without one).
    virtual bool isAudioTrackPlaying() const { return false; }
    virtual QString currentAudioTrackID() const { return {}; }
    // Plays the book's track with that id; stops the player.
    virtual void playTrack(const QString& trackID) {}
    virtual void stopAudioPlayer() {}
    // The speaker icon of a track in a page (AudioPlayControlImgView), following the player;
    // the default is a still picture view.
    virtual std::unique_ptr<LocalUIImageView> makeAudioPlayControlImgView(const QRectF& frame,
                                                                          const QString& trackID);

    // ---- Microblog sharing (Sina Weibo) ----
    // The microblog login is valid (isAuthValid).
    virtual bool isSinaAuthValid() const { return false; }
    // Starts the microblog login.
    virtual void sinaLogIn() {}
    // Posts the text with the picture and, when valid, the link.
    virtual void shareContentToSinaWeibo(const QString& text, const platform::Image& image,
                                         const QUrl& url) {}
    // The type of the share under way, which decides the points it earns (setShareTpye).
    virtual void setShareTpye(int shareType) {}

    // ---- Reading time for points (AcountScoreManager) ----
    // Minutes of reading that earn points; 0 or less while unknown.
    virtual qint64 needReadTime() const { return 0; }
    // Asks the server for needReadTime().
    virtual void getReadTimeForScore() {}
    // Claims the points for reading book `bookId` for `needReadTime` minutes.
    virtual void readTimeGetScoreWith(qint64 bookId, qint64 needReadTime) {}
    // Refreshes the unread flags.
    virtual void fetchAllUnreadMessages() {}
    // Claims the points for writing a note of book `bookId`; reports on its own, nobody waits.
    virtual void notesGetScoreWith(qint64 bookId) {}
    // Claims the points for a review of book `bookId` (commentGetScoreWith); reports on its own.
    virtual void commentGetScoreWith(qint64 bookId) {}
    // Offers to share a posted review to the microblog or messaging services
    // (BookReviewShareManager alertShareWithTweet:delegate:).
    virtual void alertShareWithTweet(const std::shared_ptr<RXTweetInfo>& tweet, QObject* delegate) {
    }

    // ---- Progress and note sync (BookmarkManager, EbookNoteSyncManager) ----
    // Posted (main thread) when a note synchronisation of a book finished.
    static constexpr char kDidSyncEbookNotesNotification[] = "Did sync ebook notes notification";
    // Sync type 2 pushes the book's progress, 3 pulls it.
    virtual void startSyncWithSyneType(int syncType, const BookModel& book) {}
    virtual void syncEbookNotes(const BookModel& book, bool isFetchRemoteBeforeSync) {}

    // ---- Reading records (BookReadStatsSyncDelegate) ----
    // Posted (main thread) when a started upload finished, or failed.
    static constexpr char kReadStatisticDidSyncNotification[] =
        "Book read statstic did sync to server notification";
    static constexpr char kReadStatisticFailedNotification[] =
        "Book read statistic data failed to sync notifcation";
    // Starts uploading the user's unsent reading records; true when an upload started, after
    // which one of the two upload notifications follows. Nothing to send here.
    virtual bool syncStatistic() { return false; }

    // ---- Settings statistic and the push banner ----
    // Uploads the reader settings in use when they differ from the last ones sent for the
    // reader.
    virtual void uploadSettingsStatistic() {}
    // A push that came while reading waits as an in-app banner not shown yet (the default asks
    // the push manager).
    virtual bool hasWaitingPushBanner() const;
    // Shows the waiting banner, sliding in (the default: the push manager's banner).
    virtual void showPushBannerWithTime(double duration);

    // ---- Install attribution ----
    // Registers the install with the attribution gateway; `completion` runs on the main
    // thread whatever the outcome. No gateway here: it reports failure on the next turn.
    virtual void registerCPA(Outcome completion);
    // Registers a new install under the app's affiliate id and partner.
    virtual void registerCpaWithUnionId(const QString& unionId, const QString& subunionId,
                                        const QString& partner, const QString& deviceId,
                                        const QString& activeCity, QVCpaDelegate* delegate) {}

    // ---- Shares that links ask for, their results and the call-backs of partner apps ----
    // The microblog session's answer to its call-back address (the sharing singleton's `sina`).
    virtual bool sinaHandleOpenURL(const QUrl& url) { return false; }
    // Posts a status from the share parameters "title", "content", "url" and "imgURL" on the
    // microblog, or starts its login (shareToSinaWithParam).
    virtual void shareToSinaWithParam(const QVariantMap& param) {}
    // Shares the parameters as a web page to a messaging-platform friend or the timeline
    // (shareToWechatWithParam). The default says the platform's app is not installed, as it
    // never is here.
    virtual void shareToWechatWithParam(const QVariantMap& param);
    // The share under way (the points manager's shareTpye): 0 ordinary, 1 a borrowed book
    // (shareBookId), 2 a send-a-book order (sentOrderId).
    virtual int shareTpye() const { return 0; }
    virtual qint64 shareBookId() const { return 0; }
    virtual qint64 sentOrderId() const { return 0; }
    // Claim the points of an ordinary share, and of sharing a borrowed book.
    virtual void shareGetScore() {}
    virtual void shareBorrowGetScoreWithEbookId(qint64 bookId) {}

    // ---- Subscription cards: adding a book to the reader's card (AddNewReadBookDAO) ----
    // `completion` runs on the main thread with the outcome, the result ({"code"} and, when
    // the reply had one, {"message"}) and the card the add made (or none). The default, until
    // the card service is installed, answers a failure without text on a later turn.
    using ZestreadAdded = std::function<void(bool success, const QVariantMap& resultDic,
                                             const std::shared_ptr<ReadCardModel>& card)>;
    virtual void requestAddZestreadWithBookID(qint64 bookID, ZestreadAdded completion);
    // The speech engine's answer to its call-back address.
    virtual void speechHandleOpenURL(const QUrl& url) {}
};
