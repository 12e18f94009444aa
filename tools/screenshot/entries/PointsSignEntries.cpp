// Screenshot entries of the daily sign-in over the sample shelf: the round "签到" button as
// the shelf shows it while today's sign-in is open, and the "签到成功！" dialog of a sign-in
// from that button, plain (points only) and with the reward target a reply may name. No
// server runs: the dialog is the manager's answer to a sample reply.

#include "src/commerce/points/AcountScoreManager.h"
#include "src/commerce/points/PointsShellManagers.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ShelfStage.h"

#include <QtCore/QCoreApplication>

namespace pointssignentries {

// The shelf with the points and gift managers installed, `change` run on the loaded shelf.
QImage overShelf(const std::function<void(LocalBooksVC&)>& change) {
    ShellManagers::install(std::make_shared<PointsShellManagers>());
    const QImage image =
        shelfstage::shelfPage(shelfstage::kFullPin, BookShelfDisplayMode::kCoverMode, change);
    AcountScoreManager::resetSharedInstance();
    ShellManagers::install(nullptr);
    return image;
}

QImage signButton() {
    return overShelf([](LocalBooksVC&) {
        AcountScoreManager::sharedInstance().setCanSign(true);
        QCoreApplication::processEvents();
    });
}

// The dialog of a shelf sign-in answered with `reply`.
QImage signDialog(const QVariantMap& reply) {
    return overShelf([reply](LocalBooksVC&) {
        AcountScoreManager::sharedInstance().signGetScoreSucceeded(AcountScoreManager::kShelfOrigin,
                                                                   reply);
        QCoreApplication::processEvents();
    });
}

QImage plainDialog() {
    return signDialog(
        {{QStringLiteral("getScore"), 5},
         {QStringLiteral("signSuccessionResult"),
          QVariantMap{{QStringLiteral("signSuccessionGiftId"), 1},
                      {QStringLiteral("signSuccessionGiftSuccess"), true},
                      {QStringLiteral("signSuccessionGiftMsg"), QStringLiteral("50积分")}}}});
}

QImage targetDialog() {
    return signDialog({{QStringLiteral("getScore"), 5},
                       {QStringLiteral("data"),
                        QVariantMap{{QStringLiteral("targetVCType"), 1},
                                    {QStringLiteral("targetSubType"), 4},
                                    {QStringLiteral("msg"),
                                     QStringLiteral("签到获得5积分，书城好书限时特价，快去看看吧")},
                                    {QStringLiteral("buttonText"), QStringLiteral("去书城")}}}});
}

const bool kRegistered = screenshot::addInBothEditions({
    {"points-sign-button", "The round 签到 button over the shelf while today's sign-in is open",
     signButton},
    {"points-sign-dialog",
     "签到成功！ after a shelf sign-in: the points and the consecutive sign-in gift, 取消 and "
     "去看看",
     plainDialog},
    {"points-sign-dialog-target",
     "签到成功！ with the reward target the reply names: its message and its button (去书城)",
     targetDialog},
});

} // namespace pointssignentries
