#pragma once
// What the lookup popup asks of the reading screen that shows it. Every operation is
// optional: the default bodies do nothing.

#include <QtCore/QString>

class WordDictViewControllerDelegete {
public:
    virtual ~WordDictViewControllerDelegete() = default;

    // Opens `url` (a complete web address) in the app's web page.
    virtual void jumpToWebPageWithBaseUrl(const QString& url) { (void)url; }
    // Opens the dictionary download screen; with `start` also starts the download unless
    // one is running.
    virtual void needStartDownload(bool start) { (void)start; }
};
