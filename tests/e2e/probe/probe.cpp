// e2eprobe: a Windows-side inspector for the end-to-end suite. It runs under
// Wine next to the program under test and answers in JSON on stdout.
//
//   e2eprobe windows [PID] [fonts]  visible top-level windows (of PID, or all),
//                                   with each child's font if asked
//   e2eprobe count PID              all windows of PID, hidden ones included,
//                                   and the classes of its top-level ones
//   e2eprobe close HWND             post WM_CLOSE
//   e2eprobe sysclose HWND          post WM_SYSCOMMAND SC_CLOSE
//   e2eprobe cancelsession HWND     ask HWND whether the session may end
//                                   (WM_QUERYENDSESSION), then tell it the end
//                                   was cancelled (WM_ENDSESSION, FALSE); answers
//                                   what it said to the question
//   e2eprobe mem PID                working set, peak working set, GUI resources
//   e2eprobe idle PID [MS]          wait until PID is first input-idle
//   e2eprobe sync HWND              return once HWND's thread answers WM_NULL
//   e2eprobe closebox HWND          screen point of HWND's close box (WM_NCHITTEST)
//   e2eprobe colorscheme light|dark set the user's light or dark choice for programs
//                                   (AppsUseLightTheme) and announce it to every
//                                   top-level window (WM_SETTINGCHANGE
//                                   "ImmersiveColorSet"), as the system's settings do
//   e2eprobe dpi                    LOGPIXELSX as a new process reads it, the
//                                   non-client metrics' message font and the
//                                   face colour (COLOR_BTNFACE)
//   e2eprobe refuse CLASS [PARENT_CLASS] [COUNT]
//                                   from now on the system refuses to create
//                                   windows of CLASS (children of PARENT_CLASS
//                                   only, if given; "-" for any parent), COUNT
//                                   times or always; replaces an earlier refusal
//   e2eprobe refuse off             stop refusing; answers how many were refused
//   e2eprobe run EXE [ARG...]       start EXE (any file name, extension or not),
//                                   print its pid once it is input-idle, then
//                                   its exit code when it ends
//   e2eprobe serve                  read the commands above (without "run"),
//                                   one per line, and answer each with one line
//                                   ("refuse" only makes sense here: a refusal
//                                   ends with the probe)
//
// Every answer is one line of JSON. Failures answer {"error": "..."} naming
// the command and the argument at fault, and set exit code 2 in one-shot use.
#define WIN32_LEAN_AND_MEAN
#define UNICODE
#define _UNICODE
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include "hook_shared.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- JSON output
std::string utf8(const wchar_t *s, int len = -1)
{
    if (!s)
        return {};
    if (len < 0)
        len = static_cast<int>(wcslen(s));
    if (len == 0)
        return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, s, len, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, len, out.data(), n, nullptr, nullptr);
    return out;
}

std::string quote(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string quote(const std::wstring &s) { return quote(utf8(s.c_str(), static_cast<int>(s.size()))); }

// Builds one JSON object field by field.
class Obj {
public:
    Obj &raw(const char *k, const std::string &v)
    {
        s_ += (s_.empty() ? "{" : ",") + quote(std::string(k)) + ":" + v;
        return *this;
    }
    Obj &str(const char *k, const std::wstring &v) { return raw(k, quote(v)); }
    Obj &str(const char *k, const std::string &v) { return raw(k, quote(v)); }
    Obj &num(const char *k, long long v) { return raw(k, std::to_string(v)); }
    Obj &unum(const char *k, unsigned long long v) { return raw(k, std::to_string(v)); }
    Obj &boolean(const char *k, bool v) { return raw(k, v ? "true" : "false"); }
    Obj &null(const char *k) { return raw(k, "null"); }
    Obj &rect(const char *k, const RECT &r)
    {
        return raw(k, "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                          std::to_string(r.right) + "," + std::to_string(r.bottom) + "]");
    }
    std::string done() const { return s_.empty() ? "{}" : s_ + "}"; }

private:
    std::string s_;
};

std::string error_json(const std::string &what)
{
    return Obj().str("error", what).done();
}

unsigned long long handle_value(HWND h) { return reinterpret_cast<unsigned long long>(h); }

// ------------------------------------------------------------ window details
const UINT kTimeoutMs = 2000;  // a hung target must not hang the probe

std::wstring class_of(HWND h)
{
    wchar_t buf[256];
    int n = GetClassNameW(h, buf, 256);
    return std::wstring(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

// The window text as the window itself reports it (WM_GETTEXT), with the
// stored caption as a fallback when the window does not answer in time.
std::wstring text_of(HWND h)
{
    DWORD_PTR len = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &len)) {
        wchar_t buf[1024];
        int n = InternalGetWindowText(h, buf, 1024);
        return std::wstring(buf, n > 0 ? static_cast<size_t>(n) : 0);
    }
    std::vector<wchar_t> buf(len + 1, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()),
                             SMTO_ABORTIFHUNG, kTimeoutMs, &got))
        return {};
    return std::wstring(buf.data(), got < buf.size() ? got : buf.size() - 1);
}

