#pragma once
// What a page shown in a slide-in panel may ask of the panel. Pages that want another width or
// no centred HUD derive from it; every other controller answers the defaults (see
// RXRightSlideChild).

#include "util/QEBConstants.h"

class RightSlideChild {
public:
    virtual ~RightSlideChild() = default;
    // The panel width the page asks for.
    virtual double requireWidth() const { return QEBConstants::slidePageWidth(); }
    // Whether the progress HUD is centred over the panel while the page shows.
    virtual bool adjustHudOffset() const { return true; }
};
