#pragma once
// Distances inset from the four edges of a rectangle, in points (top, left, bottom, right).
// Text and views share one type, so code that uses both (the text content view) sees one
// definition.

#include "platform/views/EdgeInsets.h"
