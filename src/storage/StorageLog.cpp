/*
 * Defines storageLog; messages below warning level stay hidden by default.
 */
#include "storage/StorageLog.h"

namespace halvrick {

Q_LOGGING_CATEGORY(storageLog, "halvrick.storage", QtWarningMsg)

} // namespace halvrick
