// Saving the profile against the store server: a good save stores the new profile, tells the
// delegate and the other screens and goes back; a taken nick name and a failed save show
// their messages and put the stored profile back in the form.

#include "src/account/EditProfileDelegate.h"
#include "src/account/EditProfileViewController.h"
#include "src/account/MeTabNotifications.h"
#include "src/account/SaveProfileDAO.h"
#include "src/community/people/RXUserPublicDao.h"
#include "src/data/RXUser.h"

#include "platform/views/TextField.h"
#include "platform/views/TextView.h"

#include "tests/account/AccountTestSupport.h"
#include "tests/account/MeTestSupport.h"

#include <gtest/gtest.h>

namespace editprofilesavetest {

using namespace metest;

namespace {

// The page under the editor, told of a save.
class ProfileOwner : public platform::ViewController, public EditProfileDelegate {
public:
    // Counted rather than flagged, so that a save reported twice would be noticed and a failed one
    // can be checked to leave it at zero.
    int changes = 0;
    QString nickAtChange;
    void profileDidChanged(const QString&, const platform::Image&, qint32,
                           const QString&) override {
        ++changes;
        // The stored profile is in place before the owner hears of it.
        nickAtChange = UserManager::sharedUserManager().rxUserInfo()->nickName();
    }
};

// Starts each case from a real login, with the owner page at the bottom of the navigation and the
// editor above it as the owner calls for. A case fills the form, saves, and waits for the server's
// answer. The clock is then moved by hand for what follows on a timer. The stored profile in the
// shared UserManager is both the form's starting point and what a failed save returns it to.
class EditProfileSave : public accounttest::AccountServerTest {
protected:
    void SetUp() override {
        AccountServerTest::SetUp();
        UserManager::installIntoApp(); // the app sees the session through its pin provider
        // Installed before the editor is created and taken out again in TearDown(), so that it
        // does not reach into other tests.
        AccountServices::install(std::make_shared<PageServices>());
        useJointLogin(false);
        manager().loginWithUser(account(accounttest::kPlainUser, accounttest::kPlainPassword));
        // Being logged in is not enough: the profile may arrive later, and the form takes its
        // starting values from it. The nick name serves as the sign that it is there.
        ASSERT_TRUE(testsupport::waitUntil(
            [] {
                const auto profile = UserManager::sharedUserManager().rxUserInfo();
                return manager().isLoggedIn() && profile && !profile->nickName().isEmpty();
            },
            15000));
        owner_ = new ProfileOwner();
        shown_ = std::make_unique<NavigationWindow>(owner_);
        editor_ = new EditProfileViewController();
        // Set before the push, so the owner is already listening when the editor appears.
        editor_->setDelegate(owner_);
        shown_->navigation->pushViewController(editor_, false);
        // The editor reads the profile again by itself. Waiting for that to end keeps a late
        // answer from landing on a form that a test has already filled.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !editor_->rxUserDao().loadingData(); }));
        advance(1000);
    }
    void TearDown() override {
        // The screens go before the base class takes its part down and before the services are
        // removed, so nothing on the window outlives what it was built on.
        shown_.reset();
        AccountServerTest::TearDown();
        AccountServices::install(nullptr);
    }

    // The sex is chosen by selecting its row, as a user would, which works because the account has
    // none stored yet. The row number is also the sex value.
    void fill(const char* nick, int sexRow, const char* summary) {
        editor_->nickNameTextField()->setText(text(nick));
        editor_->didSelectRow(editor_->tableView(), platform::IndexPath(1, sexRow));
        editor_->setSummary(text(summary));
    }

    QPointer<ProfileOwner> owner_;
    std::unique_ptr<NavigationWindow> shown_;
    QPointer<EditProfileViewController> editor_;
};

} // namespace

TEST_F(EditProfileSave, AGoodSaveStoresTheProfileTellsEveryoneAndGoesBack) {
    EXPECT_EQ(editor_->nickNameTextField()->text(), text("普通读者"));
    EXPECT_EQ(editor_->sexType(), 2);
    EXPECT_FALSE(editor_->isChanged());
    // This is the hint shown for an empty summary, not a stored text.
    EXPECT_EQ(editor_->summaryTextView()->text(), text("输入个人简介..."));
    // Created before the save, so that a notification sent at any point of it is counted.
    Counter refreshed(QVMsgListNeedRefershProfile);
    fill("新的读者", 0, "喜欢读书");
    editor_->save();
    EXPECT_EQ(hudText(), text("修改中……"));
    // The request holds the sex as text, and 0 is a real choice that must be sent, not treated as
    // empty.
    EXPECT_EQ(editor_->saveProfileDAO().params().value(QStringLiteral("usex")),
              QStringLiteral("0"));
    // Without a new avatar the parameter is left out altogether.
    EXPECT_FALSE(editor_->saveProfileDAO().params().contains(QStringLiteral("imgStr")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor_->updateInfoSucceed(); }, 15000));
    // No picture was picked, and the photo half must then count as done, or the save as a whole
    // could not finish.
    EXPECT_TRUE(editor_->updatePhotoSucceed());
    EXPECT_TRUE(editor_->isChanged()); // the sex is chosen now
    advance(2000);                     // the profile is read again
    // The owner is told only after the stored profile has been read again, hence a second wait
    // after the update itself succeeded.
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner_->changes == 1; }, 15000));
    EXPECT_EQ(owner_->nickAtChange, text("新的读者"));
    EXPECT_EQ(refreshed.count(), 1);
    const auto stored = UserManager::sharedUserManager().rxUserInfo();
    EXPECT_EQ(stored->sex(), 0);
    EXPECT_EQ(stored->summary(), text("喜欢读书"));
    // Moved in two steps, so that anything started during the first second gets time of its own to
    // run out before the top page is checked.
    advance(1000);
    advance(600);
    EXPECT_EQ(shown_->navigation->topViewController(), owner_.data());
}

