#pragma once
// A store purchase of a book that the server verified.

#include <QtCore/QString>

struct IAPModel {
    QString bookID;
    QString transactionID;
    // Seconds since 1970.
    double transactionDate = 0;
};
