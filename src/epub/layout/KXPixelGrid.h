#pragma once
// Rounding of drawing positions to whole device pixels, so that hairlines such as underlines
// and strike-through lines stay sharp at any content scale.

// round(value × scale) ÷ scale, halves away from zero; the product is taken in single
// precision first, as the drawing code measures.
double roundToPixelGrid(double value, double scale);
// ceil(value × scale) ÷ scale, with the same single-precision product.
double ceilToPixelGrid(double value, double scale);
