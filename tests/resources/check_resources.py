#!/usr/bin/python3
"""Check what the built hellobutton.exe declares to Windows.

Reads the executable with pefile and checks, group by group:
  image     PE32+ for x86-64, a GUI-subsystem executable
  security  the flags Windows' own linker sets (ASLR over the 64-bit range with
            the relocations it needs, no execution of data, terminal-server
            aware), the stack protector linked in, and no link time stamp
  imports   only Windows system DLLs (the C++ runtime is linked in)
  resources exactly the manifest, the icon group with its icons, and the
            main form's stored description -- nothing else, all language 0
  manifest  1193 bytes of UTF-8 XML with the expected declaration, elements,
            attributes, namespaces and values, and no other elements
  icon      the MAINICON group: seven 32-bit images, 256 (PNG) down to 16
            (BI_RGB bitmaps), each with a matching RT_ICON image; each bitmap
            shows something, and its AND mask hides exactly its pixels of
            alpha 0
  form      RCDATA TFORM1, starting with the stream signature and holding exactly
            the stored form the build compiled (the file given with --form)

Every check is a row (what, expected, found); a failing row is printed with
all three.  Exit status: 0 all checks pass, 1 some check failed, 2 the file
could not be read as a PE image (or pefile is missing).

Usage: /usr/bin/python3 check_resources.py [--verbose] --form path/to/TFORM1 path/to/hellobutton.exe
"""

import argparse
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

try:
    import pefile
except ImportError:  # pragma: no cover - depends on the machine
    pefile = None

# --- what the executable must contain --------------------------------------

RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 10, 14, 16, 24
RESOURCE_TYPE_NAMES = {
    1: "RT_CURSOR", 2: "RT_BITMAP", 3: "RT_ICON", 4: "RT_MENU", 5: "RT_DIALOG",
    6: "RT_STRING", 9: "RT_ACCELERATOR", 10: "RT_RCDATA", 11: "RT_MESSAGETABLE",
    12: "RT_GROUP_CURSOR", 14: "RT_GROUP_ICON", 16: "RT_VERSION",
    24: "RT_MANIFEST",
}
EXPECTED_TYPES = [RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_MANIFEST]
LANG_NEUTRAL = 0

MANIFEST_ID = 1
MANIFEST_SIZE = 1193
ICON_GROUP_NAME = "MAINICON"
ICON_SIZES = [256, 128, 96, 64, 48, 32, 16]     # directory order
FORM_NAME = "TFORM1"
FORM_SIGNATURE = b"TPF0"

IMAGE_FILE_MACHINE_AMD64 = 0x8664
# DllCharacteristics that Windows' own linker sets for a GUI program, and the executable
# must have: ASLR over the whole 64-bit range, no execution of data pages, and
# TERMINAL_SERVER_AWARE (without it Remote Desktop Services gives the program a per-user
# Windows folder and a rewritten registry, as it does for programs older than it).
SECURITY_FLAGS = {"HIGH_ENTROPY_VA": 0x0020, "DYNAMIC_BASE": 0x0040, "NX_COMPAT": 0x0100,
                  "TERMINAL_SERVER_AWARE": 0x8000}
# What libssp's __stack_chk_fail writes before it ends the process. With unused functions
# dropped at link time it is in the file only if some function checks its stack canary.
STACK_PROTECTOR_REPORT = b"*** stack smashing detected ***"
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002
IMAGE_FILE_DLL = 0x2000
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
BI_RGB = 0

# DLLs that ship with Windows.  Anything else (libstdc++-6.dll,
# libgcc_s_seh-1.dll, libwinpthread-1.dll, ...) would have to travel with the
# program, so it must not be imported.
SYSTEM_DLLS = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll",
    "crypt32.dll", "dwmapi.dll", "gdi32.dll", "gdiplus.dll", "imm32.dll",
    "kernel32.dll", "kernelbase.dll", "msimg32.dll", "msvcrt.dll",
    "ntdll.dll", "ole32.dll", "oleaut32.dll", "shcore.dll", "shell32.dll",
    "shlwapi.dll", "ucrtbase.dll", "user32.dll", "uxtheme.dll",
    "version.dll", "winmm.dll", "ws2_32.dll",
}
SYSTEM_DLL_PATTERNS = (re.compile(r"^(api|ext)-ms-win-[a-z0-9-]+\.dll$"),)

