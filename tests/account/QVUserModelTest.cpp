// The account model: which attempts count as the same, and what a copy carries.

#include "src/account/QVUserModel.h"

#include <gtest/gtest.h>

#include <functional>

namespace qvusermodeltest {

namespace {

// Builds the account that the tests below start from and checks how the model compares, copies,
// describes and fills itself. Each text field gets a non-empty value and the flag is on, so a
// change, a loss or a reset of any one of them shows. The equality table alters one field of a
// fresh account at a time, while the copy test reads the fields back one by one. Texts that are
// null and texts that are merely empty are kept apart throughout, since QString's own == treats
// the two as equal.
QVUserModel filled() {
    QVUserModel user;
    user.setUserName(QStringLiteral("reader"));
    user.setUserPin(QStringLiteral("pin-1"));
    user.setUserID(42);
    user.setRandom(QStringLiteral("r"));
    user.setPassword(QStringLiteral("123456"));
    user.setEmail(QStringLiteral("a@b.c"));
    user.setPhone(QStringLiteral("13812345678"));
    user.setAuthCode(QStringLiteral("abcd"));
    user.setEncryptKey(QStringLiteral("key"));
    user.setIsCollegeKrelineUser(true);
    return user;
}

// One row of the table: `change` edits a filled account in place, and `equal` is the answer
// expected against an untouched one.
struct EqualityCase {
    const char* name;
    std::function<void(QVUserModel&)> change;
    bool equal;
};

// Name, pin, password, captcha answer and captcha key decide equality; id, phone, email, random
// and the flag do not. For example, id 7 against 42 still compares equal, while pin-2 against
// pin-1 does not.
TEST(QVUserModelTest, EqualityTable) {
    const EqualityCase cases[] = {
        {"identical", [](QVUserModel&) {}, true},
        {"other id", [](QVUserModel& u) { u.setUserID(7); }, true},
        {"other phone", [](QVUserModel& u) { u.setPhone(QStringLiteral("1")); }, true},
        {"other email", [](QVUserModel& u) { u.setEmail(QString()); }, true},
        {"other random", [](QVUserModel& u) { u.setRandom(QStringLiteral("x")); }, true},
        {"flag off", [](QVUserModel& u) { u.setIsCollegeKrelineUser(false); }, true},
        {"other pin", [](QVUserModel& u) { u.setUserPin(QStringLiteral("pin-2")); }, false},
        {"other name", [](QVUserModel& u) { u.setUserName(QStringLiteral("x")); }, false},
        {"no password", [](QVUserModel& u) { u.setPassword(QString()); }, false},
        {"empty password", [](QVUserModel& u) { u.setPassword(QStringLiteral("")); }, false},
        {"other captcha answer", [](QVUserModel& u) { u.setAuthCode(QStringLiteral("x")); }, false},
        {"no captcha key", [](QVUserModel& u) { u.setEncryptKey(QString()); }, false},
    };
    const QVUserModel base = filled();
    for (const EqualityCase& c : cases) {
        // Built anew for each row, so one row's change can't leak into the next.
        QVUserModel other = filled();
        c.change(other);
        EXPECT_EQ(base.isEqual(other), c.equal) << c.name;
        // Asked from both sides, because a null check made on one side only could give different
        // answers.
        EXPECT_EQ(other.isEqual(base), c.equal) << c.name << " (reversed)";
    }
}

TEST(QVUserModelTest, MissingValuesAgreeOnlyWithMissing) {
    QVUserModel a;
    QVUserModel b;
    EXPECT_TRUE(a == b);
    b.setPassword(QStringLiteral(""));
    EXPECT_FALSE(a == b) << "a present empty text is not a missing one";
    a.setPassword(QStringLiteral(""));
    EXPECT_TRUE(a == b);
}

TEST(QVUserModelTest, CopyCarriesEveryFieldButTheFlag) {
    const QVUserModel original = filled();
    const QVUserModel copy = original.copy();
    // The original has the flag on, so false here shows that it was left behind.
    EXPECT_FALSE(copy.isCollegeKrelineUser());
    EXPECT_TRUE(original.isCollegeKrelineUser());
    EXPECT_EQ(copy.userName(), original.userName());
    EXPECT_EQ(copy.userPin(), original.userPin());
    EXPECT_EQ(copy.userID(), original.userID());
    EXPECT_EQ(copy.random(), original.random());
    EXPECT_EQ(copy.password(), original.password());
    EXPECT_EQ(copy.email(), original.email());
    EXPECT_EQ(copy.phone(), original.phone());
    EXPECT_EQ(copy.authCode(), original.authCode());
    EXPECT_EQ(copy.encryptKey(), original.encryptKey());
    // Holds despite the differing flag, which equality ignores.
    EXPECT_TRUE(copy == original);
}

TEST(QVUserModelTest, DescriptionNamesTheAccountButNeverThePassword) {
    const QVUserModel user = filled();
    EXPECT_EQ(user.description(), QStringLiteral("userName:reader, pin: pin-1"));
    // Needs a non-empty password: contains() is true for an empty text.
    EXPECT_FALSE(user.description().contains(user.password()));
}

TEST(QVUserModelTest, RemoteDictionaryGivesNameAndPin) {
    QVUserModel user;
    user.setDataFromRemoteWithDic({{QStringLiteral("userName"), QStringLiteral("n")},
                                   {QStringLiteral("pin"), QStringLiteral("p")}});
    EXPECT_EQ(user.userName(), QStringLiteral("n"));
    EXPECT_EQ(user.userPin(), QStringLiteral("p"));
    // Keys absent from the dictionary clear the earlier "n" and "p" to null instead of keeping
    // them.
    user.setDataFromRemoteWithDic({});
    EXPECT_TRUE(user.userName().isNull());
    EXPECT_TRUE(user.userPin().isNull());
}

} // namespace

} // namespace qvusermodeltest
