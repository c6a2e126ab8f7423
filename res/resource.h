// Resource ids of the program, shared by the C++ code and the Windows resource script (so only
// #define lines here).
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDS_ABOUTBOX_TEXT "&About Pelmora..."
#define IDD_MAIN_DIALOG 102
#define IDR_MAINFRAME 128
#define IDC_PORT_COMBO 1112
#define IDC_RESET 1114
#define IDC_FORCE 1117
#define IDD_RESET_HISTORY 103
#define IDS_RESET_HISTORY 104
#define IDS_RESET_HISTORY_TEXT "Reset history..."
#define IDC_HISTORY_TEXT 1120

// System-menu command of the About entry; the low four bits are free for the system.
#define IDM_ABOUTBOX 0x0010
// System-menu command of the entry of the reset history, below About.
#define IDM_RESET_HISTORY 0x0030