V1 = "urn:schemas-microsoft-com:asm.v1"
V3 = "urn:schemas-microsoft-com:asm.v3"
WS2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
WS2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"

MANIFEST_DECLARATION = [("version", "1.0"), ("encoding", "UTF-8"),
                        ("standalone", "yes")]

# Every element of the manifest: path of (namespace, tag) steps from the
# root, its exact attributes, and its text (None: whitespace only).
MANIFEST_ELEMENTS = [
    ([(V1, "assembly")], {"manifestVersion": "1.0"}, None),
    ([(V1, "assembly"), (V1, "assemblyIdentity")],
     {"version": "1.0.0.0", "processorArchitecture": "*",
      "name": "CompanyName.ProductName.AppName", "type": "win32"}, None),
    ([(V1, "assembly"), (V1, "description")], {},
     "Your application description."),
    ([(V1, "assembly"), (V1, "dependency")], {}, None),
    ([(V1, "assembly"), (V1, "dependency"), (V1, "dependentAssembly")], {}, None),
    ([(V1, "assembly"), (V1, "dependency"), (V1, "dependentAssembly"),
      (V1, "assemblyIdentity")],
     {"type": "win32", "name": "Microsoft.Windows.Common-Controls",
      "version": "6.0.0.0", "processorArchitecture": "*",
      "publicKeyToken": "6595b64144ccf1df", "language": "*"}, None),
    ([(V1, "assembly"), (V3, "trustInfo")], {}, None),
    ([(V1, "assembly"), (V3, "trustInfo"), (V3, "security")], {}, None),
    ([(V1, "assembly"), (V3, "trustInfo"), (V3, "security"),
      (V3, "requestedPrivileges")], {}, None),
    ([(V1, "assembly"), (V3, "trustInfo"), (V3, "security"),
      (V3, "requestedPrivileges"), (V3, "requestedExecutionLevel")],
     {"level": "asInvoker", "uiAccess": "false"}, None),
    ([(V1, "assembly"), (V3, "application")], {}, None),
    ([(V1, "assembly"), (V3, "application"), (WS2005, "windowsSettings")],
     {}, None),
    ([(V1, "assembly"), (V3, "application"), (WS2005, "windowsSettings"),
      (WS2005, "dpiAware")], {}, "True"),
    ([(V1, "assembly"), (V3, "application"), (WS2016, "windowsSettings")],
     {}, None),
    ([(V1, "assembly"), (V3, "application"), (WS2016, "windowsSettings"),
      (WS2016, "longPathAware")], {}, "false"),
]


class Missing(Exception):
    """A group cannot go on: something its later checks need is absent."""


# --- reading the image ---------------------------------------------------------

def type_label(type_key):
    if isinstance(type_key, int):
        return "%d (%s)" % (type_key, RESOURCE_TYPE_NAMES.get(type_key, "?"))
    return repr(type_key)


def subentries(entry):
    directory = getattr(entry, "directory", None)
    return directory.entries if directory is not None else []


def entry_key(entry):
    return entry.id if entry.name is None else str(entry.name)


def read_resources(pe):
    """All resources as {(type, name): {language id: bytes}}; ids are ints."""
    found = {}
    root = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for type_entry in root.entries if root is not None else []:
        type_key = entry_key(type_entry)
        for name_entry in subentries(type_entry):
            name_key = entry_key(name_entry)
            langs = found.setdefault((type_key, name_key), {})
            for lang_entry in subentries(name_entry):
                entry = lang_entry.data.struct
                data = pe.get_data(entry.OffsetToData, entry.Size)
                if len(data) != entry.Size:
                    raise Missing("resource %s %r language %d: data runs past "
                                  "the end of the file (%d of %d bytes)"
                                  % (type_label(type_key), name_key,
                                     lang_entry.id, len(data), entry.Size))
                langs[lang_entry.id] = data
    return found


