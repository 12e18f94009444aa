/*
 * Keeps the one installed factory in a function-local static, empty until install() fills it;
 * installing another destroys the one before.
 */
#include "download/FontDownloadPanelFactory.h"

namespace {

std::unique_ptr<FontDownloadPanelFactory>& installedFactory() {
    static std::unique_ptr<FontDownloadPanelFactory> factory;
    return factory;
}

} // namespace

FontDownloadPanelFactory* FontDownloadPanelFactory::installed() {
    return installedFactory().get();
}

void FontDownloadPanelFactory::install(std::unique_ptr<FontDownloadPanelFactory> factory) {
    installedFactory() = std::move(factory);
}
