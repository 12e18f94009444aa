/*
 * Counts the levels opened through this object, so its calls to the application stay balanced even
 * when end() comes too often or not at all.
 */
#include "src/controller/bookshelf/read/InteractionIgnoringLevels.h"

#include "platform/views/Application.h"

InteractionIgnoringLevels::~InteractionIgnoringLevels() {
    endAll();
}

void InteractionIgnoringLevels::begin() {
    platform::Application::shared().beginIgnoringInteractionEvents();
    ++open_;
}

void InteractionIgnoringLevels::end() {
    if (open_ == 0) {
        return;
    }
    --open_;
    platform::Application::shared().endIgnoringInteractionEvents();
}

void InteractionIgnoringLevels::endAll() {
    while (open_ > 0) {
        end();
    }
}
