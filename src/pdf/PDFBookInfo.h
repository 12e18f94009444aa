#pragma once
// The title, author and publisher a PDF's information dictionary gives.

#include <QtCore/QString>

struct PDFBookInfo {
    QString title;
    QString author;
    QString publisher;
};
