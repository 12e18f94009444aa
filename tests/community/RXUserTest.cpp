// The community user: the server's and the gateway's dictionaries, placeholders, copies and
// the keyed archive.

#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace rxusertest {

namespace {

// Text that does not parse as a JSON object comes back as an empty map, so a typo in a case
// behaves like `{}` and does not stop the test.
QVariantMap json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).toVariant().toMap();
}

const QString kNameless = QString::fromUtf8(RXUser::kNamelessNickName);

// The type is registered before the archive is written and read. The result can be null, so the
// caller asserts it before looking at any field.
std::shared_ptr<RXUser> roundTrip(const RXUser& user) {
    RXUser::registerForArchiving();
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(user);
    return platform::Codable::unwrap<RXUser>(
        platform::KeyedUnarchiver::unarchiveObjectWithData(data));
}

} // namespace

// A name that is absent, null, a number or empty text gets the nameless nickname. Three spaces do
// not: they are trimmed to empty text and stay that way.
TEST(RXUser, ServerNamesAreTrimmedAndMissingOnesBecomeNameless) {
    const struct {
        const char* dict;
        QString name;
    } cases[] = {
        {R"({"name": "  Li Lei\n"})", QStringLiteral("Li Lei")},
        {R"({})", kNameless},
        {R"({"name": null})", kNameless},
        {R"({"name": 42})", kNameless},
        {R"({"name": ""})", kNameless},
        {R"({"name": "   "})", QStringLiteral("")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RXUser::initWithUserInfoDict(json(c.dict))->nickName(), c.name) << c.dict;
    }
}

TEST(RXUser, ServerDictionaryFillsItsFieldsAndUnknownCounts) {
    const auto user = RXUser::initWithUserInfoDict(json(R"({
        "id": 15, "qv_user_name": "pin15", "avatar": "http://a/b.png", "sex": null,
        "role": 3, "locked": "true", "follower_users_count": 0, "balance": 1.1,
        "books_count_in_book_shelf": 8589934592, "vname": "v", "contact_email": "e",
        "public_social_accounts": [], "relation_with_current_user": {"following": 1},
        "register_from_third_party": true})"));
    EXPECT_EQ(user->userID(), 15);
    EXPECT_EQ(user->userPin(), QStringLiteral("pin15"));
    EXPECT_EQ(user->avatarURL(), QUrl(QStringLiteral("http://a/b.png")));
    // A null sex reads as 2, while a dictionary without the key gives 0, as the last check of this
    // test shows.
    EXPECT_EQ(user->sex(), 2);
    EXPECT_EQ(user->roleType(), RXUser::RoleVMember);
    EXPECT_TRUE(user->locked());
    // -1 stands for a count the dictionary does not hold. The follower count was sent as 0 and
    // stays 0, so the two cases remain distinct.
    EXPECT_EQ(user->followingCount(), -1);
    EXPECT_EQ(user->followerCount(), 0);
    EXPECT_EQ(user->timelineCount(), -1);
    EXPECT_EQ(user->favCount(), -1);
    // The balance passes through a float, so 1.1 comes back as about 1.10000002. Comparing with a
    // plain double 1.1 would fail.
    EXPECT_DOUBLE_EQ(user->balance(), double(1.1f));
    // 8589934592 is 2 to the power 33, which a 32-bit count would lose.
    EXPECT_EQ(user->booksAtShelf(), 8589934592LL);
    EXPECT_EQ(user->summary(), QStringLiteral(""));
    // QString compares null and empty text as equal, so the line above cannot tell them apart and
    // this one is needed.
    EXPECT_FALSE(user->summary().isNull());
    EXPECT_TRUE(user->publicSocialAccounts().isEmpty());
    EXPECT_TRUE(user->isFollowing());
    EXPECT_FALSE(user->isFollowed());
    EXPECT_TRUE(user->needCompleteRegisterInfo());
    EXPECT_EQ(RXUser::initWithUserInfoDict(json(R"({})"))->sex(), 0);
}