RECT client_on_screen(HWND h)
{
    RECT r{};
    GetClientRect(h, &r);
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// e2eprobehook.dll beside this executable; empty if the probe's own path is unknown.
std::wstring hook_dll_path()
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::wstring dll(path, n);
    size_t slash = dll.find_last_of(L"\\/");
    return dll.substr(0, slash == std::wstring::npos ? 0 : slash + 1) + L"e2eprobehook.dll";
}

// The font a control draws with, described from inside the process that owns
// it (see hook.c): GDI handles belong to their process, and under Wine
// WM_GETFONT does not answer across processes at all. A NULL font means the
// control draws with the System font.
class FontAsker {
public:
    explicit FontAsker(DWORD tid)
    {
        std::wstring dll = hook_dll_path();
        if (dll.empty()) {
            why_ = "cannot find the probe's own path";
            return;
        }
        mod_ = LoadLibraryW(dll.c_str());
        if (!mod_) {
            why_ = "cannot load " + utf8(dll.c_str()) + ", error " + std::to_string(GetLastError());
            return;
        }
        auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void *>(GetProcAddress(mod_, E2EPROBE_HOOK_PROC)));
        hook_ = proc ? SetWindowsHookExW(WH_CALLWNDPROC, proc, mod_, tid) : nullptr;
        if (!hook_)
            why_ = "cannot hook thread " + std::to_string(tid) + ", error " + std::to_string(GetLastError());
        msg_ = RegisterWindowMessageW(E2EPROBE_FONT_MESSAGE);
    }
    ~FontAsker()
    {
        if (hook_)
            UnhookWindowsHookEx(hook_);
        if (mod_)
            FreeLibrary(mod_);
    }
    FontAsker(const FontAsker &) = delete;
    FontAsker &operator=(const FontAsker &) = delete;

    std::string ask(HWND ctl)
    {
        if (!hook_)
            return Obj().boolean("answered", false).str("why", why_).done();
        static unsigned long counter = 0;
        unsigned long id = (GetCurrentProcessId() << 12) ^ ++counter;
        wchar_t name[64];
        swprintf(name, 64, E2EPROBE_FONT_SECTION L"%lu", id);
        HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(e2eprobe_font_answer), name);
        if (!map)
            return Obj().boolean("answered", false).str("why", std::string("cannot create the answer section")).done();
        auto *a = static_cast<e2eprobe_font_answer *>(
            MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(e2eprobe_font_answer)));
        Obj o;
        DWORD_PTR ignored = 0;
        if (!a) {
            o.boolean("answered", false).str("why", std::string("cannot map the answer section"));
        } else if (!SendMessageTimeoutW(ctl, msg_, reinterpret_cast<WPARAM>(ctl), id, SMTO_ABORTIFHUNG, kTimeoutMs,
                                        &ignored) || !a->answered) {
            o.boolean("answered", false).str("why", std::string("the control's thread did not answer"));
        } else {
            o.boolean("answered", true).unum("handle", a->handle).boolean("system_font", a->is_stock_system != 0);
            if (a->is_top_level)
                o.raw("icons", Obj()
                                   .boolean("mainicon_found", a->mainicon_found != 0)
                                   .num("big_size", a->big_size)
                                   .boolean("big_is_mainicon", a->big_matches != 0)
                                   .num("small_size", a->small_size)
                                   .boolean("small_is_mainicon", a->small_matches != 0)
                                   .done());
            if (a->described)
                o.str("face", std::wstring(a->font.lfFaceName))
                    .num("height", a->font.lfHeight)
                    .num("weight", a->font.lfWeight);
            else
                o.null("face").null("height").null("weight");
        }
        if (a)
            UnmapViewOfFile(a);
        CloseHandle(map);
        return o.done();
    }

