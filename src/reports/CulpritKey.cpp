/*
 * Turns a culprit's id and name into an icon key, chosen by id shape.
 */
#include "reports/CulpritKey.h"

namespace halvrick {

AppKey culpritKey(const std::string& id, const std::string& name) {
    return {id.starts_with('/') ? AppKey::Kind::app : AppKey::Kind::process, id, name};
}

} // namespace halvrick
