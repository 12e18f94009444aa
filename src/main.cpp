// zozuru: the process entry. Runs the application with the app's application class and
// delegate on the desktop: the window shows the splash (or the new-feature pages), then the
// root tab controller.
//
//   zozuru [--exit-after-first-frame] [--source-application ID] [URL | FILE]...
//          [--quick-action TYPE] [--push FILE.json]
// With --exit-after-first-frame the process ends once the first screen has been drawn (the
// start-up benchmark times it). One instance runs per app home: a later start hands its links,
// files (EPUB and PDF join the shelf), quick actions and push payloads to it and ends; a first
// start launches with them (the first link with its source application, the first quick action
// and the first push payload as launch options, the rest handed over once launched).

#include "account/UserManager.h"
#include "app/AppDelegate.h"
#include "app/AppManager.h"
#include "app/MainTabBarVCForiPhone.h"
#include "app/QVApplication.h"
#include "app/ScreenFactory.h"
#include "commerce/payment/IAPManager.h"
#include "controller/bookshelf/read/ReaderManager.h"
#include "download/Downloads.h"
#include "enterprise/ToBAppManagerServices.h"
#include "epub/EngineWarmUp.h"
#include "library/wifi/DocResourceServerVC.h"
#include "pdf/PDFDocumentProvider.h"
#include "pdf/PDFReaderVC.h"
#include "platform/views/Application.h"
#include "platform/views/Screen.h"
#include "platform/views/SingleInstance.h"
#include "platform/views/View.h"
#include "share/ShareNoteKitJob.h"
#include "share/SharingScreenFactory.h"
#include "share/ZOZuruDelegate.h"
#include "stats/StatsShellManagers.h"
#include "store/StoreScreenFactory.h"
#include "subscription/SubscriptionShellManagers.h"

#include <QtCore/QEvent>
#include <QtCore/QTextStream>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsView>

#include <memory>
#include <vector>

