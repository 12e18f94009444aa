#pragma once
// A book of the reading room's modules and lists: a store book read from the enterprise
// service's dictionary by the model mapper. Every book property maps from the key of its own
// name, except the id ("ebookId"), the title ("ebookName"), the description ("summary") and
// both cover addresses ("imageUrl").

#include "src/data/BookModel.h"

#include <QtCore/QVariantMap>

#include <memory>

namespace platform {
template <class Model>
class ModelMapper;
} // namespace platform

class ToB_LBookModel : public BookModel {
public:
    // Null when `dictionary` maps to nothing; wrong or missing values keep the book's defaults.
    static std::shared_ptr<ToB_LBookModel> modelWithDictionary(const QVariantMap& dictionary);

private:
    static const platform::ModelMapper<ToB_LBookModel>& mapper();
};
