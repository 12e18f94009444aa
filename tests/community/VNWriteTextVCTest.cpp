// The composer base: @-mentions inserted at the selection and the ids still mentioned, book
// mentions and their editing rules, the ids of the mentioned books, the text as sent, the tool
// bar's buttons and share toggle, the picker pushed by the @ button, the views kept above the
// keyboard, leaving through the leave sheet, and saving when the app goes away.

#include "src/community/posts/VNWriteTextVC.h"
#include "src/community/posts/RXTweetTextView.h"
#include "src/community/posts/VNWriteTextToolBar.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"

#include "platform/components/ProgressHud.h"
#include "platform/views/AlertAction.h"
#include "platform/views/AlertController.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"
#include "platform/views/EventInjector.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

namespace vnwritetextvctest {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The id goes into the list of mentioned users and the nick name is what is written into and
// looked for in the text, so a mention needs both.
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

// Puts a composer on screen the way the tests need it: a window, a root controller, and a
// navigation controller presented over it with the composer inside. Events and layout are run
// until the views are at rest, so a test can read frames and tap at once.
class ComposerStage {
public:
    explicit ComposerStage(VNWriteTextVC* composer)
        : composer(composer) {
        root = new platform::ViewController();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The navigation controller is what the user picker is later pushed onto. Presenting
        // without animation puts the composer in place sooner, but the tool bar still needs the
        // clock to move.
        root->presentViewController(new platform::NavigationController(composer), false);
        window->layoutIfNeeded();
        testsupport::processEvents();
        window->layoutIfNeeded();
        // The tool bar comes to rest above the keyboard.
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
    }
    ~ComposerStage() {
        // The body of a destructor runs before the members are destroyed, so the window is still
        // alive while the hud goes and the pending work finishes. Without this, leftover work
        // could run during the next test.
        platform::ProgressHud::dismiss();
        testsupport::testClock().advance(2000);
        testsupport::processEvents();
    }

    // Created before the constructor body runs, which uses it at once, and destroyed last, because
    // it is declared first.
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::ViewController> root;
    // A QPointer turns null when its object is deleted, which is how the tests see that a composer
    // has closed.
    QPointer<VNWriteTextVC> composer;
};

} // namespace

TEST(VNWriteTextVC, MentionsGoAfterTheSelectionAndAreListedOnce) {
    ComposerStage stage(new VNWriteTextVC());
    RXTweetTextView* input = stage.composer->textInput();
    stage.composer->didSelectUser(user(12, "甲"));
    EXPECT_EQ(input->text(), text("@甲 "));
    input->setText(text("读到这里想起"));
    // The range covers 这里, characters 2 and 3. The mention goes in at 4, after the selection, and
    // replaces nothing.
    input->setSelectedRange(platform::TextRange{2, 2});
    stage.composer->didSelectUser(user(123, "乙"));
    EXPECT_EQ(input->text(), text("读到这里@乙 想起"));
    stage.composer->didSelectUser(user(12, "甲"));
    // The list keeps an entry per pick, here 12, 123 and 12 again, while the ids sent name a user
    // once, in the order of the first pick.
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
    // The list stays the same for all the cases and the text alone decides the ids. User 7 has an
    // empty nick name, which any string contains, yet 7 must not appear in any result.
    stage.composer->setAtUsers({user(12, "甲"), user(123, "乙"), user(0, "丙"), user(7, "")});
    for (const Case& c : cases) {
        stage.composer->textInput()->setText(text(c.text));
        EXPECT_EQ(stage.composer->paramAtUsers(), QString::fromLatin1(c.ids)) << c.text;
    }
}

