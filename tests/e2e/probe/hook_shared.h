/* The request and answer shared by e2eprobe and e2eprobehook.dll. */
#ifndef E2EPROBE_HOOK_SHARED_H
#define E2EPROBE_HOOK_SHARED_H

#include <windows.h>

#define E2EPROBE_FONT_MESSAGE L"e2eprobe.font"
#define E2EPROBE_FONT_SECTION L"Local\\e2eprobe.font."
#define E2EPROBE_HOOK_PROC "e2eprobe_callwndproc"

struct e2eprobe_font_answer {
    int answered;        /* set by the hook once it has looked */
    int described;       /* GetObject gave a LOGFONT */
    int is_stock_system; /* no font (WM_GETFONT NULL) or the stock System font */
    unsigned long long handle;
    LOGFONTW font;
    /* Asked of a top-level window: its class icons, and whether each shows the same
       pixels as the MAINICON image of that size from the program's own resources. */
    int is_top_level;
    int mainicon_found;
    int big_size, big_matches;
    int small_size, small_matches;
};

/* Window creations to refuse, set by e2eprobe "refuse" and read by the WH_CBT hook in every
   process of the desktop: a window of class `class_name` (compared without case) whose
   parent, when `parent_class` is not empty, has that class. */
#define E2EPROBE_REFUSAL_SECTION L"Local\\e2eprobe.refuse"
#define E2EPROBE_CBT_PROC "e2eprobe_cbt"

struct e2eprobe_refusal {
    WCHAR class_name[64];
    WCHAR parent_class[64];
    LONG remaining; /* refusals left to make; -1 for no limit */
    LONG refused;   /* refusals made so far */
};

#endif
