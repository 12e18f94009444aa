// Screenshot entry of the store tab's root: loading the store frame, the error view of a
// failed first load ("加载失败" with "重新加载"), and the segments with the home page.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/entries/StoreStage.h"

namespace storerootentry {

namespace {

QImage storeRoot() {
    std::vector<QImage> panels;
    {
        screenshot::StoreStage stage;
        stage.showStore();
        panels.push_back(stage.snapshot());
    }
    {
        screenshot::StoreStage stage;
        stage.server.post(QStringLiteral("/__test/faults"),
                          {{QStringLiteral("function"), QStringLiteral("getMainThemeInfo")},
                           {QStringLiteral("kind"), QStringLiteral("code")},
                           {QStringLiteral("code"), QStringLiteral("5")}});
        BookStoreSegmentedViewController* store = stage.showStore();
        screenshot::StoreStage::processEventsUntil([&] { return store->errorView() != nullptr; });
        panels.push_back(stage.snapshot());
    }
    {
        screenshot::StoreStage stage;
        stage.showStore();
        stage.showSegment(0);
        panels.push_back(stage.snapshot());
    }
    return screenshot::sideBySide(panels, QColor(191, 191, 191));
}

const bool kStoreRootRegistered = screenshot::addInBothEditions(
    {{"store-root",
      "The store tab's root: loading, the failed first load with its retry, and the segments",
      storeRoot}});

} // namespace

} // namespace storerootentry
