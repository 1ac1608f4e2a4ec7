#!/usr/bin/env python3
"""Draws the plug-in's pictures: the 37 button pictures, the two check-box
pictures and IMG_000 as 32-bit BMP images with alpha, and the panel icons as
8-bit RGBA PNG images.

    make_pictures.py OUTDIR NAME.bmp|NAME.png ...

Each file is drawn from its name (the resource's name) and written to OUTDIR.
Only the standard library is used; the same names always give the same bytes.

The pictures are pictograms on a transparent ground: mesh grids with their
nodes, arrows, colour patches and handles. They are drawn with a small
rasteriser that samples each pixel 4 x 4 times, so edges are smoothed.
"""

import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel along each axis

# ---- colours (r, g, b, a) ----------------------------------------------------
INK = (38, 52, 78, 255)         # grid lines and outlines
DARK = (25, 25, 25, 255)        # arrows
NODE = (255, 255, 255, 255)     # unselected node face
SEL = (30, 110, 230, 255)       # selected node
ACCENT = (215, 45, 45, 255)     # the operation's own mark
HANDLE = (120, 120, 120, 255)   # handle lines
RED = (225, 60, 55, 255)
GREEN = (70, 175, 80, 255)
BLUE = (55, 110, 225, 255)
YELLOW = (245, 200, 45, 255)
ORANGE = (240, 140, 40, 255)
PURPLE = (150, 80, 190, 255)
CYAN = (60, 185, 200, 255)
WHITE = (255, 255, 255, 255)
PAPER = (250, 250, 245, 255)


