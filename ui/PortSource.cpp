#include "ui/PortSource.h"

#include "serial/PortNames.h"

#include <memory>

namespace pelmora {

PortSource MachinePortSource() {
    auto names = std::make_shared<const PortNames>(PortNames::FromEnvironment());
    PortSource source;
    source.isPresent = [names](int n) { return names->IsPresent(n); };
    source.toolTip = [names](int n) {
        std::string text = names->DevicePath(n);
        const std::string description = names->Description(n);
        if (!description.empty()) {
            text += " \u2014 " + description;
        }
        return text;
    };
    return source;
}

} // namespace pelmora
