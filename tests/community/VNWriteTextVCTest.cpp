// The composer base: @-mentions inserted at the selection and the ids still mentioned, the
// tool bar's buttons and share toggle, the picker pushed by the @ button, the views kept above
// the keyboard, and leaving with nothing to lose.

#include "src/community/posts/VNWriteTextVC.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/community/posts/VNWriteTextToolBar.h"
#include "src/data/BookModel.h"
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

namespace {

std::shared_ptr<BookModel> mentionedBook(qint64 id, qint64 paperId, const char* title) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setPaperBookId(paperId);
    book->setTitle(text(title));
    return book;
}

// Applies an edit the way the text view does once its delegate allows it.
void edit(VNWriteTextVC& composer, qsizetype at, qsizetype length, const QString& replacement) {
    RXTweetTextView* input = composer.textInput();
    if (composer.textViewShouldChangeTextInRange(input, platform::TextRange{at, length},
                                                 replacement)) {
        QString shown = input->text();
        shown.replace(at, length, replacement);
        input->setText(shown);
    }
}

} // namespace

TEST(VNWriteTextVC, BookMentionsGoBeforeTheSelectionWithOneSpace) {
    ComposerStage stage(new VNWriteTextVC());
    RXTweetTextView* input = stage.composer->textInput();
    stage.composer->didSelectBook(mentionedBook(5, 0, "论语"));
    EXPECT_EQ(input->text(), text("《论语》 "));
    input->setText(text("读完觉得好"));
    stage.composer->didSelectBook(nullptr);
    input->setSelectedRange(platform::TextRange{2, 1});
    stage.composer->didSelectBook(mentionedBook(0, 77, "老子"));
    EXPECT_EQ(input->text(), text("读完《老子》 觉得好"));
    EXPECT_EQ(input->selectedRange(), (platform::TextRange{7, 1})) << "the selection stays";
    const auto& mentions = stage.composer->bookMentions();
    ASSERT_EQ(mentions.size(), 2u);
    EXPECT_EQ(mentions.back().start, 2);
    EXPECT_EQ(mentions.back().length, 4);
    EXPECT_EQ(mentions.back().link, QStringLiteral("/books/more/77")) << "the printed id";
}

TEST(VNWriteTextVC, DeletingInsideABookMentionTakesTheWholeMention) {
    ComposerStage stage(new VNWriteTextVC());
    RXTweetTextView* input = stage.composer->textInput();
    input->setText(text("看完再说"));
    input->setSelectedRange(platform::TextRange{2, 0});
    stage.composer->didSelectBook(mentionedBook(5, 0, "论语"));
    ASSERT_EQ(input->text(), text("看完《论语》 再说"));
    // Backspace on the closing mark.
    edit(*stage.composer, 5, 1, QString());
    EXPECT_EQ(input->text(), text("看完 再说"));
    EXPECT_TRUE(stage.composer->bookMentions().empty());

    // Backspace on the opening mark removes only that character; the rest stays a mention.
    stage.composer->didSelectBook(mentionedBook(6, 0, "孟子"));
    const qsizetype start = stage.composer->bookMentions().front().start;
    edit(*stage.composer, start, 1, QString());
    ASSERT_EQ(stage.composer->bookMentions().size(), 1u);
    EXPECT_EQ(stage.composer->bookMentions().front().length, 3);

    // Typing inside a mention makes it plain text; text typed before one moves it along.
    input->setText(QString());
    edit(*stage.composer, 0, 0, QString());
    stage.composer->didSelectBook(mentionedBook(7, 0, "庄子"));
    stage.composer->didSelectBook(mentionedBook(8, 0, "荀子"));
    ASSERT_EQ(stage.composer->bookMentions().size(), 2u);
    edit(*stage.composer, 0, 0, text("啊"));
    EXPECT_EQ(stage.composer->bookMentions().front().start, 1);
    edit(*stage.composer, 2, 0, text("x"));
    ASSERT_EQ(stage.composer->bookMentions().size(), 1u);
    EXPECT_EQ(stage.composer->bookMentions().front().link, QStringLiteral("/books/more/8"));
    EXPECT_EQ(stage.composer->bookMentions().front().start, 7);
}

TEST(VNWriteTextVC, AnAccessoryViewGrowsTheToolBar) {
    ComposerStage stage(new VNWriteTextVC());
    VNWriteTextToolBar* bar = stage.composer->toolBar();
    const double bottom = bar->frame().bottom();
    auto* strip = new platform::View(QRectF(0, 0, 100, 60));
    stage.composer->setToolBarAccessoryView(strip, false);
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    EXPECT_EQ(bar->frame().height(), 60 + 44);
    EXPECT_EQ(bar->frame().bottom(), bottom);
    EXPECT_EQ(strip->frame(), QRectF(0, 0, bar->frame().width(), 60));
    EXPECT_EQ(stage.composer->toolBarAccessoryView(), strip);
}

} // namespace vnwritetextvctest
