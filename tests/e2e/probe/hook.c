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
#include <string.h>
#include <wchar.h>

#include "hook_shared.h"

/* The 32-bit pixels of an icon's colour bitmap; returns the width, 0 if unreadable. */
static int icon_pixels(HICON icon, DWORD *pixels, int max_pixels)
{
    ICONINFO info;
    BITMAP bm;
    BITMAPINFO bi;
    HDC dc;
    int width = 0;
    if (!icon || !GetIconInfo(icon, &info))
        return 0;
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bm, &bm) == sizeof bm &&
        bm.bmWidth * bm.bmHeight <= max_pixels) {
        ZeroMemory(&bi, sizeof bi);
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = bm.bmWidth;
        bi.bmiHeader.biHeight = -bm.bmHeight;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        dc = GetDC(NULL);
        if (GetDIBits(dc, info.hbmColor, 0, bm.bmHeight, pixels, &bi, DIB_RGB_COLORS) == bm.bmHeight)
            width = bm.bmWidth;
        ReleaseDC(NULL, dc);
    }
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return width;
}

/* Whether `icon` shows the same pixels as MAINICON loaded at its size. */
static int same_as_mainicon(HICON icon, int *size, int *found)
{
    static DWORD shown[256 * 256], loaded[256 * 256];
    int width = icon_pixels(icon, shown, 256 * 256), same = 0;
    HICON own;
    *size = width;
    if (!width)
        return 0;
    own = (HICON)LoadImageW(GetModuleHandleW(NULL), L"MAINICON", IMAGE_ICON, width, width, LR_DEFAULTCOLOR);
    if (own) {
        *found = 1;
        same = icon_pixels(own, loaded, 256 * 256) == width &&
               memcmp(shown, loaded, (size_t)width * width * sizeof(DWORD)) == 0;
        DestroyIcon(own);
    }
    return same;
}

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
                if (GetAncestor(ctl, GA_ROOT) == ctl) {
                    a->is_top_level = 1;
                    a->big_matches = same_as_mainicon((HICON)GetClassLongPtrW(ctl, GCLP_HICON), &a->big_size,
                                                      &a->mainicon_found);
                    a->small_matches = same_as_mainicon((HICON)GetClassLongPtrW(ctl, GCLP_HICONSM), &a->small_size,
                                                        &a->mainicon_found);
                }
                a->answered = 1;
                UnmapViewOfFile(a);
            }
            CloseHandle(map);
        }
    }
    return CallNextHookEx(NULL, code, wp, lp);
}
