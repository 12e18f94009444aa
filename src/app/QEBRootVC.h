#pragma once
// What both root tab controllers offer: opening a book's detail page.

#include <QtCore/QtGlobal>

class QEBRootVC {
public:
    virtual ~QEBRootVC() = default;
    virtual void openBookDetailPage(qint64 bookId) = 0;
};
