#pragma once
// The address of a row in a table or an item in a collection: a section and a position in it.

#include <QtCore/QDebug>
#include <QtCore/QHashFunctions>

#include <compare>

namespace platform {

class IndexPath {
public:
    constexpr IndexPath() = default;
    constexpr IndexPath(int section, int row)
        : section_(section)
        , row_(row) {}

    static constexpr IndexPath forRow(int row, int section) { return {section, row}; }
    static constexpr IndexPath forItem(int item, int section) { return {section, item}; }

    constexpr int section() const { return section_; }
    // Tables speak of rows, collections of items: both name the same position.
    constexpr int row() const { return row_; }
    constexpr int item() const { return row_; }

    // A default-made path (-1, -1) stands for "no path".
    constexpr bool isValid() const { return section_ >= 0 && row_ >= 0; }

    // Sections first, then rows, as tables and collections order their elements.
    friend constexpr auto operator<=>(const IndexPath&, const IndexPath&) = default;

private:
    int section_ = -1;
    int row_ = -1;
};

inline size_t qHash(const IndexPath& path, size_t seed = 0) {
    return qHashMulti(seed, path.section(), path.row());
}

inline QDebug operator<<(QDebug debug, const IndexPath& path) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "IndexPath(" << path.section() << ", " << path.row() << ')';
    return debug;
}

} // namespace platform
