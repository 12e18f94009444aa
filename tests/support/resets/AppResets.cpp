// The app's process-wide state, put back after every case of the programs that test the app.

#include "tests/support/TestIsolation.h"

#include "src/account/AccountScreenFactory.h"
#include "src/account/AccountServices.h"
#include "src/account/UserManager.h"
#include "src/app/AppManager.h"
#include "src/app/QVConfigManager.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/commerce/cart/BookCartManager.h"
#include "src/commerce/gifts/GiftManager.h"
#include "src/commerce/payment/IAPManager.h"
#include "src/commerce/payment/WalletKitLogFailedTransaction.h"
#include "src/commerce/payment/WalletKitObserver.h"
#include "src/commerce/points/AcountScoreManager.h"
#include "src/controller/bookshelf/BookshelfSyncManager.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/data/DownloadStateProvider.h"
#include "src/data/MicroblogLogOutProvider.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReadingStyleProvider.h"
#include "src/data/UserPinProvider.h"
#include "src/epub/ReaderFontFamilyName.h"
#include "src/net/QVSecurityManager.h"
#include "src/notes/BookmarkManager.h"
#include "src/notes/EbookNoteSyncManager.h"
#include "src/reader-tools/WordDictionaryManager.h"
#include "src/share/ZOZuruDelegate.h"
#include "src/util/DeviceIdentifierHelper.h"
#include "src/util/QEBConstants.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/crypto/Keychain.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/sdk/push/PushClient.h"
#include "platform/sdk/store/PaymentQueue.h"
#include "platform/views/KeyCommand.h"

namespace {

// The app's own wiring of the base folders to the features, as the app installs it at its
// start; the resets put it back after a case that installed its own.
void installIntoApp() {
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
}

const bool installed = (installIntoApp(), true);

const bool registered = testsupport::addProcessReset([] {
    UserManager::resetSharedUserManager();
    AccountServices::install(nullptr);
    AccountScreenFactory::install(nullptr);
    AppManager::resetSharedManager();
    installIntoApp();
    QEBConstants::forgetDeviceType();
    QVConfigManager::resetSharedManager();
    EbookNoteSyncManager::resetSharedInstance();
    RXDBManager::resetSharedInstance();
    UserPinProvider::install(nullptr);
    ReadingStyleProvider::install(nullptr);
    setReaderFontFamilyName(QString::fromLatin1(kDefaultReaderFontFamilyName));
    DownloadStateProvider::install(nullptr);
    MicroblogLogOutProvider::install(nullptr);
    platform::KeyCommands::shared().reset();
    ZODOdevUtils::forgetSpecialParams();
    DeviceIdentifierHelper::forgetCachedValue();
    platform::Keychain::resetShared();
    RemoteNotificationsManager::resetSharedInstance();
    ZOZuruDelegate::sharedInstance().reset();
    ScreenFactory::install(nullptr);
    ShellManagers::install(nullptr);
    platform::AnalyticsClient::eventsAndPages().clearRecords();
    platform::AnalyticsClient::pageViews().clearRecords();
    platform::MessagingPlatformClient::shared().reset();
    platform::PushClient::reset();
    // The purchase manager's observer leaves the queue before the queue goes.
    IAPManager::resetSharedInstance();
    platform::store::PaymentQueue::reset();
    platform::store::PaymentQueue::setProviderBase(QUrl());
    platform::store::PaymentQueue::setSheetResponderForTesting(nullptr);
    platform::store::PaymentQueue::setCanMakePaymentsForTesting(true);
    // Each case has a store server of its own, which knows no session key an earlier one gave.
    QVSecurityManager::sharedManager().forgetSessionKey();
    WordDictionaryManager::resetSharedInstance();
    BookmarkManager::resetSharedInstance();
    BookshelfSyncManager::resetSharedInstance();
    BookCartManager::resetSharedInstance();
    GiftManager::resetSharedInstance();
    AcountScoreManager::resetSharedInstance();
    WalletKitObserver::resetSharedInstance();
    WalletKitFailureLog::resetShared();
});

} // namespace
