#pragma once
// Placeholder covers drawn on a thread of their own ahead of the cells that show them. A freshly
// loaded shelf would otherwise draw the covers of its first screen on the main thread one after
// the other before that screen's first frame; drawn here, in the order the cells ask for them,
// they are mostly done when the cells come to them, and a cell that comes early waits for its
// own. One thread draws them all, so the cover font is loaded once (fonts are cached per thread).

#include "platform/views/Image.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

class GeneratedCoversAhead {
public:
    GeneratedCoversAhead() = default;
    GeneratedCoversAhead(const GeneratedCoversAhead&) = delete;
    GeneratedCoversAhead& operator=(const GeneratedCoversAhead&) = delete;
    ~GeneratedCoversAhead();

    // Has the cover thread load what every cover of `size` draws with (the title font and its
    // fallbacks, the template), so that the first covers queued are not held up by it.
    static void prepare(const QSizeF& size);
    // Queues the cover of `title` at `size` (main thread).
    void add(const QString& title, const QSizeF& size);
    // Makes the queue the covers of `titles` at `size`: forgets the queued covers of other
    // titles or sizes (those not begun are never drawn), keeps the rest and queues the missing
    // ones in order (main thread). A guess queued early is then corrected once the titles are
    // known, keeping what it drew right.
    void want(const QStringList& titles, const QSizeF& size);
    // The cover of `title` at `size` once drawn, when one was queued; null otherwise.
    platform::Image take(const QString& title, const QSizeF& size);
    // Forgets the queued covers; those not begun yet are never drawn.
    void clear();
    bool isEmpty() const { return covers_.empty(); }

    struct Cover;

private:
    std::vector<std::shared_ptr<Cover>> covers_;
};
