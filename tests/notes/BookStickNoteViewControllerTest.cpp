// The note card: its heights for each mode and number of notes, the texts it shows, paging,
// the own-note actions handed to the delegate, and likes against the store server.

#include "notes/BookStickNoteViewController.h"
#include "app/RightSlideViewController.h"
#include "community/people/UserAvatarBtn.h"
#include "controller/bookshelf/read/NotePageLocationInfo.h"
#include "data/BookNoteItem.h"
#include "data/RXUser.h"
#include "data/UserPinProvider.h"
#include "net/RXRequest.h"
#include "net/ServerReply.h"
#include "notes/NoteStickPopoverDelegate.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/StoreServer.h"

#include "src/ui/DuoStateButton.h"
#include "src/ui/HorizontalSeperatorLine.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Reachability.h"
#include "platform/views/Button.h"
#include "platform/views/Label.h"
#include "platform/views/ScrollView.h"

#include <gtest/gtest.h>

namespace booksticknoteviewcontrollertest {

namespace {

using Card = BookStickNoteViewController;
using shelltest::settle;

// The one pin shared by the own notes, the installed Reader and the sign-in at the test server.
// They must agree for a note to count as the reader's own.
constexpr char kMe[] = "reader";

// The default server ID -1 means not uploaded. The time is built as local time, so the highlight
// text reads 03/04 09:05:07 in any time zone.
std::shared_ptr<BookNoteItem> ownNote(const QString& content, qint64 serverId = -1) {
    auto note = BookNoteItem::initWithEbookID(42, QString::fromLatin1(kMe));
    note->setNoteContent(content);
    note->setNoteServerID(serverId);
    note->setUpdateDt(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    return note;
}

// The author ID is derived from the server ID, so note 1 belongs to user 701. Without a guid the
// note cannot be liked until the card has learned one from the server.
std::shared_ptr<BookNoteItem> othersNote(qint64 serverId, const QString& guid = QString(),
                                         const QString& content = QStringLiteral("他人的笔记")) {
    auto note = BookNoteItem::initWithEbookID(42, QStringLiteral("someone"));
    note->setNoteContent(content);
    note->setNoteServerID(serverId);
    note->setAuthorID(700 + serverId);
    note->setIsImported(true);
    note->setSkinType(1);
    note->setGuid(guid);
    return note;
}

std::shared_ptr<NotePageLocationInfo> place(NotePageLocationInfo::Notes notes) {
    // The first note decides the kind for the whole place, and an empty list counts as own. It is
    // read before the list is moved away.
    const bool imported = !notes.empty() && notes.front()->isImported();
    return std::make_shared<NotePageLocationInfo>(std::move(notes), imported);
}

// Answers every question and records the actions, in order.
class RecordingDelegate : public NoteStickPopoverDelegate {
public:
    QStringList calls;
    // Stays null unless a test sets it, so by default the card gets no author.
    std::shared_ptr<RXUser> author;
    // Not owned. It has to be set before the public/private action is used, because that action
    // calls back into the card.
    Card* card = nullptr;

    std::shared_ptr<RXUser> userForPoppedNote(const std::shared_ptr<BookNoteItem>&) override {
        return author;
    }
    bool deletePoppedNote(const std::shared_ptr<BookNoteItem>& note) override {
        calls << QStringLiteral("delete ") + note->noteContent();
        return true;
    }
    bool changePoppedNotePublicProperty(const std::shared_ptr<BookNoteItem>& note) override {
        calls << QStringLiteral("public ") + note->noteContent();
        // As the reading screen does: a changed copy comes back to the card.
        auto changed = note->copy();
        // The flag is flipped on the copy, so the card's own note stays unchanged until updateNote
        // replaces it. That happens inside this call, before the card sees the result true.
        changed->setAllowedToShare(!note->allowedToShare());
        card->updateNote(changed, quint64(card->currentShowIndex()));
        return true;
    }
    bool editPoppedNote(const std::shared_ptr<BookNoteItem>& note) override {
        calls << QStringLiteral("edit ") + note->noteContent();
        return true;
    }
    bool viewPoppedNoteAsTweet(const std::shared_ptr<BookNoteItem>& note) override {
        calls << QStringLiteral("post ") + note->noteContent();
        return true;
    }
};

// The card's view loaded, as the reading screen sizes it before showing it.
std::unique_ptr<Card> loadedCard(NotePageLocationInfo::Notes notes) {
    auto card = std::make_unique<Card>(place(std::move(notes)));
    // This call loads the view, which also starts the like question for the note shown. Login,
    // network state and, where it matters, the delegate have to be in place before it.
    card->caculateContentPopoverSize();
    return card;
}

// The flying copies of the like button still over the card.
int likeCopies(const Card& card) {
    // The copies are siblings of the button, so they are found among its superview's children. The
    // cast gives null for other kinds of view, and the button itself is left out.
    int copies = 0;
    for (const platform::View* view : card.recommendBtn()->superview()->subviews()) {
        copies += qobject_cast<const DuoStateButton*>(view) && view != card.recommendBtn();
    }
    return copies;
}

// The height of the text block: the text area with equal space above and below.
double textBlockHeight(const Card& card) {
    const QRectF area = card.contentScrollView()->frame();
    // An area at y 10 that is 100 high gives a block of 120.
    return 2 * area.y() + area.height();
}

// Each extra row is 42 high. Own notes have an action row and several notes add a paging row, so
// an own place with three notes gets 2 * 42 = 84 over the text block.
TEST(BookStickNoteViewControllerTest, CardHeightsFollowTheModeAndTheNumberOfNotes) {
    const struct {
        const char* what;
        bool imported;
        int notes;
        double extra; // over the text block
        bool paging;
    } cases[] = {
        {"another reader, one note", true, 1, 0, false},
        {"another reader, three notes", true, 3, 42, true},
        {"own, one note", false, 1, 42, false},
        {"own, three notes", false, 3, 84, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NotePageLocationInfo::Notes notes;
        for (int i = 0; i < c.notes; ++i) {
            notes.push_back(c.imported ? othersNote(i + 1) : ownNote(QStringLiteral("笔记")));
        }
        auto card = loadedCard(notes);
        // The block is measured, not fixed, because text height depends on the fonts; only the
        // rows added to it are checked as numbers.
        const double block = textBlockHeight(*card);
        const double height = card->cardView()->frame().height();
        EXPECT_DOUBLE_EQ(height, block + c.extra);
        // The popover is 20 larger than the card in both directions: for three own notes its
        // height is block + 84 + 20.
        EXPECT_EQ(card->caculateContentPopoverSize(),
                  QSizeF(Card::kCardWidth + 20, block + c.extra + 20));
        EXPECT_EQ(card->preferredContentSize(), card->caculateContentPopoverSize());
        EXPECT_EQ(card->pageControlView()->isHidden(), !c.paging);
        if (c.paging) {
            EXPECT_EQ(card->pageNumberLbl()->text(), QStringLiteral("1/3"));
            // The paging row ends flush with the bottom of the card.
            EXPECT_DOUBLE_EQ(card->pageControlView()->frame().bottom(), height);
        }
        // Own notes: the actions under the text; the second line only with paging.
        EXPECT_EQ(card->shareBtn()->isHidden(), c.imported);
        EXPECT_EQ(card->avatarView()->isHidden(), !c.imported);
        EXPECT_EQ(card->recommendBtn()->isHidden(), !c.imported);
        // Only a single note of another reader has no row below the text, and so no line to set
        // one off.
        EXPECT_EQ(card->seperatorLine()->isHidden(), c.imported && !c.paging);
        if (!c.imported) {
            EXPECT_DOUBLE_EQ(card->editBtn()->frame().y(), block);
            // The second line is not created at all without paging, so code that uses it must
            // check for null and not for hidden.
            EXPECT_EQ(card->seperatorLine2() != nullptr, c.paging);
        }
        // For another reader's card the test does not say whether this line exists, only where it
        // sits if it does.
        if (card->seperatorLine2()) {
            EXPECT_DOUBLE_EQ(card->seperatorLine2()->frame().y(), block);
            EXPECT_DOUBLE_EQ(card->seperatorLine2()->frame().height(), 1);
        }
    }
}

// Runs of line breaks shrink to one, whether \r\n or U+2028, but the break at the end stays:
// nothing is trimmed. A note without text shows its time in grey instead, while two blanks are
// shown as ordinary text.
TEST(BookStickNoteViewControllerTest, TextsAreShownWithSingleLineBreaksOrTheHighlightTime) {
    const struct {
        const char* what;
        QString content;
        QString shown;
        QColor color;
    } cases[] = {
        {"highlight", QString(), QStringLiteral("于03/04 09:05:07划线了此处"),
         QColor::fromRgbF(0.6, 0.6, 0.6)},
        {"blank lines and separators", QStringLiteral("一\r\n\r\n二\u2028\u2028三\n"),
         QStringLiteral("一\n二\n三\n"), QColor::fromRgbF(68 / 255.0, 68 / 255.0, 68 / 255.0)},
        {"blanks are text", QStringLiteral("  "), QStringLiteral("  "),
         QColor::fromRgbF(68 / 255.0, 68 / 255.0, 68 / 255.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto card = loadedCard({ownNote(c.content)});
        EXPECT_EQ(card->contentLbl()->text(), c.shown);
        EXPECT_EQ(card->contentLbl()->textColor(), c.color);
        // The spacing grows with the font: size 20 would give 6.
        EXPECT_DOUBLE_EQ(card->contentLbl()->attributedText().lineSpacing,
                         0.3 * platform::fontSize(card->contentLbl()->font()));
    }
}

// Six characters repeated 200 times make 1200, far more than the text area can show.
TEST(BookStickNoteViewControllerTest, ALongTextScrollsInsideTheTextAreaItsBuildAllows) {
    auto card = loadedCard({ownNote(QStringLiteral("很长的笔记。").repeated(200))});
    EXPECT_DOUBLE_EQ(card->maxTextViewHeight(), Card::kTextAreaHeight);
    EXPECT_DOUBLE_EQ(card->contentScrollView()->frame().height(), Card::kTextAreaHeight);
    // The area stops at its maximum while the content keeps the full height of the label; the
    // difference between them is what can be scrolled.
    EXPECT_GT(card->contentScrollView()->contentSize().height(), Card::kTextAreaHeight);
    EXPECT_DOUBLE_EQ(card->contentScrollView()->contentSize().height(),
                     card->contentLbl()->frame().height());

    // A short one is as tall as its text; another reader's has the avatar row above it.
    auto shortCard = loadedCard({ownNote(QStringLiteral("短"))});
    // The same text serves both cards, so this height can be reused below to isolate the 40 added
    // by the avatar row.
    const double textHeight = shortCard->contentLbl()->frame().height();
    EXPECT_LT(textHeight, Card::kTextAreaHeight);
    EXPECT_DOUBLE_EQ(shortCard->contentScrollView()->frame().height(), textHeight);
    auto other = loadedCard({othersNote(1, QString(), QStringLiteral("短"))});
    // The avatar is 30 high and the text starts at 40, which leaves a gap of 10.
    EXPECT_DOUBLE_EQ(other->contentLbl()->frame().y(), 40);
    EXPECT_DOUBLE_EQ(other->contentScrollView()->frame().height(), textHeight + 40);
    EXPECT_EQ(other->avatarView()->frame(), QRectF(0, 0, 30, 30));
}

TEST(BookStickNoteViewControllerTest, PagingMovesBetweenTheNotesAndStopsAtEitherEnd) {
    auto card = loadedCard(
        {ownNote(QStringLiteral("甲")), ownNote(QStringLiteral("乙乙乙乙")), ownNote(QString())});
    // Captures by reference and reads the labels anew at each call, so one helper serves every
    // step. It joins page and text to show that both change together.
    const auto shown = [&]() -> QString {
        return card->pageNumberLbl()->text() + u' ' + card->contentLbl()->text();
    };
    EXPECT_EQ(shown(), QStringLiteral("1/3 甲"));
    card->onTapPreNoteBtn(nullptr);
    EXPECT_EQ(shown(), QStringLiteral("1/3 甲"));
    // Some steps go through the button's event and some call the handler directly; the event also
    // proves that the button is connected.
    card->nextNoteBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(shown(), QStringLiteral("2/3 乙乙乙乙"));
    // The index counts from 0 while the label counts from 1, so "2/3" is index 1.
    EXPECT_EQ(card->currentShowIndex(), 1);
    card->onTapNextNoteBtn(nullptr);
    EXPECT_EQ(shown(), QStringLiteral("3/3 于03/04 09:05:07划线了此处"));
    // Already on the last note, so index and text must stay as they are without wrapping to the
    // first.
    card->onTapNextNoteBtn(nullptr);
    EXPECT_EQ(card->currentShowIndex(), 2);
    card->preNoteBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_EQ(shown(), QStringLiteral("2/3 乙乙乙乙"));
}

TEST(BookStickNoteViewControllerTest, OwnNoteActionsGoToTheDelegateWithTheNoteShown) {
    auto card = loadedCard({ownNote(QStringLiteral("甲")), ownNote(QStringLiteral("乙"))});
    RecordingDelegate delegate;
    delegate.card = card.get();
    card->setDelegate(&delegate);
    // Moving to the second note first means an action that always took the first one would record
    // the wrong text.
    card->onTapNextNoteBtn(nullptr);
    EXPECT_FALSE(card->shareBtn()->isSelected());

    // Public/private and delete wait for the next turn of the main queue.
    card->shareBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    EXPECT_TRUE(delegate.calls.isEmpty());
    settle();
    // The delegate's update showed the new state and enabled the button again.
    EXPECT_TRUE(card->shareBtn()->isSelected());
    EXPECT_TRUE(card->shareBtn()->isEnabled());
    EXPECT_TRUE(card->notePageInfo()->notes()[1]->allowedToShare());

    card->deleteBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    // The delegate accepted the deletion and nothing has updated the card since, so the button
    // stays off. That keeps a second tap from deleting again.
    EXPECT_FALSE(card->deleteBtn()->isEnabled());
    card->editBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    card->onTapCommentBtn(nullptr);
    // Editing and commenting reach the delegate at once: no settle stands between those two taps
    // and this check.
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("public 乙"), QStringLiteral("delete 乙"),
                                           QStringLiteral("edit 乙"), QStringLiteral("post 乙")}));
}

TEST(BookStickNoteViewControllerTest, ActionsNobodyTakesLeaveTheButtonsAsTheyWere) {
    // The base class used as it is, a delegate that takes none of the actions. The loop covers it
    // together with having no delegate at all.
    NoteStickPopoverDelegate silent;
    for (NoteStickPopoverDelegate* delegate :
         {&silent, static_cast<NoteStickPopoverDelegate*>(nullptr)}) {
        auto card = loadedCard({ownNote(QStringLiteral("甲"))});
        card->setDelegate(delegate);
        card->onShareBtnPressed(nullptr);
        card->onDeleteBtnPressed(nullptr);
        card->onTapEditBtn(nullptr);
        // Lets the queued public/private and delete actions run; before that the checks below
        // would prove nothing about their outcome.
        settle();
        EXPECT_TRUE(card->shareBtn()->isEnabled());
        EXPECT_TRUE(card->deleteBtn()->isEnabled());
    }
}

TEST(BookStickNoteViewControllerTest, UpdateNoteReplacesOnlyANoteWithinThePlace) {
    auto card = loadedCard({ownNote(QStringLiteral("甲")), ownNote(QStringLiteral("乙"))});
    card->updateNote(nullptr, 0);
    // With two notes the valid indexes are 0 and 1, so 2 is just past the end and must be ignored
    // like the null note above.
    card->updateNote(ownNote(QStringLiteral("丙")), 2);
    EXPECT_EQ(card->contentLbl()->text(), QStringLiteral("甲"));
    EXPECT_EQ(card->notePageInfo()->notes()[1]->noteContent(), QStringLiteral("乙"));
    // Index 0 is the note on show, so the new text must appear without any paging.
    card->updateNote(ownNote(QStringLiteral("丁")), 0);
    EXPECT_EQ(card->contentLbl()->text(), QStringLiteral("丁"));
}

TEST(BookStickNoteViewControllerTest, AnotherReadersNoteShowsItsAuthorFromTheDelegate) {
    RecordingDelegate delegate;
    // Matches the author ID that othersNote derives for server ID 1: 700 + 1.
    delegate.author = RXUser::initWithUserID(701);
    delegate.author->setNickName(QStringLiteral("书友甲"));
    // Built without loadedCard because the delegate has to be set before the view loads and asks
    // for the author.
    auto card = std::make_unique<Card>(place({othersNote(1)}));
    card->setDelegate(&delegate);
    card->caculateContentPopoverSize();
    EXPECT_EQ(card->nameLbl()->text(), QStringLiteral("书友甲"));
    EXPECT_FALSE(card->commentBtn()->isHidden());
    EXPECT_FALSE(card->recommendBtn()->isOnState());
    card->notePageInfo()->notes()[0]->setIsRecommendedByMySelf(true);
    // The same object is handed back after a change made in place, so replacing a note with itself
    // must still refresh the button.
    card->updateNote(card->notePageInfo()->notes()[0], 0);
    EXPECT_TRUE(card->recommendBtn()->isOnState());
}

// ---- Likes ----

struct Reader : UserPinProvider {
    QString currentUserPin() const override { return QString::fromLatin1(kMe); }
    // The base provider is overridden here too, since the card asks the server about likes only
    // for a logged-in reader.
    bool isLoggedIn() const override { return true; }
};

QString hudText() {
    // Empty while no toast is up, so the text of a dismissed toast cannot satisfy a later check.
    return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                              : QString();
}

TEST(BookStickNoteViewControllerTest, LikeWithoutAGuidDoesNothing) {
    // With a reader installed, the missing guid is what stops the like.
    UserPinProvider::install(std::make_shared<Reader>());
    auto card = loadedCard({othersNote(1)});
    card->onTapRecommendBtn(nullptr);
    settle();
    EXPECT_TRUE(card->recommendBtn()->isEnabled());
    EXPECT_FALSE(card->recommendBtn()->isOnState());
    EXPECT_FALSE(card->notePageInfo()->notes()[0]->isRecommendedByMySelf());
    EXPECT_EQ(likeCopies(*card), 0);
}

TEST(BookStickNoteViewControllerTest, LikingLoggedOutAsksForTheLogin) {
    int needLogin = 0;
    QObject owner;
    // The handler holds needLogin by reference. It is registered with owner, which is declared
    // after the counter and therefore destroyed before it.
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserNeedLogin), nullptr,
        [&](const platform::Notification&) { ++needLogin; }, &owner);
    // The toast shows in the key window.
    auto window = shelltest::showWindow(shelltest::page("Reader"));
    auto card = loadedCard({othersNote(1, QStringLiteral("g-1"))});
    card->onTapRecommendBtn(nullptr);
    // The button turns on and its copy flies off before anything is asked.
    EXPECT_TRUE(card->recommendBtn()->isOnState());
    EXPECT_FALSE(card->recommendBtn()->isEnabled());
    EXPECT_EQ(likeCopies(*card), 1);
    // The login is only checked once the flight has ended, so no notification may have gone out
    // yet.
    EXPECT_EQ(needLogin, 0);
    // The toast stays a second after the half-second flight.
    shelltest::advance(qint64(Card::kLikeSeconds * 1000) + 50);
    // The 50 ms on top bring the clock just past the end: half a second gives 550 ms, and the
    // toast is still up for the next check.
    EXPECT_EQ(needLogin, 1);
    EXPECT_EQ(hudText(), QString::fromUtf8(RightSlideViewController::kLoginFirstText));
    EXPECT_TRUE(card->recommendBtn()->isEnabled());
    EXPECT_EQ(likeCopies(*card), 0);
    EXPECT_FALSE(card->notePageInfo()->notes()[0]->isRecommendedByMySelf());
    // The toast is shared by the whole process and would still be visible to the next test.
    platform::ProgressHud::dismiss();
}

// Gives each test its own running store server, a signed-in reader and a network state that does
// not depend on the machine.
class NoteLikeServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        UserPinProvider::install(std::make_shared<Reader>());
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
        // Signing in goes through the shared client and has to succeed before any card is loaded,
        // or the like calls would run without a session.
        platform::HttpRequest signIn(
            QUrl(server_.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
            platform::HttpMethod::Post);
        signIn.addFormField(QStringLiteral("user_name"), QString::fromLatin1(kMe));
        ASSERT_EQ(platform::HttpClient::shared().sendAndWait(std::move(signIn)).statusCode, 200);
        // Cleared after the sign-in, so each test starts from an empty log.
        server_.clearRequestLog();
        window_ = shelltest::showWindow(shelltest::page("Reader"));
    }
    void TearDown() override {
        platform::ProgressHud::dismiss();
        // Removes the override, so the forced network state does not reach other tests.
        platform::Reachability::shared().setOverride(std::nullopt);
    }

