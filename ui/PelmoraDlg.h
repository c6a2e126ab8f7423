#pragma once

#include "framework/ComboBox.h"
#include "framework/Dialog.h"
#include "instrument/FormatText.h"
#include "res/resource.h"
#include "serial/ComPort.h"
#include "ui/PortSource.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelmora {

// The main window, "Instrument Reset": the port list that follows the hardware, the Reset and
// Close buttons and a hidden Force button. It owns the serial port that a reset drives.
class CPelmoraDlg : public CDialog {
public:
    enum { IDD = IDD_MAIN_DIALOG };
    // The one-shot delay between the last device-change notice and the port list's rebuild.
    static constexpr std::uintptr_t PORT_REFRESH_TIMER = 2;
    static constexpr unsigned kPortRefreshDelayMs = 500;

    explicit CPelmoraDlg(CWnd *pParent = nullptr);
    // With the ports of a table in place of those of this machine.
    explicit CPelmoraDlg(PortSource portSource, CWnd *pParent = nullptr);
    ~CPelmoraDlg() override;

    void DoDataExchange(CDataExchange *pDX) override;
    bool OnInitDialog() override;
    // The message map of the buttons and of Enter and Escape.
    void OnCommand(unsigned nID, unsigned nCode) override;
    void OnSysCommand(unsigned nID, std::intptr_t lParam) override;
    void OnBnClickedOk();
    void OnBnClickedCancel();
    void OnBnClickedForce();

    // The port list.
    void RefreshPortList(CComboBox *pCombo, int nPreferredPort, bool bSelectNewPort);
    bool OnDeviceChange(unsigned nEventType, std::uintptr_t dwData) override;
    void OnTimer(std::uintptr_t nIDEvent) override;

    // The reset of the instrument on the selected port.
    void OnBnClickedReset();
    std::string Query(const char *command);
    void Command(const char *command);

    // Instrument memory access over m_comPort, which the caller has opened at the
    // instrument's rate.
    bool MemReadFloat(int nAddress, bool bLastFieldZero, float &fValue);
    bool MemReadShort(int nAddress, bool bLastFieldZero, short &nValue);
    bool MemReadByte(int nAddress, bool bLastFieldZero, unsigned char &byValue);
    bool MemReadBlock(int nAddress, bool bLastFieldZero, unsigned char *pBuffer, int nLength);
    bool MemWriteFloat(int nAddress, bool bLastFieldZero, float fValue);
    bool MemWriteShort(int nAddress, bool bLastFieldZero, short nValue);
    bool MemWriteByte(int nAddress, bool bLastFieldZero, unsigned char byValue);
    bool MemWriteBlock(int nAddress, bool bLastFieldZero, const unsigned char *pBytes, int nLength);
    static int HexByteValue(const char *pszText);
    bool QueryFormatted(std::string &strReply, const char *pszFormat, ...)
        PELMORA_PRINTF_FORMAT(3, 4);
    // Sets the control's text and clears an edit control's modified flag.
    void SetItemTextFormatted(int nID, const char *pszFormat, ...) PELMORA_PRINTF_FORMAT(3, 4);

    CComPort m_comPort;
    HICON m_hIcon = nullptr;
    CComboBox m_portCombo;

private:
    // A rebuild while a reset runs: the list follows the hardware at once, but keeps showing the
    // port being reset; the port that arrived last is selected when the reset has ended.
    void RefreshPortListDuringReset();

    PortSource m_portSource;
    // The port of the running reset, and the port that arrived meanwhile (0: none).
    std::optional<int> m_resetPort;
    int m_portArrivedDuringReset = 0;
};

} // namespace pelmora
