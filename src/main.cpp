// zozuru: starts the application and shows its window at the device profile's screen size.

#include "epub/EngineWarmUp.h"
#include "platform/core/DeviceProfile.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the web engine asks for it
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zozuru"));
    // The fonts and the hyphenation dictionary every book needs get ready while the app starts.
    EngineWarmUp::start();
    QLabel window(QStringLiteral("zozuru"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(platform::DeviceProfile::current().screenSize().toSize());
    window.show();
    const int status = QApplication::exec();
    EngineWarmUp::waitUntilDone();
    return status;
}
