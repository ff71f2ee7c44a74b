#!/usr/bin/python3
"""Prove that check_resources.py catches real faults in an executable.

Takes a good build of hellobutton.exe, first confirms the checker passes it,
then writes broken copies into a temporary directory -- each with one fault
patched into the bytes (a manifest one byte short, the icon group missing,
an icon image blank or with a mask that disagrees with its alpha, version
information present, a console subsystem, a non-system DLL import, a security
flag cleared, the stack protector missing, ...) --
and requires the checker to fail on each with the failing check named in its
report.  A copy that is not a PE image at all must be refused with
exit status 2, not a crash.

Usage: /usr/bin/python3 test_check_resources.py path/to/TFORM1 path/to/hellobutton.exe
"""

import io
import os
import re
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_resources as checker  # noqa: E402

pefile = checker.pefile
RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_MANIFEST = 3, 10, 14, 24


class Layout:
    """Where things live in the good image's bytes."""

    def __init__(self, data):
        self.pe = pefile.PE(data=bytes(data))
        self.resource_base = self.pe.OPTIONAL_HEADER.DATA_DIRECTORY[
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]].VirtualAddress

    def entries(self, type_id, name):
        """(type entry, name entry, first language entry) of a resource."""
        for type_entry in self.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            if type_entry.id != type_id:
                continue
            for name_entry in type_entry.directory.entries:
                key = name_entry.id if name_entry.name is None else str(name_entry.name)
                if key == name:
                    return type_entry, name_entry, name_entry.directory.entries[0]
        raise LookupError("the good image has no resource %r %r" % (type_id, name))

    def data_offset(self, type_id, name):
        leaf = self.entries(type_id, name)[2].data.struct
        return self.pe.get_offset_from_rva(leaf.OffsetToData), leaf.Size

    def size_field(self, type_id, name):
        return self.entries(type_id, name)[2].data.struct.get_field_absolute_offset("Size")

    def icon_id(self, pixels):
        offset, size = self.data_offset(RT_GROUP_ICON, checker.ICON_GROUP_NAME)
        group = self.pe.__data__[offset:offset + size]
        for entry in checker.group_entries(group):
            if (entry[0] or 256) == pixels:
                return entry[-1]
        raise LookupError("the icon group has no %dx%d image" % (pixels, pixels))


# --- faults: each patches the bytes of a copy -----------------------------------

def put(buf, offset, fmt, value):
    struct.pack_into(fmt, buf, offset, value)


def replace_in(buf, offset, size, old, new):
    assert len(old) == len(new)
    start = bytes(buf[offset:offset + size]).find(old)
    if start < 0:
        raise LookupError("%r not found" % old)
    buf[offset + start:offset + start + len(new)] = new


def manifest_text(old, new):
    def patch(layout, buf):
        replace_in(buf, *layout.data_offset(RT_MANIFEST, 1), old, new)
    return patch


def manifest_short(layout, buf):
    put(buf, layout.size_field(RT_MANIFEST, 1), "<I", checker.MANIFEST_SIZE - 1)


def manifest_english(layout, buf):
    leaf = layout.entries(RT_MANIFEST, 1)[2]
    put(buf, leaf.struct.get_file_offset(), "<I", 0x0409)


def icon_group_renamed(layout, buf):
    name_entry = layout.entries(RT_GROUP_ICON, checker.ICON_GROUP_NAME)[1]
    string_rva = layout.resource_base + (name_entry.struct.Name & 0x7FFFFFFF) + 2
    offset = layout.pe.get_offset_from_rva(string_rva)
    replace_in(buf, offset, 16, "MAINICON".encode("utf-16-le"),
               "MAINICOX".encode("utf-16-le"))


def form_becomes_version_info(layout, buf):
    type_entry = layout.entries(RT_RCDATA, checker.FORM_NAME)[0]
    put(buf, type_entry.struct.get_file_offset(), "<I", checker.RT_VERSION)


