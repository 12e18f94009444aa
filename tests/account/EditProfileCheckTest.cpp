// The profile editor's checks before anything is sent: nick-name bytes and characters, the
// sex, the summary limits while typing and at saving, and a save without changes.

#include "src/account/EditProfileViewController.h"
#include "src/account/SaveProfileDAO.h"
#include "src/account/UserManager.h"
#include "src/community/people/RXUserPublicDao.h"
#include "src/data/RXUser.h"
#include "src/ui/NaviBarItem.h"

#include "platform/core/LocalizedStrings.h"
#include "platform/views/Button.h"
#include "platform/views/NavigationItem.h"

#include "platform/views/TextField.h"
#include "platform/views/TextView.h"

#include "tests/account/MeTestSupport.h"
#include "tests/support/StoreServer.h"

#include <gtest/gtest.h>

namespace editprofilechecktest {

using namespace metest;

namespace {

// Exercises the editor's local rules by filling its form, saving, and reading the HUD text
// straight afterwards. The stored profile in the shared UserManager is the common ground: SetUp()
// puts it there before the editor is built, and both the change check and the sex lock compare
// against it. saveWith() clears the previous message first, so the text it returns belongs to the
// current save. Time-bound effects, such as the HUD leaving and the screen popping, run on the
// test clock through advance(). The last case needs no editor and reads the localized text table
// directly.
class EditProfileChecks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        auto stored = std::make_shared<RXUser>();
        stored->setNickName(text("读者甲乙"));
        stored->setSex(2);
        // 2 is the value for a sex not chosen yet: saving with it is refused below, while 0 and 1
        // are accepted.
        stored->setSummary(text("爱读书"));
        UserManager::sharedUserManager().setRxUserInfo(stored);
        root_ = new platform::ViewController();
        root_->setObjectName(QStringLiteral("root"));
        shown_ = std::make_unique<NavigationWindow>(root_);
        editor_ = new EditProfileViewController();
        shown_->navigation->pushViewController(editor_, false);
        testsupport::processEvents();
        // The first profile load ends (the server has no such user: the stored one stays).
        ASSERT_TRUE(testsupport::waitUntil([&] { return !editor_->rxUserDao().loadingData(); }));
        // Loading may have left a message of its own, which hudText() would report as the result
        // of the first check.
        platform::ProgressHud::dismiss();
        advance(2000);
    }
    // The window goes first, with the editor on it, while the server member still exists.
    void TearDown() override { shown_.reset(); }

    // Fills the form and saves; answers the HUD's text.
    QString saveWith(const QString& nick, qint32 sex, const QString& summary) {
        // Without this a save that shows nothing would return the message of the save before it.
        platform::ProgressHud::dismiss();
        advance(2000);
        editor_->nickNameTextField()->setText(nick);
        editor_->setSexType(sex);
        editor_->setSummary(summary);
        editor_->save();
        return hudText();
    }

    testsupport::StoreServer server_;
    // Only watched, not owned: the pointer turns null by itself when the controller is destroyed.
    QPointer<platform::ViewController> root_;
    std::unique_ptr<NavigationWindow> shown_;
    QPointer<EditProfileViewController> editor_;
};

} // namespace