class Canvas:
    """A size x size picture drawn at SS x SS samples per pixel, with
    premultiplied samples composited with "over"."""

    def __init__(self, size):
        self.size = size
        self.n = size * SS
        self.s = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.n * self.n)]

    # Composites a colour onto every sample whose centre `inside` accepts,
    # within the box (pixel units).
    def _paint(self, box, color, inside):
        x0, y0, x1, y1 = box
        r, g, b, a = color
        a = a / 255.0
        pr, pg, pb = r * a, g * a, b * a
        n = self.n
        i0 = max(0, int(math.floor(x0 * SS)))
        i1 = min(n - 1, int(math.ceil(x1 * SS)))
        j0 = max(0, int(math.floor(y0 * SS)))
        j1 = min(n - 1, int(math.ceil(y1 * SS)))
        for j in range(j0, j1 + 1):
            y = (j + 0.5) / SS
            row = j * n
            for i in range(i0, i1 + 1):
                x = (i + 0.5) / SS
                if inside(x, y):
                    p = self.s[row + i]
                    k = 1.0 - a
                    p[0] = pr + p[0] * k
                    p[1] = pg + p[1] * k
                    p[2] = pb + p[2] * k
                    p[3] = a + p[3] * k

    # ---- shapes (pixel coordinates, y downwards) -------------------------------
    def polygon(self, pts, color):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]

        def inside(x, y):
            c = False
            m = len(pts)
            for k in range(m):
                ax, ay = pts[k]
                bx, by = pts[(k + 1) % m]
                if (ay > y) != (by > y):
                    t = (y - ay) / (by - ay)
                    if x < ax + t * (bx - ax):
                        c = not c
            return c

        self._paint((min(xs), min(ys), max(xs), max(ys)), color, inside)

    def rect(self, x0, y0, x1, y1, color):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], color)

    def frame(self, x0, y0, x1, y1, width, color):
        self.polyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)], width, color)

    def disc(self, cx, cy, r, color):
        self._paint((cx - r, cy - r, cx + r, cy + r), color,
                    lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r)

    def ring(self, cx, cy, r, width, color):
        lo, hi = r - width / 2.0, r + width / 2.0
        self._paint((cx - hi, cy - hi, cx + hi, cy + hi), color,
                    lambda x, y: lo * lo <= (x - cx) ** 2 + (y - cy) ** 2 <= hi * hi)

    def line(self, p, q, width, color):
        ax, ay = p
        bx, by = q
        dx, dy = bx - ax, by - ay
        ll = dx * dx + dy * dy
        h = width / 2.0

        def inside(x, y):
            t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
            ex, ey = ax + t * dx - x, ay + t * dy - y
            return ex * ex + ey * ey <= h * h

        self._paint((min(ax, bx) - h, min(ay, by) - h, max(ax, bx) + h, max(ay, by) + h), color,
                    inside)

    def polyline(self, pts, width, color):
        # One pass over the union, so that joints are not painted twice.
        h = width / 2.0
        segs = list(zip(pts, pts[1:]))
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]

        def inside(x, y):
            for (ax, ay), (bx, by) in segs:
                dx, dy = bx - ax, by - ay
                ll = dx * dx + dy * dy
                t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
                ex, ey = ax + t * dx - x, ay + t * dy - y
                if ex * ex + ey * ey <= h * h:
                    return True
            return False

        self._paint((min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h), color, inside)

    def curve(self, p0, p1, p2, p3, width, color):
        self.polyline(bezier(p0, p1, p2, p3), width, color)

    def arrow(self, p, q, width, color, head=3.5):
        ang = math.atan2(q[1] - p[1], q[0] - p[0])
        back = (q[0] - head * math.cos(ang), q[1] - head * math.sin(ang))
        self.line(p, back, width, color)
        self.head(q, ang, head, color)

    def head(self, tip, ang, size, color):
        left = (tip[0] - size * math.cos(ang - 0.5), tip[1] - size * math.sin(ang - 0.5))
        right = (tip[0] - size * math.cos(ang + 0.5), tip[1] - size * math.sin(ang + 0.5))
        self.polygon([tip, left, right], color)

    def arc_arrow(self, cx, cy, r, a0, a1, width, color, head=3.5):
        """An arc from angle a0 to a1 (radians, y downwards) with a head at a1."""
        steps = max(8, int(abs(a1 - a0) * r))
        pts = [(cx + r * math.cos(a0 + (a1 - a0) * k / steps), cy + r * math.sin(a0 + (a1 - a0) * k / steps))
               for k in range(steps + 1)]
        # Leave room for the head.
        self.polyline(pts[:-2], width, color)
        tip = pts[-1]
        tangent = a1 + (math.pi / 2 if a1 > a0 else -math.pi / 2)
        self.head(tip, tangent, head, color)

    # ---- output ------------------------------------------------------------------
    def pixels(self):
        """Rows from the top, each pixel (r, g, b, a) with straight alpha."""
        out = []
        n, m = self.n, SS * SS
        for py in range(self.size):
            row = []
            for px in range(self.size):
                r = g = b = a = 0.0
                for j in range(py * SS, py * SS + SS):
                    base = j * n + px * SS
                    for p in self.s[base:base + SS]:
                        r += p[0]
                        g += p[1]
                        b += p[2]
                        a += p[3]
                a /= m
                if a <= 0:
                    row.append((0, 0, 0, 0))
                    continue
                row.append((clamp(r / m / a), clamp(g / m / a), clamp(b / m / a), clamp(a * 255)))
            out.append(row)
        return out


def clamp(v):
    return max(0, min(255, int(round(v))))


def bezier(p0, p1, p2, p3, steps=16):
    pts = []
    for k in range(steps + 1):
        t = k / steps
        u = 1 - t
        pts.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                    u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
    return pts


# ---- the vocabulary: grids, nodes, handles, patches ------------------------------------

