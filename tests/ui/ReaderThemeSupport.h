#pragma once
// A fixture for tests that change the reader theme: it puts back the theme and the reading
// state of the shared settings hub when the test ends.

#include "controller/bookshelf/read/ReaderManager.h"

#include <gtest/gtest.h>

namespace readertheme {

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
