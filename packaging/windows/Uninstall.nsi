; Uninstall.exe in Pelmora's folder: what people and scripts run to take Pelmora away.
; NSIS's own uninstaller (beside it, named by PELMORA_UNINSTALLER) starts a copy of itself from
; the temporary folder and returns at once with status 0, before any check of its own has run,
; so a script could not tell that a silent run changed nothing. This one runs in place: with
; /S it answers for a running Pelmora itself (status 3, nothing changed), then hands over to
; that uninstaller with the same options. Built by cmake/PackagingWindows.cmake:
;   makensis -DOUTFILE=... -DPELMORA_NSH=.../Pelmora.nsh -DPELMORA_UNINSTALLER=NAME Uninstall.nsi
Unicode true
Target amd64-unicode
Name "Pelmora"
OutFile "${OUTFILE}"
; No window of its own; NSIS's uninstaller shows its pages when it is not silent.
SilentInstall silent
; The uninstaller needs it, and an unelevated program could not start it.
RequestExecutionLevel admin
!include "${PELMORA_NSH}"

Function .onInit
  StrCpy $INSTDIR $EXEDIR
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/S" $R1
  ; Asked with a person there, NSIS's uninstaller asks them to close Pelmora and retry.
  IfErrors pelmora_hand_over
    !insertmacro PelmoraAskToCloseRunning
  pelmora_hand_over:
  ClearErrors
  Exec '"$EXEDIR\${PELMORA_UNINSTALLER}.exe" $R0'
  IfErrors 0 +3
    SetErrorLevel 2
    Abort
FunctionEnd

Section
SectionEnd
