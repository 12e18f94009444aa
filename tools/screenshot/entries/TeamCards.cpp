// Screenshot entries of the team page's cards, against the store server next to the tool and
// signed in as a seeded member, on the device in use. "team-cards" is a sheet of each card
// filled (the favourite books, the reading time, the bookworms, the reading periods with the
// hour "22" tapped, the reading impressions and the recommended column) with the ring of one and of
// five categories, beside the page whose ring request failed (its row takes no room);
// "team-more-recommend" is the whole recommended column of four books.

#include "data/UserPinProvider.h"
#include "enterprise/team/TeamExperienceVC.h"
#include "enterprise/team/TeamLoveToReadCell.h"
#include "enterprise/team/TeamReadBookBaseCellDelegate.h"
#include "enterprise/team/TeamReadBookListCell.h"
#include "enterprise/team/TeamReadBookMovementsCell.h"
#include "enterprise/team/TeamReadBookSenseCell.h"
#include "enterprise/team/TeamReadBookWormCell.h"
#include "enterprise/team/TeamReadTimeCell.h"
#include "enterprise/team/ToB_LMoreRecommendBooksVC.h"
#include "platform/views/Label.h"
#include "platform/views/Snapshot.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/StoreStage.h"
#include "ui/ListCellStyle.h"
#include "util/QEBConstants.h"

#include <QtCore/QJsonDocument>
#include <QtGui/QPainter>

#include <algorithm>

#include <memory>