TEST_F(EditProfileSave, ATakenNickNameSaysSoAndTheFormComesBack) {
    fill("手机读者", 1, "喜欢读书"); // the phone account's nick name
    editor_->save();
    ASSERT_TRUE(testsupport::waitUntil([] { return hudText() == text("用户名已存在"); }, 15000))
        << "the progress HUD says " << hudText().toStdString();
    // The refused values are gone from the form: the name and the unchosen sex come from the
    // stored profile again.
    EXPECT_EQ(editor_->nickNameTextField()->text(), text("普通读者"));
    EXPECT_EQ(editor_->sexType(), 2);
    EXPECT_FALSE(editor_->isChanged());
    EXPECT_EQ(shown_->navigation->topViewController(), editor_.data());
    EXPECT_EQ(UserManager::sharedUserManager().rxUserInfo()->nickName(), text("普通读者"));
}

TEST_F(EditProfileSave, AFailedSaveShowsTheFailureAndResetsTheForm) {
    // Queued before the save, so that the answer to the profile update carries this failure code.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("userInfoUpdate")},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("2")}}));
    fill("另一个读者", 0, "一句话");
    editor_->save();
    ASSERT_TRUE(
        testsupport::waitUntil([] { return hudText() == text("修改个人信息失败"); }, 15000));
    EXPECT_FALSE(editor_->updateInfoSucceed());
    EXPECT_EQ(editor_->nickNameTextField()->text(), text("普通读者"));
    EXPECT_EQ(editor_->sexType(), 2);
    // The value and the view differ on purpose: the summary is empty, while the text view shows
    // the hint in its place.
    EXPECT_EQ(editor_->summary(), QString());
    EXPECT_EQ(editor_->summaryTextView()->text(), text("输入个人简介..."));
    EXPECT_EQ(owner_->changes, 0);
}

TEST_F(EditProfileSave, ANewAvatarGoesAsWrappedBase64AndComesBackWithTheProfile) {
    QImage picture(120, 120, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    editor_->setChangedAvatarImg(platform::Image(picture));
    fill("普通读者", 1, "头像换了");
    editor_->save();
    // The parameters are filled in during save(), so they can be read without waiting for the
    // answer.
    const QString sent =
        editor_->saveProfileDAO().params().value(QStringLiteral("imgStr")).toString();
    ASSERT_FALSE(sent.isEmpty());
    const QStringList lines = sent.split(QStringLiteral("\r\n"));
    EXPECT_GT(lines.size(), 1);
    // The last line is left out, as it holds the remainder and may be shorter than 64. The check
    // above that there is more than one line keeps this loop from passing without comparing
    // anything.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].size(), 64);
    }
    // The line breaks are taken out before decoding. FF D8 FF are the bytes a JPEG file starts
    // with.
    const QByteArray jpeg = QByteArray::fromBase64(sent.toLatin1().replace("\r\n", ""));
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8\xff"));
    // The picture and the profile fields succeed separately, so both flags have to be set before
    // going on.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return editor_->updatePhotoSucceed() && editor_->updateInfoSucceed(); }, 15000));
    advance(2000);
    ASSERT_TRUE(testsupport::waitUntil([&] { return owner_->changes == 1; }, 15000));
    EXPECT_FALSE(UserManager::sharedUserManager().rxUserInfo()->avatarURL().isEmpty());
}

TEST_F(EditProfileSave, ARefusedAvatarSaysSo) {
    // The fault is tied to the avatar's function alone; the update of the other fields has no
    // fault queued.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("headPhotoUpdate")},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("-1")}}));
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    editor_->setChangedAvatarImg(platform::Image(picture));
    fill("普通读者", 1, "一句话");
    editor_->save();
    // Either failure text ends the wait, so the case does not depend on which of the two the HUD
    // shows.
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return hudText() == text("头像修改失败") || hudText() == text("修改个人信息失败"); },
        15000));
    EXPECT_FALSE(editor_->updatePhotoSucceed());
    EXPECT_FALSE(editor_->isChanged());
    // A save that failed for one half is not reported to the owner at all.
    EXPECT_EQ(owner_->changes, 0);
}

} // namespace editprofilesavetest