private:
    HMODULE mod_ = nullptr;
    HHOOK hook_ = nullptr;
    UINT msg_ = 0;
    std::string why_;
};

struct FocusInfo {
    HWND focus = nullptr;
    HWND active = nullptr;
};

FocusInfo focus_of_thread(DWORD tid)
{
    GUITHREADINFO gi{};
    gi.cbSize = sizeof gi;
    FocusInfo fi;
    if (GetGUIThreadInfo(tid, &gi)) {
        fi.focus = gi.hwndFocus;
        fi.active = gi.hwndActive;
    }
    return fi;
}

std::string child_json(HWND c, HWND top, const FocusInfo &fi, FontAsker *fonts)
{
    HWND parent = GetParent(c);
    RECT r{};
    GetWindowRect(c, &r);
    RECT rel = r;
    MapWindowPoints(nullptr, parent ? parent : top, reinterpret_cast<POINT *>(&rel), 2);
    std::wstring cls = class_of(c);
    LONG style = GetWindowLongW(c, GWL_STYLE);
    Obj o;
    o.unum("hwnd", handle_value(c))
        .unum("parent", handle_value(parent))
        .str("class", cls)
        .num("id", GetDlgCtrlID(c))
        .str("text", text_of(c))
        .unum("style", static_cast<DWORD>(style))
        .unum("exstyle", static_cast<DWORD>(GetWindowLongW(c, GWL_EXSTYLE)))
        .rect("rect", r)
        .rect("rect_in_parent", rel)
        .boolean("visible", IsWindowVisible(c) != 0)
        .boolean("enabled", IsWindowEnabled(c) != 0)
        .boolean("focused", fi.focus == c)
        .boolean("tabstop", (style & WS_TABSTOP) != 0);
    if (_wcsicmp(cls.c_str(), L"Static") == 0) {
        // An icon or bitmap shown by a Static control.
        DWORD_PTR img = 0;
        SendMessageTimeoutW(c, STM_GETIMAGE, IMAGE_ICON, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &img);
        if (!img)
            SendMessageTimeoutW(c, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &img);
        if (!img)
            SendMessageTimeoutW(c, STM_GETIMAGE, IMAGE_BITMAP, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &img);
        o.boolean("has_image", img != 0).num("static_type", style & SS_TYPEMASK);
    } else if (_wcsicmp(cls.c_str(), L"Button") == 0) {
        DWORD_PTR code = 0;
        SendMessageTimeoutW(c, WM_GETDLGCODE, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &code);
        // The check state the window itself holds (BST_UNCHECKED 0, BST_CHECKED 1), what a
        // check box shows; a push button answers 0.
        DWORD_PTR check = 0;
        SendMessageTimeoutW(c, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &check);
        o.num("button_type", style & BS_TYPEMASK)
            .boolean("default", (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON || (code & DLGC_DEFPUSHBUTTON))
            .num("checked", static_cast<int>(check));
    }
    if (fonts)
        o.raw("font", fonts->ask(c));
    return o.done();
}

std::string window_json(HWND h, bool with_fonts)
{
    DWORD pid = 0;
    DWORD tid = GetWindowThreadProcessId(h, &pid);
    FocusInfo fi = focus_of_thread(tid);
    std::unique_ptr<FontAsker> fonts;
    if (with_fonts)
        fonts = std::make_unique<FontAsker>(tid);
    RECT r{};
    GetWindowRect(h, &r);
    std::string children = "[";
    struct Ctx {
        HWND top;
        const FocusInfo *fi;
        FontAsker *fonts;
        std::string *out;
    } ctx{h, &fi, fonts.get(), &children};
    EnumChildWindows(
        h,
        [](HWND c, LPARAM lp) -> BOOL {
            auto *x = reinterpret_cast<Ctx *>(lp);
            if (x->out->size() > 1)
                *x->out += ",";
            *x->out += child_json(c, x->top, *x->fi, x->fonts);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    children += "]";
    DWORD_PTR defid = 0;
    bool has_defid = false;
    if (class_of(h) == L"#32770" &&
        SendMessageTimeoutW(h, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &defid))
        has_defid = HIWORD(defid) == DC_HASDEFID;
    Obj o;
    if (fonts)
        o.raw("font", fonts->ask(h));
    o.unum("hwnd", handle_value(h))
        .num("pid", pid)
        .num("tid", tid)
        .str("class", class_of(h))
        .str("title", text_of(h))
        .rect("rect", r)
        .rect("client", client_on_screen(h))
        .boolean("enabled", IsWindowEnabled(h) != 0)
        .boolean("visible", IsWindowVisible(h) != 0)
        .boolean("maximized", IsZoomed(h) != 0)
        .unum("owner", handle_value(GetWindow(h, GW_OWNER)))
        .unum("style", static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)))
        .unum("exstyle", static_cast<DWORD>(GetWindowLongW(h, GWL_EXSTYLE)))
        .boolean("active", fi.active == h)
        .boolean("foreground", GetForegroundWindow() == h)
        .unum("focus", handle_value(fi.focus));
    if (has_defid)
        o.num("default_id", LOWORD(defid));
    else
        o.null("default_id");
    o.raw("children", children);
    return o.done();
}

// ------------------------------------------------------------------ commands
bool parse_number(const std::string &s, unsigned long long &out)
{
    if (s.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    out = strtoull(s.c_str(), &end, 0);
    return errno == 0 && end && *end == '\0';
}

bool parse_pid(const std::string &s, DWORD &pid)
{
    unsigned long long v = 0;
    if (!parse_number(s, v) || v == 0 || v > 0xFFFFFFFFull)
        return false;
    pid = static_cast<DWORD>(v);
    return true;
}

bool parse_hwnd(const std::string &s, HWND &h)
{
    unsigned long long v = 0;
    if (!parse_number(s, v) || v == 0)
        return false;
    h = reinterpret_cast<HWND>(static_cast<uintptr_t>(v));
    return IsWindow(h) != 0;
}

std::string cmd_windows(const std::vector<std::string> &args)
{
    DWORD want = 0;
    bool with_fonts = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "fonts")
            with_fonts = true;
        else if (args[i] != "all" && !parse_pid(args[i], want))
            return error_json("windows: not a process id: " + args[i]);
    }
    std::vector<HWND> tops;
    struct Ctx {
        DWORD want;
        std::vector<HWND> *tops;
    } ctx{want, &tops};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto *x = reinterpret_cast<Ctx *>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (IsWindowVisible(h) && (!x->want || pid == x->want))
                x->tops->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    std::string out = "[";
    for (HWND h : tops) {
        if (!IsWindow(h))  // gone while we looked
            continue;
        if (out.size() > 1)
            out += ",";
        out += window_json(h, with_fonts);
    }
    return out + "]";
}

