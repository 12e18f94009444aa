#pragma once
// Where a link tapped on a community page leads, the same on every such page: web addresses
// (http, https) open in the in-app web page; a mail address (mailto) opens the desktop's mail
// program once the reader agreed in a dialog naming the address; any other scheme (an app's
// own, file, javascript, …) opens nothing. A web site a user gives without a scheme is read as
// an http address. Main thread only.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

namespace platform {
class ViewController;
}

class CommunityLinkPolicy {
public:
    enum class Target { InAppPage, MailProgram, Nothing };

    static constexpr char kMailTitle[] = "发送邮件";
    static constexpr char kMailMessageFormat[] = "用邮件程序给 %1 写信？";
    static constexpr char kMailCancel[] = "取消";
    static constexpr char kMailOpen[] = "写邮件";

    static Target targetOf(const QUrl& url);
    // A user's web site as a link: "http://" put in front when the text names no scheme.
    static QUrl siteURL(const QString& address);

    // Opens `url` as the policy says: `openInApp` gets the web addresses; mail addresses ask
    // first and go to the desktop; everything else is dropped.
    template <typename OpenInApp>
    static void open(const QUrl& url, OpenInApp&& openInApp) {
        switch (targetOf(url)) {
        case Target::InAppPage:
            openInApp(url);
            break;
        case Target::MailProgram:
            askToMail(url);
            break;
        case Target::Nothing:
            break;
        }
    }

    // The dialog before a mail address goes to the desktop.
    static void askToMail(const QUrl& url);
};