TEST(VNWriteTextVC, TheToolBarReadsShareBookUserWhenTheComposerShares) {
    ComposerStage plain(new VNWriteTextVC());
    // The base class gives no share prompt, so no share button is built and the getter returns
    // null.
    EXPECT_EQ(plain.composer->shareBtn(), nullptr);
    ASSERT_NE(plain.composer->atBookBtn(), nullptr);
    EXPECT_LT(plain.composer->atBookBtn()->frame().x(), plain.composer->atUserBtn()->frame().x());

    auto* sharing = new SharingComposer();
    // Set before the stage shows the composer, so the value has to be remembered and applied when
    // the button is made.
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
    // The stored state is already true, but the tap has turned the button off. The setter must
    // therefore pass the value on even when it equals the stored one.
    sharing->setShareBtnSelected(true);
    EXPECT_TRUE(share->isSelected());
}

TEST(VNWriteTextVC, TheAtButtonPushesTheUserPicker) {
    ComposerStage stage(new VNWriteTextVC());
    platform::EventInjector(stage.window.get()).tapView(stage.composer->atUserBtn());
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    platform::NavigationController* navigation = stage.composer->navigationController();
    // The composer and the picker above it. The assertion stops the test here if nothing was
    // pushed, before the top controller is questioned.
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController()->objectName(),
              QStringLiteral("InsertMentionPersonViewController"));
    // The property is read by name; a missing one gives an invalid variant, which converts to
    // false and fails the check too.
    EXPECT_TRUE(navigation->topViewController()->property("showRecentMention").toBool());
}

TEST(VNWriteTextVC, TheToolBarAndTextStayAboveTheKeyboard) {
    ComposerStage stage(new VNWriteTextVC());
    VNWriteTextVC* composer = stage.composer;
    // The keyboard rectangle is given in window coordinates, so the view's bounds are converted
    // first; the null view stands for the window. The keyboard then covers the lowest 200 points.
    const QRectF inWindow =
        composer->view()->convertRectToView(composer->view()->bounds(), nullptr);
    const qreal keyboardTop = inWindow.bottom() - 200;
    composer->adjustViewWithKeyboardRect(QRectF(0, keyboardTop, inWindow.width(), 200), 0);
    testsupport::testClock().advance(500);
    testsupport::processEvents();
    // The frames checked next are in the composer view's coordinates, so the keyboard's top edge
    // is converted back.
    const qreal top = composer->view()->convertPointFromView(QPointF(0, keyboardTop), nullptr).y();
    EXPECT_NEAR(composer->toolBar()->frame().bottom(), top, 0.5);
    EXPECT_EQ(composer->textInput()->frame().y(), 0);
    // The text ends above the tool bar, which is 44 high, with a gap of 4: its bottom lies 48
    // points above the keyboard.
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
    // There is text, but this class does not override needSaveContent(), so the composer closes
    // without asking. Whether the sheet appears depends on that answer and not on the text itself.
    composer->textInput()->setText(text("未保存"));
    composer->dismiss();
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    EXPECT_EQ(stage.root->presentedViewController(), nullptr);
    // From here the raw composer pointer dangles; the QPointer in the stage can still be asked.
    EXPECT_EQ(stage.composer, nullptr) << "a closed composer goes";
}

namespace {

// The link and the id sent use the first id unless it is 0, and then the printed edition's.
std::shared_ptr<BookModel> mentionedBook(qint64 id, qint64 paperId, const char* title) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setPaperBookId(paperId);
    book->setTitle(text(title));
    return book;
}

// Edits the way a keyboard does, through the text view and its veto: a one-character range and
// no replacement is a backspace after it; otherwise the range is selected, then deleted or
// typed over.
void edit(VNWriteTextVC& composer, qsizetype at, qsizetype length, const QString& replacement) {
    RXTweetTextView* input = composer.textInput();
    if (replacement.isEmpty() && length == 1) {
        // The cursor goes behind the character to remove: for position 5 it stands at 6, and the
        // backspace takes character 5.
        input->setSelectedRange(platform::TextRange{at + 1, 0});
        input->deleteBackward();
        return;
    }
    // A length of 0 leaves a plain cursor, so the replacement is typed in without removing
    // anything.
    input->setSelectedRange(platform::TextRange{at, length});
    if (replacement.isEmpty()) {
        input->deleteBackward();
    } else {
        input->insertText(replacement);
    }
}