// Counts every window the process owns, hidden ones and children included: a
// window left behind per click shows here even where GetGuiResources is 0.
std::string cmd_count(const std::vector<std::string> &args)
{
    DWORD pid = 0;
    if (args.size() != 2 || !parse_pid(args[1], pid))
        return error_json("count: expected a process id");
    struct Ctx {
        DWORD pid;
        long top = 0, visible_top = 0, all = 0;
        std::string classes = "[";
    } ctx{pid};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto *x = reinterpret_cast<Ctx *>(lp);
            DWORD p = 0;
            GetWindowThreadProcessId(h, &p);
            if (p != x->pid)
                return TRUE;
            ++x->top;
            ++x->all;
            x->classes += (x->classes.size() > 1 ? "," : "") + quote(class_of(h));
            if (IsWindowVisible(h))
                ++x->visible_top;
            EnumChildWindows(
                h,
                [](HWND, LPARAM lp2) -> BOOL {
                    ++reinterpret_cast<Ctx *>(lp2)->all;
                    return TRUE;
                },
                lp);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    return Obj().num("pid", pid).num("top_level", ctx.top).num("visible_top_level", ctx.visible_top)
        .num("all", ctx.all).raw("top_level_classes", ctx.classes + "]").done();
}

std::string cmd_post(const std::vector<std::string> &args, UINT msg, WPARAM wp, const char *name)
{
    HWND h = nullptr;
    if (args.size() != 2 || !parse_hwnd(args[1], h))
        return error_json(std::string(name) + ": not a window: " + (args.size() > 1 ? args[1] : "(none)"));
    if (!PostMessageW(h, msg, wp, 0))
        return error_json(std::string(name) + ": PostMessage failed, error " + std::to_string(GetLastError()));
    return Obj().str("posted", std::string(name)).unum("hwnd", handle_value(h)).done();
}

