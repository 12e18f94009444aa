#pragma once
// Makes and shows the panel that offers to download the fonts a document needs and the device
// lacks. The downloads install the factory that makes the real panel; until one is installed
// there is no panel, and a reader opens such a document at once with substitute fonts.
// Main thread only.

#include <QtCore/QStringList>

#include <memory>

class FontDownloadViewControllerDelegate;

namespace platform {
class ViewController;
}

class FontDownloadPanelFactory {
public:
    virtual ~FontDownloadPanelFactory() = default;

    // The installed factory, or null.
    static FontDownloadPanelFactory* installed();
    // Replaces the installed factory; null removes it.
    static void install(std::unique_ptr<FontDownloadPanelFactory> factory);

    // Makes the panel for `fonts`, makes `delegate` its delegate and shows it over the window;
    // the panel, which lives until it has told the delegate, or null when none could be shown.
    virtual platform::ViewController*
    showDownloadView(const QStringList& fonts, FontDownloadViewControllerDelegate* delegate) = 0;
};
