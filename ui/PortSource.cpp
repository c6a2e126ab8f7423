/*
 * Builds a PortSource over one PortMap read from the environment and shared by all four callbacks,
 * so rescan replaces it in place and later lookups see the new scan.
 */
#include "ui/PortSource.h"

#include "serial/ports/PortMap.h"

#include <memory>

namespace pelmora {

PortSource MachinePortSource() {
    auto map = std::make_shared<PortMap>(PortMap::FromEnvironment());
    PortSource source;
    source.isPresent = [map](int n) { return map->IsPresent(n); };
    source.toolTip = [map](int n) {
        // A port claimed twice shows only that text as its tooltip.
        if (std::string claims = map->ClaimedTwiceText(n); !claims.empty()) {
            return claims;
        }
        std::string text = map->Address(n);
        const std::string description = map->Description(n);
        if (!description.empty()) {
            text += " \u2014 " + description;
        }
        if (const std::optional<UsbIdentity> usb = map->Usb(n)) {
            text += " \u2014 " + UsbIdentityText(*usb, description);
        }
        return text;
    };
    source.rescan = [map] { *map = PortMap::FromEnvironment(); };
    source.claimedTwice = [map](int n) { return map->ClaimedTwiceText(n); };
    return source;
}

} // namespace pelmora
