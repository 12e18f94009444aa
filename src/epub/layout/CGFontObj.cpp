/*
 * Wraps a font face in a new shared holder for its caller.
 */
#include "epub/layout/CGFontObj.h"

std::shared_ptr<CGFontObj>
CGFontObj::cgfontObjWithCGFontRef(std::shared_ptr<const platform::FontFace> face) {
    auto object = std::make_shared<CGFontObj>();
    object->setCgFont(std::move(face));
    return object;
}