// What a logoff that another program cancels sends a window.
std::string cmd_cancel_session(const std::vector<std::string> &args)
{
    HWND h = nullptr;
    if (args.size() != 2 || !parse_hwnd(args[1], h))
        return error_json("cancelsession: not a window: " + (args.size() > 1 ? args[1] : std::string("(none)")));
    DWORD_PTR may_end = 0;
    if (!SendMessageTimeoutW(h, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &may_end))
        return error_json("cancelsession: WM_QUERYENDSESSION got no answer, error " + std::to_string(GetLastError()));
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(h, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &ignored))
        return error_json("cancelsession: WM_ENDSESSION got no answer, error " + std::to_string(GetLastError()));
    return Obj().boolean("may_end", may_end != 0).done();
}

// The user's choice between light and dark for programs, as Windows' settings make it:
// the value in the user's Personalize key, then the announcement every top-level window
// gets. Answers whether the announcement reached every window (none hung).
std::string cmd_color_scheme(const std::vector<std::string> &args)
{
    if (args.size() != 2 || (args[1] != "light" && args[1] != "dark"))
        return error_json("colorscheme: expected light or dark");
    const DWORD light = args[1] == "light" ? 1 : 0;
    const LSTATUS status =
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                        L"AppsUseLightTheme", REG_DWORD, &light, sizeof light);
    if (status != ERROR_SUCCESS)
        return error_json("colorscheme: RegSetKeyValue failed, error " + std::to_string(status));
    DWORD_PTR ignored = 0;
    const bool reached = SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                                             reinterpret_cast<LPARAM>(L"ImmersiveColorSet"), SMTO_ABORTIFHUNG,
                                             kTimeoutMs, &ignored) != 0;
    return Obj().unum("apps_use_light_theme", light).boolean("announced", reached).done();
}

// Live entries of the process's GDI handle table, read from its memory. Wine
// keeps the table at PEB->GdiSharedHandleTable as 0x10000 entries of 24 bytes
// whose Type byte is zero when free; GetGuiResources there always answers 0.
long long gdi_table_count(HANDLE proc)
{
    PROCESS_BASIC_INFORMATION pbi{};
    ULONG got = 0;
    using QueryFn = NTSTATUS(WINAPI *)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    if (!query || query(proc, ProcessBasicInformation, &pbi, sizeof pbi, &got) != 0 || !pbi.PebBaseAddress)
        return -1;
    ULONG_PTR table = 0;
    SIZE_T n = 0;
    const size_t kTableOffset = 0xF8;  // PEB64::GdiSharedHandleTable
    if (!ReadProcessMemory(proc, reinterpret_cast<const char *>(pbi.PebBaseAddress) + kTableOffset, &table,
                           sizeof table, &n) || !table)
        return -1;
    const size_t kEntries = 0x10000, kEntrySize = 24, kTypeOffset = 14;
    std::vector<unsigned char> buf(kEntries * kEntrySize);
    if (!ReadProcessMemory(proc, reinterpret_cast<const void *>(table), buf.data(), buf.size(), &n) ||
        n != buf.size())
        return -1;
    long long live = 0;
    for (size_t i = 0; i < kEntries; ++i)
        if (buf[i * kEntrySize + kTypeOffset] != 0)
            ++live;
    return live;
}