    // A public note of another reader on the server, as the card gets it: without guid and
    // like state.
    std::shared_ptr<BookNoteItem> serverNote(const QString& content) {
        // Posted under a different user than the signed-in one. Only the ID the server assigns and
        // the content go into the returned note; its author is the one othersNote sets.
        const auto reply = server_.hook("POST", QStringLiteral("/notes/note"),
                                        {{QStringLiteral("user_name"), QStringLiteral("lin")},
                                         {QStringLiteral("book_id"), QStringLiteral("42")},
                                         {QStringLiteral("content"), content},
                                         {QStringLiteral("is_private"), QStringLiteral("0")}});
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return othersNote(reply.json.value(QStringLiteral("id")).toLongLong(), QString(), content);
    }

    // The community calls the server has seen: path and the note or guid named.
    QStringList calls() const {
        QStringList seen;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap request = entry.toMap();
            const QString path = request.value(QStringLiteral("path")).toString();
            const QVariantMap fields = request.value(QStringLiteral("fields")).toMap();
            // The two kinds of call name the note differently: likes send its guid, the state
            // question its numeric ID. For note 5 the entries are "/recommends/like note-5" and
            // "/notes/recommended 5".
            if (path.startsWith(QStringLiteral("/recommends/"))) {
                seen << path + u' ' + fields.value(QStringLiteral("entity_guid")).toString();
            } else if (path == QLatin1String(Card::kRecommendedPath)) {
                seen << path + u' ' + fields.value(QStringLiteral("id")).toString();
            }
        }
        return seen;
    }
    // Waits until the server has seen `count` calls and the card has no question running.
    void waitForCalls(Card& card, qsizetype count) {
        // The count covers the whole test, not just the calls since the last wait. A failed ASSERT
        // leaves only this helper; the calling test goes on.
        ASSERT_TRUE(testsupport::waitUntil([&] { return calls().size() >= count; }, 20000))
            << calls().join(u'|').toStdString();
        // A request in the server's log does not mean that its answer has arrived. Waiting until
        // the card holds no request makes guid and like state ready to check.
        ASSERT_TRUE(testsupport::waitUntil([&] { return card.request() == nullptr; }, 20000));
        testsupport::processEvents();
    }
    // Taps like, lets the flight end and waits for the server's answer.
    void tapLike(Card& card) {
        // Taken before the tap so that the wait below sees only the new call. A tap that sends
        // nothing would run into the 20 second limit, so such tests call the handler directly.
        const qsizetype before = calls().size();
        card.onTapRecommendBtn(nullptr);
        settle();
        ASSERT_TRUE(testsupport::waitUntil([&] { return calls().size() > before; }, 20000));
        ASSERT_TRUE(testsupport::waitUntil([&] { return card.recommendBtn()->isEnabled(); }));
        testsupport::processEvents();
    }
    // Must build exactly the string that calls() builds, since the two are compared as text.
    QString recommended(qint64 id) const { return QStringLiteral("/notes/recommended %1").arg(id); }
    // The form of guid the test server gives a note: ID 5 becomes note-5.
    static QString guidOf(qint64 id) { return QStringLiteral("note-%1").arg(id); }

    testsupport::StoreServer server_;
    // Where the toasts show.
    std::unique_ptr<platform::Window> window_;
};

