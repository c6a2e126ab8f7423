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

// System-menu command of the About entry; the low four bits are free for the system.
#define IDM_ABOUTBOX 0x0010
