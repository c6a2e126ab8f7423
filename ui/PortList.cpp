#include "ui/PortList.h"

#include "serial/PortNames.h"
#include "ui/PortSource.h"

#include <QComboBox>

#include <algorithm>
#include <vector>

namespace pelmora {

namespace {

// The item data role that holds the port number.
constexpr int kPortRole = Qt::UserRole;

void ShowToolTipOf(QComboBox &combo, int index) {
    combo.setToolTip(index >= 0 ? combo.itemData(index, Qt::ToolTipRole).toString() : QString());
}

} // namespace

void FillPortList(QComboBox &combo, int nPreferredPort, bool bSelectNewPort,
                  const PortSource &source) {
    const int preferredPort = nPreferredPort > 0          ? nPreferredPort
                              : combo.currentIndex() >= 0 ? SelectedPortNumber(combo)
                                                          : nPreferredPort;
    std::vector<int> oldPorts;
    if (bSelectNewPort) {
        for (int i = 0; i < combo.count(); ++i) {
            oldPorts.push_back(combo.itemData(i, kPortRole).toInt());
        }
    }

    combo.clear();
    combo.addItem(QStringLiteral("<Auto>"), 0);
    int preferredIndex = -1;
    int newPortIndex = -1;
    for (int n = kFirstPortNumber; n <= kLastPortNumber; ++n) {
        if (!source.isPresent(n)) {
            continue;
        }
        const int index = combo.count();
        combo.addItem(QStringLiteral("COM%1").arg(n), n);
        if (source.toolTip) {
            combo.setItemData(index, source.toolTip(n), Qt::ToolTipRole);
        }
        if (bSelectNewPort && std::find(oldPorts.begin(), oldPorts.end(), n) == oldPorts.end()) {
            newPortIndex = index;
        }
        if (n == preferredPort) {
            preferredIndex = index;
        }
    }

    int selected = 0;
    if (nPreferredPort >= 1 && preferredIndex != -1) {
        selected = preferredIndex;
    } else if (bSelectNewPort && newPortIndex != -1) {
        selected = newPortIndex;
    } else if (preferredPort > 0 && preferredIndex != -1) {
        selected = preferredIndex;
    }
    combo.setCurrentIndex(selected);
    ShowToolTipOf(combo, selected);
}

int SelectedPortNumber(const QComboBox &combo) {
    return combo.currentData(kPortRole).toInt();
}

void ShowSelectedPortToolTip(QComboBox &combo) {
    QObject::connect(&combo, &QComboBox::currentIndexChanged, &combo,
                     [&combo](int index) { ShowToolTipOf(combo, index); });
}

} // namespace pelmora
