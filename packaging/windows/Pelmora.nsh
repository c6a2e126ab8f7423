; Pelmora's own parts of the Windows installer and uninstaller, included into CPack's NSIS script
; (cmake/PackagingWindows.cmake).
!include FileFunc.nsh

; Before files are replaced or removed: a running Pelmora would keep its programs in place.
; The window is found by its dialog's title; a running program of either kind by its file,
; which Windows will not open for writing while it runs. Asks to close it and try again; a
; silent run, or Cancel, stops without changing anything.
!macro PelmoraAskToCloseRunning
  pelmora_check_running:
    FindWindow $R9 "#32770" "Instrument Reset"
    IntCmp $R9 0 0 pelmora_running pelmora_running
    IfFileExists "$INSTDIR\bin\pelmora.exe" 0 pelmora_check_cli
    ClearErrors
    FileOpen $R9 "$INSTDIR\bin\pelmora.exe" a
    IfErrors pelmora_running
    FileClose $R9
  pelmora_check_cli:
    IfFileExists "$INSTDIR\bin\pelmora-cli.exe" 0 pelmora_not_running
    ClearErrors
    FileOpen $R9 "$INSTDIR\bin\pelmora-cli.exe" a
    IfErrors pelmora_running
    FileClose $R9
    Goto pelmora_not_running
  pelmora_running:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Pelmora is running. Close Instrument Reset and any pelmora-cli, then click Retry." \
      /SD IDCANCEL IDRETRY pelmora_check_running
    SetErrorLevel 3
    Abort "Pelmora is running: nothing was changed."
  pelmora_not_running:
!macroend

; /ADD_TO_PATH on the command line ticks "add to the system PATH for all users", for a silent
; install (/S), which otherwise leaves PATH alone as the option page does by default. What is
; chosen is recorded in the uninstall entry, so that the uninstaller takes the folder away.
!macro PelmoraPathOption
  ${GetParameters} $R9
  ClearErrors
  ${GetOptions} $R9 "/ADD_TO_PATH" $R8
  IfErrors pelmora_path_option_done
    StrCpy $DO_NOT_ADD_TO_PATH "0"
    StrCpy $ADD_TO_PATH_ALL_USERS "1"
    StrCpy $ADD_TO_PATH_CURRENT_USER "0"
    WriteRegStr SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelmora" \
      "DoNotAddToPath" "0"
    WriteRegStr SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelmora" \
      "AddToPathAllUsers" "1"
    WriteRegStr SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelmora" \
      "AddToPathCurrentUser" "0"
  pelmora_path_option_done:
!macroend

; Uninstall.exe (Uninstall.nsi) starts this uninstaller and ends at once; its file can be
; removed only once it has ended. Waits for that, 5 s at most.
!macro PelmoraWaitForUninstallExe
  StrCpy $R8 0
  pelmora_wait_for_uninstall_exe:
    IfFileExists "$INSTDIR\Uninstall.exe" 0 pelmora_uninstall_exe_ended
    ClearErrors
    FileOpen $R9 "$INSTDIR\Uninstall.exe" a
    IfErrors 0 pelmora_uninstall_exe_free
    IntOp $R8 $R8 + 1
    IntCmp $R8 50 pelmora_uninstall_exe_ended
    Sleep 100
    Goto pelmora_wait_for_uninstall_exe
  pelmora_uninstall_exe_free:
    FileClose $R9
  pelmora_uninstall_exe_ended:
!macroend
