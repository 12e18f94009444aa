#pragma once
// What the command-line openers share while they play the shelf's part: the cover animation
// has ended, closed screens are counted, and each reading screen is presented in its own
// reading container over the root controller (a closed container goes when the next opens).
// Main thread.

#include "controller/bookshelf/read/OpenBookDelegate.h"
#include "controller/bookshelf/read/ReadBookVCContainer.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace platform {
class ViewController;
}

class BookFileOpener : public QObject, public OpenBookDelegate {
    Q_OBJECT

public:
    explicit BookFileOpener(QObject* parent = nullptr);
    ~BookFileOpener() override;

    ReadBookVCContainer* container() const { return container_; }
    int animationStep() const override { return kStepReading; }
    void onWillCloseCurrentReading(const std::shared_ptr<BookModel>& book) override;
    // How many screens have closed.
    int closedCount() const { return closedCount_; }

protected:
    // Puts `screen` into a new container that turns with the device and presents it over
    // `root`; the container holds the screen.
    void presentInContainer(platform::ViewController* screen, platform::ViewController* root);

private:
    int closedCount_ = 0;
    QPointer<ReadBookVCContainer> container_;
};