TEST_F(NoteLikeServerTest, TheLikeStateIsAskedOnceAndTheLikeGoesOutWithItsGuid) {
    const auto note = serverNote(QStringLiteral("他人的笔记"));
    const qint64 id = note->noteServerID();
    auto card = loadedCard({note});
    // The same question while it runs is not asked again.
    card->fetchNoteRecommendedStatus(note);
    // The question from loading and the repeated one must add up to a single call; the full list
    // at the end of the test would show a second.
    waitForCalls(*card, 1);
    // The answer is written into the shared note object, so the test sees it through its own
    // pointer.
    EXPECT_EQ(note->guid(), guidOf(id));
    EXPECT_FALSE(note->isRecommendedByMySelf());

    tapLike(*card);
    // The button can be enabled before the note's state has changed, so the state is waited for
    // separately.
    ASSERT_TRUE(testsupport::waitUntil([&] { return note->isRecommendedByMySelf(); }));
    EXPECT_TRUE(card->recommendBtn()->isOnState());
    tapLike(*card);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !note->isRecommendedByMySelf(); }));
    EXPECT_FALSE(card->recommendBtn()->isOnState());
    tapLike(*card);
    ASSERT_TRUE(testsupport::waitUntil([&] { return note->isRecommendedByMySelf(); }));

    // A new card for the same place learns the like from the server.
    auto again = loadedCard({othersNote(id)});
    // One question and three likes or unlikes came before, so the new card's question is the fifth
    // call.
    waitForCalls(*again, 5);
    EXPECT_TRUE(again->notePageInfo()->notes()[0]->isRecommendedByMySelf());
    EXPECT_TRUE(again->recommendBtn()->isOnState());
    EXPECT_EQ(calls(),
              (QStringList{recommended(id), QStringLiteral("/recommends/like ") + guidOf(id),
                           QStringLiteral("/recommends/unlike ") + guidOf(id),
                           QStringLiteral("/recommends/like ") + guidOf(id), recommended(id)}));
}

