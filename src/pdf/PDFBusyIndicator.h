#pragma once
// The large light-grey wheel a PDF page shows while its image is missing.

#include "platform/views/ActivityIndicator.h"

namespace PDFBusyIndicator {

// A new indicator in the pages' look, not yet placed.
platform::ActivityIndicator* make();

} // namespace PDFBusyIndicator
