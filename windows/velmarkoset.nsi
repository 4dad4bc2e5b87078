; The Windows installer of velmarkoset: both programs under Program Files\Velmarko, the master
; copy "format.vkf" (the example motor controller's format file) and the example format files
; beside them, a Start menu entry that starts the window in that folder (the master copy is read
; from the folder the window starts in), and an uninstaller that leaves the user's documents
; folder alone. "/S" installs and uninstalls without a question.
;
;   makensis -DVERSION=0.1.0 -DDIST=FOLDER -DOUTFILE=velmarkoset-0.1.0-setup.exe velmarkoset.nsi
;
; DIST holds velmarkoset.exe, velmarko.exe, format.vkf and examples\.
Unicode true
; A 64-bit installer for a 64-bit program (it runs where 32-bit programs cannot).
Target amd64-unicode
!include x64.nsh

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\velmarkoset"

Name "velmarkoset ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Velmarko"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; For every user of the machine: the Start menu entry of all users.
Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "velmarkoset"
    SetOutPath "$INSTDIR"
    File "${DIST}\velmarkoset.exe"
    File "${DIST}\velmarko.exe"
    File "${DIST}\format.vkf"
    SetOutPath "$INSTDIR\examples"
    File "${DIST}\examples\*.vkf"
    File "${DIST}\examples\*.json"
    ; The shortcut's working folder is the one set last: the program's folder.
    SetOutPath "$INSTDIR"
    CreateDirectory "$SMPROGRAMS\Velmarko"
    CreateShortcut "$SMPROGRAMS\Velmarko\velmarkoset.lnk" "$INSTDIR\velmarkoset.exe"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    WriteRegStr HKLM "${KEY}" "DisplayName" "velmarkoset"
    WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${KEY}" "Publisher" "Quillamor"
    WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\velmarkoset.exe"
    WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

; What the installer put there, and nothing else: the documents folder (the working copy, the
; snapshots, the log) and the configuration folder belong to the user.
Section "Uninstall"
    Delete "$INSTDIR\velmarkoset.exe"
    Delete "$INSTDIR\velmarko.exe"
    Delete "$INSTDIR\format.vkf"
    Delete "$INSTDIR\examples\*.vkf"
    Delete "$INSTDIR\examples\*.json"
    RMDir "$INSTDIR\examples"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Velmarko\velmarkoset.lnk"
    RMDir "$SMPROGRAMS\Velmarko"
    DeleteRegKey HKLM "${KEY}"
SectionEnd
