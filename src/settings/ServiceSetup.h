#pragma once
// What the service operator configures in the package's "setup" property list: the contact
// values of the contact list (hotline, microblog account, QQ user groups), the host of the
// customer-service chat and the legal notice under the settings list. A value missing from
// the package (or of the wrong type) reads as the built-in placeholder below, which is ours
// and visibly not anyone's real number. Read afresh on every call; main thread or any.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

class ServiceSetup {
public:
    // The keys of the package's setup.plist.
    static constexpr char kHotlineKey[] = "ContactHotline";
    static constexpr char kMicroblogKey[] = "ContactMicroblog";
    static constexpr char kQQGroupsKey[] = "ContactQQGroups";
    static constexpr char kChatHostKey[] = "ChatServiceHost";
    static constexpr char kLegalNoticeKey[] = "LegalNotice";

    // The placeholders used when the package names none.
    static constexpr char kDefaultHotline[] = "000-0000-0000";
    static constexpr char kDefaultMicroblog[] = "@Quiva阅读(示例)";
    static constexpr char kDefaultQQGroup[] = "000000000";
    static constexpr char kDefaultLegalNotice[] = "示例版权声明 © zozuru";

    // The hotline as shown, with hyphens.
    static QString hotline();
    // The hotline as dialled: its digits only.
    static QString hotlineDigits();
    static QString microblogAccount();
    // The QQ user-group numbers, in order; never empty.
    static QStringList qqGroups();
    // The chat service's host as a base address ("https://host[:port]"); empty when the
    // package names none, and the chat then lives on the store gateway's host.
    static QUrl chatServiceHost();
    // The short legal notice shown under the settings list.
    static QString legalNotice();

    // A text value of the package's setup, or `fallback` when it has none.
    static QString text(const char* key, const QString& fallback);
};
