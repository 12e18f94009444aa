#pragma once
// One row of a PDF document's outline: its title, the 1-based page it points to and its depth.

#include <QtCore/QString>

#include <cstdint>

struct PDFCatalog {
    // 0 for a top-level item; deeper than 4 shows as 4.
    int32_t level = 0;
    QString title;
    // 1-based.
    qint64 page = 0;
};
