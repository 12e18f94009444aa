// Screenshot entries of the points page and its records: the page with the consecutive
// sign-in texts and the lucky draw, without the streak reward, and without gifts; the records
// of points earned and spent, and no records. A reader is signed in on the store server next
// to the tool, whose ledger holds the points.

#include "commerce/points/AccountScoreRecordVC.h"
#include "commerce/points/AcountScoreManager.h"
#include "commerce/points/AcountScoreVC.h"
#include "commerce/points/GetGiftByScoreDAO.h"
#include "commerce/points/PersonScoreDAO.h"
#include "commerce/points/ScoreHeadView.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/SignedInReader.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "account/QVUserModel.h"
#include "account/UserManager.h"
#include "app/NKNavigationController.h"
#include "data/UserPinProvider.h"

namespace pointspageentries {
namespace {

constexpr char kReader[] = "points_reader";
const QColor kDivider(191, 191, 191);

// The reader signed in, in the app and on the server, while an entry draws.
class Reader : public screenshot::SignedInReader {
public:
    explicit Reader(const screenshot::LoopbackStoreServer& server)
        : SignedInReader(server, kReader) {}
    static QString pin() { return QString::fromLatin1(kReader); }
};

void earn(screenshot::StoreStage& stage, int points, int kind) {
    stage.server.post(QStringLiteral("/__test/points/earn"),
                      {{QStringLiteral("user_name"), Reader::pin()},
                       {QStringLiteral("points"), QString::number(points)},
                       {QStringLiteral("kind"), QString::number(kind)}});
}

// The next points index answers `body`.
void indexReply(screenshot::StoreStage& stage, const char* body) {
    stage.server.post(QStringLiteral("/__test/faults"),
                      {{QStringLiteral("function"), QStringLiteral("myScoreIndex")},
                       {QStringLiteral("kind"), QStringLiteral("body")},
                       {QStringLiteral("body"), QString::fromUtf8(body)}});
}

// `screen` at the root of the app's navigation in the stage's window, once `ready` holds.
template <class Screen>
QImage show(screenshot::StoreStage& stage, Screen* screen, const std::function<bool()>& ready) {
    stage.window = std::make_unique<platform::Window>();
    stage.window->setRootViewController(new NKNavigationController(screen));
    stage.window->makeKeyAndVisible();
    stage.window->layoutIfNeeded();
    screenshot::StoreStage::processEventsUntil(ready);
    screenshot::StoreStage::waitForPictures();
    if (platform::TableView* table = screen->tableView()) {
        table->setContentOffset(QPointF(0, -table->contentInset().top));
    }
    return stage.snapshot();
}

QImage pointsPage(screenshot::StoreStage& stage) {
    auto* page = new AcountScoreVC();
    QPointer<AcountScoreVC> shown(page);
    return show<AcountScoreVC>(stage, page, [shown] {
        return !shown || (!shown->personScoreDao().loadingData() && shown->header() &&
                          shown->header()->totalScore() > 0);
    });
}

QImage pointsPages() {
    screenshot::StoreStage stage;
    const auto reader = std::make_shared<Reader>(stage.server);
    UserPinProvider::install(reader);
    earn(stage, 365, 1);
    // Today's sign-in open, as the manager's check after a login finds it; then signed in.
    AcountScoreManager::sharedInstance().setCanSign(true);
    const QImage streak = pointsPage(stage);
    AcountScoreManager::sharedInstance().setCanSign(false);
    indexReply(stage, R"({"code":"0","isSign":false,"scoreTotal":12,"isLottery":true,)"
                      R"("signSuccessionResult":{"signSuccession":false},"ScoreGifts":[)"
                      R"({"id":"bookmark","giftType":1,"giftName":"书签","desc":"精美书签一枚",)"
                      R"("store":30,"exchange":true},)"
                      R"({"id":"lottery","giftType":7,"giftName":"积分抽奖",)"
                      R"("desc":"每次消耗积分抽奖一次","store":20,"exchange":false}]})");
    const QImage noStreak = pointsPage(stage);
    stage.server.post(QStringLiteral("/__test/points/gifts"),
                      {{QStringLiteral("clear"), QStringLiteral("1")}});
    AcountScoreManager::sharedInstance().setCanSign(true);
    const QImage noGifts = pointsPage(stage);
    AcountScoreManager::resetSharedInstance();
    UserPinProvider::install(nullptr);
    return screenshot::sideBySide({streak, noStreak, noGifts}, kDivider);
}

QImage records(screenshot::StoreStage& stage) {
    auto* page = new AccountScoreRecordVC();
    QPointer<AccountScoreRecordVC> shown(page);
    return show<AccountScoreRecordVC>(
        stage, page, [shown] { return !shown || !shown->accountScoreRecordDAO().loadingData(); });
}

QImage pointsRecords() {
    screenshot::StoreStage stage;
    const auto reader = std::make_shared<Reader>(stage.server);
    UserPinProvider::install(reader);
    const QImage empty = records(stage);
    earn(stage, 5, 1);
    earn(stage, 5, 2);
    earn(stage, 10, 3);
    earn(stage, 50, 4);
    GetGiftByScoreDAO exchange;
    exchange.setGiftId(QStringLiteral("bookmark"));
    exchange.fetchData();
    screenshot::StoreStage::processEventsUntil([&] { return !exchange.loadingData(); });
    const QImage rows = records(stage);
    UserPinProvider::install(nullptr);
    return screenshot::sideBySide({rows, empty}, kDivider);
}

const bool kPointsRegistered = screenshot::addInBothEditions(
    {{"points-page",
      "The points page: the consecutive sign-in texts with the lucky draw, without the streak "
      "reward (signed in today), and without gifts",
      pointsPages},
     {"points-records", "The points records: points earned and spent, and no records",
      pointsRecords}});

} // namespace
} // namespace pointspageentries