std::string cmd_mem(const std::vector<std::string> &args)
{
    DWORD pid = 0;
    if (args.size() != 2 || !parse_pid(args[1], pid))
        return error_json("mem: expected a process id");
    HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!p)
        return error_json("mem: cannot open process " + std::to_string(pid) + ", error " +
                          std::to_string(GetLastError()));
    // The handle table is read first. Reading its 1.5 MiB from another process makes the
    // pages the program has never touched resident, and they count in its working set
    // from then on: a working set read before the first reading of the table would be
    // smaller than every later one by that much, a growth of the probe's own making.
    long long table = gdi_table_count(p);
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    BOOL ok = GetProcessMemoryInfo(p, &pmc, sizeof pmc);
    DWORD user = GetGuiResources(p, GR_USEROBJECTS);
    DWORD gdi = GetGuiResources(p, GR_GDIOBJECTS);
    DWORD code = 0;
    GetExitCodeProcess(p, &code);
    CloseHandle(p);
    if (!ok)
        return error_json("mem: GetProcessMemoryInfo failed for process " + std::to_string(pid));
    Obj o;
    o.num("pid", pid)
        .unum("working_set", pmc.WorkingSetSize)
        .unum("peak_working_set", pmc.PeakWorkingSetSize)
        .unum("pagefile", pmc.PagefileUsage)
        .num("user_objects", user)
        .num("gdi_objects", gdi)
        .boolean("running", code == STILL_ACTIVE);
    if (table >= 0)
        o.num("gdi_table_live", table);
    else
        o.null("gdi_table_live");
    return o.done();
}

// Waits until the process first waits for input with its windows shown.
std::string cmd_idle(const std::vector<std::string> &args)
{
    DWORD pid = 0;
    unsigned long long ms = 10000;
    if (args.size() < 2 || args.size() > 3 || !parse_pid(args[1], pid) ||
        (args.size() == 3 && !parse_number(args[2], ms)))
        return error_json("idle: expected a process id and an optional timeout in ms");
    HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (!p)
        return error_json("idle: cannot open process " + std::to_string(pid));
    DWORD r = WaitForInputIdle(p, static_cast<DWORD>(ms));
    CloseHandle(p);
    return Obj().num("pid", pid).boolean("idle", r == 0).done();
}

// Returns once the window's thread has handled everything sent to it before.
std::string cmd_sync(const std::vector<std::string> &args)
{
    HWND h = nullptr;
    if (args.size() != 2 || !parse_hwnd(args[1], h))
        return error_json("sync: not a window: " + (args.size() > 1 ? args[1] : std::string("(none)")));
    DWORD_PTR r = 0;
    bool ok = SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &r) != 0;
    return Obj().unum("hwnd", handle_value(h)).boolean("answered", ok).done();
}

