// zozuru: the process entry. Runs the application with the app's application class and
// delegate on the desktop: the window shows the splash (or the new-feature pages), then the
// root tab controller.
//
//   zozuru [--exit-after-first-frame] [BOOK.epub | FILE.pdf]
// With --exit-after-first-frame the process ends once the first screen has been drawn (the
// start-up benchmark times it). A book given is stored as an imported document at once and,
// once the root is on screen, handed to the shelf to read (the way every other screen asks for a
// book), which opens it with the cover animation.

#include "account/UserManager.h"
#include "app/AppDelegate.h"
#include "app/DocumentFileImport.h"
#include "app/MainTabBarVCForiPhone.h"
#include "app/QVApplication.h"
#include "app/ScreenFactory.h"
#include "app/SplashScreenVC.h"
#include "data/BookModel.h"
#include "download/Downloads.h"
#include "epub/EngineWarmUp.h"
#include "library/wifi/DocResourceServerVC.h"
#include "pdf/PDFDocumentProvider.h"
#include "pdf/PDFReaderVC.h"
#include "pdf/PdfFileOpener.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <QtCore/QEvent>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsView>

#include <memory>

namespace {

constexpr char kExitAfterFirstFrame[] = "--exit-after-first-frame";
constexpr char kEpubSuffix[] = ".epub";
constexpr char kPdfSuffix[] = ".pdf";
constexpr int kRootPollMs = 100;
constexpr char kTabletNotBuilt[] =
    "zozuru: the tablet layout is not built yet; start with a phone profile (ZOZURU_DEVICE).\n";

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

// The first argument naming an EPUB or a PDF file; empty when none.
QString bookArgument() {
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString& argument : arguments) {
        if (argument.endsWith(QLatin1String(kEpubSuffix), Qt::CaseInsensitive) ||
            argument.endsWith(QLatin1String(kPdfSuffix), Qt::CaseInsensitive)) {
            return argument;
        }
    }
    return {};
}

// Stores the file as an imported document on the reader's shelf; null when it cannot (the
// reason is printed).
std::shared_ptr<BookModel> importBook(const QString& path) {
    QString target;
    QString error;
    const qint64 documentID = DocumentFileImport::registerFile(path, &target, &error);
    std::shared_ptr<BookModel> book =
        documentID > 0 ? DocumentFileImport::bookOfDocument(documentID, &error) : nullptr;
    if (!book) {
        QTextStream(stderr) << "zozuru: " << error << '\n';
    }
    return book;
}

// Asks for the book to be read once the root controller is on screen.
void readBookWhenRootIsShown(QObject* context, const std::shared_ptr<BookModel>& book) {
    // The root once the splash has gone: the tab controller, or the new-feature pages of a
    // first start.
    AppDelegate* delegate = AppDelegate::current();
    platform::Window* window = delegate ? delegate->window() : nullptr;
    platform::ViewController* root = window ? window->rootViewController() : nullptr;
    if (!root || root == delegate->splashScreenVC() || !root->isViewLoaded() ||
        !root->view()->window()) {
        QTimer::singleShot(kRootPollMs, context,
                           [context, book] { readBookWhenRootIsShown(context, book); });
        return;
    }
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kWillOpenToReadNotification), book);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the web engine asks for it
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zozuru"));

    if (platform::DeviceProfile::current().isPad()) {
        QTextStream(stderr) << kTabletNotBuilt;
        return 1;
    }

    // The fonts and the hyphenation dictionary every book needs get ready while the app starts.
    EngineWarmUp::start();
    platform::Application::install(std::make_unique<QVApplication>());
    UserManager::installIntoApp();
    Downloads::installIntoApp();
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
    application.launch();
    QObject bookRequest;
    if (const QString path = bookArgument(); !path.isEmpty()) {
        if (const std::shared_ptr<BookModel> book = importBook(path)) {
            readBookWhenRootIsShown(&bookRequest, book);
        } else {
            QTimer::singleShot(0, &bookRequest, [] { QCoreApplication::exit(1); });
        }
    }
    const int result = QApplication::exec();
    printDefaultScreens();
    application.setDelegate(nullptr);
    EngineWarmUp::waitUntilDone();
    return result;
}
