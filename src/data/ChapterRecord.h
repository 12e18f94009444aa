#pragma once
// One row of a book entity's chapter table as the chapter cache stores and loads it: the
// spine item's index, idref and file path, its row id, and the paragraph count once counted.
// The chapter model of the EPUB engine is built from it and hands one over to be stored.

#include <QtCore/QString>

struct ChapterRecord {
    // The row id; 0 until stored.
    qint64 dbID = 0;
    // The spine index, from 0.
    qint64 chapterIndex = 0;
    QString itemRef;
    // The chapter file's path relative to the package document.
    QString spinePath;
    // -1 until counted.
    qint64 parasCount = -1;
    // Kept as stored; nothing computes them yet.
    qint64 offsetInBook = -1;
    qint64 length = -1;
};
