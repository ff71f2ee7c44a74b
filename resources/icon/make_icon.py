#!/usr/bin/python3
"""Draw the program's icon and write it as mainicon.ico.

The picture is a small application window -- rounded frame, blue title bar
with a close box, light client area -- holding one push button, with a mouse
pointer about to click it.  Every shape is described on a 256 x 256 design
grid and rendered per size with signed-distance anti-aliasing: each pixel's
coverage is taken from its centre's distance to the shape's edge, so one
description gives clean edges at every size.  At 48 px and below the shape
edges are snapped to whole pixels and strokes kept at least one pixel wide,
and details that would only turn into noise are left out, so the small sizes
stay sharp.

The ICO holds seven 32-bit images, largest first: 256 x 256 as an RGBA PNG,
and 128, 96, 64, 48, 32 and 16 as uncompressed BI_RGB device-independent
bitmaps (header with doubled height, bottom-up BGRA rows, then the 1-bit AND
mask).  Only the standard library is used and nothing depends on the clock or
the machine, so running the script twice gives identical bytes.

Usage: /usr/bin/python3 make_icon.py [--out PATH] [--preview DIR]
  --out       where to write the ICO (default: mainicon.ico next to this file)
  --preview   also write every size as a PNG into DIR, to look at
"""

import argparse
import math
import os
import struct
import sys
import zlib

SIZES = (256, 128, 96, 64, 48, 32, 16)   # directory order: largest first
PNG_SIZES = (256,)                        # stored PNG-compressed
DESIGN = 256.0                            # the design grid the shapes use
HINT_MAX = 48                             # snap edges to pixels at or below


def rgb(hex_colour):
    """'#rrggbb' -> (r, g, b) as floats in 0..1."""
    value = int(hex_colour.lstrip("#"), 16)
    return ((value >> 16) / 255.0, ((value >> 8) & 0xFF) / 255.0,
            (value & 0xFF) / 255.0)


PALETTE = {
    "shadow": rgb("#0b1a33"),
    "frame": rgb("#1f3f73"),
    "title_top": rgb("#4f8ee8"),
    "title_bottom": rgb("#2b63c0"),
    "close": rgb("#e2535a"),
    "close_mark": rgb("#ffffff"),
    "client_top": rgb("#ffffff"),
    "client_bottom": rgb("#e3eaf4"),
    "button_edge": rgb("#56667d"),
    "button_top": rgb("#fdfdfe"),
    "button_bottom": rgb("#d2dbe7"),
    "caption": rgb("#33404f"),
    "pointer_edge": rgb("#101010"),
    "pointer_fill": rgb("#ffffff"),
}


def clamp01(value):
    return 0.0 if value < 0.0 else 1.0 if value > 1.0 else value


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


# --- signed distance functions (negative inside, in pixels) ---------------

def rounded_rect_sdf(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) * 0.5, (y0 + y1) * 0.5
    hx, hy = (x1 - x0) * 0.5, (y1 - y0) * 0.5
    radius = max(0.0, min(radius, hx, hy))
    ix, iy = hx - radius, hy - radius

    def sdf(px, py):
        qx = abs(px - cx) - ix
        qy = abs(py - cy) - iy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return sdf


def polygon_sdf(points):
    """Exact signed distance to a simple polygon (even-odd inside test)."""
    edges = [(points[i], points[(i + 1) % len(points)])
             for i in range(len(points))]

    def sdf(px, py):
        best = float("inf")
        inside = False
        for (ax, ay), (bx, by) in edges:
            ex, ey = bx - ax, by - ay
            wx, wy = px - ax, py - ay
            t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey))
            dx, dy = wx - ex * t, wy - ey * t
            best = min(best, dx * dx + dy * dy)
            if (ay > py) != (by > py):
                if px < ax + (py - ay) * ex / ey:
                    inside = not inside
        distance = math.sqrt(best)
        return -distance if inside else distance
    return sdf


def segment_sdf(ax, ay, bx, by, half_width):
    """A stroke with round caps from (ax, ay) to (bx, by)."""
    ex, ey = bx - ax, by - ay
    length2 = ex * ex + ey * ey

    def sdf(px, py):
        wx, wy = px - ax, py - ay
        t = clamp01((wx * ex + wy * ey) / length2)
        return math.hypot(wx - ex * t, wy - ey * t) - half_width
    return sdf


def coverage(distance):
    """Area of a pixel covered by an edge at the given signed distance."""
    return clamp01(0.5 - distance)


# --- canvas ----------------------------------------------------------------

