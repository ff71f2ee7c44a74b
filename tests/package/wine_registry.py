"""Reads the registry of a Wine prefix from the files its wineserver writes when it stops:
system.reg (HKEY_LOCAL_MACHINE), user.reg (HKEY_CURRENT_USER) and userdef.reg (the default
user). No Debian library reads them, and asking Wine's own `reg query` would mean parsing
its text output, so this reads the files' format, which Wine's server/registry.c writes:

    WINE REGISTRY Version 2
    ;; All keys relative to \\\\Machine
    #arch=win64

    [Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\{...}] 1797350011
    #time=1dd8cac6f121b28
    @="the default value"
    "DisplayName"="Hello Button"
    "NoModify"=dword:00000001
    "UninstallString"=str(2):"MsiExec.exe /X{...}"
    "Data"=hex:01,02,\\
      03

A key appears in a file only when it has values or no subkeys; the keys above it are implied.
Names are matched without regard to case, as Windows does.
"""

import re
from pathlib import Path

REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ = 1, 2, 3, 4, 7

HIVES = {"HKLM": "system.reg", "HKCU": "user.reg", "HKU\\.Default": "userdef.reg"}

_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "a": "\a", "b": "\b", "e": "\x1b", "f": "\f", "v": "\v"}


class RegistryFormatError(Exception):
    """A registry file holds something this reader does not understand."""


def unescape(text, where):
    """Wine writes '\\\\' and '\\"' (or '\\]' in a key) for themselves, C escapes for some
    control characters and octal (\\ooo, up to three digits) for the rest, and \\x with up
    to four hex digits for characters beyond ASCII."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        if i + 1 >= len(text):
            raise RegistryFormatError(f"{where}: a backslash ends the text")
        e = text[i + 1]
        if e == "x":
            digits = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:])
            if not digits:
                raise RegistryFormatError(f"{where}: \\x without hex digits")
            out.append(chr(int(digits.group(), 16)))
            i += 2 + len(digits.group())
        elif e in "01234567":
            digits = re.match(r"[0-7]{1,3}", text[i + 1:]).group()
            out.append(chr(int(digits, 8)))
            i += 1 + len(digits)
        else:
            out.append(_ESCAPES.get(e, e))
            i += 2
    return "".join(out)


def _quoted(text, start, where):
    """The quoted string that starts at text[start] ('"'): its raw contents and the index
    after its closing quote."""
    i = start + 1
    while i < len(text):
        if text[i] == "\\":
            i += 2
        elif text[i] == '"':
            return text[start + 1:i], i + 1
        else:
            i += 1
    raise RegistryFormatError(f"{where}: a quoted string is not closed")


def parse_value(data, where):
    """One value's data as written after '=': (type, value). Strings become str (a
    REG_MULTI_SZ a list of str), a dword an int, anything in hex bytes."""
    if data.startswith('"'):
        raw, end = _quoted(data, 0, where)
        return REG_SZ, unescape(raw, where)
    m = re.match(r"str\((\d+)\):", data)
    if m:
        raw, end = _quoted(data, m.end(), where)
        text = unescape(raw, where)
        kind = int(m.group(1))
        if kind == REG_MULTI_SZ:
            return kind, [part for part in text.split("\0") if part]
        return kind, text
    m = re.fullmatch(r"dword:([0-9a-fA-F]{8})", data)
    if m:
        return REG_DWORD, int(m.group(1), 16)
    m = re.fullmatch(r"hex(?:\(([0-9a-fA-F]+)\))?:([0-9a-fA-F,\s]*)", data)
    if m:
        kind = int(m.group(1), 16) if m.group(1) else REG_BINARY
        return kind, bytes(int(b, 16) for b in re.split(r"[,\s]+", m.group(2).strip()) if b)
    raise RegistryFormatError(f"{where}: value data of an unknown form: {data[:60]!r}")


def _logical_lines(path):
    """The file's lines with hex data continued over several lines joined into one."""
    pending = ""
    with open(path, encoding="utf-8", errors="strict") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if pending:
                line = pending + line.lstrip()
                pending = ""
            if line.endswith("\\") and re.search(r"=hex(\([0-9a-fA-F]+\))?:", line):
                pending = line[:-1]
                continue
            yield number, line
    if pending:
        raise RegistryFormatError(f"{path}: the file ends inside a value's data")


class Hive:
    """One registry file: its keys (paths relative to the hive's root, as written) and each
    key's values (name, "" for the default value, to (type, data))."""

    def __init__(self, path):
        self.path = Path(path)
        self.keys = {}  # lower-case path -> (path as written, {lower-case name: (name, type, data)})
        key = None
        for number, line in _logical_lines(self.path):
            where = f"{self.path.name}:{number}"
            if number == 1:
                if not line.startswith("WINE REGISTRY Version 2"):
                    raise RegistryFormatError(f"{where}: not a Wine registry file of version 2: {line!r}")
                continue
            if not line or line.startswith(";") or line.startswith("#"):
                continue
            if line.startswith("["):
                m = re.match(r"\[((?:[^\]\\]|\\.)*)\]", line)
                if not m:
                    raise RegistryFormatError(f"{where}: a key line without its closing bracket")
                name = unescape(m.group(1), where)
                key = self.keys.setdefault(name.lower(), (name, {}))[1]
                continue
            if key is None:
                raise RegistryFormatError(f"{where}: a value before the first key")
            if line.startswith("@="):
                name, data = "", line[2:]
            elif line.startswith('"'):
                raw, end = _quoted(line, 0, where)
                if line[end:end + 1] != "=":
                    raise RegistryFormatError(f"{where}: a value name without '='")
                name, data = unescape(raw, where), line[end + 1:]
            else:
                raise RegistryFormatError(f"{where}: a line that is no key, value or option: {line[:60]!r}")
            kind, value = parse_value(data, where)
            key[name.lower()] = (name, kind, value)

    def all_keys(self):
        """Every key there is, lower-case, the implied ones above written keys too."""
        found = set()
        for lower in self.keys:
            parts = lower.split("\\")
            for n in range(1, len(parts) + 1):
                found.add("\\".join(parts[:n]))
        return found

    def values(self, key):
        """The values of `key` as {name: data}, or None when the key is not there at all."""
        entry = self.keys.get(key.lower())
        if entry is None:
            return None if key.lower() not in self.all_keys() else {}
        return {name: value for name, _, value in entry[1].values()}

    def subkeys(self, key):
        """The names of the keys right under `key`, as written."""
        prefix = key.lower() + "\\"
        names = {}
        for lower, (name, _) in self.keys.items():
            if lower.startswith(prefix):
                rest = name[len(prefix):]
                names.setdefault(rest.split("\\")[0].lower(), rest.split("\\")[0])
        return sorted(names.values())

    def entries(self):
        """Every key and value as flat, comparable items: ("key", path) for each key and
        ("value", path, name, type, data) for each value, all names lower-case."""
        items = {("key", k) for k in self.all_keys()}
        for lower, (_, values) in self.keys.items():
            for name_lower, (_, kind, value) in values.items():
                items.add(("value", lower, name_lower, kind, repr(value)))
        return items


class Registry:
    """The registry of a prefix as its files hold it: hive("HKLM"), hive("HKCU")."""

    def __init__(self, prefix):
        self.prefix = Path(prefix)
        self.hives = {root: Hive(self.prefix / name) for root, name in HIVES.items()}

    def hive(self, root):
        return self.hives[root]

    def entries(self):
        """Every key and value of every hive, each item led by its hive's root."""
        return {(root,) + item for root, hive in self.hives.items() for item in hive.entries()}
