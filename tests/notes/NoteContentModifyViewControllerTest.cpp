// The note editor: the length limit on Done and in the leave prompt, what saving writes into
// the note and tells the delegate, the share toggle, the leave prompt, going to the background,
// saving without a delegate (the drafts list) and the quoted-passage header.

#include "tests/notes/NoteEditorTestSupport.h"

#include "src/community/posts/BookDigestView.h"
#include "src/data/UserPinProvider.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Button.h"

#include <gtest/gtest.h>

namespace notecontentmodifyviewcontrollertest {

using namespace notetest;

namespace {

// Drives the note editor by typing, tapping and sending the application to the background, then
// checks the note, the recorders and the database. A test opens an editor on a fresh stage through
// the fixture, enters text, leaves by one of the exits and reads what was recorded. With a
// delegate the editor changes the note and reports it; without one it stores the note itself, so
// Done is checked along both paths. The recorders live as long as the fixture, so loops that count
// records clear them and drop the stage between rounds.
const QString kPin = QStringLiteral("reader");

class NoteEditor : public ::testing::Test {
protected:
    void SetUp() override {
        datatest::setCurrentUserPin(kPin);
        managers_ = std::make_shared<RecordingManagers>();
        // The claim recorder looks up stored notes under this pin. It must match the pin given to
        // highlight(), or storedNotes would stay 0 even after a successful save.
        managers_->pin = kPin;
        ShellManagers::install(managers_);
    }
    void TearDown() override {
        // The stage goes first because its destructor still runs the clock and the event loop, and
        // work left over from an editor may then call the managers.
        stage_.reset();
        ShellManagers::install(nullptr);
        UserPinProvider::install(nullptr);
    }

    // The returned pointer is good only while the editor lives; after a close, stage_->editor is
    // the one to ask, since it is a QPointer and turns null.
    NoteContentModifyViewController* open(const std::shared_ptr<BookNoteItem>& note,
                                          bool withDelegate = true) {
        // The new stage is built before the assignment destroys the old one, so a test that opens
        // a second editor resets stage_ first. Otherwise the old stage would dismiss the HUD and
        // advance the clock after the new one is up.
        stage_ = std::make_unique<EditorStage>();
        return stage_->open(note, withDelegate ? &delegate_ : nullptr);
    }