TEST(RXUser, GatewayDictionary) {
    auto user = RXUser::initWithSquareUserDict(
        json(R"({"id": 3, "pin": "p", "nickName": null, "usex": 1, "vMember": true})"));
    EXPECT_EQ(user->nickName(), kNameless);
    EXPECT_EQ(user->sex(), 1);
    EXPECT_TRUE(user->isVmember());
    // Counts the gateway leaves out are 0 here, not the -1 of the server's dictionary.
    EXPECT_EQ(user->followingCount(), 0);
    user = RXUser::initWithSquareUserDict(json(R"({"nickName": 12, "usex": null})"));
    // The gateway reader turns a number into text, whereas the server reader treats a numeric name
    // as missing.
    EXPECT_EQ(user->nickName(), QStringLiteral("12"));
    EXPECT_EQ(user->sex(), 2);
}

TEST(RXUser, PlaceholdersAndCopies) {
    const auto byID = RXUser::initWithUserID(9);
    EXPECT_EQ(byID->userID(), 9);
    EXPECT_EQ(byID->nickName(), QStringLiteral(""));
    EXPECT_EQ(byID->sex(), 2);
    // A placeholder marks its favourites as unknown but its followings as 0.
    EXPECT_EQ(byID->favCount(), -1);
    EXPECT_EQ(byID->followingCount(), 0);
    const auto byName = RXUser::initWithUserName(QStringLiteral("nick"));
    EXPECT_EQ(byName->userID(), -1);
    EXPECT_EQ(byName->nickName(), QStringLiteral("nick"));

    RXUser source;
    source.setFavCount(30);
    source.setFollowerCount(4);
    source.setBlog(QStringLiteral("b"));
    const auto copy = source.copy();
    // The copy does not take over the 30 favourites but starts at -1. The blog is dropped too,
    // while the follower count is carried across.
    EXPECT_EQ(copy->favCount(), -1);
    EXPECT_EQ(copy->followerCount(), 4);
    EXPECT_TRUE(copy->blog().isNull());
}

TEST(RXUser, TheArchiveKeepsItsFieldsOnly) {
    auto user = RXUser::initWithUserInfoDict(json(R"({"id": 7, "name": "n", "avatar": "http://x/y",
        "books_count_in_book_shelf": 8589934593, "contact_email": "e", "blog_address": "b",
        "vname": "v", "summary": "s", "relation_with_current_user": {"following": true}})"));
    // Set to true so that the false read back below shows the flag is not archived.
    user->setIsVmember(true);
    const auto read = roundTrip(*user);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->userID(), 7);
    EXPECT_EQ(read->nickName(), QStringLiteral("n"));
    EXPECT_EQ(read->avatarURL(), QUrl(QStringLiteral("http://x/y")));
    EXPECT_EQ(read->booksAtShelf(), 8589934593LL);
    EXPECT_EQ(read->summary(), QStringLiteral("s"));
    // The dictionary had no following count, so the -1 survives the archive. The favourites were
    // -1 as well but read back as 0, because they are not stored.
    EXPECT_EQ(read->followingCount(), -1);
    EXPECT_EQ(read->favCount(), 0);
    EXPECT_TRUE(read->contactEmail().isNull());
    EXPECT_TRUE(read->blog().isNull());
    EXPECT_TRUE(read->roleDescription().isNull());
    EXPECT_FALSE(read->isVmember());
    EXPECT_FALSE(read->isFollowing());
}

namespace {
class ReaderPin : public UserPinProvider {
public:
    QString currentUserPin() const override { return QStringLiteral("reader"); }
};
} // namespace

TEST(RXUser, AuthorUIDIsThePinOfTheCurrentUserElseTheUserID) {
    UserPinProvider::install(std::make_shared<ReaderPin>());
    auto own = RXUser::initWithUserID(5);
    own->setUserPin(QStringLiteral("reader"));
    EXPECT_EQ(own->authorUID(), QStringLiteral("reader"));
    auto other = RXUser::initWithUserID(1234);
    other->setUserPin(QStringLiteral("other"));
    EXPECT_EQ(other->authorUID(), QStringLiteral("1234"));
    // The provider is shared by the whole process, so it is removed before other tests can see the
    // "reader" pin.
    UserPinProvider::install(nullptr);
}

} // namespace rxusertest