// Finds the close box of a window's title bar the way the window itself sees
// it: the points where WM_NCHITTEST answers HTCLOSE. The first such point from
// the top right (column by column from the right edge, each from the top),
// then the box's extent along that point's row and the box's middle column:
// some hundred questions, each a round trip to the window's thread, where
// asking every other point of the corner would take thousands.
std::string cmd_closebox(const std::vector<std::string> &args)
{
    HWND h = nullptr;
    if (args.size() != 2 || !parse_hwnd(args[1], h))
        return error_json("closebox: not a window: " + (args.size() > 1 ? args[1] : std::string("(none)")));
    RECT r{};
    GetWindowRect(h, &r);
    bool hung = false;
    auto close_at = [&](LONG x, LONG y) {
        DWORD_PTR hit = 0;
        if (hung || !SendMessageTimeoutW(h, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, kTimeoutMs, &hit)) {
            hung = true;
            return false;
        }
        return hit == HTCLOSE;
    };
    const LONG kStep = 2;
    RECT box{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (LONG x = r.right - 1; x >= r.left && x > r.right - 200 && box.left == LONG_MAX && !hung; x -= kStep) {
        for (LONG y = r.top; y < r.bottom && y < r.top + 100 && !hung; y += kStep) {
            if (close_at(x, y)) {
                box = RECT{x, y, x, y};
                break;
            }
        }
    }
    if (!hung && box.left != LONG_MAX) {
        while (box.left - 1 >= r.left && close_at(box.left - 1, box.top))
            --box.left;
        while (box.right + 1 < r.right && close_at(box.right + 1, box.top))
            ++box.right;
        const LONG middle = (box.left + box.right) / 2;
        const LONG row = box.top;
        while (box.top - 1 >= r.top && close_at(middle, box.top - 1))
            --box.top;
        box.bottom = row;
        while (box.bottom + 1 < r.bottom && close_at(middle, box.bottom + 1))
            ++box.bottom;
    }
    if (hung)
        return error_json("closebox: the window does not answer WM_NCHITTEST");
    if (box.left == LONG_MAX)
        return error_json("closebox: the window has no close box");
    return Obj().unum("hwnd", handle_value(h)).rect("box", box)
        .num("x", (box.left + box.right) / 2).num("y", (box.top + box.bottom) / 2).done();
}

// The resolution a newly started process reads (LogPixels), the message font
// of the non-client metrics at that resolution (this process is system DPI
// aware) and the desktop's face colour, which dialogs and forms are painted in.
std::string cmd_dpi()
{
    HDC dc = GetDC(nullptr);
    int ppi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    Obj o;
    o.num("ppi", ppi);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    o.raw("face_color", "[" + std::to_string(GetRValue(face)) + "," + std::to_string(GetGValue(face)) + "," +
                            std::to_string(GetBValue(face)) + "]");
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
        o.raw("message_font", Obj().str("face", std::wstring(ncm.lfMessageFont.lfFaceName))
                                  .num("height", ncm.lfMessageFont.lfHeight)
                                  .num("weight", ncm.lfMessageFont.lfWeight)
                                  .done());
    else
        o.null("message_font");
    return o.done();
}

// The WH_CBT hook of hook.c, installed for the whole desktop while a refusal is
// set, with the section that tells it what to refuse.
class Refusal {
public:
    ~Refusal() { stop(); }

    std::string start(const std::wstring &cls, const std::wstring &parent, LONG count)
    {
        stop();
        map_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(e2eprobe_refusal),
                                  E2EPROBE_REFUSAL_SECTION);
        if (!map_)
            return fail("cannot create the refusal section", GetLastError());
        r_ = static_cast<e2eprobe_refusal *>(MapViewOfFile(map_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(e2eprobe_refusal)));
        if (!r_)
            return fail("cannot map the refusal section", GetLastError());
        ZeroMemory(r_, sizeof *r_);
        wcsncpy(r_->class_name, cls.c_str(), 63);
        wcsncpy(r_->parent_class, parent.c_str(), 63);
        r_->remaining = count;
        mod_ = LoadLibraryW(hook_dll_path().c_str());
        if (!mod_)
            return fail("cannot load e2eprobehook.dll", GetLastError());
        auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void *>(GetProcAddress(mod_, E2EPROBE_CBT_PROC)));
        hook_ = proc ? SetWindowsHookExW(WH_CBT, proc, mod_, 0) : nullptr;
        if (!hook_)
            return fail("cannot install the WH_CBT hook", GetLastError());
        return Obj().boolean("refusing", true).str("class", cls).str("parent", parent).num("count", count).done();
    }

    // Stops refusing; the number of windows refused, or -1 if none was being refused.
    long stop()
    {
        if (hook_)
            UnhookWindowsHookEx(hook_);
        long refused = r_ ? r_->refused : -1;
        if (r_)
            UnmapViewOfFile(r_);
        if (map_)
            CloseHandle(map_);
        if (mod_)
            FreeLibrary(mod_);
        hook_ = nullptr;
        r_ = nullptr;
        map_ = nullptr;
        mod_ = nullptr;
        return refused;
    }

private:
    std::string fail(const char *what, DWORD code)
    {
        stop();
        return error_json(std::string("refuse: ") + what + ", error " + std::to_string(code));
    }

    HANDLE map_ = nullptr;
    e2eprobe_refusal *r_ = nullptr;
    HMODULE mod_ = nullptr;
    HHOOK hook_ = nullptr;
};

Refusal g_refusal;

std::string cmd_refuse(const std::vector<std::string> &args)
{
    if (args.size() == 2 && args[1] == "off") {
        long refused = g_refusal.stop();
        if (refused < 0)
            return error_json("refuse off: nothing was being refused");
        return Obj().boolean("refusing", false).num("refused", refused).done();
    }
    unsigned long long count = 0;
    if (args.size() < 2 || args.size() > 4 || args[1].empty() || args[1].size() > 63 ||
        (args.size() > 2 && args[2].size() > 63) || (args.size() == 4 && !parse_number(args[3], count)) ||
        count > LONG_MAX)
        return error_json("refuse: expected CLASS [PARENT_CLASS|-] [COUNT] or off");
    std::wstring cls(args[1].begin(), args[1].end());
    std::wstring parent;
    if (args.size() > 2 && args[2] != "-")
        parent.assign(args[2].begin(), args[2].end());
    return g_refusal.start(cls, parent, args.size() == 4 ? static_cast<LONG>(count) : -1);
}

