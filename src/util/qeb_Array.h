#pragma once
// Model lists from decoded server arrays, and class names for reuse identifiers (the root
// extension qeb_Array).
//
// The model mapper is the model class's own
//     static std::shared_ptr<Model> modelWithDictionary(const QVariantMap&);
// which answers null for a dictionary it cannot map.

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

class qeb_Array {
public:
    template <class Model>
    using Models = std::vector<std::shared_ptr<Model>>;

    // Nothing unless `raw` is a non-empty list. Otherwise each dictionary element mapped to a
    // Model, in order; elements the mapper cannot map are skipped, and with a filter only the
    // models it answers true for are kept (the filter may change them).
    template <class Model>
    static std::optional<Models<Model>>
    qeb_ObjectsFromRawArray(const QVariant& raw,
                            const std::function<bool(const std::shared_ptr<Model>&)>& filter) {
        if (raw.metaType() != QMetaType::fromType<QVariantList>()) {
            return std::nullopt;
        }
        const QVariantList list = raw.toList();
        if (list.isEmpty()) {
            return std::nullopt;
        }
        Models<Model> models;
        for (const QVariant& element : list) {
            if (element.metaType() != QMetaType::fromType<QVariantMap>()) {
                continue;
            }
            std::shared_ptr<Model> model = Model::modelWithDictionary(element.toMap());
            if (model && (!filter || filter(model))) {
                models.push_back(std::move(model));
            }
        }
        return models;
    }

    template <class Model>
    static std::optional<Models<Model>> qeb_ObjectsFromRawArray(const QVariant& raw) {
        return qeb_ObjectsFromRawArray<Model>(raw, {});
    }

    // The class's name as written in the source, without namespaces.
    template <class Class>
    static QString qeb_class_name() {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(Class).name(), nullptr, nullptr, &status);
        QString name =
            QString::fromLatin1(status == 0 && demangled ? demangled : typeid(Class).name());
        std::free(demangled);
        const qsizetype scope = name.lastIndexOf(QStringLiteral("::"));
        return scope < 0 ? name : name.mid(scope + 2);
    }
};
