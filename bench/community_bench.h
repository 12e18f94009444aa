#pragma once
// What the community benchmarks share: posts made on the local store server for a reader, the
// reader's whole timeline read back as the server answers it, and a table of posts in a window
// whose pictures are loaded before its rows are flung through frame by frame.

#include "tests/support/StoreServer.h"

#include "util/ZODOdevUtils.h"

#include "bench/event_loop.h"

#include "platform/components/ImageLoader.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/Json.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/views/TableView.h"
#include "platform/views/Window.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QUrlQuery>
#include <QtCore/QVariantList>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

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

// No picture is loading or waiting, nor any request under way.
inline bool communityPicturesIdle() {
    const platform::ImageLoader& images = platform::ImageLoader::sharedLoader();
    const platform::HttpClient& client = platform::HttpClient::shared();
    return images.runningCount() == 0 && images.queuedCount() == 0 && client.runningCount() == 0 &&
           client.queuedCount() == 0;
}

// A window painted at the device's scale into a picture of its own, and the table of posts in
// it (set by the benchmark that fills the window).
struct PostTableWindow {
    PostTableWindow() {
        window->makeKeyAndVisible();
        const qreal scale = platform::DeviceProfile::current().scale();
        picture =
            QImage((window->bounds().size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    }
    void paint() {
        QPainter painter(&picture);
        const qreal scale = platform::DeviceProfile::current().scale();
        painter.scale(scale, scale);
        window->render(painter);
    }
    // The largest offset of the table.
    double bottom() const {
        return std::max(0.0, table->contentSize().height() - table->bounds().height());
    }

    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    platform::TableView* table = nullptr;
    QImage picture;
};

// Shows every row once, a screen at a time, until the pictures of the rows in view are in, then
// lets the screen settle for `settleMs`. False when the pictures took longer than `timeoutMs`.
inline bool loadPostPictures(PostTableWindow& screen, int timeoutMs, int settleMs) {
    for (double y = 0;; y = std::min(y + screen.table->bounds().height(), screen.bottom())) {
        screen.table->setContentOffset(QPointF(0, y));
        screen.window->layoutIfNeeded();
        screen.paint();
        if (!runUntil(communityPicturesIdle, timeoutMs)) {
            return false;
        }
        if (y >= screen.bottom()) {
            break;
        }
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < settleMs) {
        runEvents();
    }
    return true;
}

// From the top to the bottom, `step` points a frame: each frame's layout and paint in ms.
inline std::vector<double> flingPostFrames(PostTableWindow& screen, double step) {
    std::vector<double> frames;
    screen.table->setContentOffset(QPointF(0, 0));
    screen.window->layoutIfNeeded();
    screen.paint();
    runEvents();
    for (double y = 0; y < screen.bottom();) {
        y = std::min(y + step, screen.bottom());
        QElapsedTimer frame;
        frame.start();
        screen.table->setContentOffset(QPointF(0, y));
        screen.window->layoutIfNeeded();
        screen.paint();
        frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        runEvents();
    }
    return frames;
}

} // namespace benchsupport
