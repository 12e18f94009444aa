#pragma once
// Fills plain model objects from decoded JSON dictionaries: each property is bound to a key
// (its own name unless another is given), and numbers, booleans and texts are converted to the
// property's type. Models that the servers send are declared once as a mapper and built with
// modelWithDictionary().

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

// The conversions the mapper applies to one decoded value. Each answers nothing when the value
// is missing, JSON null or of a kind that does not convert, and the property keeps its value.
class ModelValue {
public:
    // An empty QVariant or the null that JSON decoding gives.
    static bool isMissing(const QVariant& value);
    // Texts as they are; numbers in their shortest exact form (2 not 2.0); booleans as "1"/"0".
    static std::optional<QString> toText(const QVariant& value);
    // Numbers (reals cut towards zero), booleans and texts holding a number.
    static std::optional<qint64> toInteger(const QVariant& value);
    static std::optional<double> toReal(const QVariant& value);
    // Booleans, numbers (non-zero is true) and the texts true/yes/1 and false/no/0 in any case.
    static std::optional<bool> toBool(const QVariant& value);
    static std::optional<QVariantMap> toDictionary(const QVariant& value);
    static std::optional<QVariantList> toList(const QVariant& value);
    // A list whose every element converts to text.
    static std::optional<QStringList> toTextList(const QVariant& value);
    // A text that parses as an absolute or relative URL; an empty text gives nothing.
    static std::optional<QUrl> toUrl(const QVariant& value);
    // Numbers as seconds since 1970 (UTC); texts as ISO 8601 or "yyyy-MM-dd HH:mm:ss" in the
    // local zone.
    static std::optional<QDateTime> toDate(const QVariant& value);

    // The value under `key`; when there is no key of that exact text and it holds dots, the
    // value at that path through nested dictionaries ("data.bookList").
    static QVariant valueForKey(const QVariantMap& dictionary, const QString& key);
    // Stores `value` under `key`, making the nested dictionaries of a dotted path.
    static void setValueForKey(QVariantMap& dictionary, const QString& key, const QVariant& value);

    template <class T>
    static std::optional<T> convert(const QVariant& value) {
        if constexpr (std::is_same_v<T, QVariant>) {
            return isMissing(value) ? std::nullopt : std::optional<T>(value);
        } else if constexpr (std::is_same_v<T, QString>) {
            return toText(value);
        } else if constexpr (std::is_same_v<T, bool>) {
            return toBool(value);
        } else if constexpr (std::is_integral_v<T>) {
            const std::optional<qint64> number = toInteger(value);
            if (!number || *number < qint64(std::numeric_limits<T>::min()) ||
                (*number > 0 && quint64(*number) > quint64(std::numeric_limits<T>::max()))) {
                return std::nullopt;
            }
            return T(*number);
        } else if constexpr (std::is_floating_point_v<T>) {
            const std::optional<double> number = toReal(value);
            return number ? std::optional<T>(T(*number)) : std::nullopt;
        } else if constexpr (std::is_same_v<T, QVariantMap>) {
            return toDictionary(value);
        } else if constexpr (std::is_same_v<T, QVariantList>) {
            return toList(value);
        } else if constexpr (std::is_same_v<T, QStringList>) {
            return toTextList(value);
        } else if constexpr (std::is_same_v<T, QUrl>) {
            return toUrl(value);
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            return toDate(value);
        } else {
            static_assert(sizeof(T) == 0, "no conversion for this property type");
        }
    }

    // The JSON-ready form of a property value, for dictionaryWithModel().
    template <class T>
    static QVariant toJson(const T& value) {
        if constexpr (std::is_same_v<T, QUrl>) {
            return value.isEmpty() ? QVariant() : QVariant(value.toString());
        } else if constexpr (std::is_same_v<T, QDateTime>) {
            return value.isValid() ? QVariant(value.toSecsSinceEpoch()) : QVariant();
        } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            return QVariant(qint64(value));
        } else {
            return QVariant::fromValue(value);
        }
    }
};

template <class Model>
class ModelMapper {
public:
    using Setter = std::function<bool(Model& model, const QVariant& value)>;
    using Getter = std::function<QVariant(const Model& model)>;
    using Validator = std::function<bool(const Model& model, const QVariantMap& dictionary)>;

    // `property` read from the key of the same name.
    template <class T>
    ModelMapper& map(const QString& property, T Model::*member) {
        return map(property, member, property);
    }

    // `property` read from `key` (a dotted key reads through nested dictionaries).
    template <class T>
    ModelMapper& map(const QString& property, T Model::*member, const QString& key) {
        return bind(
            property, key,
            [member](Model& model, const QVariant& value) {
                std::optional<T> converted = ModelValue::convert<T>(value);
                if (!converted) {
                    return false;
                }
                model.*member = std::move(*converted);
                return true;
            },
            [member](const Model& model) { return ModelValue::toJson(model.*member); });
    }

    // A property with a conversion of its own (a negated flag, a derived value). The setter
    // answers whether it took the value; it is not called for a missing key or JSON null.
    ModelMapper& mapWith(const QString& property, const QString& key, Setter setter,
                         Getter getter = {}) {
        return bind(property, key, std::move(setter), std::move(getter));
    }