class Canvas:
    """Premultiplied RGBA floats, row 0 at the top."""

    def __init__(self, size):
        self.size = size
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def paint(self, bbox, cover, colour, opacity=1.0):
        """Composite 'colour' over the canvas where 'cover' says so.

        bbox    (x0, y0, x1, y1) in pixels; only pixels touching it are visited
        cover   function (px, py) -> coverage 0..1 at a pixel centre
        colour  an (r, g, b) tuple, or a function (px, py) -> (r, g, b)
        """
        n = self.size
        x0 = max(0, int(math.floor(bbox[0])) - 1)
        y0 = max(0, int(math.floor(bbox[1])) - 1)
        x1 = min(n, int(math.ceil(bbox[2])) + 1)
        y1 = min(n, int(math.ceil(bbox[3])) + 1)
        for y in range(y0, y1):
            py = y + 0.5
            row = y * n
            for x in range(x0, x1):
                px = x + 0.5
                alpha = cover(px, py) * opacity
                if alpha <= 0.0:
                    continue
                r, g, b = colour(px, py) if callable(colour) else colour
                dst = self.pixels[row + x]
                keep = 1.0 - alpha
                dst[0] = r * alpha + dst[0] * keep
                dst[1] = g * alpha + dst[1] * keep
                dst[2] = b * alpha + dst[2] * keep
                dst[3] = alpha + dst[3] * keep

    def rgba_rows(self):
        """Straight (not premultiplied) 8-bit RGBA, top row first."""
        n = self.size
        rows = []
        for y in range(n):
            row = bytearray()
            for x in range(n):
                r, g, b, a = self.pixels[y * n + x]
                a8 = int(clamp01(a) * 255.0 + 0.5)
                if a8 == 0:
                    row += b"\0\0\0\0"
                    continue
                row += bytes((int(clamp01(r / a) * 255.0 + 0.5),
                              int(clamp01(g / a) * 255.0 + 0.5),
                              int(clamp01(b / a) * 255.0 + 0.5), a8))
            rows.append(bytes(row))
        return rows


# --- the picture -------------------------------------------------------------

class Grid:
    """Maps design-grid coordinates to pixels, snapping at small sizes."""

    def __init__(self, size):
        self.scale = size / DESIGN
        self.hinted = size <= HINT_MAX

    def pos(self, value):
        scaled = value * self.scale
        return float(round(scaled)) if self.hinted else scaled

    def rect(self, x0, y0, x1, y1):
        return (self.pos(x0), self.pos(y0), self.pos(x1), self.pos(y1))

    def length(self, value, minimum=0.0):
        scaled = value * self.scale
        if self.hinted:
            scaled = float(round(scaled))
        return max(minimum, scaled)


def intersect(*covers):
    return lambda px, py: min(c(px, py) for c in covers)


def vertical_gradient(top_colour, bottom_colour, y0, y1):
    span = max(y1 - y0, 1e-6)
    return lambda px, py: lerp(top_colour, bottom_colour,
                               clamp01((py - y0) / span))


def shape(sdf):
    return lambda px, py: coverage(sdf(px, py))


