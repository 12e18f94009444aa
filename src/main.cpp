// zozuru: starts the application and shows its window.

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zozuru"));
    // The window takes the device profile's screen size once the view layer exists.
    QLabel window(QStringLiteral("zozuru"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(375, 667);
    window.show();
    return QApplication::exec();
}
