#include "src/store/StoreScreenFactory.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/store/BarCodeScanVC.h"
#include "src/store/BookStoreNaviController.h"
#include "src/store/LackBookRegistrationVC.h"

void StoreScreenFactory::installIntoApp() {
    auto screens = std::make_shared<StoreScreenFactory>();
    AccountScreenFactory::install(screens);
    ScreenFactory::install(screens);
}

std::unique_ptr<platform::NavigationController> StoreScreenFactory::makeBookStoreNaviController() {
    auto navigation = std::make_unique<BookStoreNaviController>();
    followEditionTabItem(navigation.get(), MainTabBarVCForiPhone::StoreTab);
    return navigation;
}

std::unique_ptr<platform::ViewController> StoreScreenFactory::makeBarCodeScanVC() {
    return std::make_unique<BarCodeScanVC>();
}

std::unique_ptr<platform::ViewController>
StoreScreenFactory::makeLackBookRegistrationVC(const QString& keyword) {
    return std::make_unique<LackBookRegistrationVC>(keyword);
}