class Grid:
    """An ni x nj mesh grid in the box, barrel-shaped: the border lines bulge
    out by bow / 2 pixels at their middles, the middle lines stay straight."""

    def __init__(self, x0, y0, x1, y1, ni, nj, bow=0.0):
        self.x0, self.y0, self.x1, self.y1 = x0, y0, x1, y1
        self.ni, self.nj, self.bow = ni, nj, bow

    def node(self, i, j):
        u, v = i / self.ni, j / self.nj
        x = self.x0 + u * (self.x1 - self.x0)
        y = self.y0 + v * (self.y1 - self.y0)
        x += self.bow * (u - 0.5) * math.sin(math.pi * v)
        y += self.bow * (v - 0.5) * math.sin(math.pi * u)
        return (x, y)

    def cell(self, i, j):
        return [self.node(i, j), self.node(i + 1, j), self.node(i + 1, j + 1), self.node(i, j + 1)]

    def lines(self, c, width=1.2, color=INK):
        for j in range(self.nj + 1):
            c.polyline([self.node(k / 4.0, j) for k in range(self.ni * 4 + 1)], width, color)
        for i in range(self.ni + 1):
            c.polyline([self.node(i, k / 4.0) for k in range(self.nj * 4 + 1)], width, color)

    def nodes(self, c, selected=(), size=3.0, only=None):
        for j in range(self.nj + 1):
            for i in range(self.ni + 1):
                if only is not None and (i, j) not in only:
                    continue
                node_mark(c, self.node(i, j), (i, j) in selected, size)

    def fill(self, c, i, j, color):
        c.polygon(self.cell(i, j), color)


def node_mark(c, p, selected=False, size=3.0):
    h = size / 2.0
    if selected:
        c.rect(p[0] - h, p[1] - h, p[0] + h, p[1] + h, SEL)
    else:
        c.rect(p[0] - h, p[1] - h, p[0] + h, p[1] + h, INK)
        c.rect(p[0] - h + 0.8, p[1] - h + 0.8, p[0] + h - 0.8, p[1] + h - 0.8, NODE)


def knot_mark(c, p, r=1.8):
    c.disc(p[0], p[1], r, INK)
    c.disc(p[0], p[1], r - 0.8, NODE)


def vertex_mark(c, p, r=2.3, color=INK):
    c.polygon([(p[0], p[1] - r), (p[0] + r, p[1]), (p[0], p[1] + r), (p[0] - r, p[1])], color)


def handle(c, node, tip):
    c.line(node, tip, 0.9, HANDLE)
    c.disc(tip[0], tip[1], 1.4, HANDLE)


def swatches(c, x, y, colors, size=5.0, gap=1.0):
    for k, col in enumerate(colors):
        c.rect(x + k * (size + gap), y, x + k * (size + gap) + size, y + size, col)
        c.frame(x + k * (size + gap), y, x + k * (size + gap) + size, y + size, 0.6, INK)


def plus(c, cx, cy, r, color=ACCENT, width=2.2):
    c.line((cx - r, cy), (cx + r, cy), width, color)
    c.line((cx, cy - r), (cx, cy + r), width, color)


def minus(c, cx, cy, r, color=ACCENT, width=2.2):
    c.line((cx - r, cy), (cx + r, cy), width, color)


# ---- the 37 button pictures (32 x 32) ---------------------------------------------------

def img_set_of_paths(c):
    # Every mesh line becomes a path of its own: one colour each, with its
    # end anchors.
    g = Grid(5, 5, 27, 27, 3, 3, bow=3)
    cols = [RED, GREEN, BLUE, ORANGE, PURPLE, CYAN, YELLOW, INK]
    k = 0
    for j in range(4):
        c.polyline([g.node(t / 4.0, j) for t in range(13)], 1.5, cols[k])
        k += 1
    for i in range(4):
        c.polyline([g.node(i, t / 4.0) for t in range(13)], 1.5, cols[k])
        k += 1
    for j in range(4):
        for i in range(4):
            if i in (0, 3) or j in (0, 3):
                p = g.node(i, j)
                c.rect(p[0] - 1.3, p[1] - 1.3, p[0] + 1.3, p[1] + 1.3, INK)


def img_axes_and_nodes(c):
    g = Grid(5, 5, 27, 27, 2, 2)
    g.lines(c, 1.0, (150, 160, 175, 255))
    c.arrow(g.node(0, 0), (27, 5), 1.8, RED)
    c.arrow(g.node(0, 0), (5, 27), 1.8, BLUE)
    for p in [(0, 0), (2, 0), (2, 2), (0, 2)]:
        node_mark(c, g.node(*p), p == (0, 0), 4)