    // Declared before stage_, so it outlives the editor that was given its raw address.
    RecordingDelegate delegate_;
    std::shared_ptr<RecordingManagers> managers_;
    std::unique_ptr<EditorStage> stage_;
};

} // namespace

TEST_F(NoteEditor, DoneSavesUpTo3000CharactersAndRefusesMoreWithTheLimit) {
    struct Case {
        qsizetype length;
        bool saved;
        // The expected HUD text, empty when no message may show. The number in it is the excess
        // over the limit: 3001 characters give 1, 3250 give 250.
        const char* message;
    };
    const Case cases[] = {
        {0, true, ""},
        {2999, true, ""},
        {3000, true, ""},
        {3001, false, "最多只能输入3000字符，已超出1字"},
        {3250, false, "最多只能输入3000字符，已超出250字"},
    };
    for (const Case& c : cases) {
        // Without clearing, the second saved case would find two saves and two closes instead of
        // one.
        delegate_.reset();
        managers_->claims.clear();
        auto note = highlight(kPin);
        open(note);
        // Each of these characters is one UTF-16 unit but three bytes in UTF-8. 3000 of them make
        // 9000 bytes and must still be accepted, so the limit counts characters and not bytes.
        const QString typed(c.length, u'书');
        stage_->type(typed);
        stage_->tapDone();
        // hudText() gives a null string when no HUD is up, and a null QString equals an empty one,
        // so the saved cases also prove that no message appeared.
        EXPECT_EQ(hudText(), text(c.message)) << c.length;
        EXPECT_EQ(stage_->isOpen(), !c.saved) << c.length;
        // Fatal on purpose, because the checks below index the first save.
        ASSERT_EQ(delegate_.saves.size(), c.saved ? 1u : 0u) << c.length;
        EXPECT_EQ(delegate_.closes, c.saved ? 1 : 0) << c.length;
        EXPECT_EQ(managers_->claims.size(), c.saved ? 1u : 0u) << c.length;
        if (c.saved) {
            EXPECT_EQ(delegate_.saves[0].content, typed);
            EXPECT_EQ(note->noteContent(), typed);
            // The save has to reach the delegate before the close, while the screen still treats
            // the editor as open.
            EXPECT_EQ(delegate_.calls, QStringList({"save", "close"}));
            EXPECT_EQ(managers_->claims[0].bookId, EditorStage::kBookID);
        } else {
            EXPECT_TRUE(note->noteContent().isEmpty()) << "the note changes only at a save";
        }
        // Destroying the stage dismisses the HUD, so the message of the 3001 case cannot be read
        // again in the 3250 case.
        stage_.reset();
    }
}

TEST_F(NoteEditor, SavingKeepsTrailingBlanksAndHandsBackTheReplacedNotes) {
    auto note = highlight(kPin);
    NoteContentModifyViewController* editor = open(note);
    // The editor only carries these notes along and hands them out with the save. The recorder
    // keeps their number, not the notes themselves.
    editor->setMergeNotesToDel({highlight(kPin), highlight(kPin)});
    // Two blanks and a line break at the end would expose any trimming on the way to the note.
    stage_->type(text("想法  \n"));
    stage_->tapDone();
    ASSERT_EQ(delegate_.saves.size(), 1u);
    EXPECT_EQ(delegate_.saves[0].content, text("想法  \n"));
    EXPECT_EQ(delegate_.saves[0].notesToDel, 2u);
    // No database row: storing is the delegate's task.
    EXPECT_TRUE(RXDBManager::sharedInstance().allNotesWithEbookID(42, kPin).empty());
    // With a delegate the editor starts no synchronisation; it does so itself only when it has
    // none.
    EXPECT_TRUE(managers_->syncs.empty());
}

TEST_F(NoteEditor, TheToggleShowsTheNotesFlagAndItsStateIsSaved) {
    struct Case {
        // The note's own flag decides what the toggle first shows, and preselected must lose
        // against it. In the first case the note is private and the button was preselected, yet it
        // shows unselected and saves false. In the last two cases one tap flips the flag, so true
        // saves false and false saves true.
        bool noteFlag;
        bool preselected;
        bool tap;
        bool saved;
    };
    const Case cases[] = {
        {false, true, false, false},
        {true, false, false, true},
        {true, true, true, false},
        {false, false, true, true},
    };
    for (const Case& c : cases) {
        delegate_.reset();
        auto note = highlight(kPin, text("abc"), c.noteFlag);
        // The editor is put together by hand here because EditorStage::open presents it at once,
        // and the preselection has to be made before the view is shown.
        stage_ = std::make_unique<EditorStage>();
        auto* editor = new NoteContentModifyViewController(note);
        editor->setShareBtnSelected(c.preselected);
        editor->setDelegate(&delegate_);
        stage_->root->presentViewController(new platform::NavigationController(editor), false);
        stage_->window->layoutIfNeeded();
        // tapDone() finds its button through this pointer, which open() would normally have set.
        stage_->editor = editor;
        stage_->settle();
        ASSERT_NE(editor->shareBtn(), nullptr);
        EXPECT_EQ(editor->shareBtn()->titleForState(platform::Control::StateNormal),
                  text(" 同时分享到社区"));
        EXPECT_EQ(editor->shareBtn()->isSelected(), c.noteFlag);
        if (c.tap) {
            platform::EventInjector(stage_->window.get()).tapView(editor->shareBtn());
        }
        stage_->tapDone();
        ASSERT_EQ(delegate_.saves.size(), 1u);
        EXPECT_EQ(delegate_.saves[0].share, c.saved);
        EXPECT_EQ(note->allowedToShare(), c.saved);
        stage_.reset();
    }
}

TEST_F(NoteEditor, CancellingAsksOnlyWhenTextWouldBeLost) {
    struct Case {
        // The prompt depends on comparing the typed text with the note's text, not on whether
        // anything was typed. Retyping "abc" over "abc" closes at once, while clearing "abc" to
        // nothing asks, because the stored text would be lost.
        const char* noteText;
        const char* typed;
        bool asks;
    };
    const Case cases[] = {
        {"", "", false},      {"", "word", true}, {"abc", "abc", false},
        {"abc", "abd", true}, {"abc", "", true},
    };
    for (const Case& c : cases) {
        delegate_.reset();
        open(highlight(kPin, text(c.noteText)));
        stage_->type(text(c.typed));
        stage_->tapCancel();
        if (!c.asks) {
            EXPECT_FALSE(stage_->isOpen()) << c.typed;
            // Leaving without a prompt counts as a close and is reported exactly once.
            EXPECT_EQ(delegate_.closes, 1) << c.typed;
        } else {
            EXPECT_TRUE(stage_->editor->isSaveDraftPromptShowing()) << c.typed;
            EXPECT_EQ(stage_->promptTitles(),
                      QStringList({text("取消"), text("不保存"), text("保存笔记")}))
                << c.typed;
        }
        // Neither way out may save by itself; with the prompt up, nothing is written until a
        // choice is made.
        EXPECT_TRUE(delegate_.saves.empty()) << c.typed;
        stage_.reset();
    }
}

TEST_F(NoteEditor, TheLeavePromptKeepsDropsOrSaves) {
    struct Case {
        const char* choice;
        bool open;
        std::size_t saves;
        int closes;
    };
    const Case cases[] = {
        {"取消", true, 0, 0},
        // Closing without saving does not tell the delegate.
        {"不保存", false, 0, 0},
        {"保存笔记", false, 1, 1},
    };
    for (const Case& c : cases) {
        // Only the delegate is cleared, since this test reads no claims.
        delegate_.reset();
        auto note = highlight(kPin);
        open(note);
        stage_->type(text("word"));
        stage_->tapCancel();
        stage_->choose(c.choice);
        EXPECT_EQ(stage_->isOpen(), c.open) << c.choice;
        // The editor pointer is tested first because it may already be null once the editor has
        // closed.
        EXPECT_FALSE(stage_->editor && stage_->editor->isSaveDraftPromptShowing()) << c.choice;
        EXPECT_EQ(delegate_.saves.size(), c.saves) << c.choice;
        EXPECT_EQ(delegate_.closes, c.closes) << c.choice;
        // Closing must remove only the presented navigation and leave the page below in place as
        // the window's root.
        EXPECT_EQ(stage_->window->rootViewController(), stage_->root.data()) << c.choice;
        stage_.reset();
    }
}

TEST_F(NoteEditor, SavingFromTheLeavePromptOverTheLimitShowsItAndStaysOpen) {
    auto note = highlight(kPin, text("abc"));
    open(note);
    // One character over the limit, so saving from the prompt has to pass the same check as Done.
    stage_->type(QString(3001, u'x'));
    stage_->tapCancel();
    stage_->choose("保存笔记");
    EXPECT_EQ(hudText(), text("最多只能输入3000字符，已超出1字"));
    EXPECT_TRUE(stage_->isOpen());
    EXPECT_TRUE(delegate_.saves.empty());
    EXPECT_EQ(delegate_.closes, 0);
    // The old text is still there, so a refused save leaves the note untouched.
    EXPECT_EQ(note->noteContent(), text("abc"));
    EXPECT_TRUE(managers_->claims.empty());
    // Shortened, the note saves with Done.
    stage_->type(QString(3000, u'x'));
    // Exactly 3000 characters pass, which also shows that the earlier refusal left the editor
    // usable.
    stage_->tapDone();
    EXPECT_EQ(delegate_.saves.size(), 1u);
    EXPECT_FALSE(stage_->isOpen());
}

TEST_F(NoteEditor, GoingToTheBackgroundSavesTheTypedTextAndCloses) {
    auto note = highlight(kPin, text("old"), true);
    open(note);
    stage_->type(text("written on the way out "));
    platform::EventInjector::enterBackground();
    // The save and the closing animation need the event loop and the clock to run before their
    // results can be read.
    stage_->settle();
    ASSERT_EQ(delegate_.saves.size(), 1u);
    // The trailing blank survives this route as well, and the next check shows that the note's
    // public flag is kept.
    EXPECT_EQ(delegate_.saves[0].content, text("written on the way out "));
    EXPECT_TRUE(delegate_.saves[0].share);
    EXPECT_EQ(delegate_.closes, 1);
    EXPECT_FALSE(stage_->isOpen());
    EXPECT_EQ(managers_->claims.size(), 1u);
}

TEST_F(NoteEditor, GoingToTheBackgroundOverTheLimitStaysOpen) {
    open(highlight(kPin));
    stage_->type(QString(3001, u'x'));
    platform::EventInjector::enterBackground();
    stage_->settle();
    // Text that is too long is neither cut nor saved; it stays in the open editor for the reader
    // to shorten.
    EXPECT_TRUE(stage_->isOpen());
    EXPECT_TRUE(delegate_.saves.empty());
    platform::EventInjector::enterForeground();
}

TEST_F(NoteEditor, WithoutADelegateDoneStoresTheNoteSyncsItAndThenClaimsPoints) {
    auto note = highlight(kPin);
    // Opening without a delegate makes the editor responsible for storing, synchronising and
    // claiming.
    open(note, false);
    stage_->type(text("从草稿箱保存"));
    stage_->tapDone();
    EXPECT_FALSE(stage_->isOpen());
    const auto stored = RXDBManager::sharedInstance().allNotesWithEbookID(42, kPin);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->noteContent(), text("从草稿箱保存"));
    // The caller's own object carries the row id after the store, not just the copy read back from
    // the database.
    EXPECT_GT(note->noteID(), 0);
    ASSERT_EQ(managers_->syncs.size(), 1u);
    // The false means that no remote fetch is asked for before the sync.
    EXPECT_EQ(managers_->syncs[0], std::make_pair(qint64(42), false));
    ASSERT_EQ(managers_->claims.size(), 1u);
    EXPECT_EQ(managers_->claims[0].bookId, 42);
    EXPECT_EQ(managers_->claims[0].storedNotes, 1u) << "points are claimed after the save";
}