std::vector<std::string> split(const std::string &line)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isspace(static_cast<unsigned char>(line[i])))
            ++i;
        size_t j = i;
        while (j < line.size() && !isspace(static_cast<unsigned char>(line[j])))
            ++j;
        if (j > i)
            out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string dispatch(const std::vector<std::string> &args)
{
    if (args.empty())
        return error_json("no command given");
    const std::string &c = args[0];
    if (c == "windows")
        return cmd_windows(args);
    if (c == "count")
        return cmd_count(args);
    if (c == "close")
        return cmd_post(args, WM_CLOSE, 0, "close");
    if (c == "sysclose")
        return cmd_post(args, WM_SYSCOMMAND, SC_CLOSE, "sysclose");
    if (c == "press")  // a button's own click, as an accessibility client's default action
        return cmd_post(args, BM_CLICK, 0, "press");
    if (c == "cancelsession")
        return cmd_cancel_session(args);
    if (c == "mem")
        return cmd_mem(args);
    if (c == "idle")
        return cmd_idle(args);
    if (c == "sync")
        return cmd_sync(args);
    if (c == "closebox")
        return cmd_closebox(args);
    if (c == "dpi")
        return cmd_dpi();
    if (c == "colorscheme")
        return cmd_color_scheme(args);
    if (c == "refuse")
        return cmd_refuse(args);
    if (c == "ping")
        return Obj().boolean("pong", true).done();
    return error_json("unknown command: " + c);
}

// Quotes one argument for a Windows command line (the rules CommandLineToArgvW reads).
std::wstring quote_arg(const std::wstring &a)
{
    if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos)
        return a;
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t ch : a) {
        if (ch == L'\\') {
            ++slashes;
        } else if (ch == L'"') {
            out.append(slashes + 1, L'\\');  // the backslashes already copied, doubled, then one for the quote
            slashes = 0;
        } else {
            slashes = 0;
        }
        out += ch;
    }
    out.append(slashes, L'\\');
    return out + L"\"";
}

int cmd_run(int argc, wchar_t **argv)
{
    if (argc < 3) {
        puts(error_json("run: expected a program to start").c_str());
        return 2;
    }
    std::wstring cmdline;
    for (int i = 2; i < argc; ++i) {
        if (i > 2)
            cmdline += L' ';
        cmdline += quote_arg(argv[i]);
    }
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The application name is passed as is, so a file without the .exe
    // extension starts too (CreateProcess only adds .exe to a bare command line).
    if (!CreateProcessW(argv[2], cmdline.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        puts(error_json("run: CreateProcess failed for " + utf8(argv[2]) + ", error " +
                        std::to_string(GetLastError())).c_str());
        return 2;
    }
    DWORD idle = WaitForInputIdle(pi.hProcess, 30000);
    printf("%s\n", Obj().num("pid", pi.dwProcessId).boolean("input_idle", idle == 0).done().c_str());
    fflush(stdout);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    printf("%s\n", Obj().num("pid", pi.dwProcessId).unum("exit_code", code).done().c_str());
    fflush(stdout);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    // Report physical pixels whatever the target's own DPI awareness is.
    SetProcessDPIAware();
    if (argc < 2) {
        puts(error_json("usage: e2eprobe windows [PID|all] [fonts] | count PID | close HWND | sysclose HWND | press HWND | mem PID | "
                        "idle PID [MS] | sync HWND | closebox HWND | dpi | run EXE [ARG...] | serve").c_str());
        return 2;
    }
    std::wstring cmd = argv[1];
    if (cmd == L"run")
        return cmd_run(argc, argv);
    if (cmd == L"serve") {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::vector<std::string> args = split(line);
            if (!args.empty() && args[0] == "quit")
                break;
            std::string out = dispatch(args);
            fwrite(out.data(), 1, out.size(), stdout);
            fputc('\n', stdout);
            fflush(stdout);
        }
        return 0;
    }
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(utf8(argv[i]));
    std::string out = dispatch(args);
    puts(out.c_str());
    return out.rfind("{\"error\"", 0) == 0 ? 2 : 0;
}
