// Screenshot entries of the read cards: the "Zest卡" screen with the monthly service and cards
// in use and waiting, the invalid cards' screen, and the screen without cards; and the card
// purchase page showing the store server's card page. A reader is signed in on the store
// server next to the tool, which holds the cards.

#include "subscription/FailedReadCardVCV2.h"
#include "subscription/PersonZestCardDAO.h"
#include "subscription/ReadCardIntroduceVC.h"
#include "subscription/ReadCardVCV2.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/SignedInReader.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "app/NKNavigationController.h"
#include "net/ServerAddresses.h"
#include "ui/RXWebView.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/PullToRefresh.h"

namespace readcardentries {
namespace {

// Fills the store server with a reader's cards through its test addresses and pictures the app's
// own screens as they load them. `readCards` shows the same reader twice, first with no cards and
// then with a monthly service and four cards, and feeds the invalid cards' screen from what the
// second screen loaded. `cardPage` needs no reader and waits for a web page instead. Both wait for
// loading to end before they take a snapshot, then give the screen a little longer to settle.
constexpr char kCardReader[] = "card_reader";
const QColor kCardDivider(191, 191, 191);

// One card as the server's test address takes it; `read` and `limit` are sent as `ebook_count` and
// `top_count`, so a card with 2 and 5 has 2 of 5 books used.
struct ShownCard {
    const char* number;
    int amountType;
    int status;
    int read;
    int limit;
};

// The form carries text only, so numbers are converted. `days` and `length` are the same for every
// card shown; the cards differ only in the fields of `ShownCard`.
void addShownCard(screenshot::StoreStage& stage, const ShownCard& card) {
    stage.server.post(QStringLiteral("/__test/account/read-card"),
                      {{QStringLiteral("card_no"), QString::fromLatin1(card.number)},
                       {QStringLiteral("user_name"), QString::fromLatin1(kCardReader)},
                       {QStringLiteral("amount_type"), QString::number(card.amountType)},
                       {QStringLiteral("status"), QString::number(card.status)},
                       {QStringLiteral("days"), QStringLiteral("60")},
                       {QStringLiteral("length"), QStringLiteral("90")},
                       {QStringLiteral("ebook_count"), QString::number(card.read)},
                       {QStringLiteral("top_count"), QString::number(card.limit)}});
}

// `screen` at the root of the app's navigation, once its cards have come.
QImage showCards(screenshot::StoreStage& stage, ReadCardVCV2* screen) {
    // Assigning a new window drops the one from an earlier call, so each call starts from a window
    // of its own.
    stage.window = std::make_unique<platform::Window>();
    stage.window->setRootViewController(new NKNavigationController(screen));
    stage.window->makeKeyAndVisible();
    stage.window->layoutIfNeeded();
    // Events run during the wait and could destroy the screen. The guarded pointer then turns
    // null, which ends the wait instead of leaving a dangling pointer in the condition.
    QPointer<ReadCardVCV2> shown(screen);
    screenshot::StoreStage::processEventsUntil([shown] {
        const platform::PullToRefresh* refresh =
            shown ? platform::PullToRefresh::of(shown->tableView()) : nullptr;
        // Both conditions are needed: the data must have arrived and the pull-to-refresh must have
        // come back to rest, or its header could still be in the picture. A missing refresh
        // control counts as not ready.
        return !shown || (!shown->zestReadDAO().loadingData() && refresh &&
                          refresh->state() == platform::PullToRefresh::State::Stopped);
    });
    screenshot::StoreStage::processEventsFor(600);
    return stage.snapshot();
}

QImage readCards() {
    screenshot::StoreStage stage;
    const auto reader = std::make_shared<screenshot::SignedInReader>(stage.server, kCardReader);
    UserPinProvider::install(reader);
    // This must come before the posts below, while the server has no cards for the reader. The
    // picture is taken first but placed last on the sheet.
    const QImage empty = showCards(stage, new ReadCardVCV2());
    // Clears any message the empty screen left up, so that it does not lie over the next pictures.
    platform::ProgressHud::dismiss();
    stage.server.post(QStringLiteral("/__test/account/monthly-card"),
                      {{QStringLiteral("user_name"), QString::fromLatin1(kCardReader)},
                       {QStringLiteral("status"), QStringLiteral("1")},
                       {QStringLiteral("days"), QStringLiteral("25")}});
    for (const ShownCard& card :
         {ShownCard{"ZC20261001", 3, 2, 2, 5}, ShownCard{"ZC20261002", 1, 0, 0, 10},
          ShownCard{"ZC20261003", 4, 1, 0, 10}, ShownCard{"ZC20250904", 5, 5, 3, 3}}) {
        addShownCard(stage, card);
    }
    auto* screen = new ReadCardVCV2();
    const QImage cards = showCards(stage, screen);
    // Scrolled down to the waiting cards.
    screen->tableView()->setContentOffset(QPointF(0, 260));
    screenshot::StoreStage::processEventsFor(300);
    const QImage waiting = stage.snapshot();
    auto* failed = new FailedReadCardVCV2();
    // The invalid cards are taken from the screen that has just loaded them, so this works only
    // after `showCards` has waited for that screen.
    failed->setExceptionCardDatas(screen->exceptionCardDatas());
    stage.showPushed(failed);
    screenshot::StoreStage::processEventsFor(600);
    const QImage invalid = stage.snapshot();
    // The provider is shared by the process, so the reader is removed once the last picture is
    // taken.
    UserPinProvider::install(nullptr);
    return screenshot::sideBySide({cards, waiting, invalid, empty}, kCardDivider);
}

QImage cardPage() {
    screenshot::StoreStage stage;
    const QString address = ServerAddresses::webDomain() + QStringLiteral("/readCardInfo.html");
    auto* page = new ReadCardIntroduceVC(address, QString());
    stage.showPushed(page);
    screenshot::StoreStage::processEventsUntil([&] {
        // An empty request address means that loading has not begun. Without that check, a web
        // view that is not yet loading would pass for one that has finished.
        return page->webView() && !page->webView()->requestURL().isEmpty() &&
               !page->webView()->isLoading() && !page->webView()->isHidden();
    });
    screenshot::StoreStage::processEventsFor(600);
    return stage.snapshot();
}

// The constant exists so that the registering call runs while the program's globals are
// initialised.
const bool kReadCardEntriesRegistered = screenshot::addInBothEditions(
    {{"read-cards",
      "The read cards: the monthly service with the cards in use and waiting, scrolled to the "
      "waiting cards, the invalid cards' screen, and no cards",
      readCards},
     {"card-page", "The card purchase page, untitled, showing the store server's card page",
      cardPage}});

} // namespace
} // namespace readcardentries
