// The views laid over a page (links, footnotes, pictures, audio icons, web videos), the end
// page, the audio tracks and the search panel.

#include "controller/bookshelf/read/ReadBookViewController.h"
