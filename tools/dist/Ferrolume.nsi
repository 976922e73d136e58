; The Windows installer: the Ferrolume.vst3 bundle into the 64-bit Common Files VST3 folder, the
; factory presets into the all-users VST3 preset folder, and an uninstaller registered with Windows
; that removes exactly that. Built by tools/dist/make-windows-installer.sh, which passes:
;   VERSION       the product version
;   BUNDLE        the built Ferrolume.vst3 folder
;   PRESETS_NSH   a file of `!insertmacro ${PRESET_ACTION} "NAME.vstpreset"` lines, one per
;                 factory preset
;   PRESETS_DIR   the folder holding those preset files
;   OUTFILE       the installer to write
; Both the installer and the uninstaller run silently with /S.

Unicode true
Target amd64-unicode
ManifestSupportedOS all

!include "MUI2.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Ferrolume"
!define PUBLISHER "Quorvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PUBLISHER} ${PRODUCT}"
!define UNINSTALLER "Uninstall ${PRODUCT}.exe"
!define PRESET_FOLDER "$APPDATA\VST3 Presets\${PUBLISHER}\${PRODUCT}"
!define BUNDLE_TARGET "$COMMONFILES64\VST3\${PRODUCT}.vst3"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
; Where the uninstaller lives; the plug-in and the presets go where hosts look for them.
InstallDir "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT}"
SetCompressor /SOLID lzma
BrandingText "${PUBLISHER} ${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TITLE "${PRODUCT} ${VERSION} by ${PUBLISHER}"
!define MUI_WELCOMEPAGE_TEXT "This installs the ${PRODUCT} VST3 plug-in for every user of this computer:$\r$\n$\r$\n\
  the plug-in, Ferrolume.vst3, into$\r$\n    ${BUNDLE_TARGET}$\r$\n$\r$\n\
  its factory presets into$\r$\n    ${PRESET_FOLDER}$\r$\n$\r$\n\
  and its uninstaller into$\r$\n    $INSTDIR$\r$\n$\r$\n\
  An older copy is replaced. Close your audio programs before you go on."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!macro InstallPreset NAME
    File "${PRESETS_DIR}/${NAME}"
!macroend

!macro RemovePreset NAME
    Delete "${PRESET_FOLDER}\${NAME}"
!macroend

!macro AllUsers
    ; $APPDATA is then ProgramData, and the registry view the 64-bit one.
    SetShellVarContext all
    SetRegView 64
!macroend

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is a 64-bit plug-in: it needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_OK|MB_ICONSTOP "Installing ${PRODUCT} needs administrator rights: run the installer as an administrator." /SD IDOK
        SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
        Quit
    ${EndIf}
    !insertmacro AllUsers
FunctionEnd

Section "${PRODUCT}"
    ; The same or an older version is replaced whole, so that no file of it stays behind.
    RMDir /r "${BUNDLE_TARGET}"
    SetOutPath "$COMMONFILES64\VST3"
    File /r "${BUNDLE}"

    SetOutPath "${PRESET_FOLDER}"
    !define PRESET_ACTION InstallPreset
    !include "${PRESETS_NSH}"
    !undef PRESET_ACTION

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ${GetSize} "${BUNDLE_TARGET}" "/S=0K" $0 $1 $2
    ${GetSize} "${PRESET_FOLDER}" "/M=*.vstpreset /S=0K" $3 $1 $2
    IntOp $0 $0 + $3
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "${BUNDLE_TARGET}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
    !insertmacro AllUsers
FunctionEnd

; Removes what the installer put there and nothing else: a user's own presets stay, and with them
; the folders that hold them.
Section "Uninstall"
    RMDir /r "${BUNDLE_TARGET}"
    !define PRESET_ACTION RemovePreset
    !include "${PRESETS_NSH}"
    !undef PRESET_ACTION
    RMDir "${PRESET_FOLDER}"
    RMDir "$APPDATA\VST3 Presets\${PUBLISHER}"
    RMDir "$APPDATA\VST3 Presets"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${PUBLISHER}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
