// The composer base: @-mentions inserted at the selection and the ids still mentioned, the
// tool bar's buttons and share toggle, the picker pushed by the @ button, the views kept above
// the keyboard, and leaving with nothing to lose.

#include "src/community/posts/VNWriteTextVC.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/community/posts/VNWriteTextToolBar.h"
#include "src/data/RXUser.h"

#include "platform/components/ProgressHud.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace vnwritetextvctest {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

std::shared_ptr<RXUser> user(qint64 id, const char* nick) {
    auto made = RXUser::initWithUserID(id);
    made->setNickName(text(nick));
    return made;
}

// A composer that shares (its class answers a share prompt) and counts its hooks.
class SharingComposer : public VNWriteTextVC {
public:
    QString sharePrompt() const override { return text("同时转发"); }
    QString textViewPlaceHolder() const override { return text("随便说说..."); }
    int cancels = 0;
    void didCancelAddingSomething() override { ++cancels; }
};

class ComposerStage {
public:
    explicit ComposerStage(VNWriteTextVC* composer)
        : composer(composer) {
        root = new platform::ViewController();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->presentViewController(new platform::NavigationController(composer), false);
        window->layoutIfNeeded();
        testsupport::processEvents();
        window->layoutIfNeeded();
        // The tool bar comes to rest above the keyboard.
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
    }
    ~ComposerStage() {
        platform::ProgressHud::dismiss();
        testsupport::testClock().advance(2000);
        testsupport::processEvents();
    }

    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::ViewController> root;
    QPointer<VNWriteTextVC> composer;
};

} // namespace

TEST(VNWriteTextVC, MentionsGoAfterTheSelectionAndAreListedOnce) {
    ComposerStage stage(new VNWriteTextVC());
    RXTweetTextView* input = stage.composer->textInput();
    stage.composer->didSelectUser(user(12, "甲"));
    EXPECT_EQ(input->text(), text("@甲 "));
    input->setText(text("读到这里想起"));
    input->setSelectedRange(platform::TextRange{2, 2});
    stage.composer->didSelectUser(user(123, "乙"));
    EXPECT_EQ(input->text(), text("读到这里@乙 想起"));
    stage.composer->didSelectUser(user(12, "甲"));
    EXPECT_EQ(stage.composer->atUsers().size(), 3u);
    EXPECT_EQ(stage.composer->paramAtUsers(), QStringLiteral("12,123"));
}

TEST(VNWriteTextVC, OnlyUsersWhoseNickNameIsStillInTheTextAreMentioned) {
    struct Case {
        const char* text;
        const char* ids;
    };
    const Case cases[] = {
        {"", ""},
        {"@甲 @乙 ", "12,123"},
        {"@乙 ", "123"},
        // A nick name inside other text keeps its user.
        {"甲骨文", "12"},
        {"no one", ""},
    };
    ComposerStage stage(new VNWriteTextVC());
    stage.composer->setAtUsers({user(12, "甲"), user(123, "乙"), user(0, "丙"), user(7, "")});
    for (const Case& c : cases) {
        stage.composer->textInput()->setText(text(c.text));
        EXPECT_EQ(stage.composer->paramAtUsers(), QString::fromLatin1(c.ids)) << c.text;
    }
}

TEST(VNWriteTextVC, TheToolBarReadsShareBookUserWhenTheComposerShares) {
    ComposerStage plain(new VNWriteTextVC());
    EXPECT_EQ(plain.composer->shareBtn(), nullptr);
    ASSERT_NE(plain.composer->atBookBtn(), nullptr);
    EXPECT_LT(plain.composer->atBookBtn()->frame().x(), plain.composer->atUserBtn()->frame().x());

    auto* sharing = new SharingComposer();
    sharing->setShareBtnSelected(true);
    ComposerStage stage(sharing);
    platform::Button* share = sharing->shareBtn();
    ASSERT_NE(share, nullptr);
    EXPECT_TRUE(share->isSelected()) << "the state given before the tool bar is built";
    EXPECT_EQ(share->frame().x(), 12);
    EXPECT_LT(share->frame().right(), sharing->atBookBtn()->frame().x());
    EXPECT_LT(sharing->atBookBtn()->frame().right(), sharing->atUserBtn()->frame().x());
    EXPECT_EQ(sharing->textInput()->placeholder(), text("随便说说..."));
    // A tap flips the toggle but not the state given.
    platform::EventInjector(stage.window.get()).tapView(share);
    EXPECT_FALSE(share->isSelected());
    EXPECT_TRUE(sharing->shareBtnSelected());
    sharing->setShareBtnSelected(true);
    EXPECT_TRUE(share->isSelected());
}

TEST(VNWriteTextVC, TheAtButtonPushesTheUserPicker) {
    ComposerStage stage(new VNWriteTextVC());
    platform::EventInjector(stage.window.get()).tapView(stage.composer->atUserBtn());
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    platform::NavigationController* navigation = stage.composer->navigationController();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController()->objectName(),
              QStringLiteral("InsertMentionPersonViewController"));
    EXPECT_TRUE(navigation->topViewController()->property("showRecentMention").toBool());
}

TEST(VNWriteTextVC, TheToolBarAndTextStayAboveTheKeyboard) {
    ComposerStage stage(new VNWriteTextVC());
    VNWriteTextVC* composer = stage.composer;
    const QRectF inWindow =
        composer->view()->convertRectToView(composer->view()->bounds(), nullptr);
    const qreal keyboardTop = inWindow.bottom() - 200;
    composer->adjustViewWithKeyboardRect(QRectF(0, keyboardTop, inWindow.width(), 200), 0);
    testsupport::testClock().advance(500);
    testsupport::processEvents();
    const qreal top = composer->view()->convertPointFromView(QPointF(0, keyboardTop), nullptr).y();
    EXPECT_NEAR(composer->toolBar()->frame().bottom(), top, 0.5);
    EXPECT_EQ(composer->textInput()->frame().y(), 0);
    EXPECT_NEAR(composer->textInput()->frame().bottom(), top - 44 - 4, 0.5);
    // The keyboard gone (a zero rectangle): back to the bottom.
    composer->adjustViewWithKeyboardRect(QRectF(), 0);
    testsupport::testClock().advance(500);
    testsupport::processEvents();
    EXPECT_NEAR(composer->toolBar()->frame().bottom(), composer->view()->bounds().bottom(), 0.5);
}

TEST(VNWriteTextVC, LeavingWithNothingToLoseClosesAtOnce) {
    auto* composer = new SharingComposer();
    ComposerStage stage(composer);
    composer->textInput()->setText(text("未保存"));
    composer->dismiss();
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    EXPECT_EQ(stage.root->presentedViewController(), nullptr);
    EXPECT_EQ(stage.composer, nullptr) << "a closed composer goes";
}

} // namespace vnwritetextvctest
