#!/usr/bin/env python3
"""Reference values for the page's colour tests, computed by a second OKLab
implementation that shares no code with the page: it goes through CIE XYZ
(D65) and inverts its matrices itself. Run it to rewrite colour-reference.json:

    python3 ui/src/look/reference/oklab_reference.py
"""
import json
import math
import os

SRGB_TO_XYZ = [
    [0.4124564, 0.3575761, 0.1804375],
    [0.2126729, 0.7151522, 0.0721750],
    [0.0193339, 0.1191920, 0.9503041],
]
XYZ_TO_LMS = [
    [0.8189330101, 0.3618667424, -0.1288597137],
    [0.0329845436, 0.9293118715, 0.0361456387],
    [0.0482003018, 0.2643662691, 0.6338517070],
]
LMS_TO_LAB = [
    [0.2104542553, 0.7936177850, -0.0040720468],
    [1.9779984951, -2.4285922050, 0.4505937099],
    [0.0259040371, 0.7827717662, -0.8086757660],
]


def mul(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def inverse(m):
    (a, b, c), (d, e, f), (g, h, i) = m
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [
        [(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
        [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
        [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det],
    ]


RGB_TO_LMS = matmul(XYZ_TO_LMS, SRGB_TO_XYZ)
LMS_TO_RGB = inverse(RGB_TO_LMS)
LAB_TO_LMS = inverse(LMS_TO_LAB)


def parse(text):
    t = text.strip().lstrip("#")
    if len(t) == 3:
        t = "".join(ch * 2 for ch in t)
    try:
        if len(t) != 6:
            raise ValueError
        return [int(t[k:k + 2], 16) for k in (0, 2, 4)]
    except ValueError:
        return [0, 0, 0]


def hexof(channels):
    out = "#"
    for v in channels:
        n = int(math.floor(v + 0.5)) if math.isfinite(v) else 0
        out += "%02x" % max(0, min(255, n))
    return out


def decode(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else math.pow((c + 0.055) / 1.055, 2.4)


def encode(v):
    return 255.0 * (12.92 * v if v <= 0.0031308 else 1.055 * math.copysign(abs(v) ** (1 / 2.4), v) - 0.055)


def lab_of(text):
    lms = mul(RGB_TO_LMS, [decode(c) for c in parse(text)])
    return mul(LMS_TO_LAB, [math.copysign(abs(x) ** (1 / 3), x) for x in lms])


def linear_of_lab(lab):
    return mul(LMS_TO_RGB, [x ** 3 for x in mul(LAB_TO_LMS, lab)])


def hex_of_lab(lab):
    return hexof([encode(v) for v in linear_of_lab(lab)])


def lch_of(text):
    L, a, b = lab_of(text)
    return L, math.hypot(a, b), math.degrees(math.atan2(b, a)) % 360


def fit(L, C, H):
    cos, sin = math.cos(math.radians(H)), math.sin(math.radians(H))
    for _ in range(31):
        lab = [L, C * cos, C * sin]
        if all(-0.0005 <= v <= 1.0005 for v in linear_of_lab(lab)):
            return hex_of_lab(lab)
        C *= 0.9
    return hex_of_lab([L, 0.0, 0.0])


def shift(text, d):
    L, C, H = lch_of(text)
    return fit(min(1.0, max(0.0, L + d)), C, H)


def blend(x, y, t):
    p, q = lab_of(x), lab_of(y)
    return hex_of_lab([p[k] * (1 - t) + q[k] * t for k in range(3)])


def lum(text):
    r, g, b = (decode(c) for c in parse(text))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(x, y):
    hi, lo = sorted((lum(x), lum(y)), reverse=True)
    return (hi + 0.05) / (lo + 0.05)


def readable(fg, bg, minimum=4.5):
    if ratio(fg, bg) >= minimum:
        return fg
    up = lum(bg) < 0.2
    L, C, H = lch_of(fg)
    for step in range(1, 61):
        l = L + (0.01 if up else -0.01) * step
        if l <= 0 or l >= 1:
            break
        out = fit(l, C, H)
        if ratio(out, bg) >= minimum:
            return out
    return "#ffffff" if up else "#000000"


def text_on(bg, light="#fffaf3", dark="#16110c"):
    return light if ratio(light, bg) >= ratio(dark, bg) else dark


def rgba(text, a):
    r, g, b = parse(text)
    return "rgba(%d, %d, %d, %s)" % (r, g, b, json.dumps(round(a, 3)))


# What the look tests need of two themes: surface, raised, sub, inkDim, paper,
# paperSub and the accent, light and dark.
THEMES = {
    "bistro": {
        "light": ("#fbf8f2", "#6b6254", "#4a4238", "#fffcf5", "#6d6252", "#a24f1d"),
        "dark": ("#1b1916", "#9a9082", "#c7bdae", "#ebe2cf", "#5f5546", "#e08b5b"),
    },
    "midnight": {
        "light": ("#f8f9fd", "#565d7a", "#373d57", "#fdfdfe", "#586072", "#4a52c4"),
        "dark": ("#121525", "#8f94b4", "#c0c4df", "#e3e7ee", "#515a6b", "#9ba3ff"),
    },
}
GLASS = {"blur": 18, "opacity": 0.72, "noise": 0.25, "tint": 0.08}
INTENSITY = 0.6  # a mesh backdrop


def look_case(theme, mode, surface, fast):
    surf, sub, ink_dim, paper, paper_sub, accent_raw = THEMES[theme][mode]
    dark = mode == "dark"
    glassy = surface != "solid"
    accent = readable(accent_raw, surf)
    alpha = 1 if not glassy else (min(1, GLASS["opacity"] + 0.15) if fast else GLASS["opacity"])
    tinted = blend(surf, accent_raw, GLASS["tint"] * 0.35)
    grains = round(GLASS["noise"] * 4) if surface == "acrylic" and not fast else 0
    return {
        "theme": theme, "mode": mode, "surface": surface, "fast": fast,
        "vars": {
            "--accent": accent,
            "--accent-hover": shift(accent, 0.05 if dark else -0.05),
            "--on-accent": text_on(accent, "#fffaf3" if dark else "#fffdf8", "#140e09"),
            "--paper-sub": readable(paper_sub, paper),
            "--sub": blend(sub, ink_dim, INTENSITY * 0.7 * 0.4),
            "--glass-surface": rgba(tinted, alpha),
            "--glass-blur": "%spx" % GLASS["blur"] if glassy and not fast else "0px",
        },
        "grains": grains,
    }


def main():
    colours = ["#000000", "#ffffff", "#a24f1d", "#e08b5b", "#4a52c4", "#9ba3ff", "#138a86", "#fbf8f2", "#7f7f7f", "#0f0"]
    pairs = [("#a24f1d", "#138a86"), ("#000000", "#ffffff"), ("#f0c9a2", "#5a3219"), ("#ff0000", "#0000ff"), ("#fc0", "#123")]
    out = {
        "roundTrip": [[c, hex_of_lab(lab_of(c))] for c in colours],
        "mix": [[a, b, t, blend(a, b, t)] for a, b in pairs for t in (0, 0.25, 0.5, 0.9, 1)],
        "shiftLightness": [[c, d, shift(c, d)] for c in colours for d in (-0.3, -0.05, 0.05, 0.2)],
        "gamut": [[L, C, H, fit(L, C, H)] for L, C, H in
                  [(0.7, 0.05, 40), (0.7, 0.4, 150), (0.5, 0.3, 270), (0.95, 0.3, 100), (0.2, 0.5, 20), (0.6, 2.0, 200)]],
        "contrast": [[a, b, ratio(a, b)] for a, b in pairs + [("#6b6254", "#fbf8f2"), ("#777", "#777")]],
        "ensureContrast": [[fg, bg, m, readable(fg, bg, m)] for fg, bg, m in [
            ("#a24f1d", "#fbf8f2", 4.5), ("#f0c9a2", "#fbf8f2", 4.5), ("#5fd0c8", "#f5fafa", 4.5),
            ("#2a2f25", "#131210", 4.5), ("#4a52c4", "#121525", 4.5), ("#ececec", "#fafafa", 3),
            ("#eeeeee", "#ffffff", 21), ("#777777", "#777777", 21), ("#ffffff", "#cccccc", 7),
        ]],
        "textOn": [[bg, text_on(bg)] for bg in ["#a24f1d", "#e08b5b", "#ececec", "#262626", "#777777", "#5fd0c8"]],
        "looks": [look_case(t, m, s, f) for t in THEMES for m in ("light", "dark")
                  for s in ("solid", "glass", "acrylic") for f in (False, True)],
    }
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "colour-reference.json")
    with open(path, "w") as fh:
        # One case a line, so that a change shows as a small diff.
        fh.write("{\n" + ",\n".join(
            '"%s": [\n  %s\n]' % (k, ",\n  ".join(json.dumps(row) for row in rows)) for k, rows in out.items()
        ) + "\n}\n")


if __name__ == "__main__":
    main()
