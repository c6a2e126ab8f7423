#include "ui/PortSource.h"

#include "serial/PortNames.h"

#include <memory>

namespace pelmora {

PortSource MachinePortSource() {
    auto names = std::make_shared<const PortNames>(PortNames::FromEnvironment());
    PortSource source;
    source.isPresent = [names](int n) { return names->IsPresent(n); };
    source.toolTip = [names](int n) {
        QString text = QString::fromStdString(names->DevicePath(n));
        const std::string description = names->Description(n);
        if (!description.empty()) {
            text += QStringLiteral(" \u2014 ") + QString::fromStdString(description);
        }
        return text;
    };
    source.watchedDirectory = QString::fromStdString(names->WatchedDirectory());
    return source;
}

} // namespace pelmora
