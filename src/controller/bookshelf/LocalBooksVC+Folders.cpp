#include "src/controller/bookshelf/LocalBooksVC.h"
