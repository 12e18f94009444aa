#pragma once
// What the community benchmarks share: posts made on the local store server for a reader, and
// the reader's whole timeline read back as the server answers it.

#include "tests/support/StoreServer.h"

#include "util/ZODOdevUtils.h"

#include "platform/core/Json.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

#include <QtCore/QUrlQuery>
#include <QtCore/QVariantList>

#include <cstdio>

namespace benchsupport {

// Makes `count` posts on the server's timeline of `reader`; says why not when it could not.
inline bool madeCommunityPosts(const testsupport::StoreServer& server, int count,
                               const QString& reader) {
    const auto made = server.hook(
        "POST", QStringLiteral("/community/entities"),
        {{QStringLiteral("count"), QString::number(count)}, {QStringLiteral("user_name"), reader}});
    if (!made.ok()) {
        std::fprintf(stderr, "the posts were not made: %s\n", made.body.constData());
    }
    return made.ok();
}

// The whole timeline of `reader`, newest first, in pages of `pageSize`: the post dictionaries.
// Stops at the first failed or empty page.
inline QVariantList timelineDicts(const testsupport::StoreServer& server, const QString& reader,
                                  int pageSize) {
    QVariantList all;
    QString before;
    while (true) {
        QUrl url = server.httpsUrl();
        url.setPath(QStringLiteral("/community/entities"));
        QUrlQuery query;
        // The device fields every community request carries.
        const QVariantMap device = ZODOdevUtils::specialParams();
        for (auto it = device.begin(); it != device.end(); ++it) {
            query.addQueryItem(it.key(), it.value().toString());
        }
        query.addQueryItem(QStringLiteral("count"), QString::number(pageSize));
        query.addQueryItem(QStringLiteral("qv_user_name"), reader);
        if (!before.isEmpty()) {
            query.addQueryItem(QStringLiteral("before_guid"), before);
        }
        url.setQuery(query);
        const platform::HttpResponse reply = platform::HttpClient::shared().sendAndWait(
            platform::HttpRequest(url, platform::HttpMethod::Get));
        if (reply.statusCode != 200) {
            std::fprintf(stderr, "timeline: status %d %s\n", reply.statusCode,
                         reply.body.constData());
            break;
        }
        const QVariantList page = platform::Json::parseObject(reply.body)
                                      .value.value(QStringLiteral("entities"))
                                      .toList();
        if (page.isEmpty()) {
            break;
        }
        all += page;
        before = page.last().toMap().value(QStringLiteral("guid")).toString();
    }
    return all;
}

} // namespace benchsupport