TEST_F(EditProfileChecks, GB18030BytesAreCounted) {
    struct Case {
        const char* text;
        int bytes;
    };
    // An ASCII character counts one byte, a common ideograph two and an emoji four. So the mixed
    // name with two ideographs and three ASCII characters gives 2 * 2 + 3 = 7, and eleven
    // ideographs give 22.
    const Case cases[] = {{"", 0},       {"abc", 3}, {"张三", 4},
                          {"a张", 3},    {"😀", 4},   {"一二三四五六七八九十百", 22},
                          {"读者_-9", 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(EditProfileViewController::gb18030Length(text(c.text)), c.bytes) << c.text;
    }
}

TEST_F(EditProfileChecks, EachRuleStopsTheSaveWithItsMessage) {
    // Exactly the limit; the last case adds one character to make 51.
    const QString fifty(50, u'书');
    struct Case {
        const char* nick;
        qint32 sex;
        QString summary;
        const char* message;
    };
    // Each row passes the rules tried before the one it is meant for, so its message can come from
    // that rule alone. Eleven ideographs are well within 20 characters and fail only by their 22
    // bytes; the name with a space has enough characters and fails only by the space.
    const Case cases[] = {
        // Too many bytes is refused before the character rule is tried.
        {"一二三四五六七八九十百", 0, text("爱读书"), "昵称已达最大字数限制"},
        {"abc", 0, text("爱读书"), "昵称已达最小字数限制"},
        {"", 0, text("爱读书"), "昵称已达最小字数限制"},
        // Two ideographs are four bytes but two characters.
        {"张三", 0, text("爱读书"), "昵称 由4-20个字符，可由中英文、数字、\"_\"、\"-\"组成"},
        {"读者 甲乙", 0, text("爱读书"), "昵称 由4-20个字符，可由中英文、数字、\"_\"、\"-\"组成"},
        {"读者甲乙", 2, text("爱读书"), "请设置性别"},
        {"读者甲乙", 0, QString(), "个人简介不能为空"},
        {"读者甲乙", 1, fifty + u'!', "个人简介不能超过50字"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saveWith(text(c.nick), c.sex, c.summary), text(c.message)) << c.nick;
        EXPECT_EQ(shown_->navigation->topViewController(), editor_.data()) << c.nick;
        // The sex is one of the request's parameters, so its absence shows that the save stopped
        // before a request was put together.
        EXPECT_FALSE(editor_->saveProfileDAO().params().contains(QStringLiteral("usex")));
    }
}

TEST_F(EditProfileChecks, ASaveWithoutChangesPopsAndSendsNothing) {
    ASSERT_TRUE(server_.clearRequestLog());
    // A null image means that no new avatar was picked, which leaves the form's fields as the only
    // possible change.
    editor_->setChangedAvatarImg(platform::Image());
    // The stored profile has no sex yet, so choosing one would be a change: store one.
    auto stored = UserManager::sharedUserManager().rxUserInfo();
    stored->setSex(1);
    saveWith(text("读者甲乙"), 1, text("爱读书"));
    // Going back takes a moment on the test clock; only then is the root page on top.
    advance(600);
    EXPECT_EQ(shown_->navigation->topViewController(), root_.data());
    EXPECT_TRUE(server_.requestLog().isEmpty());
}

TEST_F(EditProfileChecks, TheFiftiethSummaryCharacterIsTheLast) {
    platform::TextView* summary = editor_->summaryTextView();
    summary->becomeFirstResponder();
    // Set from code up to one below the limit, so that the next insertion is the one that reaches
    // it.
    summary->setText(QString(49, u'书'));
    summary->insertText(QStringLiteral("书"));
    // The message comes on reaching the limit, with the fiftieth character accepted, not only when
    // one is refused.
    EXPECT_EQ(hudText(), text("个人简介已达最大字数限制"));
    // A different character from the filler, so that it would show up in the text if it were let
    // in.
    summary->insertText(QStringLiteral("多"));
    advance(300);
    EXPECT_EQ(summary->text(), QString(50, u'书'));
    EXPECT_EQ(editor_->summary(), QString(50, u'书'));
}

TEST_F(EditProfileChecks, TheNickNameReturnKeyChecksItsLength) {
    platform::TextField* field = editor_->nickNameTextField();
    struct Case {
        const char* nick;
        const char* message; // "" : the keyboard closes
    };
    // An empty name gets its own message here, while save() reports it as too short. The last name
    // is eight bytes long and passes, so no message may appear.
    const Case cases[] = {{"", "昵称不能为空"},
                          {"一二三四五六七八九十百", "昵称已达最大字数限制"},
                          {"ab", "昵称已达最小字数限制"},
                          {"读者甲乙", ""}};
    for (const Case& c : cases) {
        platform::ProgressHud::dismiss();
        advance(2000);
        field->setText(text(c.nick));
        editor_->textFieldShouldReturn(field);
        EXPECT_EQ(hudText(), text(c.message)) << c.nick;
    }
}

TEST_F(EditProfileChecks, AChosenSexIsLockedAndAnUnchosenOneCanBePicked) {
    platform::TableView* table = editor_->tableView();
    EXPECT_EQ(editor_->sexType(), 2);
    // The first number is the section and the second the row, and the row is also the sex value it
    // selects.
    editor_->didSelectRow(table, platform::IndexPath(1, 1));
    EXPECT_EQ(editor_->sexType(), 1);
    editor_->didSelectRow(table, platform::IndexPath(1, 0)); // not chosen before: still free
    EXPECT_EQ(editor_->sexType(), 0);
    // The lock depends on the stored profile, not on the form: two picks in a row were free while
    // the stored sex was 2. Storing 1 and refreshing makes the next pick have no effect.
    UserManager::sharedUserManager().rxUserInfo()->setSex(1);
    editor_->refreshProfileView();
    EXPECT_TRUE(editor_->isChanged());
    editor_->didSelectRow(table, platform::IndexPath(1, 0));
    EXPECT_EQ(editor_->sexType(), 1);
    // The tags are 210 plus the row, so 211 is the chosen row and carries the mark, and 210 must
    // have none.
    EXPECT_EQ(cellOf(table, 211)->textLabel()->textColor(), QColor(217, 65, 78));
    EXPECT_NE(cellOf(table, 211)->accessoryView(), nullptr);
    EXPECT_EQ(cellOf(table, 210)->accessoryView(), nullptr);
}

// The editor's texts are the app's Chinese ones, not the English keys they are looked up by.
TEST_F(EditProfileChecks, TheTitleAndTheSaveButtonAreInChinese) {
    EXPECT_EQ(editor_->navigationItem()->title(), text("修改个人资料"));
    auto* save = dynamic_cast<NaviBarItem*>(editor_->navigationItem()->rightBarButtonItem());
    // The cast gives null for any other kind of bar item, so the test has to stop here before
    // using it.
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->customView()->titleForState(platform::Control::StateNormal), text("保存"));
}

// Every key the profile editor looks a shown text up by has its text in the app's table.
TEST(AppTexts, ShownKeysHaveTheirChineseTexts) {
    const struct {
        const char* key;
        const char* shown;
    } cases[] = {
        {"Edit profile", "修改个人资料"},
        {"Save", "保存"},
        {"Take a photo now", "拍照"},
        {"Select from photo library", "从相册选择"},
        {"Did save account setting", "保存成功"},
    };
    for (const auto& c : cases) {
        // The key is printed on failure, as one loop serves all the rows.
        EXPECT_EQ(platform::localizedString(QString::fromLatin1(c.key)), text(c.shown)) << c.key;
    }
}

} // namespace editprofilechecktest
