; The Tarvelin installer. makensis is given VERSION, FILE_VERSION (four numbers), STAGE (the
; folder with the files to install), OUTFILE and ICON. "/S" on the command line installs, and
; uninstalls, without asking anything.
Unicode true
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvelin"
; Where the program keeps its settings, under the machine's root or, for a standard user, the
; user's.
!define SETTINGS_KEY "Software\Brantwick\Tarvelin"

Name "Tarvelin ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
; Program Files and the machine's part of the registry belong to administrators.
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES\Tarvelin"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
LicenseData "${STAGE}\LICENSE.txt"
ShowInstDetails show

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey "ProductName" "Tarvelin"
VIAddVersionKey "CompanyName" "Brantwick"
VIAddVersionKey "FileDescription" "Tarvelin ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2026 Brantwick"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Shortcuts for every user of the machine, as the program folder is.
Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Tarvelin"
  SetOutPath "$INSTDIR"
  File "${STAGE}\tarvelin.exe"
  File "${STAGE}\tarvelin-cli.exe"
  File "${STAGE}\tarvelin.txt"
  File "${STAGE}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut starts the program in its user's Documents folder (the variable is expanded as it
  ; starts, for whoever starts it), so that the first pattern is there, not among the program's
  ; own files.
  StrCpy $OUTDIR "%USERPROFILE%\Documents"
  CreateShortcut "$SMPROGRAMS\Tarvelin.lnk" "$INSTDIR\tarvelin.exe" "" "$INSTDIR\tarvelin.exe" 0 \
    SW_SHOWNORMAL "" "Convert the line breaks of text files"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tarvelin"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Brantwick"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarvelin.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; What the installer put there, and nothing else: files a user added to the folder stay, and so
; does the folder with them. The program's own settings go only when the user says so; /S keeps
; them.
Section "Uninstall"
  Delete "$SMPROGRAMS\Tarvelin.lnk"
  Delete "$INSTDIR\tarvelin.exe"
  Delete "$INSTDIR\tarvelin-cli.exe"
  Delete "$INSTDIR\tarvelin.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  MessageBox MB_YESNO|MB_ICONQUESTION \
    "Remove Tarvelin's settings too (the last file pattern, the styles and test mode)?" \
    /SD IDNO IDNO keep_settings
  DeleteRegKey HKLM "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Brantwick"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Brantwick"
keep_settings:
SectionEnd
