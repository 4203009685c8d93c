/*
 * Opens the configured download page through an injected opener and writes a line to the log when
 * that opener reports failure. shared() builds the single application instance on first use.
 */
#include "model/Updater.h"

#include "model/Copy.h"
#include "model/WebAddress.h"

#include "storage/ProgramStarter.h"

#include <iostream>

namespace halvrick {

Updater& Updater::shared() {
    static Updater updater(Copy::checkForUpdatesURL(), ProgramStarter::openUrl, std::cerr);
    return updater;
}

Updater::Updater(std::string downloadPage, URLOpener openURL, std::ostream& log)
    : downloadPage_(std::move(downloadPage)), openURL_(std::move(openURL)), log_(log) {}

bool Updater::hasSource() const {
    return webAddress(downloadPage_).has_value();
}

void Updater::checkForUpdates() {
    const auto url = webAddress(downloadPage_);
    // A page that is not a web address, or a missing opener, ends the check silently with nothing
    // logged.
    if (!url || !openURL_) {
        return;
    }
    if (!openURL_(*url)) {
        log_ << "Halvrick: the download page " << url->toString().toStdString()
             << " could not be opened: no web browser is set up to open web addresses.\n";
    }
}

} // namespace halvrick
