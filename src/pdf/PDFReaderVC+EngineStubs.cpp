// Page-engine operations the tools call, answered by the page engine once it lands.

#include "pdf/PDFReaderVC.h"

void PDFReaderVC::changeVertical(platform::Switch* /*sender*/) {}

void PDFReaderVC::setReadEndVC(ReadBookEndVC* /*page*/) {}
