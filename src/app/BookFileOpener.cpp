/*
 * Gives each reading screen a fresh container and counts the screens that report closing.
 */
#include "app/BookFileOpener.h"

#include "controller/bookshelf/read/ReadBookVCContainer.h"

BookFileOpener::BookFileOpener(QObject* parent)
    : QObject(parent) {}

BookFileOpener::~BookFileOpener() = default;

void BookFileOpener::onWillCloseCurrentReading(const std::shared_ptr<BookModel>& /*book*/) {
    ++closedCount_;
}

void BookFileOpener::presentInContainer(platform::ViewController* screen,
                                        platform::ViewController* root) {
    auto* container = new ReadBookVCContainer(screen, this);
    container->setNeedAutoRotation(true);
    // The pointer is null if the old container is already gone. Deletion waits for the event loop,
    // so code still running inside that container can finish.
    if (container_) {
        container_->deleteLater();
    }
    container_ = container;
    root->presentViewController(container, false);
}
