#include "src/data/ReaderFont.h"

#include <QtCore/QFileInfo>

QString ReaderFont::name() const {
    if (!name_.isEmpty()) {
        return name_;
    }
    return QFileInfo(path_).completeBaseName();
}