def img_move_corner_node(c):
    g = Grid(4, 9, 22, 27, 2, 2)
    g.lines(c)
    g.nodes(c, size=2.6, only={(1, 1), (0, 2), (2, 2), (0, 1), (1, 2), (2, 1), (1, 0), (2, 0)})
    # The corner node (0, 0) moves out along the edge.
    node_mark(c, g.node(0, 0), True, 4)
    c.arrow((7, 6), (18, 3), 1.4, ACCENT, 3)


def img_knots_to_vertices(c):
    c.curve((2, 24), (6, 8), (12, 8), (15, 16), 1.4, INK)
    knot_mark(c, (9, 12.5), 2.2)
    c.arrow((14, 27), (21, 27), 1.3, DARK, 3)
    c.curve((17, 24), (21, 8), (27, 8), (30, 16), 1.4, INK)
    vertex_mark(c, (24, 12.5), 3.0, SEL)


def img_vertices_to_knots(c):
    c.curve((2, 24), (6, 8), (12, 8), (15, 16), 1.4, INK)
    vertex_mark(c, (9, 12.5), 3.0, SEL)
    c.arrow((14, 27), (21, 27), 1.3, DARK, 3)
    c.curve((17, 24), (21, 8), (27, 8), (30, 16), 1.4, INK)
    knot_mark(c, (24, 12.5), 2.2)


def patches(c, g, colors):
    for j in range(g.nj):
        for i in range(g.ni):
            g.fill(c, i, j, colors[(j * g.ni + i) % len(colors)])
    g.lines(c, 0.9)


def img_color_shift(c):
    g = Grid(3, 4, 29, 17, 4, 1)
    patches(c, g, [RED, YELLOW, GREEN, BLUE])
    c.arrow((5, 24), (27, 24), 1.8, DARK)


def img_color_reflect(c):
    g = Grid(3, 6, 29, 20, 4, 1)
    patches(c, g, [RED, YELLOW, YELLOW, RED])
    c.line((16, 3), (16, 29), 1.0, ACCENT)
    c.arrow((13, 25), (5, 25), 1.3, DARK, 3)
    c.arrow((19, 25), (27, 25), 1.3, DARK, 3)


def img_color_rotate(c):
    g = Grid(8, 8, 24, 24, 2, 2)
    patches(c, g, [RED, GREEN, BLUE, YELLOW])
    c.arc_arrow(16, 16, 13, -2.6, -0.4, 1.6, DARK, 3.5)
    c.arc_arrow(16, 16, 13, 0.55, 2.75, 1.6, DARK, 3.5)


def img_color_clone(c):
    a = Grid(2, 3, 14, 15, 2, 2)
    patches(c, a, [RED, GREEN, BLUE, YELLOW])
    b = Grid(18, 17, 30, 29, 2, 2)
    patches(c, b, [RED, GREEN, BLUE, YELLOW])
    c.arrow((13, 19), (19, 25), 1.5, ACCENT, 3)


def img_split(c):
    left = Grid(3, 5, 14, 27, 2, 3)
    right = Grid(18, 5, 29, 27, 2, 3)
    left.lines(c)
    right.lines(c)
    c.line((16, 2), (16, 30), 1.2, ACCENT)
    c.arrow((14, 16), (9, 16), 1.3, DARK, 3)
    c.arrow((18, 16), (23, 16), 1.3, DARK, 3)


def img_one_cell_mesh(c):
    pts = bezier((5, 16), (5, 3), (27, 3), (27, 16)) + bezier((27, 16), (27, 29), (5, 29), (5, 16))[1:]
    c.polygon(pts, (205, 225, 250, 255))
    c.polyline(pts, 1.5, INK)
    for p in [(5, 16), (16, 6.3), (27, 16), (16, 25.7)]:
        node_mark(c, p, False, 3.6)


