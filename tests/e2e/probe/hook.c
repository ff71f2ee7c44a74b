/* e2eprobehook.dll: runs inside the process under test, for two things.

   Fonts: while e2eprobe asks for a control's font. GDI handles belong to their process, so the font
   that WM_GETFONT returns can only be described (GetObject) from inside the
   process that owns it; under Wine WM_GETFONT does not even answer across
   processes. e2eprobe installs this module's WH_CALLWNDPROC hook on the
   target thread and sends it the registered message "e2eprobe.font" with the
   control in wParam and a request number in lParam; the hook answers through
   the shared memory section "Local\e2eprobe.font.<request>".

   Refused windows: e2eprobe "refuse" installs this module's WH_CBT hook for the whole
   desktop, so that the system refuses to create the windows that the section
   "Local\e2eprobe.refuse" names, the way it refuses them when the desktop runs out of
   handles; the program under test must then fail visibly instead of hanging. */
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

static int class_is(HWND window, const WCHAR *name)
{
    WCHAR actual[64];
    return window && GetClassNameW(window, actual, 64) > 0 && _wcsicmp(actual, name) == 0;
}

/* Whether the refusal in `r` covers this window, counting it off if it does. */
static int take_refusal(struct e2eprobe_refusal *r, HWND window, const CREATESTRUCTW *cs)
{
    LONG left;
    if (!r->class_name[0] || !class_is(window, r->class_name))
        return 0;
    if (r->parent_class[0] && !(cs && class_is(cs->hwndParent, r->parent_class)))
        return 0;
    left = r->remaining;
    if (left == 0 || (left > 0 && InterlockedCompareExchange(&r->remaining, left - 1, left) != left))
        return 0;
    InterlockedIncrement(&r->refused);
    return 1;
}

__declspec(dllexport) LRESULT CALLBACK e2eprobe_cbt(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_CREATEWND) {
        int refuse = 0;
        HANDLE map = OpenFileMappingW(FILE_MAP_WRITE, FALSE, E2EPROBE_REFUSAL_SECTION);
        if (map) {
            struct e2eprobe_refusal *r = MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, sizeof *r);
            if (r) {
                const CBT_CREATEWNDW *create = (const CBT_CREATEWNDW *)lp;
                refuse = take_refusal(r, (HWND)wp, create ? create->lpcs : NULL);
                UnmapViewOfFile(r);
            }
            CloseHandle(map);
        }
        /* A non-zero answer to HCBT_CREATEWND makes CreateWindowEx fail. */
        if (refuse)
            return 1;
    }
    return CallNextHookEx(NULL, code, wp, lp);
}
