/* Reference program: the smallest plain Win32 implementation of the window,
   button and message that hellobutton.exe shows, with the same manifest and
   icon. It doubles as the baseline for start-up and memory measurements, so it
   does no work beyond that. */
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#define _UNICODE
#include <windows.h>
#include <commctrl.h>

#define ID_BUTTON1 100

static HWND g_button;

/* Scales a 120-PPI design value to ppi, rounding to nearest with exact halves
   going to the even neighbour. */
static int scale(int v, int ppi)
{
    int n = v * ppi, q = n / 120, r = n % 120;
    if (2 * r > 120 || (2 * r == 120 && (q & 1)))
        ++q;
    return q;
}

/* The message title is the executable's file name without directory and
   without its last extension. */
static void show_message(HWND owner)
{
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
    WCHAR *name = path, *dot = NULL, *p;
    if (n == 0 || n >= MAX_PATH)
        lstrcpyW(path, L"hellobutton");
    for (p = path; *p; ++p) {
        if (*p == L'\\' || *p == L'/') { name = p + 1; dot = NULL; }
        else if (*p == L'.') dot = p;
    }
    if (dot && dot != name)
        *dot = 0;
    MessageBoxW(owner, L"this is a test named TForm1.Button1Click", name, MB_OK);
}

static LRESULT CALLBACK wndproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wp) == ID_BUTTON1 && HIWORD(wp) == BN_CLICKED)
            show_message(hwnd);
        return 0;
    case DM_GETDEFID: /* Enter in IsDialogMessageW presses Button1 */
        return MAKELRESULT(ID_BUTTON1, DC_HASDEFID);
    case WM_ACTIVATE: /* give the focus back to the button, e.g. after the message */
        if (LOWORD(wp) != WA_INACTIVE) {
            SetFocus(g_button);
            return 0;
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE prev, PWSTR cmd, int show)
{
    WNDCLASSEXW wc = {0};
    NONCLIENTMETRICSW ncm = {0};
    RECT rc;
    HWND hwnd;
    HFONT font = NULL;
    MSG m;
    int ppi;
    const DWORD style = WS_OVERLAPPEDWINDOW;
    HDC dc = GetDC(NULL);
    ncm.cbSize = sizeof ncm;
    (void)prev; (void)cmd;

    /* Visual styles for the button need the common controls loaded. */
    InitCommonControls();
    ppi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(NULL, dc);
    if (ppi <= 0)
        ppi = 96;

    /* The window's icon is the icon group MAINICON in the sizes the system draws it at. */
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = wndproc;
    wc.hInstance = inst;
    wc.hIcon = (HICON)LoadImageW(inst, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                 GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR | LR_SHARED);
    wc.hIconSm = (HICON)LoadImageW(inst, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                   GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED);
    wc.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"TForm1";
    if (!RegisterClassExW(&wc))
        return 1;

    SetRect(&rc, 0, 0, scale(320, ppi), scale(240, ppi));
    AdjustWindowRectEx(&rc, style, FALSE, 0);
    hwnd = CreateWindowExW(0, wc.lpszClassName, L"Form1", style, 0, 0,
                           rc.right - rc.left, rc.bottom - rc.top, NULL, NULL, inst, NULL);
    if (!hwnd)
        return 1;
    g_button = CreateWindowExW(0, L"Button", L"Button1",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                               scale(110, ppi), scale(93, ppi), scale(94, ppi), scale(31, ppi),
                               hwnd, (HMENU)(INT_PTR)ID_BUTTON1, inst, NULL);
    if (!g_button)
        return 1;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
        font = CreateFontIndirectW(&ncm.lfMessageFont);
    if (font)
        SendMessageW(g_button, WM_SETFONT, (WPARAM)font, FALSE);

    ShowWindow(hwnd, show);
    SetFocus(g_button);

    while (GetMessageW(&m, NULL, 0, 0) > 0) {
        if (!IsDialogMessageW(hwnd, &m)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    if (font)
        DeleteObject(font);
    return (int)m.wParam;
}
