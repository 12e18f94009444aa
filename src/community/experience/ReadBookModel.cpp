/*
 * Turns one reply map into a book by reading three keys; the id passes through double, which is
 * exact for whole numbers up to 2^53.
 */
#include "src/community/experience/ReadBookModel.h"

#include "src/util/ObjectForKeyReturnNil.h"

ReadBookModel::ReadBookModel(const QVariantMap& dic)
    : ebookId_(
          ObjectForKeyReturnNil::objectForKeyNotNull(dic, QStringLiteral("ebookId")).toDouble())
    , ebookName_(
          ObjectForKeyReturnNil::objectForKeyNotNull(dic, QStringLiteral("ebookName")).toString())
    , picUrl_(
          ObjectForKeyReturnNil::objectForKeyNotNull(dic, QStringLiteral("picUrl")).toString()) {}
