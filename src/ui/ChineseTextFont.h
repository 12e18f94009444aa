#pragma once
// A Latin font the app names (such as "HelveticaNeue") for texts that are mostly Chinese:
// Latin letters from the face the machine gives for that name, Chinese characters and marks
// from the system's Chinese face. Left to themselves, such fonts take each Chinese character
// from the first face fontconfig lists for it: Japanese forms, the book-title marks 《》 half
// wide from another script's face, and a search through the fallback faces for every
// character measured. Main thread (it resolves faces through the font database).

#include <QtCore/QString>
#include <QtGui/QFont>

class ChineseTextFont {
public:
    // The font `family` at `size` points with the Chinese face right after its Latin face.
    static QFont fontNamed(const QString& family, double size);
};
