/*
 * Rebuilds a combo box of serial ports and reads or sets its selection by port number, which each
 * item carries as item data. FillPortList first records the old ports and the current choice, then
 * has the source rescan. It clears and refills the combo from the source, noting new ports and the
 * preferred one, picks a selection by priority and falls back to "<Auto>" at index 0.
 */
#include "ui/PortList.h"

#include "framework/ComboBox.h"
#include "serial/ports/PortNames.h"
#include "ui/PortSource.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pelmora {

int FillPortList(CComboBox &combo, int nPreferredPort, bool bSelectNewPort,
                 const PortSource &source) {
    int preferredPort = nPreferredPort;
    // With no port asked for, the current selection stands in as preferred. "<Auto>" gives 0,
    // which no rule selects.
    if (nPreferredPort <= 0 && combo.GetCurSel() != CB_ERR) {
        preferredPort = SelectedPortNumber(combo);
    }
    // The old item data must be read before ResetContent clears it.
    std::vector<int> oldPorts;
    for (int i = 0; i < combo.GetCount(); ++i) {
        oldPorts.push_back(static_cast<int>(combo.GetItemData(i)));
    }

    if (source.rescan) {
        source.rescan();
    }
    combo.ResetContent();
    combo.SetItemData(combo.AddString("<Auto>"), 0);
    int preferredIndex = -1;
    int newPortIndex = -1;
    int newPort = 0;
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        if (!source.isPresent(n)) {
            continue;
        }
        const int index = combo.AddString(PortName(n));
        combo.SetItemData(index, static_cast<std::uintptr_t>(n));
        if (source.toolTip) {
            combo.SetItemToolTip(index, source.toolTip(n));
        }
        // Because the loop ascends, the last new port wins. For example, with old ports {3} and
        // present ports {1, 3, 5}, both 1 and 5 are new, and newPort ends as 5.
        if (std::find(oldPorts.begin(), oldPorts.end(), n) == oldPorts.end()) {
            newPortIndex = index;
            newPort = n;
        }
        if (n == preferredPort) {
            preferredIndex = index;
        }
    }

    // The first and third rules select the same item for different reasons: the port asked
    // for goes before new ports, the previous choice after them.
    if (nPreferredPort >= 1 && preferredIndex != -1) { // NOLINT(bugprone-branch-clone)
        combo.SetCurSel(preferredIndex);
    } else if (bSelectNewPort && newPortIndex != -1) {
        combo.SetCurSel(newPortIndex);
    } else if (preferredPort > 0 && preferredIndex != -1) {
        combo.SetCurSel(preferredIndex);
    }
    // CB_ERR here means no rule matched.
    if (combo.GetCurSel() == CB_ERR) {
        combo.SetCurSel(0);
    }
    return newPort;
}

int SelectedPortNumber(const CComboBox &combo) {
    const int selected = combo.GetCurSel();
    return selected == CB_ERR ? 0 : static_cast<int>(combo.GetItemData(selected));
}

bool SelectPortNumber(CComboBox &combo, int n) {
    for (int i = 0; i < combo.GetCount(); ++i) {
        if (static_cast<int>(combo.GetItemData(i)) == n) {
            combo.SetCurSel(i);
            return true;
        }
    }
    return false;
}

} // namespace pelmora
