#pragma once
// The constant character sets that the HTML and CSS scanners share (the character-set
// extension HTML), each made once per process.

#include "epub/layout/KXCharacterSet.h"

class NSCharacterSetHTML {
public:
    // ASCII letters and digits.
    static const KXCharacterSet& tagNameCharacterSet();
    // "-", "_", ":", ASCII letters and digits.
    static const KXCharacterSet& tagAttributeNameCharacterSet();
    // ' and ".
    static const KXCharacterSet& quoteCharacterSet();
    // "/", ">" and white space.
    static const KXCharacterSet& nonQuotedAttributeEndCharacterSet();
    // "-", "_", ASCII letters and digits.
    static const KXCharacterSet& cssStyleAttributeNameCharacterSet();
    // ".0123456789".
    static const KXCharacterSet& cssLengthValueCharacterSet();
    // The letters of "pxtem".
    static const KXCharacterSet& cssLengthUnitCharacterSet();
};