def brush_lines(c, x0, y0, x1, y1):
    for k in range(4):
        y = y0 + k * (y1 - y0) / 3.0
        c.curve((x0, y), (x0 + 4, y - 2), (x1 - 4, y + 2), (x1, y), 1.2, INK)
    for k in range(4):
        x = x0 + k * (x1 - x0) / 3.0
        c.line((x, y0), (x, y1), 1.2, INK)


def img_bmg_create(c):
    g = Grid(2, 3, 13, 14, 2, 2)
    patches(c, g, [ORANGE, YELLOW, CYAN, BLUE])
    c.arrow((12, 16), (18, 21), 1.5, ACCENT, 3)
    brush_lines(c, 18, 18, 30, 30)


def img_bmg_to_mesh(c):
    brush_lines(c, 2, 3, 14, 15)
    c.arrow((13, 16), (19, 21), 1.5, ACCENT, 3)
    g = Grid(19, 18, 30, 29, 2, 2)
    patches(c, g, [ORANGE, YELLOW, CYAN, BLUE])


def img_handles_smooth(c):
    c.curve((2, 26), (6, 18), (10, 14), (16, 14), 1.4, INK)
    c.curve((16, 14), (22, 14), (26, 10), (30, 4), 1.4, INK)
    handle(c, (16, 14), (8, 14))
    handle(c, (16, 14), (24, 14))
    node_mark(c, (16, 14), True, 4)
    c.line((4, 22), (28, 22), 0.8, (180, 180, 180, 255))


def img_handles_1_3(c):
    a, b = (4, 24), (28, 8)
    c.curve(a, (12, 18.7), (20, 13.3), b, 1.4, INK)
    handle(c, a, (12, 18.7))
    handle(c, b, (20, 13.3))
    node_mark(c, a, True, 4)
    node_mark(c, b, True, 4)
    # Ticks at the thirds of the chord.
    for t in (1 / 3.0, 2 / 3.0):
        p = (a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]))
        c.line((p[0] - 1.5, p[1] + 2.5), (p[0] + 1.5, p[1] + 4.5), 1.0, ACCENT)


def img_handles_0(c):
    pts = [(4, 24), (16, 8), (28, 24)]
    c.polyline(pts, 1.4, INK)
    for p in pts:
        node_mark(c, p, True, 4)
    c.ring(16, 8, 4.5, 1.0, ACCENT)


def aligned(c, horizontal):
    # Nodes brought onto one line, with arrows showing the move.
    line_at = 16
    starts = [6, 16, 26]
    offsets = [-8, 7, -5]
    for s, o in zip(starts, offsets):
        p0 = (s, line_at + o) if horizontal else (line_at + o, s)
        p1 = (s, line_at) if horizontal else (line_at, s)
        c.arrow(p0, p1, 1.0, HANDLE, 2.5)
        node_mark(c, p0, False, 3)
    if horizontal:
        c.line((2, line_at), (30, line_at), 1.2, ACCENT)
    else:
        c.line((line_at, 2), (line_at, 30), 1.2, ACCENT)
    for s in starts:
        node_mark(c, (s, line_at) if horizontal else (line_at, s), True, 4)


def img_align_hor(c):
    aligned(c, True)


def img_align_vert(c):
    aligned(c, False)


def img_color_spread(c):
    n = 5
    for k in range(n):
        t = k / (n - 1.0)
        col = (int(225 + t * (55 - 225)), int(60 + t * (110 - 60)), int(55 + t * (225 - 55)), 255)
        c.rect(3 + k * 5.2, 5, 3 + k * 5.2 + 5.2, 17, col)
    Grid(3, 5, 29, 17, 5, 1).lines(c, 0.9)
    c.arrow((5, 24), (27, 24), 1.8, DARK)


def img_sel_region(c):
    g = Grid(3, 3, 29, 29, 4, 4)
    g.lines(c, 1.0)
    sel = {(i, j) for i in range(1, 4) for j in range(1, 3)}
    g.nodes(c, sel, 3.2)
    c.frame(8.5, 8.5, 25.5, 20.5, 1.0, ACCENT)


