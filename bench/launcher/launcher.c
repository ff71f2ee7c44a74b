/* benchlauncher: starts one GUI program and measures its start-up.

   benchlauncher [--timeout-ms N] [--hold] PROGRAM.exe [ARGUMENT...]

   The clock (QueryPerformanceCounter) starts just before CreateProcessW and
   stops when WaitForInputIdle returns, that is when the new process first
   waits for input in its message loop. The launcher then finds the
   program's visible top-level window, reads the process's peak working set
   (GetProcessMemoryInfo), posts WM_CLOSE to the window, waits for the
   process to end and prints one JSON line:

     {"startup_ms":12.345,"peak_working_set":4567890,"exit_code":0,...}

   With --hold the launcher leaves the closing to someone else: once it has read the
   working set it prints the line without an exit code, with the program's process id and
   window ("pid", "hwnd"), and waits until the program ends, however that comes about
   (the benchmark's driver clicks the button, dismisses the message and clicks the close
   box with real X input meanwhile, and times them where it sees the X events); then it
   prints the whole line again with the exit code.

   Every wait has a deadline. When something fails the line carries an
   "error" member saying what and where, a program still running is ended,
   and the launcher exits with 1; bad usage exits with 2. */
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#define DEFAULT_TIMEOUT_MS 20000u
#define MAX_COMMAND_LINE 32767

struct window_search {
    DWORD pid;
    HWND found;
};

