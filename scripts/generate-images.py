#!/usr/bin/env python3
"""Writes the application's built-in images (plain shapes) into resources/images."""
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


def frame(fill, edge):
    return lambda x, y, w, h: edge if x in (0, w - 1) or y in (0, h - 1) else fill


icons = {
    "online.png": (60, 180, 75, 255), "offline.png": (150, 150, 150, 255), "busy.png": (220, 50, 50, 255),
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
png("nav_cell_bk.png", 20, 44, frame((44, 47, 53, 255), (24, 24, 24, 255)))
png("navbar_background.png", 40, 44, solid((241, 243, 245, 255)))
png("nav_button.png", 12, 30, frame((241, 243, 245, 255), (182, 182, 182, 255)))
png("tab_selected.png", 40, 49, solid((205, 205, 205, 255)))
png("seg_end_unsel.png", 30, 30, frame((66, 72, 82, 255), (44, 47, 53, 255)))
png("seg_end_sel.png", 30, 30, frame((211, 216, 220, 255), (44, 47, 53, 255)))
png("seg_divider.png", 1, 30, solid((44, 47, 53, 255)))
for name, fill in {"normal_button": (241, 241, 241, 255), "dark_button": (66, 72, 82, 255),
                   "red_button": (225, 100, 115, 255)}.items():
    png(name + ".png", 46, 46, frame(fill, (182, 182, 182, 255)))
    png(name + "_pressed.png", 46, 46, frame(tuple(int(c * 0.8) for c in fill[:3]) + (255,), (182, 182, 182, 255)))