TEST_F(NoteEditor, WithoutADelegateAFailedStoreKeepsTheEditorAndClaimsNothing) {
    auto note = highlight(kPin, text("before"));
    open(note, false);
    // The table is dropped only after the editor has opened, so the store is the step that fails.
    // Were the drop itself to fail, the save would succeed and the checks below would mislead,
    // hence the ASSERT.
    ASSERT_TRUE(datatest::exec(QStringLiteral("DROP TABLE ebooknote")));
    stage_->type(text("after"));
    stage_->tapDone();
    EXPECT_EQ(hudText(), text(NoteContentModifyViewController::kSaveFailedText));
    EXPECT_TRUE(stage_->isOpen());
    // A failed store must not leave the typed text in the note, or the object would disagree with
    // what was last saved.
    EXPECT_EQ(note->noteContent(), text("before"));
    EXPECT_TRUE(managers_->claims.empty());
    EXPECT_TRUE(managers_->syncs.empty());
}

TEST_F(NoteEditor, TheEditorShowsTheTitleTheTextAndThePlaceholder) {
    NoteContentModifyViewController* editor = open(highlight(kPin));
    EXPECT_EQ(editor->title(), text("写笔记"));
    auto* done = editor->navigationItem()->rightBarButtonItem();
    ASSERT_NE(done, nullptr);
    // The title is held by a button used as the item's custom view, so the bar item itself is not
    // asked for it.
    auto* button = qobject_cast<platform::Button*>(done->customView());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->titleForState(platform::Control::StateNormal), text("完成"));
    EXPECT_TRUE(editor->atBookBtn()->isHidden());
    EXPECT_FALSE(editor->atUserBtn()->isHidden());
    EXPECT_TRUE(editor->textInput()->isShowingPlaceholder());
    EXPECT_EQ(editor->textInput()->placeholder(), text("写笔记..."));
    editor->textInput()->insertText(QStringLiteral("a"));
    EXPECT_FALSE(editor->textInput()->isShowingPlaceholder());
    // This ends the first editor and leaves the local pointer stale until the next open() assigns
    // it again.
    stage_.reset();

    editor = open(highlight(kPin, text("abc")));
    EXPECT_EQ(editor->textInput()->text(), text("abc"));
}