def console_subsystem(layout, buf):
    put(buf, layout.pe.OPTIONAL_HEADER.get_field_absolute_offset("Subsystem"), "<H", 3)


def x86_machine(layout, buf):
    put(buf, layout.pe.FILE_HEADER.get_field_absolute_offset("Machine"), "<H", 0x14C)


def without_flag(name):
    def patch(layout, buf):
        header = layout.pe.OPTIONAL_HEADER
        put(buf, header.get_field_absolute_offset("DllCharacteristics"), "<H",
            header.DllCharacteristics & ~checker.SECURITY_FLAGS[name])
    return patch


def relocations_stripped(layout, buf):
    directory = layout.pe.OPTIONAL_HEADER.DATA_DIRECTORY[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
    put(buf, directory.get_field_absolute_offset("Size"), "<I", 0)


def no_stack_protector(layout, buf):
    replace_in(buf, 0, len(buf), checker.STACK_PROTECTOR_REPORT,
               b"*" * len(checker.STACK_PROTECTOR_REPORT))


def time_stamped(layout, buf):
    put(buf, layout.pe.FILE_HEADER.get_field_absolute_offset("TimeDateStamp"), "<I", 1765800000)


def imports_runtime_dll(layout, buf):
    entry = layout.pe.DIRECTORY_ENTRY_IMPORT[0]
    offset = layout.pe.get_offset_from_rva(entry.struct.Name)
    new = b"libgcc.dll\0"
    if len(entry.dll) + 1 < len(new):
        raise LookupError("first imported DLL name %r too short to overwrite" % entry.dll)
    buf[offset:offset + len(new)] = new


def icon_bits(pixels, bpp):
    def patch(layout, buf):
        offset, _ = layout.data_offset(RT_ICON, layout.icon_id(pixels))
        put(buf, offset + 14, "<H", bpp)          # BITMAPINFOHEADER.biBitCount
    return patch


def icon_bitmap(layout, buf, pixels):
    """(offset of the BGRA rows, offset of the AND mask, mask stride) of an image."""
    offset, _ = layout.data_offset(RT_ICON, layout.icon_id(pixels))
    colour = offset + 40
    return colour, colour + 4 * pixels * pixels, (pixels + 31) // 32 * 4


def icon_blank(pixels):
    """Every pixel transparent, in the alpha and in the mask: what a drawing that
    renders nothing (a wrong view box, say) gives."""
    def patch(layout, buf):
        colour, mask, stride = icon_bitmap(layout, buf, pixels)
        for i in range(pixels * pixels):
            buf[colour + 4 * i + 3] = 0
        buf[mask:mask + stride * pixels] = b"\xff" * (stride * pixels)
    return patch


def icon_mask_hides_translucent(pixels):
    """The mask hides the half-transparent pixels (the shadow's edge), as an
    ICO packer with an alpha threshold above 0 writes it."""
    def patch(layout, buf):
        colour, mask, stride = icon_bitmap(layout, buf, pixels)
        changed = 0
        for i in range(pixels * pixels):
            if 0 < buf[colour + 4 * i + 3] < 255:
                row, x = divmod(i, pixels)
                buf[mask + row * stride + x // 8] |= 0x80 >> (x % 8)
                changed += 1
        if not changed:
            raise LookupError("the %dx%d image has no half-transparent pixel" % (pixels, pixels))
    return patch


def icon_mask_leaves_transparent(pixels):
    """The mask leaves the first wholly transparent pixel showing."""
    def patch(layout, buf):
        colour, mask, stride = icon_bitmap(layout, buf, pixels)
        for i in range(pixels * pixels):
            if buf[colour + 4 * i + 3] == 0:
                row, x = divmod(i, pixels)
                buf[mask + row * stride + x // 8] &= ~(0x80 >> (x % 8)) & 0xFF
                return
        raise LookupError("the %dx%d image has no transparent pixel" % (pixels, pixels))
    return patch


def png_colour_type_rgb(layout, buf):
    offset, _ = layout.data_offset(RT_ICON, layout.icon_id(256))
    buf[offset + 25] = 2                           # IHDR colour type: RGB


def group_entry_bpp(layout, buf):
    offset, _ = layout.data_offset(RT_GROUP_ICON, checker.ICON_GROUP_NAME)
    put(buf, offset + 6 + 6, "<H", 24)             # first entry's wBitCount


def form_signature(layout, buf):
    offset, _ = layout.data_offset(RT_RCDATA, checker.FORM_NAME)
    buf[offset + 3:offset + 4] = b"1"


def button_caption_offset():
    """Where the first character of the button's caption lies in the compiled form: after
    the name "Caption" that follows "TButton", its type byte and its length byte, so that
    the row follows the form whatever its caption is."""
    with open(FORM_PATH, "rb") as f:
        form = f.read()
    return form.index(b"Caption", form.index(b"TButton")) + len("Caption") + 2


def form_caption(layout, buf):
    offset, _ = layout.data_offset(RT_RCDATA, checker.FORM_NAME)
    buf[offset + button_caption_offset()] ^= 0x20  # a character of Button1's caption


def form_short(layout, buf):
    _, size = layout.data_offset(RT_RCDATA, checker.FORM_NAME)
    put(buf, layout.size_field(RT_RCDATA, checker.FORM_NAME), "<I", size - 1)


# (fault, patch, text the failing check's report must contain)
FAULTS = [
    ("manifest one byte short", manifest_short, "manifest size in bytes"),
    ("manifest in language 1033", manifest_english,
     "'RT_MANIFEST resource 1 has languages [1033], not 0 (neutral)'"),
    ("manifest asks for another common-controls version",
     manifest_text(b'version="6.0.0.0" processorArchitecture',
                   b'version="5.8.0.0" processorArchitecture'),
     "v1:dependentAssembly/v1:assemblyIdentity (attributes, text)"),
    ("manifest puts longPathAware in an unknown namespace",
     manifest_text(b"SMI/2016/", b"SMI/2017/"), "manifest elements"),
    ("manifest says dpiAware true in lower case",
     manifest_text(b">True<", b">true<"), "ws2005:dpiAware (attributes, text)"),
    ("manifest requests uiAccess",
     manifest_text(b'uiAccess="false"', b'uiAccess="true "'),
     "v3:requestedExecutionLevel (attributes, text)"),
    ("manifest declaration not standalone",
     manifest_text(b'standalone="yes"', b'standalone="no" '), "manifest XML declaration"),
    ("manifest truncated mid-element", manifest_text(b"</assembly>", b"</assembl>\n"),
     "manifest is not well-formed XML"),
    ("icon group missing", icon_group_renamed, "no RT_GROUP_ICON resource 'MAINICON'"),
    ("version information present", form_becomes_version_info,
     "version information (RT_VERSION) absent"),
    ("console subsystem", console_subsystem, "subsystem (2 = Windows GUI)"),
    ("x86 machine", x86_machine, "machine (0x8664 = x86-64)"),
    ("not terminal-server aware", without_flag("TERMINAL_SERVER_AWARE"),
     "DllCharacteristics security flags"),
    ("ASLR only within 4 GiB", without_flag("HIGH_ENTROPY_VA"), "DllCharacteristics security flags"),
    ("data pages executable", without_flag("NX_COMPAT"), "DllCharacteristics security flags"),
    ("no ASLR", without_flag("DYNAMIC_BASE"), "DllCharacteristics security flags"),
    ("base relocations stripped", relocations_stripped, "base relocations present"),
    ("built without the stack protector", no_stack_protector, "stack protector linked in"),
    ("stamped with the link time", time_stamped, "PE time stamp"),
    ("imports a compiler runtime DLL", imports_runtime_dll,
     "['libgcc.dll']"),
    ("16x16 image has 24 bits per pixel", icon_bits(16, 24),
     "RT_ICON %d (16x16) BITMAPINFOHEADER"),
    ("256x256 PNG is RGB without alpha", png_colour_type_rgb,
     "RT_ICON %d (256x256) PNG"),
    ("icon group entry claims 24 bits per pixel", group_entry_bpp,
     "(colour count, planes, bits per pixel)"),
    ("32x32 image wholly transparent", icon_blank(32),
     "RT_ICON %d (32x32) has visible pixels"),
    ("128x128 mask hides the shadow's soft edge", icon_mask_hides_translucent(128),
     "RT_ICON %d (128x128) AND mask: pixels it hides"),
    ("16x16 mask leaves a transparent pixel showing", icon_mask_leaves_transparent(16),
     "RT_ICON %d (16x16) AND mask: pixels it leaves"),
    ("stored form lacks its signature", form_signature, "RCDATA TFORM1 starts with"),
    # The texts with {short} and {caption} follow the compiled form (expected_text).
    ("stored form one byte short", form_short,
     "{short} bytes, the first differing from the compiled form at offset {short:#X}"),
    ("stored form with one byte changed", form_caption,
     "the first differing from the compiled form at offset {caption:#X}"),
]


def expected_text(text):
    """A fault's expected text with the places that depend on the compiled form filled in:
    {short}, its size less one (also the offset of the byte the short form lacks), and
    {caption}, the offset of the button's caption."""
    if "{" not in text:
        return text
    return text.format(short=os.path.getsize(FORM_PATH) - 1, caption=button_caption_offset()) \
        .replace("0X", "0x")


FORM_PATH = None  # the stored form the build compiled, from the command line


def check(path):
    out = io.StringIO()
    status = checker.run(path, FORM_PATH, out=out)
    return status, out.getvalue()


def main(argv):
    global FORM_PATH
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1])
        return 2
    if pefile is None:
        print("error: the Python module pefile is missing; use /usr/bin/python3")
        return 2
    FORM_PATH, good_path = argv
    with open(good_path, "rb") as f:
        good = f.read()
    problems = []

    status, report = check(good_path)
    if status != 0:
        print("the good executable does not pass, so the faults prove nothing:\n"
              + report)
        return 1

    layout = Layout(good)
    with tempfile.TemporaryDirectory(prefix="resources-faults-") as tmp:
        for name, patch, text in FAULTS:
            expected = expected_text(text)
            buf = bytearray(good)
            try:
                patch(layout, buf)
            except LookupError as error:
                problems.append("%s: cannot inject the fault: %s" % (name, error))
                continue
            if "%d" in expected:
                pixels = int(re.search(r"\((\d+)x\1\)", expected).group(1))
                expected = expected % layout.icon_id(pixels)
            path = os.path.join(tmp, "broken.exe")
            with open(path, "wb") as f:
                f.write(buf)
            status, report = check(path)
            matching = [block for block in report.split("FAIL ")[1:]
                        if expected in block]
            if status != 1 or not matching:
                problems.append("%s: expected exit status 1 with a failing check "
                                "mentioning %r; got status %d and:\n%s"
                                % (name, expected, status, report))
            else:
                print("caught: %-52s -> %s" % (name, matching[0].splitlines()[0]))

        not_pe = os.path.join(tmp, "not-pe.exe")
        with open(not_pe, "wb") as f:
            f.write(good[:64] + b"\0" * 64)
        status, report = check(not_pe)
        if status != 2 or "cannot read" not in report:
            problems.append("a file that is not a PE image: expected exit status 2 "
                            "and 'cannot read'; got %d and:\n%s" % (status, report))
        else:
            print("caught: %-52s -> %s" % ("not a PE image", report.splitlines()[0]))

    for problem in problems:
        print("PROBLEM " + problem)
    print("%d faults injected, %d not caught as expected"
          % (len(FAULTS) + 1, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
