/*
 * Builds the reset-history text and puts it into the dialog's text control when the dialog opens.
 * Escaping applies to the record's path and to any read error.
 */
#include "ui/ResetHistoryDlg.h"

#include "record/HistoryTable.h"
#include "record/RecordFile.h"
#include "serial/ports/PortMap.h"
#include "text/OutsideText.h"

namespace pelmora {

CResetHistoryDlg::CResetHistoryDlg(CWnd *pParent) : CDialog(IDD, pParent) {}

CResetHistoryDlg::~CResetHistoryDlg() = default;

bool CResetHistoryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // If the control is missing, the dialog still opens, just without text.
    if (CWnd *text = GetDlgItem(IDC_HISTORY_TEXT)) {
        text->SetWindowText(ResetHistoryText());
    }
    return true;
}

std::string ResetHistoryText() {
    const std::optional<std::filesystem::path> file = RecordFilePath();
    // No path means no record is kept at all, which is different from a record that fails to read.
    if (!file) {
        return "No record of resets is kept: PELMORA_RECORD_FILE is set empty.";
    }
    const std::string where = EscapeOutsideTextForPeople(PathText(*file));
    const RecordsRead read = ReadRecords(*file);
    if (read.error) {
        return "The record could not be read: " + EscapeOutsideTextForPeople(*read.error) + ".";
    }
    std::string text = read.records.empty() ? "No reset has been recorded in " + where + ".\n"
                                            : HistoryTable(read.records);
    for (const long line : read.damagedLines) {
        text += "\n" + where + ":" + std::to_string(line) + ": a damaged line, skipped";
    }
    return text;
}

} // namespace pelmora
