// Screenshot entries of the Wi-Fi upload page as the shelf and the reader's settings present
// it: document mode and font mode with the address to type, the page without Wi-Fi, and the
// banner of an upload half done.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include "app/NKNavigationController.h"
#include "library/wifi/DocResourceServerVC.h"
#include "library/wifi/DocUploadProgressView.h"

#include "platform/core/DeviceProfile.h"
#include "platform/net/Reachability.h"
#include "platform/views/Label.h"

#include <QtNetwork/QTcpServer>

namespace librarywifiuploadentry {

namespace {

// The address a phone on a home network would show.
constexpr char kShownAddress[] = "192.168.1.23:13579";
constexpr char kUploadingName[] = "三体.epub";
constexpr double kHalfDone = 0.5;

using Reach = platform::Reachability::Status;

// Listening on port 0 makes the system pick an unused port. The socket closes when `probe` is
// destroyed on return, so the number is available again for the upload page. If listening fails,
// the result is 0.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Builds the page from scratch for one picture and takes it down again. `banner` is a fraction of
// the upload, and 0 leaves the banner out.
QImage page(bool isFont, Reach reach, double banner) {
    screenshot::StillFrame still;
    // Set before the page is built, so the page finds this network state from its first look.
    platform::Reachability::shared().setOverride(reach);
    platform::Window window;
    auto* root = new platform::ViewController(&window);
    window.makeKeyAndVisible();
    window.setRootViewController(root);
    auto* upload = new DocResourceServerVC(isFont);
    upload->setServerAddress(QStringLiteral("127.0.0.1"), freePort(), false);
    auto* navigation = new NKNavigationController(upload);
    navigation->setModalPresentationStyle(
        platform::DeviceProfile::current().isPad()
            ? platform::ViewController::ModalPresentationStyle::FormSheet
            : platform::ViewController::ModalPresentationStyle::Custom);
    root->presentViewController(navigation, false);
    QCoreApplication::processEvents();
    // The real address holds a port that changes from run to run. Writing a fixed one over it,
    // once the page is up and the queued events have run, keeps the picture the same each time.
    upload->urlLbl()->setText(QString::fromUtf8(kShownAddress));
    if (banner > 0) {
        upload->progressView()->showWithFileName(QString::fromUtf8(kUploadingName), banner);
    }
    const QImage image = screenshot::snapshot(window);
    // The page is dismissed and the pending events run while the window still exists, because
    // `window` is a local that dies on return.
    root->dismissViewControllerAnimated(false);
    QCoreApplication::processEvents();
    window.setRootViewController(nullptr);
    // The override sits on a shared object, so it is lifted here, or entries drawn later would
    // inherit it.
    platform::Reachability::shared().setOverride(std::nullopt);
    return image;
}

// The lambda carries the arguments and puts off the drawing until the entry is run, as this object
// is constructed at program start.
const screenshot::Entry kDocuments("wifi-upload-documents",
                                   "the Wi-Fi upload page from the shelf, with the address to type",
                                   [] { return page(false, Reach::ReachableViaWiFi, 0); });
const screenshot::Entry kFonts("wifi-upload-fonts",
                               "the Wi-Fi upload page from the reader's settings (fonts)",
                               [] { return page(true, Reach::ReachableViaWiFi, 0); });
const screenshot::Entry kOffline("wifi-upload-no-wifi",
                                 "the Wi-Fi upload page without Wi-Fi: 暂时无法上传 in grey",
                                 [] { return page(false, Reach::ReachableViaWWAN, 0); });
const screenshot::Entry kBanner("wifi-upload-banner",
                                "the Wi-Fi upload page with an upload half done: 50.00%",
                                [] { return page(false, Reach::ReachableViaWiFi, kHalfDone); });

} // namespace

} // namespace librarywifiuploadentry
