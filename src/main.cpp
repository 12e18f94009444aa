// zozuru: the process entry. Runs the application with the app's application class and
// delegate on the desktop: the window shows the splash (or the new-feature pages), then the
// root tab controller.
//
//   zozuru [--exit-after-first-frame] [BOOK.epub | FILE.pdf]
// With --exit-after-first-frame the process ends once the first screen has been drawn (the
// start-up benchmark times it). A book given is imported as a document and opened in the
// reading screen over the root controller once the root is on screen (a PDF in the PDF reader).

#include "account/UserManager.h"
#include "app/AppDelegate.h"
#include "app/EpubFileOpener.h"
#include "app/MainTabBarVCForiPhone.h"
#include "app/QVApplication.h"
#include "app/ScreenFactory.h"
#include "app/SplashScreenVC.h"
#include "controller/bookshelf/read/ReadBookViewController.h"
#include "download/Downloads.h"
#include "epub/EngineWarmUp.h"
#include "pdf/PDFDocumentProvider.h"
#include "pdf/PDFReaderVC.h"
#include "pdf/PdfFileOpener.h"
#include "platform/core/DeviceProfile.h"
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

// The first argument naming a file with the suffix; empty when none.
QString fileArgument(const char* suffix) {
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString& argument : arguments) {
        if (argument.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
            return argument;
        }
    }
    return {};
}

// Imports and opens the book once the root controller is on screen; false when the book
// cannot be imported (the reason is printed).
using ImportFile = std::shared_ptr<BookModel> (*)(const QString& path, QString* error);
template <class Opener>
void openBookWhenRootIsShown(Opener& opener, const QString& path, ImportFile import) {
    // The root once the splash has gone: the tab controller, or the new-feature pages of a
    // first start.
    AppDelegate* delegate = AppDelegate::current();
    platform::Window* window = delegate ? delegate->window() : nullptr;
    platform::ViewController* root = window ? window->rootViewController() : nullptr;
    if (!root || root == delegate->splashScreenVC() || !root->isViewLoaded() ||
        !root->view()->window()) {
        QTimer::singleShot(kRootPollMs, &opener, [&opener, path, import] {
            openBookWhenRootIsShown(opener, path, import);
        });
        return;
    }
    QString error;
    const std::shared_ptr<BookModel> book = import(path, &error);
    if (!book) {
        QTextStream(stderr) << "zozuru: " << error << '\n';
        QCoreApplication::exit(1);
        return;
    }
    opener.presentBook(book, root);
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
    EpubFileOpener opener;
    PdfFileOpener pdfOpener;
    if (const QString book = fileArgument(kEpubSuffix); !book.isEmpty()) {
        openBookWhenRootIsShown(opener, book, &EpubFileOpener::importEpubFile);
    } else if (const QString pdf = fileArgument(kPdfSuffix); !pdf.isEmpty()) {
        openBookWhenRootIsShown(pdfOpener, pdf, &PdfFileOpener::importPdfFile);
    }
    const int result = QApplication::exec();
    printDefaultScreens();
    application.setDelegate(nullptr);
    EngineWarmUp::waitUntilDone();
    return result;
}
