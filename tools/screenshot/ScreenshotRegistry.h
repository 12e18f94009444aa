#pragma once
// The entries the screenshot tool can draw: each renders one screen, view or sample to an
// image for the device profile in use. Entries register themselves from static objects.

#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <map>

namespace screenshot {

using Render = std::function<QImage()>;

class ScreenshotRegistry {
public:
    static ScreenshotRegistry& shared();

    void add(const QString& name, const QString& description, Render render);
    const std::map<QString, std::pair<QString, Render>>& entries() const { return entries_; }

private:
    std::map<QString, std::pair<QString, Render>> entries_;
};

// Registers an entry at start-up: `static screenshot::Entry e("name", "what it shows", fn);`
struct Entry {
    Entry(const char* name, const char* description, Render render) {
        ScreenshotRegistry::shared().add(QString::fromUtf8(name), QString::fromUtf8(description),
                                         std::move(render));
    }
};

} // namespace screenshot
