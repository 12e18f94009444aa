#pragma once
// One chapter section of a reading journey: the key that groups its notes, the chapter index
// of the note that opened it and the title its header shows.

#include <QtCore/QString>
#include <QtCore/QtGlobal>

struct NotesChapterInfo {
    QString identifier;
    quint64 playOrder = 0;
    QString title;
};
