"""What both end-to-end harnesses (Windows under Wine, and GTK) and the test desktop share:
the error a harness raises, its log line, waiting with a deadline, finding a tool, the
soaks' comparison with the reference program, and the program's expected look at each
resolution."""

import os
import shutil
import signal
import sys
import time
from pathlib import Path

PPIS = (96, 120, 144, 150, 180)

# Client size and the button's rectangle in client coordinates at each resolution: the
# 120-PPI design scaled by ppi/120, halves rounded to even.
LAYOUT = {
    96: ((256, 192), (88, 74, 75, 25)),
    120: ((320, 240), (110, 93, 94, 31)),
    144: ((384, 288), (132, 112, 113, 37)),
    150: ((400, 300), (138, 116, 118, 39)),
    180: ((480, 360), (165, 140, 141, 46)),
}

MESSAGE_TEXT = "this is a test named TForm1.Button1Click"
BUTTON_TEXT = "Button1"
# Button1's caption in the test description with a font of its own (tests/fixtures/
# button_font.form). It is the fixture's own and does not follow the product's caption:
# a longer one would not fit the button in Courier New.
BUTTONFONT_TEXT = "Courier"

# The test-only program that changes its windows from code (tests/programs/seam): its
# window's title, its buttons' captions and places at the 120 pixels per inch its
# descriptions and its code are written for. Its forms are its own and follow nothing of
# the product's form.
SEAM_TITLE = "Form1"
SEAM_BUTTON1_TEXT = "Button1"
SEAM_BUTTON2_TEXT = "Button2"
SEAM_BUTTON1 = (110, 93, 94, 31)
SEAM_BUTTON1_MOVED = (20, 30, 200, 50)
SEAM_BUTTON2 = (85, 160, 150, 31)
SEAM_FORM2_BUTTON = (20, 40, 120, 31)

# The test-only program with labels beside buttons (tests/programs/labels): its title,
# its labels' and buttons' places, texts and what "Change" does to them, at the 120 pixels
# per inch its description and its code are written for.
LABELS_TITLE = "Labels"
LABELS_NAME = (10, 15, 90, 21)          # Label1 "&Name:", the first of the tab order
LABELS_BUTTON1 = (110, 10, 94, 31)      # Button1, next in tab order: its message
LABELS_CHANGE = (110, 55, 94, 31)       # Button2 "Change"
LABELS_CLICK = (10, 100, 300, 21)       # Label2, whose click runs nothing
LABELS_HIDDEN = (10, 130, 300, 21)      # Label3, hidden by Change
LABELS_LONG = (10, 160, 120, 21)        # Label4, too narrow for its caption
LABELS_TEXTS = {"Label1": "&Name:", "Label2": "Click here: nothing happens",
                "Label3": "Hidden by Change && gone",  # "&&": a literal "&"
                "Label4": "A caption far too long for its label"}
LABELS_BUTTON1_MESSAGE = "Button1 pressed"
LABELS_CLICKED = "Clicked"              # Label2's caption if its click ever ran anything
LABELS_CHANGED_TEXT = "Your &name:"     # Label1 after Change, at LABELS_MOVED, 20 pixels high
LABELS_MOVED = (10, 190, 200, 31)
LABELS_CHANGED_FONT_HEIGHT = -20

# The test-only program with check boxes beside a button and a label
# (tests/programs/checkboxes): its title, its controls' places and captions, and what its
# label reads, at the 120 pixels per inch its description is written for.
CHECKBOXES_TITLE = "Check boxes"
CHECKBOXES_BOXES = {               # caption, place, checked when shown, enabled
    "CheckBox1": ("&Remember me", (10, 10, 180, 31), False, True),
    "CheckBox2": ("Show &details", (10, 50, 180, 31), True, True),
    "CheckBox3": ("Dis&abled", (10, 90, 180, 31), True, False),
}
CHECKBOXES_SET_FROM_CODE = "Set from &code"  # Button1: CheckBox1's Checked the other way, from code
CHECKBOXES_MESSAGE_BUTTON = "&Message"       # Button2: shows CHECKBOXES_MESSAGE
CHECKBOXES_MESSAGE = "Message open"


def checkboxes_label(clicks, box=None, checked=False):
    """What the program's label reads after `clicks` runs of a check box's handler, the last
    for `box`, which it read as `checked`."""
    if not clicks:
        return "0 clicks"
    return f"{clicks} clicks, {box} {'checked' if checked else 'unchecked'}"


def without_access_key(caption):
    """A caption as a person reads it: "&" marks the access key, "&&" is an "&"."""
    return caption.replace("&&", "\0").replace("&", "").replace("\0", "&")


# The test-only program of the toolkit's rules (tests/programs/rules): its windows' titles,
# its buttons' places and what "Change" does, at the 120 pixels per inch its descriptions
# and its code are written for. The window's new place is a screen position, which
# rescaling leaves alone; its client size is rescaled like any size.
RULES_TITLE = "Rules"
RULES_SECOND_TITLE = "Second"
RULES_BUTTONS = ["Hide", "Message", "Free", "Change", "Second", "Bye", "Quit", "Shrink", "Off", "Churn",
                 "Toggle", "Fill"]  # in tab order
