#pragma once
// One person of the community: a post's or comment's author, a mentioned user, an entry of
// the user lists, a shown profile or the logged-in user's own. A plain value built from the
// community server's and the gateway's user dictionaries, from a bare id or nickname, or from
// a keyed archive (cached posts, recent mentions, drafts).

#include "platform/core/Codable.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <memory>

namespace platform {
class KeyedUnarchiver;
}

class RXUser : public platform::Codable {
public:
    static constexpr char kArchiveClassName[] = "RXUser";
    // The nickname of a user whose name is missing or empty.
    static constexpr char kNamelessNickName[] = "[无名]";
    // The app resource of the placeholder avatar.
    static constexpr char kDefaultAvatarResource[] = "DefaultAvatar_Big";
    // `roleType` values that select an avatar badge.
    enum RoleType : qint64 {
        RoleNone = 0,
        RoleVerifiedRed = 1,
        RoleVerifiedOrange = 2,
        RoleVMember = 3,
        RoleCampus = 1020,
    };

    RXUser() = default;
    // `initWithCoder:`: the archived fields; every other count reads 0.
    explicit RXUser(const platform::KeyedUnarchiver& coder);

    // From a community-server user dictionary; an empty dictionary gives the nameless user.
    static std::shared_ptr<RXUser> initWithUserInfoDict(const QVariantMap& dict);
    // From a gateway ("square") user dictionary.
    static std::shared_ptr<RXUser> initWithSquareUserDict(const QVariantMap& dict);
    // A placeholder known by id only.
    static std::shared_ptr<RXUser> initWithUserID(qint64 userID);
    // A placeholder known by nickname only (id -1).
    static std::shared_ptr<RXUser> initWithUserName(const QString& name);

    // Lets keyed archives bring users back; safe to call more than once.
    static void registerForArchiving();
    QString className() const override;
    void encode(platform::KeyedArchiver& archiver) const override;
    // A placeholder of the same id carrying the identity, profile texts and main counts.
    std::shared_ptr<RXUser> copy() const;

    qint64 userID() const { return userID_; }
    const QString& userPin() const { return userPin_; }
    void setUserPin(const QString& pin) { userPin_ = pin; }
    // The id notes name their author by: the pin for the current user, else the user id.
    QString authorUID() const;
    const QString& nickName() const { return nickName_; }
    void setNickName(const QString& name) { nickName_ = name; }
    const QUrl& avatarURL() const { return avatarURL_; }
    void setAvatarURL(const QUrl& url) { avatarURL_ = url; }
    // 0 male, 1 female, 2 not given.
    qint32 sex() const { return sex_; }
    void setSex(qint32 sex) { sex_ = sex; }
    qint64 roleType() const { return roleType_; }
    void setRoleType(qint64 type) { roleType_ = type; }
    const QString& roleDescription() const { return roleDescription_; }
    const QString& summary() const { return summary_; }
    void setSummary(const QString& summary) { summary_ = summary; }
    const QString& recommendText() const { return recommendText_; }
    void setRecommendText(const QString& text) { recommendText_ = text; }
    bool locked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }
    // Counts: -1 means not received.
    qint32 timelineCount() const { return timelineCount_; }
    void setTimelineCount(qint32 count) { timelineCount_ = count; }
    qint32 favCount() const { return favCount_; }
    void setFavCount(qint32 count) { favCount_ = count; }
    qint32 bookReviewCount() const { return bookReviewCount_; }
    void setBookReviewCount(qint32 count) { bookReviewCount_ = count; }
    qint32 followingCount() const { return followingCount_; }
    void setFollowingCount(qint32 count) { followingCount_ = count; }
    qint32 followerCount() const { return followerCount_; }
    void setFollowerCount(qint32 count) { followerCount_ = count; }
    double balance() const { return balance_; }
    void setBalance(double balance) { balance_ = balance; }
    qint32 noteCount() const { return noteCount_; }
    void setNoteCount(qint32 count) { noteCount_ = count; }
    qint32 noteLength() const { return noteLength_; }
    void setNoteLength(qint32 length) { noteLength_ = length; }
    qint64 booksAtShelf() const { return booksAtShelf_; }
    void setBooksAtShelf(qint64 count) { booksAtShelf_ = count; }
    qint32 boughtBooksCount() const { return boughtBooksCount_; }
    void setBoughtBooksCount(qint32 count) { boughtBooksCount_ = count; }
    qint32 documentCount() const { return documentCount_; }
    void setDocumentCount(qint32 count) { documentCount_ = count; }
    qint32 readBookCount() const { return readBookCount_; }
    void setReadBookCount(qint32 count) { readBookCount_ = count; }
    qint32 wishReadBookCount() const { return wishReadBookCount_; }
    void setWishReadBookCount(qint32 count) { wishReadBookCount_ = count; }
    qint32 booklistCount() const { return booklistCount_; }
    void setBooklistCount(qint32 count) { booklistCount_ = count; }
    const QString& contactEmail() const { return contactEmail_; }
    void setContactEmail(const QString& email) { contactEmail_ = email; }
    const QString& blog() const { return blog_; }
    void setBlog(const QString& blog) { blog_ = blog; }
    // Absent (null) until the server sends at least one account.
    const QVariantList& publicSocialAccounts() const { return publicSocialAccounts_; }
    void setPublicSocialAccounts(const QVariantList& accounts) { publicSocialAccounts_ = accounts; }
    bool isFollowing() const { return isFollowing_; }
    void setIsFollowing(bool value) { isFollowing_ = value; }
    bool isFollowed() const { return isFollowed_; }
    void setIsFollowed(bool value) { isFollowed_ = value; }
    bool needCompleteRegisterInfo() const { return needCompleteRegisterInfo_; }
    void setNeedCompleteRegisterInfo(bool value) { needCompleteRegisterInfo_ = value; }
    bool isVmember() const { return isVmember_; }
    void setIsVmember(bool value) { isVmember_ = value; }

private:
    // The placeholder values the id and nickname placeholders share.
    void becomePlaceholder();

    qint64 userID_ = 0;
    QString userPin_;
    QString nickName_;
    QUrl avatarURL_;
    qint32 sex_ = 0;
    qint64 roleType_ = 0;
    QString roleDescription_;
    QString summary_;
    QString recommendText_;
    bool locked_ = false;
    qint32 timelineCount_ = 0;
    qint32 favCount_ = 0;
    qint32 bookReviewCount_ = 0;
    qint32 followingCount_ = 0;
    qint32 followerCount_ = 0;
    double balance_ = 0;
    qint32 noteCount_ = 0;
    qint32 noteLength_ = 0;
    qint64 booksAtShelf_ = 0;
    qint32 boughtBooksCount_ = 0;
    qint32 documentCount_ = 0;
    qint32 readBookCount_ = 0;
    qint32 wishReadBookCount_ = 0;
    qint32 booklistCount_ = 0;
    QString contactEmail_;
    QString blog_;
    QVariantList publicSocialAccounts_;
    bool isFollowing_ = false;
    bool isFollowed_ = false;
    bool needCompleteRegisterInfo_ = false;
    bool isVmember_ = false;
};