namespace teamcardsentry {

namespace {

constexpr char kMember[] = "starmember";
constexpr char kStarCompany[] = "1001";
// The column of the sample's hour "22", its busiest.
constexpr qint64 kTappedHour = 11;

struct Member : UserPinProvider {
    QString currentUserPin() const override { return QString::fromLatin1(kMember); }
    bool isLoggedIn() const override { return true; }
};

// Marks that a card's request ended.
struct Owner : TeamReadBookBaseCellDelegate {
    bool refreshed = false;
    void refreshTeamReadBookCell() override { refreshed = true; }
};

// A column of captioned cards on white, as wide as the panel and as tall as they need.
class CardSheet {
public:
    CardSheet()
        : root_(std::make_unique<platform::View>(
              QRectF(0, 0, QEBConstants::slidePageWidth(), 8000))) {
        root_->setBackgroundColor(Qt::white);
    }
    void caption(const QString& text) {
        auto* label = new platform::Label(QRectF(16, y_ + 6, root_->bounds().width() - 32, 14));
        label->setFont(platform::systemFont(10));
        label->setTextColor(ListCellStyle::lightGrey());
        label->setText(text);
        root_->addSubview(label);
        y_ += 24;
    }
    void place(TeamReadBookBaseCell* card) {
        card->setBackgroundColor(Qt::white);
        card->setFrame(QRectF(0, y_, root_->bounds().width(), card->getHeight()));
        root_->addSubview(card);
        card->layoutIfNeeded();
        y_ += card->getHeight();
    }
    QImage render() {
        root_->setFrame(QRectF(0, 0, root_->bounds().width(), y_ + 16));
        root_->layoutIfNeeded();
        return platform::Snapshot::image(*root_).qimage();
    }

private:
    std::unique_ptr<platform::View> root_;
    double y_ = 8;
};

void signIn(screenshot::StoreStage& stage) {
    UserPinProvider::install(std::make_shared<Member>());
    stage.server.post(QStringLiteral("/__test/sign-in"),
                      {{QStringLiteral("user_name"), QString::fromLatin1(kMember)}});
}

void setScale(screenshot::StoreStage& stage, const QVariantList& scale) {
    stage.server.post(
        QStringLiteral("/__test/enterprise/book-scale"),
        {{QStringLiteral("company_id"), QString::fromLatin1(kStarCompany)},
         {QStringLiteral("scale"), QString::fromUtf8(QJsonDocument::fromVariant(scale).toJson())}});
}

QVariantMap scaleEntry(const char* name, double percent) {
    return {{QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("percent"), percent}};
}

// A card whose request has ended, with its pictures.
template <class Card>
Card* loaded() {
    auto* card = new Card();
    Owner owner;
    card->setDelegate(&owner);
    card->reLoadData();
    screenshot::StoreStage::processEventsUntil([&] { return owner.refreshed; });
    card->setDelegate(nullptr);
    return card;
}

// The sheet with the page beside it, both from the top, on white.
QImage besides(const QImage& sheet, const QImage& page) {
    const int gap = 16;
    QImage both(sheet.width() + gap + page.width(), std::max(sheet.height(), page.height()),
                QImage::Format_ARGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, sheet);
    painter.drawImage(sheet.width() + gap, 0, page);
    return both;
}

// The page with the ring's request refused by the server: its row has no height.
QImage pageWithoutRing(screenshot::StoreStage& stage) {
    stage.server.post(
        QStringLiteral("/__test/faults"),
        {{QStringLiteral("function"), QString::fromLatin1(TeamLoveToReadCell::kFunctionId)},
         {QStringLiteral("kind"), QStringLiteral("code")},
         {QStringLiteral("code"), QStringLiteral("5")}});
    auto* page = new TeamExperienceVC();
    stage.showPushed(page);
    QPointer<TeamExperienceVC> shown(page);
    screenshot::StoreStage::processEventsFor(1500);
    screenshot::StoreStage::waitForPictures();
    QImage image = stage.snapshot();
    stage.window.reset();
    return image;
}

QImage cards() {
    screenshot::StoreStage stage;
    if (!stage.server.isReady()) {
        return {};
    }
    signIn(stage);
    CardSheet sheet;
    sheet.caption(QStringLiteral("TeamLoveToReadCell (the organisation's four categories)"));
    sheet.place(loaded<TeamLoveToReadCell>());
    sheet.caption(QStringLiteral("TeamReadTimeCell"));
    auto* time = new TeamReadTimeCell();
    time->reLoadData();
    sheet.place(time);
    sheet.caption(QStringLiteral("TeamReadBookWormCell"));
    auto* worms = new TeamReadBookWormCell();
    worms->reLoadData();
    sheet.place(worms);
    sheet.caption(QStringLiteral("TeamReadBookMovementsCell (the hour \"22\" tapped)"));
    auto* movements = new TeamReadBookMovementsCell();
    movements->reLoadData();
    sheet.place(movements);
    movements->lineChart()->tapTimeIndex(kTappedHour);
    sheet.caption(QStringLiteral("TeamReadBookSenseCell"));
    auto* sense = new TeamReadBookSenseCell();
    sense->reLoadData();
    sheet.place(sense);
    sheet.caption(QStringLiteral("TeamReadBookListCell (four books: three rows and the button)"));
    sheet.place(loaded<TeamReadBookListCell>());

    setScale(stage, {scaleEntry("小说", 100)});
    sheet.caption(QStringLiteral("TeamLoveToReadCell (one category)"));
    sheet.place(loaded<TeamLoveToReadCell>());
    setScale(stage, {scaleEntry("文学", 30), scaleEntry("管理", 25), scaleEntry("科技", 20),
                     scaleEntry("历史", 15), scaleEntry("心理", 10)});
    sheet.caption(QStringLiteral("TeamLoveToReadCell (five categories: the fifth a hole)"));
    sheet.place(loaded<TeamLoveToReadCell>());
    setScale(stage, {scaleEntry("文学", 34.6), scaleEntry("经济管理", 25.4), scaleEntry("科技", 22),
                     scaleEntry("历史", 18)});

    // The rings, bars and covers drawn in full.
    screenshot::StoreStage::waitForPictures();
    screenshot::StoreStage::processEventsFor(1500);
    const QImage image = sheet.render();
    const QImage page = pageWithoutRing(stage);
    UserPinProvider::install(nullptr);
    return besides(image, page);
}

QImage moreRecommend() {
    screenshot::StoreStage stage;
    if (!stage.server.isReady()) {
        return {};
    }
    signIn(stage);
    std::unique_ptr<TeamReadBookListCell> column(loaded<TeamReadBookListCell>());
    stage.showPushed(new ToB_LMoreRecommendBooksVC(column->allDataArr(),
                                                   column->mainTitleView()->titleLab()->text()));
    screenshot::StoreStage::waitForPictures();
    QImage image = stage.snapshot();
    stage.window.reset();
    UserPinProvider::install(nullptr);
    return image;
}

const screenshot::Entry
    cardsEntry("team-cards",
               "each card of the team page filled; the ring of one and of five categories", cards);
const screenshot::Entry moreEntry("team-more-recommend",
                                  "the whole recommended column of an organisation (four books)",
                                  moreRecommend);

} // namespace

} // namespace teamcardsentry