TEST_F(NoteLikeServerTest, PagingAsksEachNoteAndALateAnswerForAnotherNoteIsDropped) {
    const auto first = serverNote(QStringLiteral("甲"));
    const auto second = serverNote(QStringLiteral("乙"));
    auto card = loadedCard({first, second});
    waitForCalls(*card, 1);
    card->onTapNextNoteBtn(nullptr);
    // Paging to a note without a known state asks about it, which makes this the second call.
    waitForCalls(*card, 2);
    EXPECT_EQ(second->guid(), guidOf(second->noteServerID()));
    // The first note comes back changed while the second is shown: its answer changes nothing
    // on the card, and the second's like state stays.
    second->setGuid(QString());
    // Index 0 is replaced while index 1 is shown. This still sends a question, the third call, but
    // for a note that is not on the card.
    card->updateNote(othersNote(first->noteServerID()), 0);
    waitForCalls(*card, 3);
    // The guid was cleared above so that an answer stored in the wrong note would show up here.
    // The replaced first note does not get it either: the answer is dropped, not kept for later.
    EXPECT_TRUE(second->guid().isEmpty());
    EXPECT_TRUE(card->notePageInfo()->notes()[0]->guid().isEmpty());
    EXPECT_EQ(calls(),
              (QStringList{recommended(first->noteServerID()), recommended(second->noteServerID()),
                           recommended(first->noteServerID())}));
}