// The mentions as "start+length:link".
QStringList mentionList(const VNWriteTextVC& composer) {
    QStringList list;
    for (const VNWriteTextVC::BookMention& mention : composer.bookMentions()) {
        list << QStringLiteral("%1+%2:%3").arg(mention.start).arg(mention.length).arg(mention.link);
    }
    return list;
}

} // namespace

TEST(VNWriteTextVC, BookMentionsGoBeforeTheSelectionWithOneSpace) {
    ComposerStage stage(new VNWriteTextVC());
    RXTweetTextView* input = stage.composer->textInput();
    input->setPlaceholder(text("随便说说..."));
    ASSERT_TRUE(input->isShowingPlaceholder());
    stage.composer->didSelectBook(mentionedBook(5, 0, "论语"));
    EXPECT_EQ(input->text(), text("《论语》 "));
    // Text put in by code must hide the placeholder just as typing does.
    EXPECT_FALSE(input->isShowingPlaceholder());
    EXPECT_EQ(mentionList(*stage.composer), QStringList{"0+4:/books/more/5"})
        << "the trailing space carries no link";
    input->setText(text("读完觉得好"));
    // No book adds nothing: the text checked below holds the one mention that follows.
    stage.composer->didSelectBook(nullptr);
    // The selection covers 觉. The mention is 4 characters and its space 1, so the same character
    // is found at 2 + 5 = 7 afterwards, still selected.
    input->setSelectedRange(platform::TextRange{2, 1});
    stage.composer->didSelectBook(mentionedBook(0, 77, "老子"));
    EXPECT_EQ(input->text(), text("读完《老子》 觉得好"));
    EXPECT_EQ(input->selectedRange(), (platform::TextRange{7, 1})) << "the selection stays";
    EXPECT_EQ(mentionList(*stage.composer), QStringList{"2+4:/books/more/77"}) << "the printed id";
}

// Deleting at the end of a mention, or over a selection that reaches out of it, takes the whole
// mention, so no broken title keeps its link. Text typed inside carries no link and splits the
// mention: x at 4 leaves 《论 as 2+2 and 语》 as 5+2. A backspace on the opening mark removes just
// that mark, and the rest stays linked.
TEST(VNWriteTextVC, EditingRulesAroundABookMention) {
    struct Case {
        const char* name;
        qsizetype at;
        qsizetype length;
        const char* typed;
        const char* text;
        QStringList mentions;
    };
    // Each case starts from "看完《论语》 再说" with 《论语》 at 2..6 linked to book 5.
    const Case cases[] = {
        {"backspace on the closing mark", 5, 1, "", "看完 再说", {}},
        {"backspace on the last title character", 4, 1, "", "看完 再说", {}},
        {"backspace on the opening mark", 2, 1, "", "看完论语》 再说", {"2+3:/books/more/5"}},
        {"backspace on the space after it", 6, 1, "", "看完《论语》再说", {"2+4:/books/more/5"}},
        {"a selection from inside to beyond it", 3, 5, "", "看完说", {}},
        {"typing inside",
         4,
         0,
         "x",
         "看完《论x语》 再说",
         {"2+2:/books/more/5", "5+2:/books/more/5"}},
        {"typing over a selection inside",
         3,
         2,
         "y",
         "看完《y》 再说",
         {"2+1:/books/more/5", "4+1:/books/more/5"}},
        {"typing at its start", 2, 0, "z", "看完z《论语》 再说", {"3+4:/books/more/5"}},
        {"typing at the start of the text", 0, 0, "a", "a看完《论语》 再说", {"3+4:/books/more/5"}},
        {"typing at the end", 9, 0, "b", "看完《论语》 再说b", {"2+4:/books/more/5"}},
    };
    ComposerStage stage(new VNWriteTextVC());
    RXTweetTextView* input = stage.composer->textInput();
    for (const Case& c : cases) {
        // Replacing the whole text also drops the mention of the case before, so the cases do not
        // depend on each other.
        input->setText(text("看完再说"));
        input->setSelectedRange(platform::TextRange{2, 0});
        stage.composer->didSelectBook(mentionedBook(5, 0, "论语"));
        // The positions in the table hold for this text alone, so the test stops if the starting
        // point is wrong.
        ASSERT_EQ(input->text(), text("看完《论语》 再说"));
        edit(*stage.composer, c.at, c.length, text(c.typed));
        EXPECT_EQ(input->text(), text(c.text)) << c.name;
        EXPECT_EQ(mentionList(*stage.composer), c.mentions) << c.name;
        // A split mention has two parts with the same link, but its book is named once.
        EXPECT_EQ(stage.composer->paramMentionBooks(), c.mentions.isEmpty() ? "" : "5") << c.name;
    }
}

