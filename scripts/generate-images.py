#!/usr/bin/env python3
"""Writes the application's built-in images (plain shapes) into resources/images, and a
labelled placeholder for each name of scripts/image-placeholders.txt without a picture."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "images")


def png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y, width, height)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, path), "wb") as f:
        f.write(data)


def solid(rgba):
    return lambda x, y, w, h: rgba


def dot(rgba):
    def pixel(x, y, w, h):
        cx, cy, r = (w - 1) / 2, (h - 1) / 2, w / 2 - 1
        return rgba if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else (0, 0, 0, 0)
    return pixel


def ring(rgba, thickness):
    def pixel(x, y, w, h):
        cx, cy, r = (w - 1) / 2, (h - 1) / 2, w / 2 - 1
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        return rgba if r - thickness <= d <= r else (0, 0, 0, 0)
    return pixel


def frame(fill, edge):
    return lambda x, y, w, h: edge if x in (0, w - 1) or y in (0, h - 1) else fill


def underlined(fill, edge):
    """A tile that repeats across a row: only its bottom line is drawn, so no seams show between tiles."""
    return lambda x, y, w, h: edge if y == h - 1 else fill


# A 5 x 7 pixel face for the placeholders' labels: each glyph is seven rows of five bits.
GLYPHS = {
    "A": (0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11), "B": (0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E),
    "C": (0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E), "D": (0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C),
    "E": (0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F), "F": (0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10),
    "G": (0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F), "H": (0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11),
    "I": (0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E), "J": (0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C),
    "K": (0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11), "L": (0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F),
    "M": (0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11), "N": (0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11),
    "O": (0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E), "P": (0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10),
    "Q": (0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D), "R": (0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11),
    "S": (0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E), "T": (0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04),
    "U": (0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E), "V": (0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04),
    "W": (0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A), "X": (0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11),
    "Y": (0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04), "Z": (0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F),
    "0": (0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E), "1": (0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E),
    "2": (0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F), "3": (0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E),
    "4": (0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02), "5": (0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E),
    "6": (0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E), "7": (0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08),
    "8": (0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E), "9": (0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C),
    "_": (0, 0, 0, 0, 0, 0, 0x1F), "-": (0, 0, 0, 0x1F, 0, 0, 0), ".": (0, 0, 0, 0, 0, 0x0C, 0x0C),
    "@": (0x0E, 0x11, 0x17, 0x15, 0x17, 0x10, 0x0F), " ": (0,) * 7,
}


def label_lines(text, width):
    """The label cut into lines of as many 6-pixel glyph cells as the width holds."""
    per_line = max(1, (width - 2) // 6)
    return [text[i:i + per_line] for i in range(0, len(text), per_line)]


def labelled(text, fill, edge, ink):
    """A framed tile with the text in capitals, centred line by line; what does not fit is cut."""
    def pixel(x, y, w, h):
        if x in (0, w - 1) or y in (0, h - 1):
            return edge
        lines = label_lines(text.upper(), w)[:max(1, (h - 2) // 8)]
        top = (h - len(lines) * 8 + 1) // 2
        row, dy = divmod(y - top, 8)
        if 0 <= row < len(lines) and dy < 7:
            line = lines[row]
            left = (w - len(line) * 6 + 1) // 2
            cell, dx = divmod(x - left, 6)
            if 0 <= cell < len(line) and dx < 5:
                bits = GLYPHS.get(line[cell], GLYPHS["_"])[dy]
                if bits & (0x10 >> dx):
                    return ink
        return fill
    return pixel


def placeholders(listing):
    """(name, width, height) of each line of the list that is not blank or a comment."""
    with open(listing) as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if fields:
                yield fields[0], int(fields[1]), int(fields[2])


icons = {
    "online.png": (60, 180, 75, 255), "solo.png": (60, 150, 200, 255), "offline.png": (150, 150, 150, 255), "busy.png": (220, 50, 50, 255),
    "away.png": (240, 170, 30, 255), "headphones.png": (160, 80, 200, 255), "standby.png": (90, 120, 200, 255),
    "unknown.png": (200, 200, 200, 255), "gw.png": (30, 130, 130, 255),
    "group.png": (60, 180, 75, 255), "group_off.png": (150, 150, 150, 255),
    "group_conversation_on.png": (60, 180, 75, 255), "group_conversation_off.png": (150, 150, 150, 255),
    "channel_on.png": (60, 180, 75, 255), "channel_off.png": (150, 150, 150, 255),
    "password_channel_on.png": (40, 140, 60, 255), "password_channel_off.png": (120, 120, 120, 255),
    "owner.png": (230, 190, 40, 255), "admin.png": (220, 90, 40, 255), "moderator.png": (60, 120, 220, 255),
    "trusted.png": (60, 180, 75, 255), "untrusted.png": (180, 180, 180, 255),
}
os.makedirs(OUT, exist_ok=True)
for name, rgba in icons.items():
    png(name, 16, 16, dot(rgba))
    png("ts_" + name, 24, 24, dot(rgba))
png("UserPlaceholder.png", 90, 90, solid((211, 211, 211, 255)))
png("nav_cell_bk.png", 20, 44, underlined((44, 47, 53, 255), (24, 24, 24, 255)))
png("navbar_background.png", 40, 44, solid((241, 243, 245, 255)))
png("nav_button.png", 12, 30, frame((241, 243, 245, 255), (182, 182, 182, 255)))
png("save_button.png", 12, 30, frame((52, 120, 200, 255), (30, 84, 150, 255)))
png("tab_selected.png", 40, 49, solid((205, 205, 205, 255)))
png("seg_end_unsel.png", 30, 30, frame((66, 72, 82, 255), (44, 47, 53, 255)))
png("seg_end_sel.png", 30, 30, frame((211, 216, 220, 255), (44, 47, 53, 255)))
png("seg_divider.png", 1, 30, solid((44, 47, 53, 255)))
for name, fill in {"normal_button": (241, 241, 241, 255), "dark_button": (66, 72, 82, 255),
                   "red_button": (225, 100, 115, 255)}.items():
    png(name + ".png", 46, 46, frame(fill, (182, 182, 182, 255)))
    png(name + "_pressed.png", 46, 46, frame(tuple(int(c * 0.8) for c in fill[:3]) + (255,), (182, 182, 182, 255)))

# The talk screen: its button by message state, the rings around it and its backgrounds.
for state, rgba in {"normal": (70, 130, 210, 255), "active": (205, 40, 40, 255), "receiving": (110, 190, 60, 255),
                    "connecting": (240, 170, 30, 255), "disabled": (170, 170, 170, 255)}.items():
    png("ts_talk_button_" + state + ".png", 150, 150, dot(rgba))
png("ts_talk_ring.png", 170, 170, ring((240, 170, 30, 255), 6))
png("volume_ring.png", 190, 190, ring((90, 90, 90, 255), 4))
png("volume_ring_disconnected.png", 190, 190, ring((190, 190, 190, 255), 4))
for name in ("ts_background.png", "ts_background_568h.png", "ts_background_667h.png", "ts_background_736h.png"):
    png(name, 8, 8, solid((236, 238, 240, 255)))

# The camera screen: its shutter and the ring a tap to focus shows.
png("camera_take.png", 56, 56, dot((255, 255, 255, 255)))
png("camera_focus.png", 60, 60, ring((240, 200, 40, 255), 3))

# Last, so that a picture of the same name, made above or put there by hand, stays.
for name, width, height in placeholders(os.path.join(os.path.dirname(__file__), "image-placeholders.txt")):
    if not os.path.exists(os.path.join(OUT, name)):
        png(name, width, height, labelled(os.path.splitext(name)[0], (225, 225, 225, 255), (150, 150, 150, 255),
                                          (60, 60, 60, 255)))
