#pragma once
// A list of shared objects of any type, compared by identity, as attributed strings carry
// the layout engine's block boxes and list styles.

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace platform {

class SharedObjectRef {
public:
    template <class T>
    explicit SharedObjectRef(std::shared_ptr<T> object)
        : object_(std::const_pointer_cast<std::remove_const_t<T>>(std::move(object)))
        , type_(typeid(std::remove_const_t<T>)) {}

    // The object when it is of type T exactly, else null.
    template <class T>
    std::shared_ptr<T> as() const {
        if (type_ != std::type_index(typeid(std::remove_const_t<T>))) {
            return nullptr;
        }
        return std::static_pointer_cast<T>(object_);
    }

    const void* get() const { return object_.get(); }

    friend bool operator==(const SharedObjectRef& a, const SharedObjectRef& b) {
        return a.object_ == b.object_;
    }

private:
    std::shared_ptr<void> object_;
    std::type_index type_;
};

using SharedObjectList = std::vector<SharedObjectRef>;

// Wraps a list of shared objects of one type.
template <class T>
SharedObjectList makeSharedObjectList(const std::vector<std::shared_ptr<T>>& objects) {
    SharedObjectList list;
    list.reserve(objects.size());
    for (const auto& object : objects) {
        list.emplace_back(object);
    }
    return list;
}

// The objects of type T in the list, in order; objects of other types are left out.
template <class T>
std::vector<std::shared_ptr<T>> sharedObjectsOf(const SharedObjectList& list) {
    std::vector<std::shared_ptr<T>> objects;
    objects.reserve(list.size());
    for (const auto& ref : list) {
        if (auto object = ref.as<T>()) {
            objects.push_back(std::move(object));
        }
    }
    return objects;
}

} // namespace platform