TEST_F(NoteLikeServerTest, NothingIsAskedOfflineOrLoggedOut) {
    const auto note = serverNote(QStringLiteral("甲"));
    // Set before the card is loaded, because loading is what would start the question.
    platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    auto offline = loadedCard({note});
    EXPECT_EQ(offline->request(), nullptr);
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    UserPinProvider::install(nullptr);
    // The network is back and the note still has no guid, so the missing login is the only thing
    // left to prevent the question.
    auto loggedOut = loadedCard({note});
    EXPECT_EQ(loggedOut->request(), nullptr);
    // The own notes of a logged-in reader are never asked about either.
    UserPinProvider::install(std::make_shared<Reader>());
    // The own note gets a real server ID, so not being uploaded cannot be the reason why nothing
    // is asked.
    auto own = loadedCard({ownNote(QStringLiteral("甲"), note->noteServerID())});
    EXPECT_EQ(own->request(), nullptr);
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(NoteLikeServerTest, OwnNotesAreNeverLiked) {
    auto note = serverNote(QStringLiteral("甲"));
    // Only the pin changes; the note still counts as imported, so the card treats it as another
    // reader's and asks for its like state. The like itself is then refused because of the pin.
    note->setAuthorPIN(QString::fromLatin1(kMe));
    auto card = loadedCard({note});
    // Waiting for the answer gives the note its guid, so a missing guid cannot be what holds the
    // like back.
    waitForCalls(*card, 1);
    card->onTapRecommendBtn(nullptr);
    settle();
    // The button flies as for any note, but nothing goes out.
    EXPECT_TRUE(card->recommendBtn()->isEnabled());
    EXPECT_EQ(calls(), QStringList{recommended(note->noteServerID())});
    EXPECT_FALSE(note->isRecommendedByMySelf());
}

TEST_F(NoteLikeServerTest, AFailedLikeOrUnlikeSaysSoAndKeepsTheNotesState) {
    const auto note = serverNote(QStringLiteral("甲"));
    // The first round fails a like, the second an unlike.
    for (const bool liked : {false, true}) {
        SCOPED_TRACE(liked);
        // Offline while loading, so the card asks nothing and no late answer can overwrite the
        // state set below. The network returns before the tap, so that the like does go out.
        platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
        auto card = loadedCard({othersNote(note->noteServerID(), guidOf(note->noteServerID()))});
        platform::Reachability::shared().setOverride(
            platform::Reachability::Status::ReachableViaWiFi);
        const auto shown = card->notePageInfo()->notes()[0];
        // Set on the note after the card was drawn, without a refresh. In the second round the
        // button therefore turns off by the note's state and not by flipping what it showed.
        shown->setIsRecommendedByMySelf(liked);
        // The fault must sit on the path this tap will use: unlike for a liked note, like
        // otherwise. It applies once, so each round queues its own.
        ASSERT_TRUE(server_.queueFault(
            {{QStringLiteral("path"),
              liked ? QStringLiteral("/recommends/unlike") : QStringLiteral("/recommends/like")},
             {QStringLiteral("kind"), QStringLiteral("code")},
             {QStringLiteral("code"), QStringLiteral("2")},
             {QStringLiteral("times"), QStringLiteral("1")}}));
        tapLike(*card);
        ASSERT_TRUE(testsupport::waitUntil([] { return platform::ProgressHud::isVisible(); }));
        EXPECT_EQ(hudText(), QString::fromUtf8(liked ? RightSlideViewController::kUnlikeFailedText
                                                     : RightSlideViewController::kLikeFailedText));
        // The note changes only when the server accepts, so after a failure it still holds the
        // state from before the tap.
        EXPECT_EQ(shown->isRecommendedByMySelf(), liked);
        // The button keeps what the tap showed.
        EXPECT_EQ(card->recommendBtn()->isOnState(), !liked);
        // Without this the next round's wait for a visible toast would be met at once by the old
        // one.
        platform::ProgressHud::dismiss();
    }
}

} // namespace

} // namespace booksticknoteviewcontrollertest
