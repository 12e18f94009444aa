#pragma once
// What sharing a borrowed book sends: the link to the mobile site's share page, the share text,
// and the web-page message for the messaging platform. Pure functions of the reader's nickname
// and the book's title.

#include <QtCore/QByteArray>
#include <QtCore/QString>

class BorrowShare {
public:
    // A web-page message of the messaging platform, as it would be sent.
    struct WXWebPageMessage {
        QString title;
        // Set only when not empty.
        QString description;
        QByteArray thumbData;
        QString webpageUrl;
        bool bText = false;
        qint32 scene = 0;
    };

    // "/share.html?nickName=…&ebookName=…" on the store's mobile site, both values
    // percent-escaped as UTF-8.
    static QString shareLink(const QString& nickName, const QString& bookTitle);
    // The share text, with the nickname and the title as they are.
    static QString shareText(const QString& nickName, const QString& bookTitle);
    // The text cut to its first 200 characters and "…" when longer.
    static QString wxDescription(const QString& text);
    // The message to a friend's chat (scene 0) or the timeline (1).
    static WXWebPageMessage wxMessage(const QString& nickName, const QString& bookTitle,
                                      qint32 scene);
};
