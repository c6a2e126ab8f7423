// The main dialog's instrument memory access: each member delegates to the memory access of
// the instrument layer over m_comPort, which the caller has opened at the instrument's rate.
#include "ui/PelmoraDlg.h"

#include "instrument/MemoryAccess.h"

#include <cstdarg>

namespace pelmora {

// The pelmora:: qualification is needed because an unqualified name inside a member finds the
// member itself first and would not reach the free function.
bool CPelmoraDlg::MemReadFloat(int nAddress, bool bLastFieldZero, float &fValue) {
    return pelmora::MemReadFloat(m_comPort, nAddress, bLastFieldZero, fValue);
}

bool CPelmoraDlg::MemReadShort(int nAddress, bool bLastFieldZero, short &nValue) {
    return pelmora::MemReadShort(m_comPort, nAddress, bLastFieldZero, nValue);
}

bool CPelmoraDlg::MemReadByte(int nAddress, bool bLastFieldZero, unsigned char &byValue) {
    return pelmora::MemReadByte(m_comPort, nAddress, bLastFieldZero, byValue);
}

bool CPelmoraDlg::MemReadBlock(int nAddress, bool bLastFieldZero, unsigned char *pBuffer,
                               int nLength) {
    return pelmora::MemReadBlock(m_comPort, nAddress, bLastFieldZero, pBuffer, nLength);
}

bool CPelmoraDlg::MemWriteFloat(int nAddress, bool bLastFieldZero, float fValue) {
    return pelmora::MemWriteFloat(m_comPort, nAddress, bLastFieldZero, fValue);
}

bool CPelmoraDlg::MemWriteShort(int nAddress, bool bLastFieldZero, short nValue) {
    return pelmora::MemWriteShort(m_comPort, nAddress, bLastFieldZero, nValue);
}

bool CPelmoraDlg::MemWriteByte(int nAddress, bool bLastFieldZero, unsigned char byValue) {
    return pelmora::MemWriteByte(m_comPort, nAddress, bLastFieldZero, byValue);
}

bool CPelmoraDlg::MemWriteBlock(int nAddress, bool bLastFieldZero, const unsigned char *pBytes,
                                int nLength) {
    return pelmora::MemWriteBlock(m_comPort, nAddress, bLastFieldZero, pBytes, nLength);
}

// Being static, this can be called without a dialog.
int CPelmoraDlg::HexByteValue(const char *pszText) {
    return pelmora::HexByteValue(pszText);
}

bool CPelmoraDlg::QueryFormatted(std::string &strReply, const char *pszFormat, ...) {
    // The arguments pass through once as a va_list, and va_end runs before the answer flag is
    // returned.
    va_list values;
    va_start(values, pszFormat);
    const bool bAnswered = QueryFormattedV(m_comPort, strReply, pszFormat, values);
    va_end(values);
    return bAnswered;
}

void CPelmoraDlg::SetItemTextFormatted(int nID, const char *pszFormat, ...) {
    va_list values;
    va_start(values, pszFormat);
    // The text is formatted and the va_list ended before the control is looked up. With an unknown
    // id, the text is simply dropped.
    const std::string text = FormatTextV(pszFormat, values);
    va_end(values);
    if (CWnd *control = GetDlgItem(nID)) {
        control->SetWindowText(text);
        control->SendMessage(EM_SETMODIFY, 0, 0);
    }
}

} // namespace pelmora
