// The team-edition welcome card over a screen: with the organisation's logo, and with the
// placeholder when the information names none.

#include "src/app/AppManager.h"
#include "src/data/QVTeamInfoModel.h"
#include "src/enterprise/ToBWelcomeScreenView.h"

#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QBuffer>
#include <QtGui/QPainter>

namespace enterprisewelcome {

namespace {

// A square logo as an organisation might have: a blue tile with its short name.
platform::Image drawnLogo() {
    QImage image(140, 140, QImage::Format_ARGB32);
    image.fill(QColor(40, 120, 200));
    {
        // The inner block ends the painter's life before the image is encoded below, so that all
        // drawing is finished by then.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::white);
        QFont font;
        font.setPixelSize(44);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("星河"));
    }
    // The logo is encoded to PNG in memory, because the platform image is made from encoded data.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return platform::Image::fromData(png, 2);
}

QImage render() {
    screenshot::StillFrame still;
    const QSize panel = platform::Screen::mainScreen().bounds().size().toSize();
    const int gap = 8;
    // Leaves a gap before, between and after the two panels. For a 390 by 844 screen the sheet is
    // 804 by 860, with the panels at x = 8 and x = 406.
    QImage sheet(2 * (panel.width() + gap) + gap, panel.height() + 2 * gap,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    AppManager& manager = AppManager::sharedManager();
    // The team information is shared by the whole app, so the current one is kept and put back
    // after the loop.
    const auto held = manager.teamInfo();
    for (int i = 0; i < 2; ++i) {
        // Neither model names a logo; the two cards differ only in the image set by hand below.
        auto model = QVTeamInfoModel::initWithDic(
            {{QStringLiteral("companyId"), 1001},
             {QStringLiteral("isCompanyVersion"), true},
             {QStringLiteral("title"), QStringLiteral("欢迎来到星河科技阅览室：团队为你挑选的好书、"
                                                      "同事们的阅读统计和热门书单都在这里。")}});
        // Must come before setDataInfo, which is passed no model of its own.
        manager.setTeamInfo(model);
        platform::Window window;
        window.setBackgroundColor(QColor(245, 245, 245));
        window.makeKeyAndVisible();
        ToBWelcomeScreenView card(window.bounds());
        card.setDataInfo();
        if (i == 0) {
            // Set after setDataInfo, so the logo replaces whatever image that call chose.
            card.iconView()->setImage(drawnLogo());
        }
        window.addSubview(&card);
        card.setAlpha(1);
        // A snapshot can have more pixels than the screen has points, so it is scaled to fit its
        // slot.
        painter.drawImage(QPoint(gap + i * (panel.width() + gap), gap),
                          screenshot::snapshot(window).scaled(panel, Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation));
        // The card lives on the stack, so it is taken out of the window before it is destroyed.
        card.removeFromSuperview();
    }
    manager.setTeamInfo(held);
    return sheet;
}

const screenshot::Entry kWelcome("enterprise-welcome",
                                 "the team-edition welcome card: with a logo; with the placeholder",
                                 render);

} // namespace

} // namespace enterprisewelcome
