// Screenshot entry of the in-app purchase store's own payment sheet: a top-up product's title
// and price, the store account, "购买" and "取消", over the dimmed screen of the device in use.

#include "tools/screenshot/ScreenshotRegistry.h"

#include "platform/core/DeviceProfile.h"
#include "platform/sdk/store/PaymentSheet.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLayout>

namespace storesheetentry {

namespace {

constexpr int kBackgroundGrey = 242;
constexpr int kDimAlpha = 110;
// The sheet's distance from the bottom of a phone's screen.
constexpr qreal kPhoneBottomMargin = 24;

QImage storeSheet() {
    const platform::DeviceProfile profile = platform::DeviceProfile::current();
    const QSizeF points = profile.screenSize();
    const qreal scale = profile.scale();
    QImage image((points * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));

    const platform::store::Product product{QStringLiteral("kora_30"),
                                           QStringLiteral("30元得32Kora币"), QString(),
                                           QStringLiteral("30.00"), QStringLiteral("CNY")};
    platform::store::PaymentSheet sheet(product,
                                        QStringLiteral("5f0c2b7e-93d1-4a6e-b1c8-2e7d94a0f613"));
    sheet.layout()->activate();
    sheet.adjustSize();
    const QSizeF size = sheet.size();
    // A phone's sheet rises from the bottom; a tablet's stands in the middle.
    const qreal top = profile.isPad() ? (points.height() - size.height()) / 2
                                      : points.height() - size.height() - kPhoneBottomMargin;
    QPainter painter(&image);
    painter.fillRect(QRectF(QPointF(), points), QColor(0, 0, 0, kDimAlpha));
    sheet.render(&painter, QPointF((points.width() - size.width()) / 2, top).toPoint());
    painter.end();
    return image;
}

const screenshot::Entry
    kStoreSheet("store-sheet",
                "The in-app purchase store's payment sheet (product, price, store "
                "account, 购买 and 取消) over the screen",
                storeSheet);

} // namespace

} // namespace storesheetentry