def img_sel_perim(c):
    g = Grid(3, 3, 29, 29, 4, 4)
    g.lines(c, 1.0)
    sel = {(i, j) for i in range(1, 4) for j in range(1, 4) if i in (1, 3) or j in (1, 3)}
    g.nodes(c, sel, 3.2)


def two_meshes(c, gap):
    a = Grid(2, 6, 14 - gap, 26, 2, 3)
    b = Grid(18 + gap, 6, 30, 26, 2, 3)
    patches(c, a, [CYAN, BLUE])
    patches(c, b, [ORANGE, YELLOW])
    return a, b


def img_sew_mesh_move(c):
    two_meshes(c, 0)
    c.arrow((9, 29), (15, 29), 1.3, ACCENT, 2.8)
    c.arrow((23, 29), (17, 29), 1.3, ACCENT, 2.8)
    c.line((16, 4), (16, 28), 0.8, ACCENT)


def img_sew_mesh_add(c):
    two_meshes(c, 0)
    # The new row of cells between them.
    c.rect(14, 6, 18, 26, (250, 235, 150, 255))
    g = Grid(14, 6, 18, 26, 1, 3)
    g.lines(c, 0.9, ACCENT)


def img_color_pattern(c):
    g = Grid(3, 3, 29, 29, 4, 4)
    cols = [RED, BLUE]
    for j in range(4):
        for i in range(4):
            g.fill(c, i, j, cols[(i + j) % 2])
    g.lines(c, 0.8)


def img_sel_cross(c):
    g = Grid(3, 3, 29, 29, 4, 4)
    g.lines(c, 1.0)
    sel = {(i, j) for i in range(5) for j in range(5) if i == 2 or j == 2}
    g.nodes(c, sel, 3.2)


def img_sel_shift(c):
    g = Grid(3, 6, 29, 26, 4, 2)
    g.lines(c, 1.0)
    g.nodes(c, {(2, 1)}, 3.2, only={(1, 1), (2, 1), (3, 1)})
    c.arrow(g.node(2, 1), (g.node(3, 1)[0] - 2, g.node(3, 1)[1]), 1.4, ACCENT, 3)


def img_align_path(c):
    pts = bezier((3, 26), (8, 4), (24, 4), (29, 26))
    c.polyline(pts, 1.4, ACCENT)
    for k in (2, 5, 8, 11, 14):
        node_mark(c, pts[k], True, 3.6)


def img_color_capture(c):
    # A raster of pixels and a pipette above it.
    cols = [RED, ORANGE, YELLOW, GREEN, CYAN, BLUE, PURPLE, RED, GREEN]
    for j in range(3):
        for i in range(3):
            c.rect(3 + i * 6, 14 + j * 5, 9 + i * 6, 19 + j * 5, cols[j * 3 + i])
    c.line((23, 3), (13, 13), 3.2, DARK)
    c.line((13, 13), (10.5, 15.5), 1.4, DARK)
    c.disc(25, 3.5, 2.8, DARK)


def img_handles_90(c):
    n = (14, 18)
    c.line((4, 28), n, 1.4, INK)
    c.line(n, (28, 28), 1.4, INK)
    handle(c, n, (14, 5))
    handle(c, n, (27, 18))
    node_mark(c, n, True, 4)
    c.frame(14, 14, 18, 18, 0.9, ACCENT)


def img_sel(c):
    g = Grid(3, 3, 29, 29, 2, 2)
    g.lines(c, 1.0)
    g.nodes(c, {(i, j) for i in range(3) for j in range(3)}, 3.4)
    for p in [(9.5, 3), (22.5, 3), (3, 9.5), (3, 22.5), (16, 9.5), (9.5, 16), (22.5, 16), (16, 22.5)]:
        vertex_mark(c, p, 2.0, INK)


