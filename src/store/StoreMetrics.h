#pragma once
// The store rows' sizes that differ between phone and tablet.

#include "src/ui/ListCellStyle.h"

namespace storemetrics {

inline double byIdiom(double phone, double tablet) {
    return ListCellStyle::isPad() ? tablet : phone;
}

// The side margin of store rows: 16, 24 on a tablet.
inline double margin() {
    return byIdiom(16, 24);
}

} // namespace storemetrics