TEST_F(NoteEditor, TheQuotedPassageIsNarrowerThanTheViewBy32OnAPhoneAnd48OnATablet) {
    struct Case {
        const char* profile;
        // The total taken off the width, both sides together. Half of it is also the distance from
        // the header's top to the passage's text.
        qreal margin;
    };
    const Case cases[] = {{"phone", 32}, {"tablet", 48}};
    for (const Case& c : cases) {
        // The profile is set before the editor is built, so that its layout uses that device's
        // measures.
        ASSERT_TRUE(platform::DeviceProfile::setCurrent(QString::fromLatin1(c.profile)));
        auto note = highlight(kPin);
        NoteContentModifyViewController* editor = open(note);
        platform::View* header = editor->textHeader();
        ASSERT_NE(header, nullptr) << c.profile;
        const qreal width = editor->view()->bounds().width() - c.margin;
        EXPECT_EQ(header->frame().width(), width) << c.profile;
        // The expected height is measured at the same reduced width and the same limit of three
        // lines; another width would wrap the passage differently.
        const qreal height = BookDigestView::heightWithoutMarginsForText(note->digest(), width, 3);
        EXPECT_GT(height, 0);
        // The digest view's own top margin is taken off and the margin added back. With a text
        // height of 60 and a top margin of 4, a phone header would be 60 - 4 + 32 = 88 high.
        EXPECT_EQ(header->frame().height(), height - BookDigestView::topTextMargin() + c.margin)
            << c.profile;
        ASSERT_EQ(header->subviews().size(), 1u);
        auto* digest = qobject_cast<BookDigestView*>(header->subviews().front());
        ASSERT_NE(digest, nullptr);
        EXPECT_EQ(digest->numofLines(), 3u);
        // The view is moved up by its own top margin so that the text, not the frame, starts at 16
        // on a phone and 24 on a tablet.
        EXPECT_EQ(digest->frame().y(), c.margin / 2 - BookDigestView::topTextMargin());
        EXPECT_EQ(digest->borderColor(), QColor(191, 191, 191));
        // The text starts below the header.
        EXPECT_GE(editor->textInput()->textContainerInset().top, header->frame().height());
        stage_.reset();
        // The profile is shared by the whole process, so it is put back before the next case or
        // test.
        platform::DeviceProfile::resetCurrent();
    }
}

} // namespace notecontentmodifyviewcontrollertest