def img_sew_docked(c):
    tiles = [((2, 2, 15, 15), CYAN), ((17, 2, 30, 15), ORANGE), ((2, 17, 15, 30), GREEN),
             ((17, 17, 30, 30), PURPLE)]
    for (x0, y0, x1, y1), col in tiles:
        g = Grid(x0, y0, x1, y1, 2, 2)
        patches(c, g, [col])
    c.line((16, 1), (16, 31), 1.2, ACCENT)
    c.line((1, 16), (31, 16), 1.2, ACCENT)


def img_density_inc(c):
    g = Grid(2, 8, 22, 28, 4, 4)
    g.lines(c, 0.9)
    plus(c, 26, 6, 4.5)


def img_density_dec(c):
    g = Grid(2, 8, 22, 28, 2, 2)
    g.lines(c, 1.2)
    minus(c, 26, 6, 4.5)


def img_sew_path(c):
    g = Grid(2, 4, 16, 28, 2, 3)
    patches(c, g, [CYAN, BLUE])
    c.curve((28, 3), (22, 10), (30, 20), (25, 29), 1.5, ACCENT)
    c.arrow((25, 16), (19, 16), 1.3, DARK, 2.8)


def img_sew_0(c):
    g = Grid(2, 6, 24, 26, 3, 2)
    patches(c, g, [CYAN, YELLOW])
    # A zero-width row at the right side: a doubled edge.
    c.line((27.5, 6), (27.5, 26), 1.2, ACCENT)
    for j in range(3):
        p = g.node(3, j)
        c.line(p, (27.5, p[1]), 0.9, ACCENT)


def img_uv_reset(c):
    g = Grid(3, 3, 22, 22, 3, 3, bow=3)
    g.lines(c, 1.0)
    h = Grid(10, 10, 29, 29, 3, 3)
    h.lines(c, 0.9, SEL)
    c.arc_arrow(25, 7, 5, 3.6, 0.9, 1.4, ACCENT, 3)


def img_dir_rotate(c):
    g = Grid(6, 6, 26, 26, 2, 2)
    g.lines(c, 1.0, (150, 160, 175, 255))
    c.arrow((6, 6), (20, 6), 1.6, RED, 3)
    c.arrow((6, 6), (6, 20), 1.6, BLUE, 3)
    c.arc_arrow(16, 16, 12, 0.2, 1.4, 1.4, ACCENT, 3.2)


# ---- check boxes (16 x 16) and the spare picture -----------------------------------------

def img_cb_color(c):
    c.disc(5.5, 6, 4.2, (235, 70, 60, 230))
    c.disc(10.5, 6, 4.2, (70, 190, 80, 230))
    c.disc(8, 10.5, 4.2, (60, 110, 235, 230))


def img_cb_opacity(c):
    for j in range(4):
        for i in range(4):
            c.rect(i * 4, j * 4, i * 4 + 4, j * 4 + 4, WHITE if (i + j) % 2 == 0 else (190, 190, 190, 255))
    for k in range(8):
        c.rect(k * 2, 3, k * 2 + 2, 13, (40, 80, 200, int(255 * (k + 1) / 8.0)))


def logo(c, size, light_ui):
    """The product's mark: a bowed 2 x 2 mesh with coloured corner nodes,
    dark lines for a light interface and light lines for a dark one."""
    s = size / 23.0
    g = Grid(3.5 * s, 3.5 * s, 19.5 * s, 19.5 * s, 3, 3, bow=2 * s)
    line = INK if light_ui else (225, 230, 240, 255)
    g.lines(c, max(1.0, 1.3 * s), line)
    for (i, j), col in zip([(0, 0), (3, 0), (3, 3), (0, 3)], [RED, YELLOW, BLUE, GREEN]):
        p = g.node(i, j)
        c.disc(p[0], p[1], 2.6 * s, col)


def img_000(c):
    logo(c, 32, True)