    // A nested model built by `mapper` from the dictionary under `key`.
    template <class Sub>
    ModelMapper& mapObject(const QString& property, std::shared_ptr<Sub> Model::*member,
                           ModelMapper<Sub> mapper, const QString& key = {}) {
        auto shared = std::make_shared<const ModelMapper<Sub>>(std::move(mapper));
        return bind(
            property, key.isEmpty() ? property : key,
            [member, shared](Model& model, const QVariant& value) {
                std::shared_ptr<Sub> sub = shared->modelWithDictionary(value);
                if (!sub) {
                    return false;
                }
                model.*member = std::move(sub);
                return true;
            },
            [member, shared](const Model& model) {
                return model.*member ? QVariant(shared->dictionaryWithModel(*(model.*member)))
                                     : QVariant();
            });
    }

    // A list of nested models from the list under `key`; elements that are not dictionaries
    // or that `mapper` rejects are left out.
    template <class Sub>
    ModelMapper& mapObjects(const QString& property,
                            std::vector<std::shared_ptr<Sub>> Model::*member,
                            ModelMapper<Sub> mapper, const QString& key = {}) {
        auto shared = std::make_shared<const ModelMapper<Sub>>(std::move(mapper));
        return bind(
            property, key.isEmpty() ? property : key,
            [member, shared](Model& model, const QVariant& value) {
                if (!ModelValue::toList(value)) {
                    return false;
                }
                model.*member = shared->modelsWithArray(value);
                return true;
            },
            [member, shared](const Model& model) {
                QVariantList list;
                for (const std::shared_ptr<Sub>& sub : model.*member) {
                    list.append(sub ? QVariant(shared->dictionaryWithModel(*sub)) : QVariant());
                }
                return QVariant(list);
            });
    }

    // Takes over every binding of a base class's mapper (a derived model maps the base's
    // properties too, and may then move some of them to other keys with setKey()).
    template <class Base>
    ModelMapper& inherit(const ModelMapper<Base>& base) {
        static_assert(std::is_base_of_v<Base, Model>, "inherit() takes a base class's mapper");
        for (const auto& binding : base.bindings()) {
            typename ModelMapper<Base>::Setter set = binding.set;
            typename ModelMapper<Base>::Getter get = binding.get;
            bind(
                binding.property, binding.key,
                [set](Model& model, const QVariant& value) {
                    return set(static_cast<Base&>(model), value);
                },
                get ? Getter([get](const Model& model) {
                    return get(static_cast<const Base&>(model));
                })
                    : Getter());
        }
        if (base.validator()) {
            validator_ = [check = base.validator()](const Model& model, const QVariantMap& d) {
                return check(static_cast<const Base&>(model), d);
            };
        }
        return *this;
    }

    // Reads `property` from `key` from now on; unknown properties are ignored.
    ModelMapper& setKey(const QString& property, const QString& key) {
        for (Binding& binding : bindings_) {
            if (binding.property == property) {
                binding.key = key;
            }
        }
        return *this;
    }

    // A model the validator answers false for is rejected (modelWithDictionary gives null).
    ModelMapper& setValidator(Validator validator) {
        validator_ = std::move(validator);
        return *this;
    }

    // Sets every property whose key holds a value that converts; others keep their values.
    // False when the validator rejects the result.
    bool fill(Model& model, const QVariantMap& dictionary) const {
        for (const Binding& binding : bindings_) {
            const QVariant value = ModelValue::valueForKey(dictionary, binding.key);
            if (!ModelValue::isMissing(value)) {
                binding.set(model, value);
            }
        }
        return !validator_ || validator_(model, dictionary);
    }

    // A new model from a dictionary; null when `raw` is not a dictionary or is rejected.
    std::shared_ptr<Model> modelWithDictionary(const QVariant& raw) const {
        const std::optional<QVariantMap> dictionary = ModelValue::toDictionary(raw);
        if (!dictionary) {
            return nullptr;
        }
        auto model = std::make_shared<Model>();
        return fill(*model, *dictionary) ? model : nullptr;
    }

    // The models of a list's elements, in order, without the ones that give none; an empty
    // list when `raw` is not a list.
    std::vector<std::shared_ptr<Model>> modelsWithArray(const QVariant& raw) const {
        std::vector<std::shared_ptr<Model>> models;
        const std::optional<QVariantList> list = ModelValue::toList(raw);
        if (!list) {
            return models;
        }
        for (const QVariant& element : *list) {
            if (std::shared_ptr<Model> model = modelWithDictionary(element)) {
                models.push_back(std::move(model));
            }
        }
        return models;
    }

    // The model written back under its keys (bindings without a getter are left out, and so
    // are values with nothing to write, such as a null date).
    QVariantMap dictionaryWithModel(const Model& model) const {
        QVariantMap dictionary;
        for (const Binding& binding : bindings_) {
            if (binding.get) {
                const QVariant value = binding.get(model);
                if (value.isValid()) {
                    ModelValue::setValueForKey(dictionary, binding.key, value);
                }
            }
        }
        return dictionary;
    }

    struct Binding {
        QString property;
        QString key;
        Setter set;
        Getter get;
    };
    const std::vector<Binding>& bindings() const { return bindings_; }
    const Validator& validator() const { return validator_; }

private:
    ModelMapper& bind(const QString& property, const QString& key, Setter set, Getter get) {
        // A second binding of a property replaces the first, so a derived model can redeclare.
        std::erase_if(bindings_, [&property](const Binding& b) { return b.property == property; });
        bindings_.push_back(Binding{property, key, std::move(set), std::move(get)});
        return *this;
    }

    std::vector<Binding> bindings_;
    Validator validator_;
};

} // namespace platform
