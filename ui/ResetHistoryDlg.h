#pragma once

#include "framework/Dialog.h"
#include "res/resource.h"

namespace pelmora {

// The record of past resets, as pelmora-cli history prints it, to read: opened from the
// system menu's "Reset history...". Close, Enter and Escape end it.
class CResetHistoryDlg : public CDialog {
public:
    enum { IDD = IDD_RESET_HISTORY };

    explicit CResetHistoryDlg(CWnd *pParent = nullptr);
    ~CResetHistoryDlg() override;

    bool OnInitDialog() override;
};

// What the dialog shows: the table of the records, or why there is none, and the damaged
// lines that were skipped.
std::string ResetHistoryText();

} // namespace pelmora