BUTTONS = {
    "IMG_SET_OF_PATHS": img_set_of_paths,
    "IMG_AXES_AND_NODES": img_axes_and_nodes,
    "IMG_MOVE_CORNER_NODE": img_move_corner_node,
    "IMG_KNOTS_TO_VERTICES": img_knots_to_vertices,
    "IMG_VERTICES_TO_KNOTS": img_vertices_to_knots,
    "IMG_COLOR_SHIFT": img_color_shift,
    "IMG_COLOR_REFLECT": img_color_reflect,
    "IMG_COLOR_ROTATE": img_color_rotate,
    "IMG_COLOR_CLONE": img_color_clone,
    "IMG_SPLIT": img_split,
    "IMG_ONE_CELL_MESH": img_one_cell_mesh,
    "IMG_BMG_CREATE": img_bmg_create,
    "IMG_BMG_TO_MESH": img_bmg_to_mesh,
    "IMG_HANDLES_SMOOTH": img_handles_smooth,
    "IMG_HANDLES_1_3": img_handles_1_3,
    "IMG_HANDLES_0": img_handles_0,
    "IMG_ALIGN_HOR": img_align_hor,
    "IMG_ALIGN_VERT": img_align_vert,
    "IMG_COLOR_SPREAD": img_color_spread,
    "IMG_SEL_REGION": img_sel_region,
    "IMG_SEL_PERIM": img_sel_perim,
    "IMG_SEW_MESH_MOVE": img_sew_mesh_move,
    "IMG_SEW_MESH_ADD": img_sew_mesh_add,
    "IMG_COLOR_PATTERN": img_color_pattern,
    "IMG_SEL_CROSS": img_sel_cross,
    "IMG_SEL_SHIFT": img_sel_shift,
    "IMG_ALIGN_PATH": img_align_path,
    "IMG_COLOR_CAPTURE": img_color_capture,
    "IMG_HANDLES_90": img_handles_90,
    "IMG_SEL": img_sel,
    "IMG_SEW_DOCKED": img_sew_docked,
    "IMG_DENSITY_INC": img_density_inc,
    "IMG_DENSITY_DEC": img_density_dec,
    "IMG_SEW_PATH": img_sew_path,
    "IMG_SEW_0": img_sew_0,
    "IMG_UV_RESET": img_uv_reset,
    "IMG_DIR_ROTATE": img_dir_rotate,
    "IMG_000": img_000,
}
SMALL = {"IMG_CB_COLOR": img_cb_color, "IMG_CB_OPACITY": img_cb_opacity}

# Panel icons: name (compared without case) -> (pixel size, drawn for a light interface).
ICONS = {
    "qxlogow": (23, True),
    "qxlogow_at_2x": (46, True),
    "qxlogow_at_3to2x": (35, True),
    "qxlogod": (23, False),
    "qxlogod_at_2x": (46, False),
    "qxlogod_at_3to2x": (35, False),
}


# ---- file formats ------------------------------------------------------------------------

def bmp_bytes(rows):
    """A 32-bit BMP: 14-byte file header, 40-byte info header, pixels at 54,
    bottom-up rows of blue, green, red, alpha (straight alpha)."""
    h, w = len(rows), len(rows[0])
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    offset = 14 + 40
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
    return head + info + bytes(pixels)


def png_bytes(rows):
    """An 8-bit RGBA PNG (colour type 6), rows unfiltered."""
    h, w = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def draw(name):
    if name in BUTTONS:
        c = Canvas(32)
        BUTTONS[name](c)
        return c.pixels()
    if name in SMALL:
        c = Canvas(16)
        SMALL[name](c)
        return c.pixels()
    key = name.lower()
    if key in ICONS:
        size, light = ICONS[key]
        c = Canvas(size)
        logo(c, size, light)
        return c.pixels()
    raise SystemExit("no picture is drawn for '%s'" % name)


def main(argv):
    if len(argv) < 3:
        raise SystemExit("usage: make_pictures.py OUTDIR NAME.bmp|NAME.png ...")
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    for file in argv[2:]:
        stem, ext = os.path.splitext(file)
        rows = draw(stem)
        if ext.lower() == ".bmp":
            data = bmp_bytes(rows)
        elif ext.lower() == ".png":
            data = png_bytes(rows)
        else:
            raise SystemExit("'%s': only .bmp and .png are made" % file)
        with open(os.path.join(outdir, file), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv)
