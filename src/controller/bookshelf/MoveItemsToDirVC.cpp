#include "src/controller/bookshelf/MoveItemsToDirVC.h"

#include "src/data/BookshelfDirItem.h"
#include "src/data/BookshelfItem.h"

#include <utility>

MoveItemsToDirVC::MoveItemsToDirVC(DirItems dirItems, Items toMoveBooks, QObject* parent)
    : platform::ViewController(parent)
    , dirItems_(std::move(dirItems))
    , toMoveBooks_(std::move(toMoveBooks)) {}

MoveItemsToDirVC::~MoveItemsToDirVC() = default;
