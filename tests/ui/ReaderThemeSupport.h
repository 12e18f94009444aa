#pragma once
// A fixture for tests that change the reader theme: it puts back the theme and the reading
// state of the shared settings hub when the test ends.

#include "controller/bookshelf/read/ReaderManager.h"
#include "platform/views/Image.h"

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace readertheme {

// The colour a tinted icon is drawn in: its first fully opaque pixel (invalid when none).
inline QColor inkOf(const platform::Image& image) {
    const QImage& pixels = image.qimage();
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor colour = pixels.pixelColor(x, y);
            if (colour.alpha() == 255) {
                return colour;
            }
        }
    }
    return QColor();
}

// A colour key of the reader's chrome palette now.
inline QColor chrome(qint64 key) {
    return ReaderManager::sharedManager().colorWithKey(key);
}

class ReaderThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReaderManager& reader = ReaderManager::sharedManager();
        reader.setIsReadingEpub(false);
        reader.setReaderTheme(1);
    }
    void TearDown() override {
        ReaderManager& reader = ReaderManager::sharedManager();
        reader.setIsReadingEpub(false);
        reader.setReaderTheme(1);
    }
};

} // namespace readertheme