TEST(VNWriteTextVC, AMentionAtTheStartLeavesTextTypedBeforeItPlain) {
    ComposerStage stage(new VNWriteTextVC());
    RXTweetTextView* input = stage.composer->textInput();
    stage.composer->didSelectBook(mentionedBook(5, 0, "论语"));
    // The cursor before the mention would otherwise type with the mention's format.
    input->setSelectedRange(platform::TextRange{0, 0});
    input->insertText(text("读"));
    EXPECT_EQ(input->text(), text("读《论语》 "));
    EXPECT_EQ(mentionList(*stage.composer), QStringList{"1+4:/books/more/5"});
    // The typed character must carry the plain format. Equal formats mean that neither the link
    // nor the look of the mention has spread to it.
    EXPECT_EQ(input->attributedText().formatAt(0), stage.composer->plainTextAttributes());
}

TEST(VNWriteTextVC, MentionedBookIds) {
    struct Case {
        const char* name;
        std::vector<std::pair<qint64, qint64>> books; // e-book id, printed edition id
        const char* ids;
    };
    const Case cases[] = {
        {"none", {}, ""},
        {"the e-book id first", {{5, 9}}, "5"},
        {"the printed id when there is no e-book", {{0, 77}}, "77"},
        {"each id once, in order of first mention", {{5, 0}, {0, 77}, {5, 0}}, "5,77"},
        {"no id at all", {{0, 0}}, ""},
    };
    ComposerStage stage(new VNWriteTextVC());
    RXTweetTextView* input = stage.composer->textInput();
    for (const Case& c : cases) {
        input->setText(QString());
        for (const auto& [id, paperId] : c.books) {
            // The cursor goes to the end before each pick, so the mentions stand in the text in
            // the order of the table, which the expected ids follow.
            input->setSelectedRange(platform::TextRange{input->text().size(), 0});
            stage.composer->didSelectBook(mentionedBook(id, paperId, "书"));
        }
        EXPECT_EQ(stage.composer->paramMentionBooks(), QString::fromLatin1(c.ids)) << c.name;
    }
}

