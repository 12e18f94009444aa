/*
 * Holds the process-wide PDF provider behind a mutex; current() hands out shared ownership, so a
 * provider in use survives a later install().
 */
#include "src/data/DocumentPDFProvider.h"

#include <mutex>

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<DocumentPDFProvider> provider;
};

Installed& installedProvider() {
    static Installed installed;
    return installed;
}

} // namespace

std::unique_ptr<DocumentPDFProvider::OpenedPDF> DocumentPDFProvider::open(const QString&) const {
    return nullptr;
}

void DocumentPDFProvider::install(std::shared_ptr<DocumentPDFProvider> provider) {
    Installed& state = installedProvider();
    const std::lock_guard lock(state.mutex);
    state.provider = std::move(provider);
}

std::shared_ptr<const DocumentPDFProvider> DocumentPDFProvider::current() {
    Installed& state = installedProvider();
    const std::lock_guard lock(state.mutex);
    // Built on first use and again after a null install, so callers never get null.
    if (!state.provider) {
        state.provider = std::make_shared<DocumentPDFProvider>();
    }
    return state.provider;
}
