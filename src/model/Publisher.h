#pragma once

#include <QObject>
#include <utility>

namespace halvrick {

// The models' one way to change what they publish: a base of a QObject model, so that a field
// and its change signal are always set together.
template <typename Model> class Publisher {
protected:
    // Assigns and notifies, on every assignment.
    template <typename T, typename V> void publish(T& field, V&& value, void (Model::*changed)()) {
        field = std::forward<V>(value);
        emit(static_cast<Model*>(this)->*changed)();
    }
};

} // namespace halvrick