TEST(VNWriteTextVC, TheTextIsSentEscapedWithMentionsAsLinks) {
    struct Case {
        const char* name;
        const char* before;
        const char* title;
        const char* after;
        const char* html;
    };
    // A null title means that no mention is inserted, and the text after it is then not used. The
    // space added behind a mention comes out after the closing tag, because it carries no link.
    const Case cases[] = {
        {"plain markup is escaped", "<b>&", nullptr, "", "&lt;b&gt;&amp;"},
        {"quotes", "\"'", nullptr, "", "&quot;&#39;"},
        {"a mention alone", "", "论语", "", "<a href='/books/more/5'>《论语》</a> "},
        {"a title with markup", "看", "<i>&\"'", "吧",
         "看<a href='/books/more/5'>《&lt;i&gt;&amp;&quot;&#39;》</a> 吧"},
    };
    ComposerStage stage(new VNWriteTextVC());
    RXTweetTextView* input = stage.composer->textInput();
    for (const Case& c : cases) {
        input->setText(text(c.before));
        if (c.title) {
            input->setSelectedRange(platform::TextRange{input->text().size(), 0});
            stage.composer->didSelectBook(mentionedBook(5, 0, c.title));
            // Moves behind the mention and its space, so the text typed next stays outside the
            // link.
            input->setSelectedRange(platform::TextRange{input->text().size(), 0});
            input->insertText(text(c.after));
        }
        EXPECT_EQ(VNWriteTextVC::convertAttributedStringToHTML(input->attributedText()),
                  text(c.html))
            << c.name;
    }
    // A link that is not the app's own is escaped as well.
    platform::StyledText foreign(text("x"));
    QTextCharFormat link;
    // The format is built by hand, as didSelectBook would not make such a link. The href stands in
    // single quotes, so a raw quote in the link would end it early; it has to come out as &#39;.
    link.setProperty(VNWriteTextVC::kMentionUrlProperty, text("/a'><script>"));
    foreign.addFormat(0, 1, link);
    EXPECT_EQ(VNWriteTextVC::convertAttributedStringToHTML(foreign),
              text("<a href='/a&#39;&gt;&lt;script&gt;'>x</a>"));
}

TEST(VNWriteTextVC, AnAccessoryViewGrowsTheToolBar) {
    ComposerStage stage(new VNWriteTextVC());
    VNWriteTextToolBar* bar = stage.composer->toolBar();
    // The lower edge is the fixed one: the bar grows upwards, from 44 to 60 + 44 = 104.
    const double bottom = bar->frame().bottom();
    auto* strip = new platform::View(QRectF(0, 0, 100, 60));
    stage.composer->setToolBarAccessoryView(strip, false);
    testsupport::testClock().advance(1000);
    testsupport::processEvents();
    EXPECT_EQ(bar->frame().height(), 60 + 44);
    EXPECT_EQ(bar->frame().bottom(), bottom);
    // The strip keeps its height of 60 but is stretched from 100 to the width of the bar, at the
    // top of it.
    EXPECT_EQ(strip->frame(), QRectF(0, 0, bar->frame().width(), 60));
    EXPECT_EQ(stage.composer->toolBarAccessoryView(), strip);
}

namespace {

// What a saving composer did, kept outside it (a closed composer goes).
struct SaveLog {
    int saves = 0;
    int cancels = 0;
    bool tappedSave = false;
};

// A composer with something to lose whenever it holds text.
class SavingComposer : public VNWriteTextVC {
public:
    explicit SavingComposer(std::shared_ptr<SaveLog> log)
        : log_(std::move(log)) {}
    // The text view may not exist yet, so the pointer is tested first. Text of nothing but white
    // space counts as empty.
    bool needSaveContent() const override {
        return textInput() && !textInput()->text().trimmed().isEmpty();
    }
    bool saveContent() override {
        ++log_->saves;
        // Read during the save itself, so the log can tell a save chosen on the sheet from one
        // made when the app goes away.
        log_->tappedSave = isTapSaveToDraft();
        // Reports success, which lets the composer close after the save.
        return true;
    }
    void didCancelAddingSomething() override { ++log_->cancels; }

private:
    std::shared_ptr<SaveLog> log_;
};

// The sheet may be presented by a controller around the composer, such as its navigation
// controller, so the search climbs the parents and takes the first sheet it finds. Null means that
// none is shown.
platform::AlertController* shownSheet(VNWriteTextVC& composer) {
    for (platform::ViewController* at = &composer; at; at = at->parentViewController()) {
        if (auto* sheet = qobject_cast<platform::AlertController*>(at->presentedViewController())) {
            return sheet;
        }
    }
    return nullptr;
}

} // namespace

