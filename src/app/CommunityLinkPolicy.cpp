/*
 * Sorts links by scheme into page, mail or nothing, completes typed site addresses, and puts a
 * dialog in front of mail links.
 */
#include "app/CommunityLinkPolicy.h"

#include "platform/components/BlockAlertView.h"
#include "platform/views/Application.h"

#include <QtCore/QRegularExpression>

namespace {

constexpr char kHttp[] = "http";
constexpr char kHttps[] = "https";
constexpr char kMailto[] = "mailto";
constexpr char kHttpPrefix[] = "http://";

} // namespace

CommunityLinkPolicy::Target CommunityLinkPolicy::targetOf(const QUrl& url) {
    if (!url.isValid()) {
        return Target::Nothing;
    }
    const QString scheme = url.scheme().toLower();
    // A web address without a host has no page to open, so it falls through to Nothing, as a
    // mailto without an address does.
    if ((scheme == QLatin1String(kHttp) || scheme == QLatin1String(kHttps)) &&
        !url.host().isEmpty()) {
        return Target::InAppPage;
    }
    if (scheme == QLatin1String(kMailto) && !url.path().isEmpty()) {
        return Target::MailProgram;
    }
    return Target::Nothing;
}

QUrl CommunityLinkPolicy::siteURL(const QString& address) {
    // A scheme is letters, digits, "+", "-", "." before a colon; "host:8080" names a port.
    static const QRegularExpression scheme(
        QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:(?!\\d+(/|$))"));
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) {
        return QUrl();
    }
    return QUrl(scheme.match(trimmed).hasMatch() ? trimmed
                                                 : QString::fromLatin1(kHttpPrefix) + trimmed);
}

void CommunityLinkPolicy::askToMail(const QUrl& url) {
    platform::Application& application = platform::Application::shared();
    // Without a key window there is nowhere to ask, so the link is dropped.
    if (application.keyWindow() == nullptr) {
        return;
    }
    const QString address = url.path();
    auto* alert = new platform::BlockAlertView(QString::fromUtf8(kMailTitle),
                                               QString::fromUtf8(kMailMessageFormat).arg(address));
    alert->setCancelButtonWithTitle(QString::fromUtf8(kMailCancel));
    // Captured by value, since the button is pressed after this function has returned.
    const QUrl target(url.toString(QUrl::FullyEncoded));
    alert->addButtonWithTitle(QString::fromUtf8(kMailOpen),
                              [target] { platform::Application::shared().openURL(target); });
    alert->show(); // the window owns it from here
}
