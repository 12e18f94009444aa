// Screenshot entries of the risky-login check: the SMS-code form (type 0) and the picture-code
// form (type 1). On a phone the check is pushed over the login screen; on a tablet it is the
// root of a presented portrait navigation with the popup bar, as the tablet's root shows it.

#include "src/account/CheckUserViewController.h"
#include "src/account/QVUserModel.h"
#include "src/app/PortraitNavigationController.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Window.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtGui/QPainter>

namespace accountcheckuserentry {

namespace {

// A picture code as the gateway draws one: four characters on a speckled grey.
platform::Image pictureCode() {
    QImage picture(240, 84, QImage::Format_RGB32);
    picture.fill(QColor(236, 236, 236));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        painter.setPen(QColor(150 + (i * 37) % 90, 160, 190 - (i * 23) % 80));
        painter.drawPoint((i * 53) % 240, (i * 29) % 84);
    }
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(48);
    font.setBold(true);
    painter.setFont(font);
    const QString code = QStringLiteral("7K3P");
    for (int i = 0; i < code.size(); ++i) {
        painter.save();
        painter.translate(30 + i * 52, 62);
        painter.rotate(i % 2 ? 8 : -10);
        painter.setPen(QColor(60 + i * 40, 80, 140));
        painter.drawText(0, 0, code.mid(i, 1));
        painter.restore();
    }
    return platform::Image(picture, 2);
}

QImage checkSheet(int checkType) {
    screenshot::StillFrame still;
    QVUserModel user;
    user.setUserName(QStringLiteral("riskyuser"));
    user.setPhone(QStringLiteral("13812345678"));
    auto* check = new CheckUserViewController(user, checkType);
    platform::Window window;
    if (platform::DeviceProfile::current().isPad()) {
        window.setRootViewController(new PortraitNavigationController(check));
    } else {
        auto* login = new platform::ViewController();
        login->setTitle(QStringLiteral("登录"));
        auto* navigation = new platform::NavigationController(login);
        window.setRootViewController(navigation);
        navigation->pushViewController(check, false);
    }
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    if (checkType == CheckUserViewController::kPictureCheck) {
        check->rightButton()->setBackgroundImage(pictureCode());
    }
    return screenshot::snapshot(window);
}

const screenshot::Entry kSms("account-check-user-sms",
                             "The risky-login check by an SMS code: the masked phone, the code "
                             "field and the get-code button, the submit disabled",
                             [] { return checkSheet(CheckUserViewController::kSmsCheck); });
const screenshot::Entry kPicture("account-check-user-picture",
                                 "The risky-login check by a picture code: the picture beside the "
                                 "code field, the submit disabled",
                                 [] { return checkSheet(CheckUserViewController::kPictureCheck); });

} // namespace

} // namespace accountcheckuserentry
