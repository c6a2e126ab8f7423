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
