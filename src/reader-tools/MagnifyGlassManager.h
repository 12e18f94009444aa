#pragma once
// The one holder of the reading screen's loupe: shows it above the view under the finger, moves
// it with the finger and hides it, keeping the same loupe view for every selection.
//
// The loupe is made on the first show and kept: the manager is its QObject keeper, so it
// outlives a hide and a move from one parent view to another; it goes away with the view it is
// shown in when that view is destroyed, and a later show makes a new one. Main thread only.

#include "platform/views/WeakDelegate.h"
#include "reader-tools/MagnifyGlassDelegate.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>

namespace platform {
class MagnifierView;
class View;
} // namespace platform

class MagnifyGlassManager {
public:
    MagnifyGlassManager();
    ~MagnifyGlassManager();
    MagnifyGlassManager(const MagnifyGlassManager&) = delete;
    MagnifyGlassManager& operator=(const MagnifyGlassManager&) = delete;

    // The one manager of the process, made on first use.
    static MagnifyGlassManager& sharedView();
    // Hides and forgets the shared manager's loupe and delegate, as at start (for tests).
    static void resetSharedView();

    // Shows the loupe for `viewToMagnify` at `point` (in that view's coordinates): on top of the
    // view's parent view's subviews. A view without a parent view gets no loupe on screen.
    void addMagnifyingGlassAtPoint(const QPointF& point, platform::View* viewToMagnify);
    // Moves the loupe to the finger's new point and redraws it.
    void updateMagnifyingGlassAtPoint(const QPointF& point);
    // Hides the loupe; it stays in its parent view for the next show.
    void removeMagnifyingGlass();
    bool isMagnifyingGlassShowing() const;
    // Hides the loupe unless the delegate wants it kept.
    void autoRemoveMagnifyingGlass();

    MagnifyGlassDelegate* delegate() const { return delegate_.get(); }
    // Not owned: a QObject delegate is forgotten when it is destroyed.
    void setDelegate(MagnifyGlassDelegate* delegate) { delegate_.reset(delegate); }
    platform::MagnifierView* magnifyingGlass() const;
    // Takes `glass` as the loupe (the manager becomes its keeper); the old one is deleted.
    void setMagnifyingGlass(platform::MagnifierView* glass);

private:
    QObject keeper_;
    QPointer<platform::MagnifierView> glass_;
    platform::WeakDelegate<MagnifyGlassDelegate> delegate_;
};
