#pragma once
// What a menu screen of the tablet split container (the "me" tab, settings, the message
// centre) asks of the container: show a controller in the detail column.

#include <QtCore/QString>

#include <memory>

namespace platform {
class ViewController;
}

class QVSplitViewControllerDelegate {
public:
    virtual ~QVSplitViewControllerDelegate() = default;
    // `controller` (null empties the column) replaces the detail screen; one of the class shown
    // now replaces it only when `mustChangeVC` is "YES".
    virtual void changeDetailVCWithSubVC(std::unique_ptr<platform::ViewController> controller,
                                         const QString& mustChangeVC) = 0;
};