def imported_dlls(pe):
    names = []
    for attr in ("DIRECTORY_ENTRY_IMPORT", "DIRECTORY_ENTRY_DELAY_IMPORT"):
        for entry in getattr(pe, attr, []):
            names.append(entry.dll.decode("ascii", "replace"))
    return names


def is_system_dll(name):
    lower = name.lower()
    return lower in SYSTEM_DLLS or any(p.match(lower) for p in SYSTEM_DLL_PATTERNS)


def resource(resources, type_id, name, what):
    """The language-neutral data of one resource, or Missing."""
    langs = resources.get((type_id, name))
    if not langs:
        raise Missing("no %s resource %r" % (what, name))
    if LANG_NEUTRAL not in langs:
        raise Missing("%s resource %r has languages %s, not %d (neutral)"
                      % (what, name, sorted(langs), LANG_NEUTRAL))
    return langs[LANG_NEUTRAL]


# --- the groups of checks: each yields (what, expected, found) rows ------------

def check_image(pe, resources):
    yield ("optional header magic (0x20b = PE32+)", hex(pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS),
           hex(pe.OPTIONAL_HEADER.Magic))
    yield ("machine (0x8664 = x86-64)", hex(IMAGE_FILE_MACHINE_AMD64),
           hex(pe.FILE_HEADER.Machine))
    yield ("subsystem (2 = Windows GUI)", IMAGE_SUBSYSTEM_WINDOWS_GUI,
           pe.OPTIONAL_HEADER.Subsystem)
    characteristics = pe.FILE_HEADER.Characteristics
    yield ("file characteristics: executable image, not a DLL",
           (True, False),
           (bool(characteristics & IMAGE_FILE_EXECUTABLE_IMAGE),
            bool(characteristics & IMAGE_FILE_DLL)))


