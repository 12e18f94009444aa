#pragma once
// Holds one font face registered for the process (a book's embedded font), so that it can be
// unregistered when the book closes.

#include "platform/text/FontFace.h"

#include <memory>

class CGFontObj {
public:
    static std::shared_ptr<CGFontObj>
    cgfontObjWithCGFontRef(std::shared_ptr<const platform::FontFace> face);

    const std::shared_ptr<const platform::FontFace>& cgFont() const { return cgFont_; }
    void setCgFont(std::shared_ptr<const platform::FontFace> face) { cgFont_ = std::move(face); }

private:
    std::shared_ptr<const platform::FontFace> cgFont_;
};