TEST(VNWriteTextVC, TheLeaveSheetStaysDiscardsOrSaves) {
    struct Case {
        const char* choice;
        bool closes;
        int saves;
        int cancels;
    };
    // Staying calls no hook. Both ways of leaving call the cancel hook once, so saving a draft
    // counts as one save and one cancel.
    const Case cases[] = {
        {"取消", false, 0, 0},
        {"不保存", true, 0, 1},
        {"保存草稿", true, 1, 1},
    };
    for (const Case& c : cases) {
        // A new log and a new composer for each case, since two of the choices destroy the
        // composer. The log is shared, so it can still be read afterwards.
        auto log = std::make_shared<SaveLog>();
        ComposerStage stage(new SavingComposer(log));
        stage.composer->textInput()->setText(text("写了一半"));
        stage.composer->dismiss();
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
        EXPECT_TRUE(stage.composer->isSaveDraftPromptShowing()) << c.choice;
        platform::AlertController* sheet = shownSheet(*stage.composer);
        ASSERT_NE(sheet, nullptr) << c.choice;
        QStringList titles;
        platform::AlertAction* chosen = nullptr;
        for (platform::AlertAction* action : sheet->actions()) {
            titles << action->title();
            if (action->title() == text(c.choice)) {
                chosen = action;
            }
        }
        // The order counts as well as the titles. Asserting next that the choice was found keeps a
        // null action from being performed.
        EXPECT_EQ(titles, (QStringList{text("取消"), text("不保存"), text("保存草稿")}));
        ASSERT_NE(chosen, nullptr) << c.choice;
        sheet->performAction(chosen);
        testsupport::testClock().advance(1000);
        testsupport::processEvents();
        EXPECT_EQ(stage.composer.isNull(), c.closes) << c.choice;
        // After a choice that closes, the pointer is null and must not be followed.
        if (stage.composer) {
            EXPECT_FALSE(stage.composer->isSaveDraftPromptShowing()) << c.choice;
        }
        EXPECT_EQ(log->saves, c.saves) << c.choice;
        EXPECT_EQ(log->tappedSave, c.saves > 0) << c.choice;
        EXPECT_EQ(log->cancels, c.cancels) << c.choice;
    }
}

TEST(VNWriteTextVC, TextIsSavedWhenTheAppGoesAwayOrQuits) {
    struct Case {
        const char* name;
        const char* typed;
        std::function<void()> away;
        int saves;
    };
    // Going to the background and quitting both save without asking. The last case types two
    // spaces, which needSaveContent() treats as nothing to lose, so no save happens.
    const Case cases[] = {
        {"background", "写了一半", [] { platform::EventInjector::enterBackground(); }, 1},
        {"a quit", "写了一半", [] { platform::EventInjector::terminate(); }, 1},
        {"nothing to lose", "  ", [] { platform::EventInjector::enterBackground(); }, 0},
    };
    for (const Case& c : cases) {
        platform::Application::install(std::make_unique<platform::Application>());
        platform::EventInjector::launch();
        // The manager is one object shared by all the cases. Clearing its flag first makes sure
        // that a true value read below was set by this case.
        RXDBManager::sharedInstance().updateNextAppLanchedShoudNotifyUserDrafts(false);
        auto log = std::make_shared<SaveLog>();
        ComposerStage stage(new SavingComposer(log));
        stage.composer->textInput()->setText(text(c.typed));
        c.away();
        testsupport::processEvents();
        EXPECT_EQ(log->saves, c.saves) << c.name;
        // Nobody chose to save here, so the save must not look like one made from the sheet.
        EXPECT_FALSE(log->tappedSave) << c.name;
        // The flag follows the save: it is raised when a draft was kept and stays down when there
        // was nothing to keep.
        EXPECT_EQ(RXDBManager::sharedInstance().shouldNotifyDraft(), c.saves > 0) << c.name;
    }
    // Clears the shared flag once more, so tests that run later do not find it raised.
    RXDBManager::sharedInstance().updateNextAppLanchedShoudNotifyUserDrafts(false);
    // The next cases find an application that has not quit.
    platform::Application::install(std::make_unique<platform::Application>());
}

} // namespace vnwritetextvctest
