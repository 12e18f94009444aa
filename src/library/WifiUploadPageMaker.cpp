/*
 * Keeps one replaceable page maker for the whole program; the base maker builds no page and
 * returns null, so callers must check the result.
 */
#include "library/WifiUploadPageMaker.h"

namespace {

std::unique_ptr<WifiUploadPageMaker>& installedMaker() {
    static std::unique_ptr<WifiUploadPageMaker> maker;
    return maker;
}

} // namespace

WifiUploadPageMaker& WifiUploadPageMaker::shared() {
    auto& maker = installedMaker();
    if (!maker) {
        maker = std::make_unique<WifiUploadPageMaker>();
    }
    return *maker;
}

void WifiUploadPageMaker::setShared(std::unique_ptr<WifiUploadPageMaker> maker) {
    // Destroys the former maker, so references from `shared()` end here.
    installedMaker() = std::move(maker);
}

platform::ViewController* WifiUploadPageMaker::initWithStartServerIsFont(bool,
                                                                         WifiDocumentDelegate*) {
    return nullptr;
}
