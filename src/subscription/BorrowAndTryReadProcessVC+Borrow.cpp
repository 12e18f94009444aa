#include "src/subscription/BorrowAndTryReadProcessVC.h"

void BorrowAndTryReadProcessVC::onTapWannaBorrow(platform::Control*) {}

void BorrowAndTryReadProcessVC::_sureToBorrowThisBook() {}

void BorrowAndTryReadProcessVC::setTimer() {}

void BorrowAndTryReadProcessVC::dealWithBorrowResultType(qint64) {}

void BorrowAndTryReadProcessVC::followWithUserPin(const QString&) {}

void BorrowAndTryReadProcessVC::onTapBorrowShare() {}

void BorrowAndTryReadProcessVC::shareToSina(platform::Control*) {}

void BorrowAndTryReadProcessVC::shareToWechatCircle(const QString&) {}

void BorrowAndTryReadProcessVC::shareBookToWx(qint32) {}

void BorrowAndTryReadProcessVC::menuBarDidDismissWithIndex(UIMenuBar*, qint64) {}
