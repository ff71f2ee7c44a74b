/* e2eprobehook.dll: runs inside the process under test while e2eprobe asks
   for a control's font. GDI handles belong to their process, so the font
   that WM_GETFONT returns can only be described (GetObject) from inside the
   process that owns it; under Wine WM_GETFONT does not even answer across
   processes. e2eprobe installs this module's WH_CALLWNDPROC hook on the
   target thread and sends it the registered message "e2eprobe.font" with the
   control in wParam and a request number in lParam; the hook answers through
   the shared memory section "Local\e2eprobe.font.<request>". */
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#define _UNICODE
#include <windows.h>
#include <wchar.h>

#include "hook_shared.h"

__declspec(dllexport) LRESULT CALLBACK e2eprobe_callwndproc(int code, WPARAM wp, LPARAM lp)
{
    const CWPSTRUCT *c = (const CWPSTRUCT *)lp;
    if (code == HC_ACTION && c && c->message == RegisterWindowMessageW(E2EPROBE_FONT_MESSAGE)) {
        WCHAR name[64];
        HANDLE map;
        swprintf(name, 64, E2EPROBE_FONT_SECTION L"%lu", (unsigned long)c->lParam);
        map = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name);
        if (map) {
            struct e2eprobe_font_answer *a = MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, sizeof *a);
            if (a) {
                HWND ctl = (HWND)c->wParam;
                HFONT f = (HFONT)SendMessageW(ctl, WM_GETFONT, 0, 0);
                a->handle = (unsigned long long)(ULONG_PTR)f;
                a->is_stock_system = !f || f == (HFONT)GetStockObject(SYSTEM_FONT);
                a->described = f && GetObjectW(f, sizeof a->font, &a->font) == sizeof a->font;
                a->answered = 1;
                UnmapViewOfFile(a);
            }
            CloseHandle(map);
        }
    }
    return CallNextHookEx(NULL, code, wp, lp);
}