namespace {

constexpr char kExitAfterFirstFrame[] = "--exit-after-first-frame";
constexpr char kAlreadyRunning[] =
    "zozuru: the app already runs for this app home; links, files, --quick-action and --push are "
    "handed to it.\n";
constexpr char kHandOverRefused[] =
    "zozuru: the running instance did not take what was handed over.\n";

// Ends the event loop after the first paint of the screen's widget.
class FirstFrameExit : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

// The closing note: the screens of this run that later work still has to build (the screen
// factory's defaults stand in for them).
void printDefaultScreens() {
    AppDelegate* delegate = AppDelegate::current();
    if (!delegate || !delegate->tabBarVC()) {
        return;
    }
    QStringList names;
    const auto controllers = delegate->tabBarVC()->findChildren<platform::ViewController*>();
    for (const platform::ViewController* controller : controllers) {
        if (controller->property(ScreenFactory::kDefaultMarker).toBool()) {
            const QString title = controller->title();
            names << (title.isEmpty() ? QString::fromLatin1(controller->metaObject()->className())
                                      : title);
        }
    }
    if (!names.isEmpty()) {
        QTextStream(stderr) << "zozuru: screens still made by the default factory: "
                            << names.join(QStringLiteral(", ")) << '\n';
    }
}

// Prints what the running instance received from a later start.
void logHandOver(const platform::SingleInstance::Message& message) {
    using Kind = platform::SingleInstance::Message::Kind;
    const char* kind = message.kind == Kind::Url           ? "url"
                       : message.kind == Kind::File        ? "file"
                       : message.kind == Kind::QuickAction ? "quick action"
                                                           : "push";
    QTextStream(stderr) << "zozuru: handed over: " << kind << ' ' << message.value << '\n';
}

// What the first start's own arguments ask for: the launch options (the first link with its
// source application, the first quick action, the first push payload) and what is delivered
// once the app has launched (files and anything further).
struct LaunchRequest {
    QVariantMap options;
    QVariantMap pushPayload;
    std::vector<platform::SingleInstance::Message> afterLaunch;
};

LaunchRequest launchRequest(const std::vector<platform::SingleInstance::Message>& messages) {
    using Kind = platform::SingleInstance::Message::Kind;
    using App = platform::Application;
    const QString urlKey = QString::fromLatin1(App::kLaunchOptionsURLKey);
    const QString shortcutKey = QString::fromLatin1(App::kLaunchOptionsShortcutItemKey);
    LaunchRequest request;
    for (const platform::SingleInstance::Message& message : messages) {
        if (message.kind == Kind::Url && !request.options.contains(urlKey)) {
            request.options.insert(urlKey, QUrl(message.value, QUrl::StrictMode));
            if (!message.sourceApplication.isEmpty()) {
                request.options.insert(QString::fromLatin1(App::kLaunchOptionsSourceApplicationKey),
                                       message.sourceApplication);
            }
        } else if (message.kind == Kind::QuickAction && !request.options.contains(shortcutKey)) {
            request.options.insert(shortcutKey, message.value);
        } else if (message.kind == Kind::Push && request.pushPayload.isEmpty()) {
            request.pushPayload = platform::SingleInstance::pushPayload(message.value);
            request.options.insert(QString::fromLatin1(App::kLaunchOptionsRemoteNotificationKey),
                                   request.pushPayload);
        } else {
            request.afterLaunch.push_back(message);
        }
    }
    return request;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the web engine asks for it
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zozuru"));

    // One instance per app home: a start with links, files, quick actions or push payloads
    // hands them to the running one and ends.
    QStringList errors;
    const std::vector<platform::SingleInstance::Message> messages =
        platform::SingleInstance::messagesFromArguments(QCoreApplication::arguments().mid(1),
                                                        &errors);
    for (const QString& error : errors) {
        QTextStream(stderr) << "zozuru: " << error << '\n';
    }
    if (!errors.isEmpty()) {
        return 2;
    }
    platform::SingleInstance instance;
    if (!messages.empty() && instance.send(messages)) {
        return 0;
    }
    if (!instance.listen()) {
        QTextStream(stderr) << (messages.empty() ? kAlreadyRunning : kHandOverRefused);
        return messages.empty() ? 0 : 1;
    }
    QObject::connect(&instance, &platform::SingleInstance::messageReceived, &logHandOver);

    // The base folders read the app manager and the reader settings hub through what they
    // install.
    // The app manager's welcome card is the enterprise one.
    ToBAppManagerServices::installIntoApp();
    AppManager::installIntoApp();
    ReaderManager::installIntoApp();
    // The fonts and the hyphenation dictionary every book needs get ready while the app starts.
    EngineWarmUp::start();
    platform::Application::install(std::make_unique<QVApplication>());
    UserManager::installIntoApp();
    // Read-aloud, the audio-track player, the points and the gift managers join the account's
    // managers.
    SubscriptionShellManagers::installIntoApp();
    // The community counts and post reloads of the sharing hub join them.
    ZOZuruDelegate::installIntoApp();
    // The reading-session upload, the settings statistic and the install registration join
    // them.
    StatsShellManagers::installIntoApp();
    // The reading screen's note shares are drawn and sent by the note-sharing job.
    ShareNoteKitJob::install();
    // The store's screens join the account's in the app's screen factory.
    StoreScreenFactory::installIntoApp();
    // The sharing screens (the microblog composer) join the store's.
    SharingScreenFactory::installIntoApp();
    Downloads::installIntoApp();
    // The store-purchase list's "找回已购" restores through the in-app purchase manager.
    IAPManager::installIntoApp();
    DocResourceServerVC::installIntoApp();
    PDFDocumentProvider::install();
    PDFReaderVC::installIntoShelf();
    platform::Application& application = platform::Application::shared();
    application.setDelegate(std::make_shared<AppDelegate>());

    platform::Screen& screen = platform::Screen::mainScreen();
    FirstFrameExit firstFrame;
    if (QCoreApplication::arguments().contains(QLatin1String(kExitAfterFirstFrame))) {
        screen.view()->viewport()->installEventFilter(&firstFrame);
    }
    screen.show();
    application.followPlatformState();
    const LaunchRequest request = launchRequest(messages);
    application.launch(request.options);
    // A launch for a push payload hands it over as it arrived.
    if (!request.pushPayload.isEmpty()) {
        application.receiveRemoteNotification(request.pushPayload);
    }
    for (const platform::SingleInstance::Message& message : request.afterLaunch) {
        platform::SingleInstance::deliverToApplication(message);
    }
    const int result = QApplication::exec();
    printDefaultScreens();
    application.setDelegate(nullptr);
    EngineWarmUp::waitUntilDone();
    return result;
}
