#pragma once

#include <QLoggingCategory>

namespace halvrick {

// "halvrick.storage": where the user's files cannot live as asked. Warnings show by default.
Q_DECLARE_LOGGING_CATEGORY(storageLog)

} // namespace halvrick
