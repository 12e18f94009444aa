#pragma once
// What the list-row tests share: a view drawn at 2x for pixel checks, and a table that shows
// a given list of rows.

#include "platform/views/TableView.h"
#include "platform/views/View.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <vector>

namespace listtest {

// `view` and its subviews drawn at scale 2 on a transparent canvas.
inline QImage render(platform::View& view) {
    const QSizeF size = view.bounds().size();
    QImage image(QSize(int(size.width() * 2), int(size.height() * 2)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(2, 2);
    view.render(painter);
    return image;
}

// The colour of the pixel that covers the point (x, y), in points.
inline QColor at(const QImage& image, qreal x, qreal y) {
    return image.pixelColor(int(x * 2), int(y * 2));
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance &&
           std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// One section of the given rows (the table takes them when it shows them).
class RowsSource : public platform::TableViewDataSource, public platform::TableViewDelegate {
public:
    std::vector<QPointer<platform::TableViewCell>> rows;
    std::vector<platform::IndexPath> selected;

    int numberOfRows(platform::TableView*, int) override { return int(rows.size()); }
    platform::TableViewCell* cellForRow(platform::TableView*,
                                        const platform::IndexPath& indexPath) override {
        return rows.at(indexPath.row());
    }
    void didSelectRow(platform::TableView*, const platform::IndexPath& indexPath) override {
        selected.push_back(indexPath);
    }
};

} // namespace listtest
