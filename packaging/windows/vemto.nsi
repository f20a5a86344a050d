; The Windows installer of Vemto, in Chinese: a per-user install (no administrator) into
; %LOCALAPPDATA%\Programs\Vemto with a Start menu entry, an optional desktop shortcut and an
; uninstaller listed in Apps & features (under HKCU). The programs keep their database per user
; in %LOCALAPPDATA%\Vemto (made on first start); uninstalling keeps it unless the user ticks its
; removal. Built by scripts/windows:
;   makensis -DVERSION=5.1.1 -DPROGRAMS=<folder of the .exe files> -DICON=<.ico> -DOUTFILE=<setup.exe>
Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define PRODUCT "维莫助手 Vemto"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vemto"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vemto"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "CompanyName" "Vemto"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Vemto"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\vemto.exe"
!define MUI_FINISHPAGE_RUN_TEXT "启动 ${PRODUCT}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

Section "${PRODUCT}（必需）" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "${PROGRAMS}/vemto.exe"
    File "${PROGRAMS}/vemto-cli.exe"
    File "${PROGRAMS}/vemto-initdb.exe"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\vemto.exe"

    ; Apps & features. InstallLocation also tells the programs that they are installed, so they
    ; keep their database in the user's folder instead of beside themselves.
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vemto.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Vemto"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "桌面快捷方式" SecDesktop
    CreateShortcut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\vemto.exe"
SectionEnd

Section "un.${PRODUCT}（必需）" SecUnProgram
    SectionIn RO
    Delete "$INSTDIR\vemto.exe"
    Delete "$INSTDIR\vemto-cli.exe"
    Delete "$INSTDIR\vemto-initdb.exe"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$DESKTOP\${PRODUCT}.lnk"
    ; The log-on entry that the option "开机自动启动" writes would start a program that is gone.
    DeleteRegValue HKCU "${RUN_KEY}" "Vemto"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Off unless ticked: the accounts, offers, plans and history stay for a later install.
Section /o "un.同时删除数据（账号、商品信息、计划时间和运行记录）" SecUnData
    RMDir /r "$LOCALAPPDATA\Vemto"
SectionEnd