RULES_HIDE = (10, 10, 145, 31)
RULES_MESSAGE = (10, 55, 145, 31)
RULES_CHANGE = (10, 145, 145, 31)
RULES_ADDED = (10, 190, 145, 31)
RULES_CHANGED_PLACE = (40, 30)
RULES_CHANGED_CLIENT = (400, 300)
RULES_CHANGED_FONT_HEIGHT = -20
RULES_MONOSPACE = "DejaVu Sans Mono"


def ink_box(image):
    """(left, top, right, bottom) of the dark pixels (text) of a PIL image, or None."""
    width, height = image.size
    pixels = image.load()
    dark = [(x, y) for x in range(width) for y in range(height) if sum(pixels[x, y][:3]) < 3 * 128]
    if not dark:
        return None
    xs, ys = [x for x, _ in dark], [y for _, y in dark]
    return min(xs), min(ys), max(xs), max(ys)


def ink_size(image):
    """(width, height) of the dark pixels (text) of a PIL image, or None."""
    box = ink_box(image)
    return None if box is None else (box[2] - box[0] + 1, box[3] - box[1] + 1)


def scaled(rect, ppi):
    """A rectangle written for 120 pixels per inch, as shown at `ppi`."""
    return tuple(round(v * ppi / 120) for v in rect)


class HarnessError(Exception):
    """Something the harness waited for or relied on did not happen."""


def log(msg):
    print(f"[harness] {msg}", file=sys.stderr, flush=True)


def load_factor():
    """How many times more work than processors the machine has now (its load over the
    last minute per processor), at least 1 and at most 8: a deadline written for an idle
    machine is stretched by it, so that it holds on a busy one (a build beside the suites
    puts the load at 10 or more on 2 processors) and still stops a hang."""
    try:
        load = os.getloadavg()[0]
    except OSError:
        return 1.0
    return min(8.0, max(1.0, load / (os.cpu_count() or 1)))


def wait_for(what, poll, timeout=10.0, interval=0.03):
    """Calls poll() until it returns something truthy and returns that.

    `timeout` is for an idle machine; the deadline is stretched by the load (load_factor),
    which costs nothing when poll() succeeds. Raises HarnessError naming `what` and the
    last value seen when the deadline passes. poll may raise HarnessError itself to stop
    early."""
    timeout *= load_factor()
    deadline = time.monotonic() + timeout
    while True:
        last = poll()
        if last:
            return last
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:.1f}s waiting for {what}; last seen: {short(last)}")
        time.sleep(interval)


def holds_for(poll, duration, interval=0.05):
    """True when poll() stays truthy for `duration` seconds. Only for checking that
    something does NOT happen: an absence can only be observed over time."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        if not poll():
            return False
        time.sleep(interval)
    return bool(poll())


def outgrown(program, reference, margins, default=0):
    """What the soaks look for: each figure (memory, windows, handles, X resources, by name)
    that grew in the program under test, from an early round to a late one, by more than
    the reference program's figure grew over the same rounds, plus the figure's margin.
    `program` and `reference` are (early, late) pairs of {name: value}, measured in the same
    test, so what the system itself grows by (its caches, its own bookkeeping) is set
    against the same system's growth, whatever the machine. A figure without a margin of
    its own gets `default`: 0, so that an exact count may grow by no more than the
    reference's. A reference figure that shrank allows just the margin: the system may take
    memory back from one process and not from the other."""
    (early, late), (ref_early, ref_late) = program, reference
    found = []
    for name in sorted(set(early) | set(late) | set(ref_early) | set(ref_late)):
        margin = margins.get(name, default)
        grew = late.get(name, 0) - early.get(name, 0)
        ref_grew = ref_late.get(name, 0) - ref_early.get(name, 0)
        if grew > max(ref_grew, 0) + margin:
            found.append(f"{name} grew by {grew} ({early.get(name, 0)} to {late.get(name, 0)}), the reference's "
                         f"by {ref_grew} ({ref_early.get(name, 0)} to {ref_late.get(name, 0)}): more than the "
                         f"reference's growth and a margin of {margin:g}")
    return found


def short(value, limit=800):
    text = repr(value)
    return text if len(text) <= limit else text[:limit] + "..."


def find_tool(name):
    path = shutil.which(name)
    if not path:
        raise HarnessError(f"required tool '{name}' is not installed (scripts/packages.sh lists the packages)")
    return path


def title_for(exe):
    """The message title: the file name without directory and last extension; a name
    whose only dot leads it keeps it."""
    name = Path(exe).name
    return name.rsplit(".", 1)[0] if "." in name[1:] else name


def print_shown(paths, code):
    """What `harness.py show` prints: each screenshot's path, then the exit code."""
    for path in paths:
        print(f"screenshot: {path}")
    print(f"exit code: {code}")


_sigterm_installed = False


def terminate_cleanly_on_sigterm():
    """CTest ends a test that runs too long with SIGTERM: turn it into SystemExit so that
    the finally blocks and atexit cleanups still run and nothing is left behind."""
    global _sigterm_installed
    if _sigterm_installed:
        return
    _sigterm_installed = True

    def handler(signum, frame):
        raise SystemExit(128 + signum)
    signal.signal(signal.SIGTERM, handler)
