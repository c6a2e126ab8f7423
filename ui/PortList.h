#pragma once

namespace pelmora {

class CComboBox;
struct PortSource;

// Rebuilds the port list: "<Auto>" with item data 0, then "COM<n>" with item data n for every
// present n from 1 to 255 in ascending order, each with its device as tooltip. Then selects,
// by the first rule that applies: the port nPreferredPort when it is 1 or more and present;
// with bSelectNewPort, the highest-numbered port that was not in the list before; the port that
// was selected before, if still present; else "<Auto>". Returns the highest-numbered port that
// was not in the list before, selected or not; 0 for none.
int FillPortList(CComboBox &combo, int nPreferredPort, bool bSelectNewPort,
                 const PortSource &source);

// The port number stored with the selected item; 0 for "<Auto>" or no selection.
int SelectedPortNumber(const CComboBox &combo);
// Selects the item of port number n; false, with the selection unchanged, when it is not listed.
bool SelectPortNumber(CComboBox &combo, int n);

} // namespace pelmora