static BOOL CALLBACK match_window(HWND hwnd, LPARAM lp)
{
    struct window_search *s = (struct window_search *)lp;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == s->pid && IsWindowVisible(hwnd) && GetWindow(hwnd, GW_OWNER) == NULL) {
        s->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

/* Writes a UTF-16 string as a JSON string (quotes included). */
static void put_json_string(const WCHAR *text)
{
    putchar('"');
    for (; *text; ++text) {
        WCHAR c = *text;
        if (c == L'"' || c == L'\\')
            printf("\\%c", (char)c);
        else if (c >= 0x20 && c < 0x7f)
            putchar((char)c);
        else
            printf("\\u%04x", (unsigned)c);
    }
    putchar('"');
}

static void put_json_ascii(const char *text)
{
    putchar('"');
    for (; *text; ++text) {
        unsigned char c = (unsigned char)*text;
        if (c == '"' || c == '\\')
            printf("\\%c", c);
        else if (c >= 0x20 && c < 0x7f)
            putchar(c);
        else
            printf("\\u%04x", c);
    }
    putchar('"');
}

struct result {
    double startup_ms;        /* < 0 while unknown */
    long long peak_working_set; /* < 0 while unknown */
    long long exit_code;      /* < 0 while unknown */
    unsigned long pid;        /* 0 while unknown */
    unsigned long long hwnd;  /* 0 while unknown */
    WCHAR title[256];
    char error[512];
};

static void print_result(const struct result *r)
{
    printf("{\"startup_ms\":");
    if (r->startup_ms >= 0) printf("%.3f", r->startup_ms); else printf("null");
    printf(",\"peak_working_set\":");
    if (r->peak_working_set >= 0) printf("%lld", r->peak_working_set); else printf("null");
    printf(",\"exit_code\":");
    if (r->exit_code >= 0) printf("%lld", r->exit_code); else printf("null");
    printf(",\"pid\":%lu,\"hwnd\":%llu", r->pid, r->hwnd);
    printf(",\"window_title\":");
    put_json_string(r->title);
    if (r->error[0]) {
        printf(",\"error\":");
        put_json_ascii(r->error);
    }
    printf("}\n");
    fflush(stdout);
}

static void fail(struct result *r, const char *what, DWORD code)
{
    if (code)
        snprintf(r->error, sizeof r->error, "%s (Windows error %lu)", what, (unsigned long)code);
    else
        snprintf(r->error, sizeof r->error, "%s", what);
}

/* Appends one argument to a command line, quoted by the rules
   CommandLineToArgvW undoes. Returns FALSE if it does not fit. */
static BOOL append_argument(WCHAR *line, size_t capacity, size_t *used, const WCHAR *arg)
{
    size_t n = *used;
#define PUT(ch) do { if (n + 1 >= capacity) return FALSE; line[n++] = (ch); } while (0)
    if (n > 0) PUT(L' ');
    PUT(L'"');
    for (const WCHAR *p = arg;; ++p) {
        size_t backslashes = 0;
        while (*p == L'\\') { ++backslashes; ++p; }
        if (*p == 0) {
            /* Backslashes before the closing quote are doubled. */
            for (size_t i = 0; i < backslashes * 2; ++i) PUT(L'\\');
            break;
        }
        if (*p == L'"') {
            for (size_t i = 0; i < backslashes * 2 + 1; ++i) PUT(L'\\');
        } else {
            for (size_t i = 0; i < backslashes; ++i) PUT(L'\\');
        }
        PUT(*p);
    }
    PUT(L'"');
#undef PUT
    line[n] = 0;
    *used = n;
    return TRUE;
}

static int usage(void)
{
    fprintf(stderr, "usage: benchlauncher [--timeout-ms N] [--hold] PROGRAM.exe [ARGUMENT...]\n");
    return 2;
}

int wmain(int argc, WCHAR **argv)
{
    struct result r;
    DWORD timeout = DEFAULT_TIMEOUT_MS;
    int first = 1;
    static WCHAR command[MAX_COMMAND_LINE];
    size_t used = 0;
    STARTUPINFOW si;
    PROCESS_INFORMATION pi;
    LARGE_INTEGER freq, t0, t1;
    DWORD wait, code = 0;
    struct window_search search;
    PROCESS_MEMORY_COUNTERS pmc;
    int status = 1;
    int hold = 0;

    memset(&r, 0, sizeof r);
    r.startup_ms = -1;
    r.peak_working_set = -1;
    r.exit_code = -1;

    if (argc > first && wcscmp(argv[first], L"--timeout-ms") == 0) {
        WCHAR *end = NULL;
        unsigned long v;
        if (argc <= first + 1) return usage();
        v = wcstoul(argv[first + 1], &end, 10);
        if (end == argv[first + 1] || *end != 0 || v == 0 || v > 600000ul) {
            fprintf(stderr, "benchlauncher: --timeout-ms wants 1..600000, got '%ls'\n", argv[first + 1]);
            return 2;
        }
        timeout = (DWORD)v;
        first += 2;
    }
    if (argc > first && wcscmp(argv[first], L"--hold") == 0) {
        hold = 1;
        ++first;
    }
    if (argc <= first) return usage();
    for (int i = first; i < argc; ++i) {
        if (!append_argument(command, MAX_COMMAND_LINE, &used, argv[i])) {
            fprintf(stderr, "benchlauncher: the command line is longer than %d characters\n",
                    MAX_COMMAND_LINE - 1);
            return 2;
        }
    }
    if (GetFileAttributesW(argv[first]) == INVALID_FILE_ATTRIBUTES) {
        fail(&r, "program not found", GetLastError());
        print_result(&r);
        return 1;
    }

    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    memset(&pi, 0, sizeof pi);
    QueryPerformanceFrequency(&freq);

    QueryPerformanceCounter(&t0);
    if (!CreateProcessW(argv[first], command, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        fail(&r, "CreateProcessW failed", GetLastError());
        print_result(&r);
        return 1;
    }
    wait = WaitForInputIdle(pi.hProcess, timeout);
    QueryPerformanceCounter(&t1);

    if (wait == WAIT_TIMEOUT) {
        fail(&r, "the program did not become input-idle in time", 0);
        goto end_program;
    }
    if (wait != 0) {
        /* WAIT_FAILED: e.g. a console program, or one that ended before it waited for input. */
        fail(&r, "WaitForInputIdle failed", GetLastError());
        goto end_program;
    }
    r.startup_ms = (double)(t1.QuadPart - t0.QuadPart) * 1000.0 / (double)freq.QuadPart;

    /* The window is normally shown by now; allow for one shown just after. */
    search.pid = pi.dwProcessId;
    search.found = NULL;
    {
        ULONGLONG deadline = GetTickCount64() + timeout;
        for (;;) {
            EnumWindows(match_window, (LPARAM)&search);
            if (search.found) break;
            if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) {
                fail(&r, "the program ended without showing a window", 0);
                break;
            }
            if (GetTickCount64() >= deadline) {
                fail(&r, "the program showed no visible top-level window in time", 0);
                break;
            }
            Sleep(5);
        }
    }
    if (!search.found) goto end_program;
    r.pid = pi.dwProcessId;
    r.hwnd = (unsigned long long)(ULONG_PTR)search.found;
    GetWindowTextW(search.found, r.title, (int)(sizeof r.title / sizeof r.title[0]));

    memset(&pmc, 0, sizeof pmc);
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc))
        r.peak_working_set = (long long)pmc.PeakWorkingSetSize;
    else {
        fail(&r, "GetProcessMemoryInfo failed", GetLastError());
        goto end_program;
    }

    if (hold) {
        print_result(&r);
    } else if (!PostMessageW(search.found, WM_CLOSE, 0, 0)) {
        fail(&r, "posting WM_CLOSE failed", GetLastError());
        goto end_program;
    }
    if (WaitForSingleObject(pi.hProcess, timeout) != WAIT_OBJECT_0) {
        fail(&r, hold ? "the program did not end in time" : "the program did not end after WM_CLOSE in time", 0);
        goto end_program;
    }
    if (GetExitCodeProcess(pi.hProcess, &code))
        r.exit_code = (long long)code;
    else
        fail(&r, "GetExitCodeProcess failed", GetLastError());
    status = r.error[0] ? 1 : 0;
    goto done;

end_program:
    /* Never leave the program behind. */
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
    } else if (GetExitCodeProcess(pi.hProcess, &code)) {
        r.exit_code = (long long)code;
    }
done:
    print_result(&r);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return status;
}
