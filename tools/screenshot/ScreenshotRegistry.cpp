#include "tools/screenshot/ScreenshotRegistry.h"

namespace screenshot {

ScreenshotRegistry& ScreenshotRegistry::shared() {
    static ScreenshotRegistry registry;
    return registry;
}

void ScreenshotRegistry::add(const QString& name, const QString& description, Render render) {
    entries_[name] = {description, std::move(render)};
}

} // namespace screenshot