def check_security(pe, resources):
    flags = pe.OPTIONAL_HEADER.DllCharacteristics
    yield ("DllCharacteristics security flags (0x%04x)" % flags, sorted(SECURITY_FLAGS),
           sorted(name for name, bit in SECURITY_FLAGS.items() if flags & bit))
    relocations = pe.OPTIONAL_HEADER.DATA_DIRECTORY[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
    yield ("base relocations present (the loader cannot move an image without them, "
           "whatever DYNAMIC_BASE says)", True, relocations.Size > 0)
    yield ("stack protector linked in (libssp's report of a smashed stack is in the file)",
           True, STACK_PROTECTOR_REPORT in bytes(pe.__data__))
    # The link's time would make every build a different file; the checksum covers it.
    yield ("PE time stamp (0: none)", 0, pe.FILE_HEADER.TimeDateStamp)


def check_imports(pe, resources):
    dlls = imported_dlls(pe)
    yield ("imports at least one DLL", True, bool(dlls))
    yield ("imported DLLs that are not Windows system DLLs", [],
           sorted(d for d in dlls if not is_system_dll(d)))


def key_order(key):
    """Ids before names, ids numerically."""
    return (1, 0, key) if isinstance(key, str) else (0, key, "")


def check_resource_directory(pe, resources):
    types = sorted({t for t, _ in resources}, key=key_order)
    yield ("resource types present", [type_label(t) for t in EXPECTED_TYPES],
           [type_label(t) for t in types])
    yield ("version information (RT_VERSION) absent", False,
           any(t == RT_VERSION for t, _ in resources))
    # The icons expected are the ones the icon group refers to, whichever
    # language the group is in (a wrong language is reported below).
    group_langs = resources.get((RT_GROUP_ICON, ICON_GROUP_NAME), {})
    group = group_langs.get(LANG_NEUTRAL) or next(iter(group_langs.values()), b"")
    icon_ids = [entry[-1] for entry in group_entries(group)] if len(group) >= 6 else []
    expected = [(RT_MANIFEST, MANIFEST_ID), (RT_GROUP_ICON, ICON_GROUP_NAME),
                (RT_RCDATA, FORM_NAME)] + [(RT_ICON, i) for i in icon_ids]

    def listing(keys):
        ordered = sorted(keys, key=lambda k: (key_order(k[0]), key_order(k[1])))
        return ["%s %r" % (type_label(t), n) for t, n in ordered]
    yield ("resources present (type, name); the icons are those MAINICON lists",
           listing(expected), listing(resources))
    yield ("resources in a language other than 0 (neutral)", [],
           ["%s %r language %d" % (type_label(t), n, lang)
            for (t, n), langs in sorted(resources.items(), key=lambda item: (
                key_order(item[0][0]), key_order(item[0][1])))
            for lang in sorted(langs) if lang != LANG_NEUTRAL])


def parse_declaration(data):
    match = re.match(rb"<\?xml((?:\s+[A-Za-z]+\s*=\s*(?:\"[^\"]*\"|'[^']*'))*)\s*\?>", data)
    if not match:
        return None
    return [(k.decode(), v.decode().strip("\"'"))
            for k, v in re.findall(rb"([A-Za-z]+)\s*=\s*(\"[^\"]*\"|'[^']*')",
                                   match.group(1))]


def element_paths(root):
    """Every element as (path of (namespace, tag) steps, element)."""
    def split(tag):
        if tag.startswith("{"):
            namespace, _, local = tag[1:].partition("}")
            return (namespace, local)
        return ("", tag)

    out = []

    def walk(element, path):
        path = path + [split(element.tag)]
        out.append((path, element))
        for child in element:
            walk(child, path)
    walk(root, [])
    return out


NAMESPACE_PREFIXES = {V1: "v1", V3: "v3", WS2005: "ws2005", WS2016: "ws2016"}


def show_path(path):
    """A readable element path: v1 = asm.v1, v3 = asm.v3, ws2005/ws2016 =
    the two WindowsSettings namespaces; any other namespace in full."""
    def step(namespace, tag):
        if namespace in NAMESPACE_PREFIXES:
            return "%s:%s" % (NAMESPACE_PREFIXES[namespace], tag)
        return "{%s}%s" % (namespace, tag) if namespace else tag
    return "/".join(step(*s) for s in path)


def check_manifest(pe, resources):
    data = resource(resources, RT_MANIFEST, MANIFEST_ID, "RT_MANIFEST")
    yield ("manifest size in bytes", MANIFEST_SIZE, len(data))
    yield ("manifest starts with the XML declaration (no byte order mark)",
           repr(b"<?xml"), repr(data[:5]))
    try:
        data.decode("utf-8")
        utf8 = "valid UTF-8"
    except UnicodeDecodeError as error:
        utf8 = "invalid UTF-8: %s" % error
    yield ("manifest encoding", "valid UTF-8", utf8)
    yield ("manifest XML declaration", MANIFEST_DECLARATION, parse_declaration(data))
    if b"<!DOCTYPE" in data or b"<!ENTITY" in data:
        raise Missing("manifest declares a DOCTYPE or entities; not parsed")
    try:
        root = ET.fromstring(data)
    except ET.ParseError as error:
        raise Missing("manifest is not well-formed XML: %s" % error)

    found = {}
    for path, element in element_paths(root):
        found.setdefault(show_path(path), []).append(element)
    expected_paths = [show_path(path) for path, _, _ in MANIFEST_ELEMENTS]
    yield ("manifest elements (each exactly once, nothing else; "
           "v1/v3 = asm.v1/asm.v3, ws2005/ws2016 = WindowsSettings)",
           sorted(expected_paths),
           sorted(p for p, elements in found.items() for _ in elements))
    for path, attributes, text in MANIFEST_ELEMENTS:
        shown = show_path(path)
        elements = found.get(shown, [])
        if len(elements) != 1:
            continue                       # already reported above
        element = elements[0]
        actual_text = element.text if text is not None else \
            ((element.text or "").strip() or None)
        yield ("%s (attributes, text)" % shown, (attributes, text),
               (dict(element.attrib), actual_text))


def group_entries(group):
    """GRPICONDIRENTRY tuples: (w, h, colours, reserved, planes, bpp, bytes, id)."""
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    if len(group) != 6 + 14 * count:
        raise Missing("icon group is %d bytes, but its header announces %d "
                      "entries (%d bytes)" % (len(group), count, 6 + 14 * count))
    return [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]


def png_facts(data):
    """(width, height, bit depth, colour type, chunks intact) of a PNG."""
    if len(data) < 33 or data[16 - 4:16] != b"IHDR":
        return None
    width, height, depth, colour_type = struct.unpack_from(">IIBB", data, 16)
    pos, intact, last = 8, True, b""
    while pos + 12 <= len(data):
        length, = struct.unpack_from(">I", data, pos)
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        crc_bytes = data[pos + 8 + length:pos + 12 + length]
        if len(body) != length or len(crc_bytes) != 4 or \
                struct.unpack(">I", crc_bytes)[0] != zlib.crc32(kind + body) & 0xFFFFFFFF:
            intact = False
            break
        last = kind
        pos += 12 + length
    intact = intact and last == b"IEND" and pos == len(data)
    return (width, height, depth, colour_type, intact)


def bitmap_facts(data, pixels):
    """Of a 32-bit icon bitmap (header, bottom-up BGRA rows, AND mask): how many
    pixels have alpha above 0, and the first few (x, y from the top) where the AND
    mask disagrees with the alpha, hiding a visible pixel or leaving a
    transparent one.  Whatever draws an icon by its mask instead of its alpha
    shows exactly what the mask leaves, so the two must agree."""
    mask_stride = (pixels + 31) // 32 * 4
    mask_start = 40 + 4 * pixels * pixels
    visible, hidden, shown = 0, [], []
    for row in range(pixels):
        y = pixels - 1 - row
        for x in range(pixels):
            alpha = data[40 + 4 * (row * pixels + x) + 3]
            masked = data[mask_start + row * mask_stride + x // 8] >> (7 - x % 8) & 1
            visible += alpha > 0
            if masked and alpha > 0 and len(hidden) < 3:
                hidden.append((x, y))
            elif not masked and alpha == 0 and len(shown) < 3:
                shown.append((x, y))
    return visible, hidden, shown


def check_icon(pe, resources):
    group = resource(resources, RT_GROUP_ICON, ICON_GROUP_NAME, "RT_GROUP_ICON")
    if len(group) < 6:
        raise Missing("icon group is only %d bytes long" % len(group))
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    yield ("icon group header (reserved, type 1 = icon, count)",
           (0, 1, len(ICON_SIZES)), (reserved, kind, count))
    entries = group_entries(group)
    yield ("icon group sizes, in order (0 stands for 256)",
           [s % 256 for s in ICON_SIZES], [e[0] for e in entries])
    yield ("icon group heights, in order", [s % 256 for s in ICON_SIZES],
           [e[1] for e in entries])
    yield ("icon group (colour count, planes, bits per pixel) per entry",
           [(0, 1, 32)] * len(ICON_SIZES), [(e[2], e[4], e[5]) for e in entries])

    for width, height, _, _, _, bpp, size, icon_id in entries:
        pixels = width or 256
        label = "RT_ICON %d (%dx%d)" % (icon_id, pixels, height or 256)
        langs = resources.get((RT_ICON, icon_id), {})
        if LANG_NEUTRAL not in langs:
            yield ("%s present in language 0" % label, True, False)
            continue
        data = langs[LANG_NEUTRAL]
        yield ("%s size matches its group entry" % label, size, len(data))
        if pixels == 256:
            yield ("%s starts with the PNG signature" % label,
                   repr(PNG_SIGNATURE), repr(data[:8]))
            yield ("%s PNG (width, height, bit depth, colour type 6 = RGBA, chunks intact)" % label,
                   (256, 256, 8, 6, True), png_facts(data))
        else:
            if len(data) < 40:
                yield ("%s holds a BITMAPINFOHEADER" % label, ">= 40 bytes",
                       "%d bytes" % len(data))
                continue
            header = struct.unpack_from("<IiiHHI", data, 0)
            yield ("%s BITMAPINFOHEADER (size, width, height, planes, bpp, compression)" % label,
                   (40, pixels, 2 * pixels, 1, 32, BI_RGB), header)
            mask_stride = (pixels + 31) // 32 * 4
            yield ("%s bytes: header + BGRA + AND mask" % label,
                   40 + 4 * pixels * pixels + mask_stride * pixels, len(data))
            if len(data) == 40 + 4 * pixels * pixels + mask_stride * pixels:
                visible, hidden, shown = bitmap_facts(data, pixels)
                yield ("%s has visible pixels (alpha above 0)" % label, True, visible > 0)
                yield ("%s AND mask: pixels it hides that have alpha above 0" % label,
                       [], hidden)
                yield ("%s AND mask: pixels it leaves that have alpha 0" % label,
                       [], shown)


def form_difference(data, compiled):
    """The same N bytes, or how the resource differs from the compiled form."""
    if data == compiled:
        return "the same %d bytes" % len(compiled)
    at = next((i for i, (a, b) in enumerate(zip(data, compiled)) if a != b),
              min(len(data), len(compiled)))
    return "%d bytes, the first differing from the compiled form at offset 0x%X" % (len(data), at)


def check_form(pe, resources, compiled):
    data = resource(resources, RT_RCDATA, FORM_NAME, "RT_RCDATA")
    yield ("RCDATA %s starts with" % FORM_NAME, repr(FORM_SIGNATURE), repr(data[:4]))
    # The form's own content is pinned by the unit tests, which say which property
    # changed; here it must only be what the build compiled from resources/unit1.form.
    yield ("RCDATA %s is the stored form the build compiled" % FORM_NAME,
           "the same %d bytes" % len(compiled), form_difference(data, compiled))


GROUPS = [
    ("image", check_image),
    ("security", check_security),
    ("imports", check_imports),
    ("resources", check_resource_directory),
    ("manifest", check_manifest),
    ("icon", check_icon),
    ("form", check_form),
]


# --- running -------------------------------------------------------------------

STOPPED = "cannot check further"

def run(path, form_path, verbose=False, out=sys.stdout):
    if pefile is None:
        print("error: the Python module pefile is missing; run this with "
              "Debian's /usr/bin/python3 (package python3-pefile)", file=out)
        return 2
    try:
        pe = pefile.PE(path)
    except (OSError, pefile.PEFormatError) as error:
        print("error: cannot read %s as a PE image: %s" % (path, error), file=out)
        return 2
    try:
        resources = read_resources(pe)
    except (Missing, pefile.PEFormatError) as error:
        print("error: cannot read the resources of %s: %s" % (path, error), file=out)
        return 2

    try:
        with open(form_path, "rb") as f:
            compiled = f.read()
    except OSError as error:
        print("error: cannot read the compiled form %s: %s" % (form_path, error), file=out)
        return 2

    total = failed = 0
    for group_name, group in GROUPS:
        rows = group(pe, resources, compiled) if group is check_form else group(pe, resources)
        while True:
            try:
                what, expected, found = next(rows)
            except StopIteration:
                break
            except Missing as error:
                what, expected, found = (STOPPED, "the resource this group checks",
                                         str(error))
            except (struct.error, ValueError, pefile.PEFormatError) as error:
                what, expected, found = (STOPPED, "well-formed data",
                                         "%s: %s" % (type(error).__name__, error))
            total += 1
            ok = expected == found
            if not ok:
                failed += 1
                print("FAIL [%s] %s\n     expected: %r\n     found:    %r"
                      % (group_name, what, expected, found), file=out)
            elif verbose:
                print("ok   [%s] %s" % (group_name, what), file=out)
            if what is STOPPED:
                break
    print("%s: %d checks, %d failed" % (path, total, failed), file=out)
    return 1 if failed else 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--form", required=True,
                        help="the stored form the build compiled (build/windows/resources/TFORM1)")
    parser.add_argument("exe", help="the built executable")
    parser.add_argument("-v", "--verbose", action="store_true",
                        help="list passing checks too")
    args = parser.parse_args(argv)
    return run(args.exe, args.form, args.verbose)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