def draw(size):
    canvas = Canvas(size)
    grid = Grid(size)
    s = grid.scale
    p = PALETTE

    # Window frame.  At 16 px it fills the square but for a one-pixel margin.
    if size <= 16:
        win = (1.0, 1.0, 15.0, 15.0)
    else:
        win = grid.rect(10, 22, 246, 226)
    wx0, wy0, wx1, wy1 = win
    radius = max(1.5, 20 * s) if size > 16 else 1.5
    frame = grid.length(6, minimum=1.0)

    # Soft shadow under the window (it would only blur the small sizes).
    if size > HINT_MAX:
        blur = 8 * s
        off = 6 * s
        shadow = rounded_rect_sdf(wx0 + 2 * s, wy0 + off, wx1 - 2 * s,
                                  wy1 + off, radius + blur * 0.5)

        def shadow_cover(px, py):
            d = shadow(px, py)
            t = clamp01(0.5 - d / (2.0 * blur))
            return t * t * (3.0 - 2.0 * t)
        canvas.paint((wx0 - blur, wy0, wx1 + blur, wy1 + off + blur * 2),
                     shadow_cover, p["shadow"], opacity=0.35)

    outer = rounded_rect_sdf(wx0, wy0, wx1, wy1, radius)
    canvas.paint(win, shape(outer), p["frame"])

    inner_box = (wx0 + frame, wy0 + frame, wx1 - frame, wy1 - frame)
    inner = rounded_rect_sdf(*inner_box, max(0.0, radius - frame))

    # Title bar: the top band of the inner area.
    if size <= 16:
        title_bottom = 5.0
    else:
        title_bottom = grid.pos(70)
    title_cover = intersect(shape(inner), lambda px, py: coverage(py - title_bottom))
    canvas.paint((inner_box[0], inner_box[1], inner_box[2], title_bottom),
                 title_cover,
                 vertical_gradient(p["title_top"], p["title_bottom"],
                                   inner_box[1], title_bottom))

    # Client area below the title bar, with a frame-coloured rule between.
    rule = frame if size > 16 else 0.0
    client_top = title_bottom + rule
    client_cover = intersect(shape(inner), lambda px, py: coverage(client_top - py))
    canvas.paint((inner_box[0], client_top, inner_box[2], inner_box[3]),
                 client_cover,
                 vertical_gradient(p["client_top"], p["client_bottom"],
                                   client_top, inner_box[3]))

    # Close box at the right end of the title bar.
    if size >= 32:
        cx0, cy0, cx1, cy1 = grid.rect(196, 34, 228, 60)
        if size == 32:
            cx0, cy0, cx1, cy1 = 24.0, 4.0, 28.0, 7.0
        close = rounded_rect_sdf(cx0, cy0, cx1, cy1, 4 * s)
        canvas.paint((cx0, cy0, cx1, cy1), shape(close), p["close"])
        if size >= 96:
            m = 8 * s
            half = max(0.6, 2.2 * s)
            down = segment_sdf(cx0 + m, cy0 + m * 0.7, cx1 - m, cy1 - m * 0.7, half)
            up = segment_sdf(cx1 - m, cy0 + m * 0.7, cx0 + m, cy1 - m * 0.7, half)
            canvas.paint((cx0, cy0, cx1, cy1),
                         lambda px, py: coverage(min(down(px, py), up(px, py))),
                         p["close_mark"])

    # The push button in the middle of the client area.
    if size <= 16:
        button = (3.0, 7.0, 13.0, 12.0)
        edge = 1.0
        b_radius = 1.2
    else:
        button = grid.rect(50, 104, 206, 176)
        edge = grid.length(5, minimum=1.0)
        b_radius = max(1.5, 14 * s)
    bx0, by0, bx1, by1 = button
    canvas.paint(button, shape(rounded_rect_sdf(bx0, by0, bx1, by1, b_radius)),
                 p["button_edge"])
    face = (bx0 + edge, by0 + edge, bx1 - edge, by1 - edge)
    canvas.paint(face,
                 shape(rounded_rect_sdf(*face, max(0.0, b_radius - edge))),
                 vertical_gradient(p["button_top"], p["button_bottom"],
                                   face[1], face[3]))

    # The button's caption, drawn as a bar of "text".
    if size <= 16:
        caption = (5.0, 9.0, 11.0, 10.0)
    elif size <= 32:
        caption = (10.0, 16.0, 22.0, 18.0)
    else:
        caption = grid.rect(84, 131, 172, 149)
    c_radius = min(8 * s, (caption[3] - caption[1]) / 2) if size > 16 else 0.0
    canvas.paint(caption, shape(rounded_rect_sdf(*caption, c_radius)),
                 p["caption"])

    # A mouse pointer about to press the button: the classic arrow, drawn
    # as a white polygon inside a dark outline.  Below 64 px it is drawn a
    # little larger than the grid scale so that it still reads as an arrow,
    # and its corners are put on whole pixels.
    if size >= 32:
        arrow = ((0, 0), (0, 68), (16, 53), (27, 78), (38, 73), (27, 49), (48, 49))
        tip = (grid.pos(168), grid.pos(154))
        if size == 32:
            tip = (21.0, 19.0)
        pointer_scale = max(s, 0.16)
        pts = []
        for ax, ay in arrow:
            dx, dy = ax * pointer_scale, ay * pointer_scale
            if grid.hinted:
                dx, dy = float(round(dx)), float(round(dy))
            pts.append((tip[0] + dx, tip[1] + dy))
        outline = max(1.0, 4.5 * s)
        arrow_sdf = polygon_sdf(pts)
        xs = [x for x, _ in pts]
        ys = [y for _, y in pts]
        box = (min(xs) - outline, min(ys) - outline,
               max(xs) + outline, max(ys) + outline)
        canvas.paint(box, lambda px, py: coverage(arrow_sdf(px, py) - outline),
                     p["pointer_edge"])
        canvas.paint(box, lambda px, py: coverage(arrow_sdf(px, py)),
                     p["pointer_fill"])
    return canvas


# --- file formats ------------------------------------------------------------

def png_bytes(size, rgba_rows):
    """An 8-bit RGBA PNG with no ancillary chunks (nothing time-dependent)."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + row for row in rgba_rows)   # filter type 0 per row
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib_bytes(size, rgba_rows):
    """A 32-bit BI_RGB icon image: header, bottom-up BGRA, then AND mask."""
    mask_stride = (size + 31) // 32 * 4
    colour = bytearray()
    mask = bytearray()
    for row in reversed(rgba_rows):                       # bottom-up
        bits = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = row[4 * x:4 * x + 4]
            colour += bytes((b, g, r, a))
            if a == 0:                                    # 1 = transparent
                bits[x >> 3] |= 0x80 >> (x & 7)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def ico_bytes(images):
    """images: list of (size, data) in directory order."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.join(here, "mainicon.ico"))
    parser.add_argument("--preview", metavar="DIR")
    args = parser.parse_args(argv)

    images = []
    for size in SIZES:
        rows = draw(size).rgba_rows()
        data = png_bytes(size, rows) if size in PNG_SIZES else dib_bytes(size, rows)
        images.append((size, data))
        if args.preview:
            os.makedirs(args.preview, exist_ok=True)
            with open(os.path.join(args.preview, "icon-%d.png" % size), "wb") as f:
                f.write(png_bytes(size, rows))

    tmp = args.out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(ico_bytes(images))
    os.replace(tmp, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
