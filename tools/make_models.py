#!/usr/bin/env python3
"""Writes the voxel models to assets/models/.

A model is a list of boxes in voxel units whose colours are palette indices
(see assets/palettes/README.md). Conventions, in world units (1 = one cell):
  - ground tiles: 10 x 10 voxels of 0.1, top face at y = 0, one cell wide;
  - props on a tile (trees, trunk, flower, chest ...): stand on y = 0, centred;
  - floating items (key, boosters, coin, projectiles): centred on their origin;
  - cube characters: 16 voxels of 0.055 (0.88 units), centred on their origin
    so they turn about their middle; the face is at +z (the way they roll).
The camera looks from behind-right and above, so every character also reads
from its top, back and right side (ears, crowns, tails, shells, colours).

Run it after editing; the JSON it writes is committed as authored content.
"""
import json
import os
import sys

(GRASS_LIGHT, GRASS, GRASS_DARK, LEAF_LIGHT, LEAF, LEAF_DARK, TRUNK, TRUNK_DARK,
 WATER_LIGHT, WATER_DEEP, STONE_LIGHT, STONE_DARK, FLOWER_RED, FLOWER_YELLOW, FLOWER_WHITE, DIRT,
 SAND, ORANGE, WHITE, BLACK, PINK, BLUE, GREEN, YELLOW,
 RED, GOLD, GOLD_SHADE, WOOD, METAL, EYE_WHITE, EYE_BLACK, LOTUS_PINK) = range(32)

MODELS = {}


def box(lo, hi, color):
    lo, hi = [float(v) for v in lo], [float(v) for v in hi]
    assert all(h > l for l, h in zip(lo, hi)), (lo, hi)
    return {"min": [round(v, 3) for v in lo], "max": [round(v, 3) for v in hi], "color": color}


def B(x0, y0, z0, x1, y1, z1, color):
    return box((x0, y0, z0), (x1, y1, z1), color)


def mirror_x(boxes, width):
    """The boxes and their mirror images across x = width / 2."""
    out = list(boxes)
    for b in boxes:
        lo, hi = b["min"], b["max"]
        out.append(box((width - hi[0], lo[1], lo[2]), (width - lo[0], hi[1], hi[2]), b["color"]))
    return out


def model(path, voxel, origin, boxes):
    assert path not in MODELS, path
    MODELS[path] = {"voxelSize": voxel, "origin": list(origin), "boxes": boxes}


# --------------------------------------------------------------------------
# Ground tiles: 0.1 voxels, 10 x 10, top at y = 0.

TILE = (0.1, (5, 0, 5))


def ground(top=GRASS, extra=()):
    # Dirt below a grass layer; the grass overhangs the dirt a little so the
    # edge of the map reads as a lip, like cut turf.
    return [B(0.2, -3, 0.2, 9.8, -1.5, 9.8, DIRT), B(0, -1.5, 0, 10, 0, 10, top)] + list(extra)


def tuft(x, z, color=GRASS_DARK, h=0.6):
    return [B(x, 0, z, x + 0.5, h, z + 0.5, color), B(x + 0.5, 0, z + 0.3, x + 0.9, h * 0.7, z + 0.8, color)]


def dot_flower(x, z, petal, centre=FLOWER_YELLOW):
    return [B(x, 0, z, x + 1, 0.3, z + 1, petal), B(x + 0.3, 0.3, z + 0.3, x + 0.7, 0.5, z + 0.7, centre)]


model("Floors/grass_01", *TILE, ground(GRASS, [
    B(2, 0, 3, 3, 0.15, 3.7, GRASS_LIGHT), B(7, 0, 6.5, 7.7, 0.15, 7.5, GRASS_LIGHT),
]))
model("Floors/grass_02", *TILE, ground(GRASS_LIGHT, [
    B(1, 0, 7, 2, 0.25, 8, GRASS), B(5, 0, 2, 6, 0.25, 3, GRASS), B(8, 0, 8, 9, 0.25, 9, GRASS),
]))
model("Floors/grass_03", *TILE, ground(GRASS, [
    *dot_flower(2, 2, FLOWER_WHITE), *dot_flower(6.5, 6, FLOWER_YELLOW, FLOWER_WHITE), *dot_flower(7, 1.5, FLOWER_WHITE),
    *tuft(3, 7), B(5, 0, 4, 6, 0.25, 5, GRASS_LIGHT),
]))
model("Floors/grass_04", *TILE, ground(GRASS, [
    B(1.5, 0, 6, 4, 0.9, 8, STONE_LIGHT), B(2, 0.9, 6.5, 3.5, 1.3, 7.6, STONE_LIGHT), B(1.5, 0, 5.5, 3, 0.5, 6, STONE_DARK),
    B(6.5, 0, 2, 8, 0.6, 3.2, STONE_DARK), *tuft(6, 6.5), *tuft(2.5, 2), B(7, 0, 7.5, 8, 0.25, 8.5, GRASS_LIGHT),
]))
# Kept for older scenes and the renderer's own checks.
model("Floors/water_01", *TILE, [B(0, -3, 0, 10, -1.5, 10, WATER_DEEP), B(0, -1.5, 0, 10, -1, 10, WATER_LIGHT)])
model("Floors/stone_01", *TILE, [B(0, -3, 0, 10, 0, 10, STONE_DARK),
                                 B(1, 0, 1, 5, 0.5, 4, STONE_LIGHT), B(6, 0, 5, 9, 0.5, 9, STONE_LIGHT)])

# The sea: a 60 x 60 plane of 1-unit voxels, its top at the model's y = 0 (the
# template lowers it).
model("Floors/sea", 1.0, (0, 0, 0), [B(-30, -0.1, -30, 30, 0, 30, WATER_LIGHT)])
model("Floors/sea_deep", 1.0, (0, 0, 0), [B(-30, -0.1, -30, 30, 0, 30, WATER_DEEP)])

# --------------------------------------------------------------------------
# Trees: stand on y = 0; the map scales them (0.86, 0.7..1.3, 0.86).


def lifted(boxes, at, dy):
    """Raises everything above height `at` by `dy` and stretches what crosses
    it, so a tree grows a longer trunk without redrawing its crown."""
    out = []
    for b in boxes:
        lo, hi = list(b["min"]), list(b["max"])
        if lo[1] >= at:
            lo[1] += dy
        if hi[1] > at:
            hi[1] += dy
        out.append(box(lo, hi, b["color"]))
    return out


def trunk_column(x0, x1, z0, z1, h, color=TRUNK, shade=TRUNK_DARK):
    return [B(x0, 0, z0, x1, h, z1, color), B(x0, 0, z0 - 0.2, x0 + (x1 - x0) / 2, h * 0.6, z0, shade),
            B(x1, 0, z0 + 0.4, x1 + 0.2, h * 0.5, z1 - 0.4, shade)]


# Round broadleaf: a big crown, a smaller one on top set back, lit clumps.
model("Floors/tree_01", *TILE, lifted(trunk_column(4, 6, 4, 6, 4) + [
    B(1.5, 3.5, 1.5, 8.5, 8, 8.5, LEAF),
    B(1, 4.5, 2.5, 1.5, 7.5, 7.5, LEAF), B(8.5, 4.5, 2.5, 9, 7.5, 7.5, LEAF),
    B(2.5, 4.5, 1, 7.5, 7.5, 1.5, LEAF), B(2.5, 4.5, 8.5, 7.5, 7.5, 9, LEAF),
    B(2.5, 8, 2.5, 7.5, 10.5, 7.5, LEAF_LIGHT), B(3.5, 10.5, 3.5, 6.5, 11.2, 6.5, LEAF_LIGHT),
    B(3, 3, 3, 7, 3.5, 7, LEAF_DARK),
    B(6.5, 6.5, 0.6, 8.5, 8, 2.5, LEAF_LIGHT), B(8.4, 5, 5, 9.3, 6.5, 6.5, LEAF_LIGHT),
    B(1.8, 5, 0.8, 3.5, 6.5, 1.5, LEAF_DARK), B(0.6, 5.5, 6, 1.2, 7, 7.5, LEAF_DARK),
], 2.5, 3))
# Pine: three stacked tiers.
model("Floors/tree_02", *TILE, lifted(trunk_column(4, 6, 4, 6, 3) + [
    B(1, 2.5, 1, 9, 5, 9, LEAF_DARK), B(1.5, 5, 1.5, 8.5, 5.5, 8.5, LEAF),
    B(2, 5.5, 2, 8, 8, 8, LEAF_DARK), B(2.5, 8, 2.5, 7.5, 8.5, 7.5, LEAF),
    B(3, 8.5, 3, 7, 11, 7, LEAF_DARK), B(3.5, 11, 3.5, 6.5, 11.5, 6.5, LEAF),
    B(4, 11.5, 4, 6, 13.5, 6, LEAF_DARK), B(4.5, 13.5, 4.5, 5.5, 14.3, 5.5, LEAF),
], 2, 1.5))
# Birch: a slim white trunk with black marks and a light crown.
model("Floors/tree_03", *TILE, lifted([
    B(4.25, 0, 4.25, 5.75, 7, 5.75, FLOWER_WHITE),
    B(4.15, 1.5, 4.6, 4.25, 2, 5.4, BLACK), B(5.75, 3, 4.5, 5.85, 3.4, 5.2, BLACK),
    B(4.6, 4.5, 4.15, 5.4, 4.9, 4.25, BLACK), B(4.4, 2.6, 4.15, 5, 2.9, 4.25, BLACK),
    B(2.5, 5, 2.5, 7.5, 10.5, 7.5, LEAF_LIGHT), B(3, 10.5, 3, 7, 11.5, 7, LEAF_LIGHT),
    B(2, 6, 3.5, 2.5, 9.5, 6.5, LEAF), B(7.5, 6, 3.5, 8, 9.5, 6.5, LEAF),
    B(3.5, 6, 2, 6.5, 9.5, 2.5, LEAF), B(3.5, 6, 7.5, 6.5, 9.5, 8, LEAF),
    B(5.75, 5.5, 4.6, 7, 5.9, 5.2, FLOWER_WHITE),
], 4, 3))
# Apple tree: a wide, low crown with red fruit.
# Apples sit proud of the faces the camera sees: top, South (-z) and East (+x).
apples = [(2.5, 5, 0.3), (6, 6.2, 0.3), (4.2, 4, 0.3), (9.1, 5.5, 3), (9.1, 4.2, 6.5), (9.1, 6.7, 5),
          (3.5, 9, 3.5), (6, 9, 6), (2.5, 8.4, 6.8)]
model("Floors/tree_04", *TILE, lifted(trunk_column(4, 6, 4, 6, 3.5) + [
    B(4, 2.5, 4, 7.5, 3.2, 5, TRUNK),  # a branch
    B(1, 3.5, 1, 9, 8, 9, LEAF), B(2, 8, 2, 8, 9, 8, LEAF_LIGHT),
    B(0.6, 4.5, 2, 1, 7, 8, LEAF_DARK), B(9, 4.5, 2, 9.4, 7, 8, LEAF_DARK),
    B(2, 4.5, 0.6, 8, 7, 1, LEAF), B(2, 3.2, 2, 8, 3.5, 8, LEAF_DARK),
] + [B(x, y, z, x + 0.9, y + 0.9, z + 0.9, FLOWER_RED) for x, y, z in apples], 2.4, 2.5))

# Cut stump: a stepped round trunk with rings on top and roots.
model("Floors/trunk_01", *TILE, [
    B(2.5, 0, 2, 7.5, 4.5, 8, TRUNK), B(2, 0, 2.5, 8, 4.5, 7.5, TRUNK),
    B(3, 4.5, 2.5, 7, 4.8, 7.5, SAND), B(2.5, 4.5, 3, 7.5, 4.8, 7, SAND),
    B(3.8, 4.8, 3.8, 6.2, 4.9, 6.2, WOOD), B(4.5, 4.9, 4.5, 5.5, 5, 5.5, TRUNK),
    B(2.4, 0.5, 1.9, 3.4, 3.5, 2, TRUNK_DARK), B(5.5, 1, 1.9, 6.3, 4, 2, TRUNK_DARK),
    B(8, 1.5, 3.5, 8.1, 4, 4.5, TRUNK_DARK), B(8, 0.3, 6, 8.1, 2.5, 6.8, TRUNK_DARK),
    B(1, 0, 4, 2, 1.2, 5.5, TRUNK), B(8, 0, 5, 9, 1, 6.5, TRUNK), B(4, 0, 0.8, 5.5, 1, 2, TRUNK),
    B(5, 0, 8, 6, 1.2, 9, TRUNK),
    B(6.5, 4.5, 6, 7.6, 5.6, 7.2, TRUNK_DARK),  # a splinter left standing
])

# A big flower on a tile: stem, two leaves, petals and a yellow heart.
model("Floors/flower_01", *TILE, [
    B(4.6, 0, 4.6, 5.4, 4, 5.4, LEAF_DARK),
    B(5.4, 1, 4.6, 7, 1.6, 5.4, LEAF), B(6.4, 1.6, 4.6, 7.4, 2.2, 5.4, LEAF),
    B(3, 1.8, 4.6, 4.6, 2.4, 5.4, LEAF), B(2.6, 2.4, 4.6, 3.4, 3, 5.4, LEAF),
    B(3, 4, 4, 7, 5, 6, FLOWER_RED), B(4, 4, 3, 6, 5, 7, FLOWER_RED),
    B(3.5, 5, 3.5, 6.5, 5.4, 6.5, FLOWER_RED),
    B(4.2, 5, 4.2, 5.8, 5.8, 5.8, FLOWER_YELLOW),
    B(2.5, 0, 6, 3.5, 0.4, 7, GRASS_DARK), B(6.5, 0, 2.5, 7.5, 0.4, 3.5, GRASS_DARK),
])

# --------------------------------------------------------------------------
# Nail board: a wooden plank with steel spikes; three looks.

BOARD = [B(1, 0, 1, 9, 0.8, 9, WOOD), B(1, 0, 3.6, 9, 0.85, 3.9, TRUNK), B(1, 0, 6.1, 9, 0.85, 6.4, TRUNK)]
SPIKE_CELLS = [(2, 2), (4.5, 2), (7, 2), (2, 4.5), (4.5, 4.5), (7, 4.5), (2, 7), (4.5, 7), (7, 7)]


def spikes(height):
    out = []
    for x, z in SPIKE_CELLS:
        out.append(B(x, 0.8, z, x + 1, 0.8 + height * 0.6, z + 1, METAL))
        out.append(B(x + 0.3, 0.8 + height * 0.6, z + 0.3, x + 0.7, 0.8 + height, z + 0.7, STONE_LIGHT))
    return out


model("Floors/nail_board_upright", *TILE, BOARD + spikes(2.2))
model("Floors/nail_board_tall", *TILE, BOARD + spikes(3.8) + [
    B(0.6, 0, 0.6, 1.2, 2.4, 1.2, WOOD), B(8.8, 0, 0.6, 9.4, 2.4, 1.2, WOOD),
    B(0.6, 0, 8.8, 1.2, 2.4, 9.4, WOOD), B(8.8, 0, 8.8, 9.4, 2.4, 9.4, WOOD)])
model("Floors/nail_board_crushed", *TILE, [B(1, 0, 1, 9, 0.4, 9, WOOD), B(1, 0, 4, 9, 0.45, 4.3, TRUNK)] +
      [B(x, 0.4, z, x + 1.6, 0.6, z + 0.6, METAL) for x, z in SPIKE_CELLS] +
      [B(3, 0, 0.5, 4.5, 0.3, 1, WOOD), B(6.5, 0, 9, 8, 0.3, 9.4, WOOD)])

# --------------------------------------------------------------------------
# Swamp: a floating log (the map puts it at y -0.4; the model's top is 0.4
# above its origin, level with the ground) and a lotus leaf on a stalk that
# reaches down into the water.

model("Floors/log", 0.1, (5, -4, 5), [
    B(0.2, -4.2, 3, 9.8, 0, 7, TRUNK), B(0.2, -3.6, 2.5, 9.8, -0.6, 7.5, TRUNK),
    B(0, -3.7, 3.2, 0.2, -0.5, 6.8, SAND), B(9.8, -3.7, 3.2, 10, -0.5, 6.8, SAND),
    B(-0.05, -2.7, 4.2, 0, -1.5, 5.8, TRUNK), B(10, -2.7, 4.2, 10.05, -1.5, 5.8, TRUNK),
    B(1.5, 0, 4, 3.5, 0.2, 4.5, TRUNK_DARK), B(5, 0, 5.5, 8, 0.2, 6, TRUNK_DARK),
    B(2, -3, 2.3, 5, -1.5, 2.5, TRUNK_DARK), B(6.5, -2.5, 2.3, 9, -1.2, 2.5, TRUNK_DARK),
    B(6, 0, 3.2, 6.8, 1.2, 4, LEAF), B(6.8, 0, 3.2, 7.4, 0.6, 4, LEAF_LIGHT),  # a sprout
])
model("Floors/lotus_leaf", *TILE, [
    B(4.5, -5, 4.5, 5.5, -0.4, 5.5, LEAF_DARK),
    B(1.5, -0.4, 1, 8.5, 0, 9, GREEN), B(1, -0.4, 1.5, 9, 0, 8.5, GREEN),
    B(0.5, -0.35, 2.5, 1, -0.05, 7.5, GREEN), B(9, -0.35, 2.5, 9.5, -0.05, 7.5, GREEN),
    B(2.5, -0.35, 0.5, 7.5, -0.05, 1, GREEN), B(2.5, -0.35, 9, 7.5, -0.05, 9.5, GREEN),
    B(4.8, -0.3, 5, 5.2, 0.05, 9.55, GRASS_DARK),  # the leaf's cleft
    B(2, 0, 4.8, 8, 0.05, 5.2, LEAF_DARK),
    B(5.6, 0, 1.6, 8.4, 0.8, 4.4, LOTUS_PINK), B(6.2, 0.8, 2.2, 7.8, 1.6, 3.8, LOTUS_PINK),
    B(5.2, 0.4, 2.6, 5.6, 1.2, 3.4, PINK), B(8.4, 0.4, 2.6, 8.8, 1.2, 3.4, PINK),
    B(6.6, 1.6, 2.6, 7.4, 1.9, 3.4, FLOWER_YELLOW),
])

# --------------------------------------------------------------------------
# Chest: body and lid. The lid's origin is its hinge (back top edge), so the
# "top" object turns it open about that edge. Front faces the player (-z).

CHEST_W, CHEST_H, CHEST_D = 8, 4.5, 6  # voxels of 0.1
model("Floors/chest_body", 0.1, (4, 0, 3), [
    B(0, 0, 0, 8, 4.5, 6, WOOD), B(0.3, 0.3, -0.1, 7.7, 4.2, 0, TRUNK),
    B(0.6, 0.6, -0.15, 7.4, 3.9, -0.1, WOOD),
    B(1, 0, -0.2, 1.8, 4.5, 6.2, METAL), B(6.2, 0, -0.2, 7, 4.5, 6.2, METAL),
    B(-0.1, 0, 0.5, 0, 4.5, 5.5, TRUNK), B(8, 0, 0.5, 8.1, 4.5, 5.5, TRUNK),
    B(0.8, 3.9, 0.4, 7.2, 4.5, 5.6, BLACK),  # the dark inside, seen when the lid opens
    B(3.3, 2.2, -0.4, 4.7, 4, -0.1, GOLD), B(3.8, 2.6, -0.5, 4.2, 3.2, -0.4, BLACK),
])
model("Floors/chest_lid", 0.1, (4, 0, 6), [
    B(0, 0, 0, 8, 1.2, 6, WOOD), B(0.4, 1.2, 0.4, 7.6, 2, 5.6, WOOD), B(1.2, 2, 1, 6.8, 2.4, 5, WOOD),
    B(1, 0, -0.2, 1.8, 2.2, 6.2, METAL), B(6.2, 0, -0.2, 7, 2.2, 6.2, METAL),
    B(3.3, -0.6, -0.3, 4.7, 0.8, 0, GOLD),
])

# --------------------------------------------------------------------------
# Gift box of the gift screen: a body and a lid that comes off when it opens.
# 0.07 voxels; the body stands on y = 0 and the lid's origin is its bottom
# centre, so "lid" sits on the body at y = 10 voxels (0.7 units).

model("Items/gift_box", 0.07, (6, 0, 6), [
    B(0.3, 0, 0.3, 11.7, 10, 11.7, RED),
    B(5, 0, 0.1, 7, 10, 11.9, GOLD), B(0.1, 0, 5, 11.9, 10, 7, GOLD),       # the ribbon around it
    B(5.3, 0, 0, 6.7, 10, 0.1, GOLD_SHADE), B(0, 0, 5.3, 0.1, 10, 6.7, GOLD_SHADE),
])
model("Items/gift_box_lid", 0.07, (6.5, 0, 6.5), [
    B(0, 0, 0, 13, 2.5, 13, RED), B(5.5, 0, -0.1, 7.5, 2.5, 13.1, GOLD), B(-0.1, 0, 5.5, 13.1, 2.5, 7.5, GOLD),
    B(2.5, 2.5, 5.5, 6, 5.5, 7.5, GOLD), B(7, 2.5, 5.5, 10.5, 5.5, 7.5, GOLD),  # the bow's loops
    B(3.3, 3.2, 5.4, 5.2, 4.8, 7.6, GOLD_SHADE), B(7.8, 3.2, 5.4, 9.7, 4.8, 7.6, GOLD_SHADE),
    B(5.8, 2.5, 5.8, 7.2, 4.2, 7.2, GOLD_SHADE),                               # the knot
])

# --------------------------------------------------------------------------
# Floating pick-ups and props: 0.05 voxels, centred on the origin.

# Key: a golden key standing upright, seen across the camera's view.
model("Floors/key", 0.05, (6, 4, 1), [
    B(0, 1, 0, 1.5, 7, 2, GOLD), B(3.5, 1, 0, 5, 7, 2, GOLD), B(1, 0, 0, 4, 1.5, 2, GOLD), B(1, 6.5, 0, 4, 8, 2, GOLD),
    B(1.5, 1.5, 0.5, 3.5, 6.5, 1.5, GOLD_SHADE),
    B(5, 3.2, 0, 14, 4.8, 2, GOLD), B(10, 1, 0, 11.2, 3.2, 2, GOLD), B(12.5, 0.5, 0, 14, 3.2, 2, GOLD),
    B(5.5, 4.8, 0.2, 13, 5.1, 1.8, YELLOW),
])
# Coin: a thick gold disc with a stamped centre, face across z.
coin = [B(1, 0, 0, 5, 6, 1.6, GOLD), B(0, 1, 0, 6, 5, 1.6, GOLD), B(0.5, 0.5, 0, 5.5, 5.5, 1.6, GOLD),
        B(2.3, 1.3, -0.2, 3.7, 4.7, 1.8, GOLD_SHADE), B(1.8, 1.8, -0.15, 4.2, 2.3, 1.75, GOLD_SHADE),
        B(1.8, 3.7, -0.15, 4.2, 4.2, 1.75, GOLD_SHADE)]
model("Floors/gold_coin", 0.05, (3, 3, 0.8), coin)
# Kept for the renderer's own checks.
model("Items/coin", 0.1, (2, 0, 0.5), [
    B(1, 1, 0, 3, 5, 1, GOLD), B(0, 2, 0, 1, 4, 1, GOLD), B(3, 2, 0, 4, 4, 1, GOLD),
    B(1.5, 2, -0.2, 2.5, 4, 0, GOLD_SHADE), B(1.5, 2, 1, 2.5, 4, 1.2, GOLD_SHADE)])
model("Items/flower_01", 0.1, (1.5, 0, 1.5), [
    B(1, 0, 1, 2, 3, 2, GRASS_DARK), B(0, 3, 1, 3, 4, 2, FLOWER_RED), B(1, 3, 0, 2, 4, 3, FLOWER_RED),
    B(1, 3.5, 1, 2, 4.5, 2, FLOWER_YELLOW), B(2, 1, 1, 3, 1.5, 2, LEAF)])

# Axe booster: a wooden haft with a steel head, tilted by the template.
model("Floors/booster_axe", 0.05, (3, 6, 1), [
    B(2.2, 0, 0.2, 3.8, 13, 1.8, TRUNK), B(2.2, 0, 0.2, 3.8, 1.2, 1.8, TRUNK_DARK),
    B(3.8, 8.5, 0, 9, 12.5, 2, METAL), B(8, 7.5, 0, 9.5, 13.5, 2, STONE_LIGHT),
    B(0.8, 9.5, 0.3, 2.2, 11.5, 1.7, METAL), B(2, 12.5, 0.1, 4, 13.5, 1.9, TRUNK_DARK),
])
# Log booster: a short log with rings and a leaf.
model("Floors/booster_log", 0.05, (6, 3, 2.5), [
    B(0.5, 0, 0, 11.5, 6, 5, TRUNK), B(0.5, 0.6, -0.4, 11.5, 5.4, 5.4, TRUNK),
    B(0, 0.8, 0.6, 0.5, 5.2, 4.4, SAND), B(11.5, 0.8, 0.6, 12, 5.2, 4.4, SAND),
    B(-0.1, 2.3, 1.8, 0, 3.7, 3.2, TRUNK), B(12, 2.3, 1.8, 12.1, 3.7, 3.2, TRUNK),
    B(2, 1, -0.5, 6, 1.6, -0.4, TRUNK_DARK), B(6.5, 3.5, -0.5, 10, 4.1, -0.4, TRUNK_DARK),
    B(7, 6, 2, 8, 8, 3, LEAF), B(8, 7, 2, 9.5, 8, 3, LEAF_LIGHT),
])
# Start arrow: flat on the ground, pointing North.
model("Floors/arrow", 0.1, (5, 0, 5), [
    B(3.5, 0, 0.5, 6.5, 0.3, 5.5, WHITE), B(1.5, 0, 5, 8.5, 0.3, 6.5, WHITE), B(2.5, 0, 6.5, 7.5, 0.3, 7.5, WHITE),
    B(3.5, 0, 7.5, 6.5, 0.3, 8.5, WHITE), B(4.5, 0, 8.5, 5.5, 0.3, 9.5, WHITE),
    B(4, 0.3, 1, 6, 0.4, 5.5, YELLOW), B(2.5, 0.3, 5.5, 7.5, 0.4, 6.5, YELLOW), B(3.5, 0.3, 6.5, 6.5, 0.4, 7.5, YELLOW),
    B(4.5, 0.3, 7.5, 5.5, 0.4, 8.5, YELLOW),
])
# Castle arrow: a wooden shaft along +z with a steel tip and white fletching.
model("Floors/castle_arrow", 0.05, (1, 1, 6), [
    B(0.5, 0.5, 0, 1.5, 1.5, 10, TRUNK), B(0, 0, 10, 2, 2, 11, METAL), B(0.5, 0.5, 11, 1.5, 1.5, 12.5, STONE_LIGHT),
    B(-0.8, 0.7, 0.5, 2.8, 1.3, 3, WHITE), B(0.7, -0.8, 0.5, 1.3, 2.8, 3, RED),
])
# Fist: a red glove punching along +z.
model("Floors/bullet_fist", 0.05, (3.5, 3, 4), [
    B(0, 0, 2, 7, 6, 8, RED), B(0.5, 0.5, 8, 6.5, 5.5, 8.5, RED),
    B(-0.5, 2, 3, 0, 5, 6.5, RED),  # thumb
    B(1, 5.5, 8.5, 6, 5.8, 8.6, PINK), B(0.5, 0.5, 0, 6.5, 5.5, 2, WHITE), B(1, 1, -1, 6, 5, 0, STONE_LIGHT),
    B(2, 4, 8.5, 2.3, 6, 8.6, BLACK), B(4.2, 4, 8.5, 4.5, 6, 8.6, BLACK),
])

# Shooter flower: a stalk with leaves and a head whose mouth opens along +z.
model("Floors/shooter_stem", *TILE, [
    B(4.4, 0, 4.4, 5.6, 4, 5.6, LEAF_DARK),
    B(1.5, 0, 3.5, 4.4, 0.6, 6.5, LEAF), B(5.6, 0, 3.5, 8.5, 0.6, 6.5, LEAF),
    B(3.5, 0, 6.5, 6.5, 0.5, 8.8, LEAF_LIGHT), B(3.5, 0, 1.2, 6.5, 0.5, 3.5, LEAF),
    B(5.6, 1.5, 4.6, 7.2, 2, 5.4, LEAF), B(7, 2, 4.6, 7.8, 2.8, 5.4, LEAF),
])
model("Floors/shooter_head", 0.1, (5, 0, 5), [
    B(2.5, 0, 2.5, 7.5, 4, 7.5, FLOWER_RED),                         # head
    B(3.2, 1.3, 7.5, 6.8, 3, 7.6, BLACK),                            # mouth
    B(3.5, 0.8, 7.5, 6.5, 1.3, 9, FLOWER_RED), B(3.5, 3, 7.5, 6.5, 3.5, 9, FLOWER_RED),  # lips
    B(4, 1.5, 7.7, 6, 2.8, 9.2, EYE_BLACK),                          # throat
    B(3, 3.4, 6.8, 4.2, 4.6, 7.4, EYE_WHITE), B(5.8, 3.4, 6.8, 7, 4.6, 7.4, EYE_WHITE),
    B(3.3, 3.6, 7.4, 3.9, 4.3, 7.5, EYE_BLACK), B(6.1, 3.6, 7.4, 6.7, 4.3, 7.5, EYE_BLACK),
    B(1.5, 0.5, 3, 2.5, 3.5, 7, FLOWER_YELLOW), B(7.5, 0.5, 3, 8.5, 3.5, 7, FLOWER_YELLOW),  # petals
    B(3, 4, 3, 7, 5, 7, FLOWER_YELLOW), B(3, 0.5, 1.5, 7, 3.5, 2.5, FLOWER_YELLOW),
    B(4, 5, 4, 6, 5.4, 6, FLOWER_RED),
])

# --------------------------------------------------------------------------
# Creatures: 0.05 voxels unless noted, standing on y = 0 and centred on their
# cell, facing +z (the map turns them; most end up facing the player). The
# object that carries the model squashes about its origin, so feet stay down.
# Body colours are the cube colours, which stand out against every grass.

CRITTER = 0.05

# Frog: a squat green body with a pale belly, big eyes on top of the head,
# a wide smile, folded back legs and spots over the back.
frog = [
    B(1.5, 0.5, 1, 10.5, 5.5, 11, GREEN), B(2, 5.5, 1.5, 10, 6.5, 9.5, GREEN),      # body, rounded back
    B(2.5, 0.3, 6, 9.5, 3.4, 11.3, SAND),                                           # belly and chin
    B(3, 3.4, 11, 9, 3.9, 11.35, RED),                                             # smile
    B(1.4, 0.5, 0.9, 10.6, 1.3, 6, LEAF_DARK),                                       # a dark rim, so it reads on grass
    B(3, 6.5, 2.5, 5, 6.7, 4.5, LEAF_DARK), B(7, 6.5, 5, 8.5, 6.7, 6.5, LEAF_DARK),  # spots
    B(5.5, 6.5, 1.8, 6.8, 6.7, 3, LEAF_DARK), B(4.3, 6.5, 6.5, 5.3, 6.7, 7.5, LEAF_DARK),
    *mirror_x([
        B(0.5, 5, 6.5, 4.7, 9.2, 10.8, GREEN),                                      # eye bump
        B(1, 5.6, 10.8, 4.2, 8.8, 11.2, EYE_WHITE), B(1.6, 6, 11.2, 3.8, 8.2, 11.4, EYE_BLACK),
        B(2.9, 7.3, 11.4, 3.5, 7.9, 11.5, EYE_WHITE),
        B(1.4, 3.8, 11, 2.8, 4.8, 11.2, PINK),                                      # cheek
        B(-0.5, 0, 1.5, 2, 4, 6.5, GREEN), B(-1.5, 0, 4.5, 2, 0.7, 8.5, GREEN),       # haunch and foot
        B(-1.6, 0, 8.5, -0.4, 0.6, 9.3, GREEN),                                     # toes
        B(2.5, 0, 10.5, 4.5, 0.7, 13, GREEN),                                       # front foot
        B(-0.6, 1.5, 3, -0.5, 3, 5, LEAF_DARK),                                     # side spot
    ], 12),
]
model("Floors/frog", CRITTER, (6, 0, 6), frog)

# Bee: a round yellow body with two black bands, a smiling yellow face,
# antennae, a stinger and two pairs of white wings that stick up and out.
bee = [
    B(0.5, 0.5, 0, 7.5, 6.5, 2, BLACK),
    B(0, 0, 2, 8, 7, 4, YELLOW), B(0, 0, 4, 8, 7, 5.5, BLACK), B(0, 0, 5.5, 8, 7, 7.5, YELLOW),
    B(0.2, 0.2, 7.5, 7.8, 6.8, 8.5, BLACK),
    B(0.5, 0.5, 8.5, 7.5, 6.5, 11.5, YELLOW),                                       # head
    B(3.3, 2.8, -1.5, 4.7, 4.2, 0, BLACK), B(3.7, 3.2, -2.5, 4.3, 3.8, -1.5, STONE_DARK),  # stinger
    B(3, 1.7, 11.5, 5, 2.1, 11.7, BLACK),                                           # smile
    *mirror_x([
        B(1.2, 3, 11.5, 3, 5.2, 11.8, EYE_BLACK), B(2.1, 4.3, 11.8, 2.7, 4.9, 11.9, EYE_WHITE),
        B(0.8, 1.9, 11.5, 2, 2.7, 11.7, PINK),
        B(2, 6.5, 10, 2.6, 9, 10.6, BLACK), B(1.3, 9, 9.8, 2.8, 10.4, 11.3, BLACK),  # antenna
        B(0.5, 7, 3, 3.5, 7.5, 7, EYE_WHITE), B(-0.5, 7.5, 2.5, 1, 8.3, 7.5, EYE_WHITE),  # front wing
        B(-4, 8.3, 3, -0.5, 8.8, 7.8, EYE_WHITE), B(-4.4, 8.2, 3.5, -4, 8.9, 7.3, WATER_LIGHT),
        B(-2.5, 7.5, 0.8, 0.5, 8, 3, EYE_WHITE),                                   # back wing
        B(1.5, -0.8, 3, 2.3, 0, 3.8, BLACK), B(1.5, -0.8, 6, 2.3, 0, 6.8, BLACK),   # legs
    ], 8),
]
model("Floors/bee", CRITTER, (4, 3.5, 5), bee)

# Snake: the head (the snake's own object) and a separate tail that slides
# after it, both blue with yellow bands. The eye whites sit on top of the head
# so the pupils, separate objects, can wander over them towards the leader.
SNAKE_EYE_TOP = 8  # voxels above the ground: where the pupils sit
model("Floors/snake_head", CRITTER, (6, 0, 10), [
    B(2, 0, 0, 10, 4.5, 7, BLUE), B(1.9, 0.5, 1, 10.1, 4.6, 2.5, YELLOW),          # neck and a band
    B(0.5, 0, 5, 11.5, 5, 15, BLUE), B(1.5, 5, 6, 10.5, 5.8, 14, BLUE),             # a flat, wide head
    B(1.5, 0, 15, 10.5, 4, 17.5, BLUE), B(1.5, 0, 12, 10.5, 1.5, 17.7, YELLOW),     # snout, pale jaw
    B(2.5, 1.5, 17.5, 9.5, 1.9, 17.75, BLACK),                                      # mouth
    B(5.5, 0.6, 17.7, 6.5, 1.1, 19.5, RED), B(4.8, 0.6, 19.5, 5.6, 1.1, 20.5, RED), B(6.4, 0.6, 19.5, 7.2, 1.1, 20.5, RED),
    B(5, 5.8, 7, 7, 6, 9, YELLOW), B(5.3, 5.8, 10, 6.7, 6, 11.5, YELLOW),           # marks between the eyes
    *mirror_x([
        B(0.3, 5, 7.5, 5.7, SNAKE_EYE_TOP, 13.5, EYE_WHITE),                        # eye white
        B(3.6, 4, 16.2, 4.4, 4.2, 17, BLACK),                                       # nostril, on top
        B(0.8, 2.5, 15, 1.6, 3.5, 15.2, PINK), B(0.3, 1.5, 8, 0.5, 4.5, 11, YELLOW),  # cheek, side mark
    ], 12),
])
model("Floors/snake_pupil", CRITTER, (1, 0, 1), [
    B(0, 0, 0, 2, 0.6, 2, EYE_BLACK), B(1.1, 0.6, 1.1, 1.7, 0.7, 1.7, EYE_WHITE)])
# The tail's origin is its front end; it reaches back about one cell.
model("Floors/snake_tail", CRITTER, (6, 0, 1), [
    B(1.5, 0, -6, 10.5, 5, 1, BLUE), B(1.4, 0.5, -4.5, 10.6, 5.1, -3, YELLOW),
    B(2.5, 0, -11, 9.5, 4, -6, BLUE), B(2.4, 0.5, -9.5, 9.6, 4.1, -8, YELLOW),
    B(3.5, 0, -15, 8.5, 3, -11, BLUE), B(3.4, 0.5, -13.5, 8.6, 3.1, -12.5, YELLOW),
    B(4.5, 0, -18, 7.5, 2, -15, BLUE), B(5, 0, -19.5, 7, 1.5, -18, YELLOW),
])

# Scorpion: a red shell with googly eyes, big pincers in front, three pairs of
# legs and a segmented tail curling over its back to a golden stinger.
scorpion = [
    B(3, 1, 5, 9, 4, 10, RED), B(3.5, 1, 10, 8.5, 3.5, 11.5, RED),                 # body and head
    B(3.2, 1, 1.5, 8.8, 3.8, 5, RED), B(3.1, 1.5, 3, 8.9, 3.9, 3.5, TRUNK_DARK),   # abdomen
    B(3.1, 1.5, 6.5, 8.9, 4.1, 7, TRUNK_DARK),
    B(5, 2, -1, 7, 4, 1.5, RED), B(5, 3.5, -2.5, 7, 6.5, -0.5, RED),               # tail
    B(5, 6, -2.8, 7, 8.5, -0.3, RED), B(5, 8, -1.5, 7, 10, 1, RED), B(5.2, 9, 1, 6.8, 10.5, 3, RED),
    B(4.9, 5.8, -2.9, 7.1, 6.2, -0.4, TRUNK_DARK), B(4.9, 8.8, -1.4, 7.1, 9.2, 1, TRUNK_DARK),
    B(5, 8.5, 3, 7, 10.5, 5, GOLD), B(5.6, 7.4, 4.6, 6.4, 8.5, 5.4, BLACK),         # stinger
    *mirror_x([
        B(3.5, 3.8, 9, 5.7, 5.8, 11, EYE_WHITE), B(4, 4.2, 11, 5.4, 5.6, 11.3, EYE_BLACK),  # eye
        B(4.6, 5, 11.3, 5.1, 5.4, 11.4, EYE_WHITE),
        B(1.5, 1.5, 10, 3.2, 2.7, 13, RED), B(0.5, 1, 13, 3.8, 3.2, 15.5, RED),       # arm, claw
        B(0.5, 1, 15.5, 1.6, 3.2, 17.5, RED), B(2.7, 1, 15.5, 3.8, 3.2, 17, RED),     # pincer fingers
        B(0.4, 1.4, 17.3, 1.6, 2.8, 17.6, TRUNK_DARK),
    ] + [b for z in (2.5, 5, 7.5) for b in (B(1.2, 1.5, z, 3, 2.3, z + 1, RED), B(0.4, 0, z, 1.3, 2.3, z + 1, TRUNK_DARK))],
        12),
]
model("Floors/scorpion", CRITTER, (6, 0, 6), scorpion)

# Hedgehog: a brown spiky coat over the back and sides, a sandy face with a
# pointed snout, black nose, little ears and feet.
hedgehog = [
    B(0.5, 1, 0.5, 11.5, 7, 9, TRUNK),                                              # coat
    B(2, 0.5, 8.5, 10, 5.5, 11.5, SAND), B(4, 1, 11.5, 8, 3.5, 13.5, SAND),         # face, snout
    B(5, 2.2, 13.5, 7, 3.7, 14.2, BLACK), B(5.3, 3.2, 14.2, 5.9, 3.6, 14.3, EYE_WHITE),  # nose
    B(1, 0.5, 1, 11, 1, 9, SAND),                                                  # belly fringe
]
# Spikes in staggered rows: up from the top, out from the back and the sides.
for row, z in enumerate((0.8, 2.8, 4.8, 6.8)):
    for x in ((1, 3.5, 6, 8.5) if row % 2 == 0 else (2.2, 4.7, 7.2, 9.7)):
        hedgehog += [B(x, 7, z, x + 1.6, 8.8, z + 1.6, TRUNK_DARK), B(x + 0.4, 8.8, z + 0.4, x + 1.2, 9.8, z + 1.2, WOOD)]
for y in (1.8, 4.5):
    for x in ((1.5, 4.5, 7.5) if y < 3 else (3, 6, 9)):
        hedgehog += [B(x, y, -1.5, x + 1.6, y + 1.6, 0.5, TRUNK_DARK), B(x + 0.4, y + 0.4, -2.3, x + 1.2, y + 1.2, -1.5, WOOD)]
hedgehog += mirror_x([
    B(2.8, 3.6, 11.5, 4.2, 5, 11.8, EYE_BLACK), B(3.5, 4.3, 11.8, 3.9, 4.7, 11.9, EYE_WHITE),
    B(2.2, 2.4, 11.5, 3.6, 3.2, 11.7, PINK),
    B(1.5, 5.5, 9, 3.2, 7.2, 10.2, SAND), B(2, 5.9, 10.2, 2.8, 6.8, 10.3, PINK),     # ear
    B(2, 0, 1.5, 4, 1, 3.5, SAND), B(2.5, 0, 9, 4.5, 0.8, 11.5, SAND),             # feet
    *[b for y, z in ((2, 2), (4.5, 3.2), (2.2, 5.2), (4.8, 6.6)) for b in
      (B(-1.5, y, z, 0.5, y + 1.6, z + 1.6, TRUNK_DARK), B(-2.3, y + 0.4, z + 0.4, -1.5, y + 1.2, z + 1.2, WOOD))],
], 12)
model("Floors/hedgehog", CRITTER, (6, 0, 6), hedgehog)

# Bunny king: a giant white rabbit, two cells wide, with a red royal cape and
# an ermine collar, a golden crown between tall ears, buck teeth, big feet and
# a sceptre. 0.1 voxels.
bunny = [
    B(2, 0, 2, 18, 12, 16, WHITE), B(1, 1, 3, 19, 11, 15, WHITE), B(3, 12, 3, 17, 13, 15, WHITE),  # body
    B(5, 1, 15.8, 15, 10, 16.3, FLOWER_WHITE),                                    # belly
    B(1.5, 3, 1.5, 18.5, 13, 2.5, RED), B(2.5, 2, 1.4, 17.5, 3, 2.5, GOLD),        # cape and its hem
    B(2, 12, 2, 18, 14, 11, FLOWER_WHITE),                                        # ermine collar
    B(4, 13, 5, 16, 23, 16, WHITE), B(3, 14, 9, 17, 19, 16.5, WHITE),              # head, cheeks
    B(9, 16.3, 16.5, 11, 17.6, 17, PINK),                                          # nose
    B(9, 14.3, 16.5, 11, 16.3, 16.9, EYE_WHITE), B(9.9, 14.3, 16.9, 10.1, 16.3, 17, STONE_LIGHT),  # teeth
    B(8, 16.1, 16.5, 12, 16.3, 16.7, STONE_DARK),                                 # mouth
    B(8, 3, -1.5, 12, 7, 1.5, FLOWER_WHITE),                                      # tail
    B(7.5, 23, 7, 12.5, 24.5, 13, GOLD), B(7.3, 23, 12.8, 12.7, 24.5, 13.2, GOLD_SHADE),  # crown band
    B(9.3, 23.3, 13.2, 10.7, 24.3, 13.5, RED), B(12.7, 23.3, 9.3, 13, 24.3, 10.7, BLUE),
    B(9.2, 24.5, 9.2, 10.8, 27.5, 10.8, GOLD), B(9.5, 27.5, 9.5, 10.5, 28.3, 10.5, RED),
    # the sceptre in the right paw (the king's right is -x when it faces +z)
    B(1.5, 1, 18, 2.5, 17, 19, GOLD), B(0.5, 17, 17, 3.5, 20, 20, RED), B(1.3, 20, 17.8, 2.7, 21, 19.2, GOLD),
]
for x, z in ((7.5, 7), (11, 7), (7.5, 11.5), (11, 11.5), (11, 9.2), (7.5, 9.2)):
    bunny.append(B(x, 24.5, z, x + 1.5, 26.5, z + 1.5, GOLD))
for x, z in ((4, 4), (8, 3), (12, 4.5), (15, 3.5), (6, 8), (13, 8.5)):
    bunny.append(B(x, 13.95, z, x + 0.8, 14.1, z + 1, BLACK))                    # ermine spots
bunny += mirror_x([
    B(5.5, 18, 16, 8, 21, 16.3, EYE_BLACK), B(6.8, 19.8, 16.3, 7.6, 20.6, 16.4, EYE_WHITE),
    B(5, 21.6, 16, 8.4, 22.2, 16.3, STONE_LIGHT),                                 # brow
    B(4, 16, 16.5, 6.5, 17, 16.7, PINK),                                          # cheek
    B(4, 23, 9, 7, 34, 12, WHITE), B(4.7, 24, 12, 6.3, 33, 12.3, PINK),            # ear
    B(4.3, 34, 9.3, 6.7, 35, 11.7, WHITE),
    B(0.8, 4, 3, 1.5, 12, 9, RED),                                                # cape side
    B(3, 0, 14, 8, 2.2, 19, WHITE), B(4, 0.4, 19, 7, 1.6, 19.2, PINK),             # foot
    B(2.5, 6, 15.5, 5.5, 9, 18, WHITE),                                           # paw
], 20)
model("Floors/bunny_king", 0.1, (10, 0, 9), bunny)

# Shooter flower bullet: a red seed with yellow seams and a glint, centred so
# it spins about its flight axis.
model("Floors/bullet_01", CRITTER, (3, 3, 3), [
    B(0.5, 0.5, 0.5, 5.5, 5.5, 5.5, FLOWER_RED),
    B(1.5, 1.5, 0, 4.5, 4.5, 6, FLOWER_RED), B(0, 1.5, 1.5, 6, 4.5, 4.5, FLOWER_RED), B(1.5, 0, 1.5, 4.5, 6, 4.5, FLOWER_RED),
    B(2.6, -0.1, 0.6, 3.4, 6.1, 5.4, FLOWER_YELLOW), B(-0.1, 2.6, 0.6, 6.1, 3.4, 5.4, FLOWER_YELLOW),
    B(3.8, 3.8, 5.9, 4.8, 4.8, 6.2, EYE_WHITE),
])

# Clouds: puffy white heaps on a flat, slightly shaded underside. 0.2 voxels.
model("Floors/cloud_01", 0.2, (8, 0, 3.5), [
    B(1, 0, 1, 15, 0.5, 6, FLOWER_WHITE), B(0, 0.5, 0.5, 16, 3, 6.5, WHITE), B(1, 0.5, 0, 15, 2.5, 7, WHITE),
    B(2, 3, 1, 8, 6, 6, WHITE), B(2.5, 3, 0.5, 7.5, 5.5, 6.5, WHITE), B(3.5, 6, 2, 6.5, 6.8, 5, WHITE),
    B(7, 3, 1.5, 13, 7, 5.5, WHITE), B(7.5, 3, 1, 12.5, 6.5, 6, WHITE), B(8.5, 7, 2.5, 11.5, 7.8, 4.5, WHITE),
    B(12, 3, 2, 15, 5, 5, WHITE),
])
model("Floors/cloud_02", 0.2, (6, 0, 3), [
    B(1, 0, 1, 11, 0.5, 5, FLOWER_WHITE), B(0, 0.5, 0.5, 12, 2.5, 5.5, WHITE), B(1, 0.5, 0, 11, 2, 6, WHITE),
    B(1.5, 2.5, 1, 6.5, 5, 5, WHITE), B(2, 2.5, 0.5, 6, 4.5, 5.5, WHITE),
    B(5.5, 2.5, 1.5, 10.5, 6, 4.5, WHITE), B(6, 2.5, 1, 10, 5.5, 5, WHITE), B(7, 6, 2, 9.5, 6.8, 4, WHITE),
])

# Speech bubble with "!" over a friend waiting to be recruited.
model("Cubes/help_me", 0.05, (5, 0, 1), [
    B(0, 3, 0, 10, 12, 2, WHITE), B(-0.7, 4, 0, 0, 11, 2, WHITE), B(10, 4, 0, 10.7, 11, 2, WHITE),
    B(1, 12, 0, 9, 12.7, 2, WHITE), B(1, 2.3, 0, 9, 3, 2, WHITE),
    B(3.5, 0, 0.3, 5.5, 2.3, 1.7, WHITE), B(3.5, 0.8, 0.3, 4.5, 2.3, 1.7, WHITE),  # the tail
    B(4.2, 6.5, -0.2, 5.8, 11, 2.2, RED), B(4.2, 4, -0.2, 5.8, 5.6, 2.2, RED),
])

# Effects: the wave bar, one unit wide before the code stretches it.
model("Effects/bar", 0.1, (5, 0, 0), [B(0, 0, -1.5, 10, 1.2, 1.5, WATER_LIGHT), B(0, 1.2, -0.8, 10, 1.5, 0.8, WHITE)])

# --------------------------------------------------------------------------
# Cube characters: 16 voxels of 0.055, centred.

CUBE = (0.055, (8, 8, 8))
S = 16  # the body's edge in voxels


def body(color):
    return [B(0, 0, 0, S, S, S, color)]


def eyes(y, xl, size=2, gap=None, white=True, z=S, pupil=EYE_BLACK):
    """Two eyes on the front face: x of the left one, mirrored for the right."""
    out = []
    if white:
        out.append(B(xl - 0.5, y - 0.5, z, xl + size + 0.5, y + size + 0.5, z + 0.3, EYE_WHITE))
    out.append(B(xl, y, z, xl + size, y + size, z + 0.5, pupil))
    out.append(B(xl + size * 0.55, y + size * 0.55, z + 0.5, xl + size * 0.9, y + size * 0.9, z + 0.6, EYE_WHITE))
    return mirror_x(out, S)


def cube(name, boxes):
    model("Cubes/" + name, *CUBE, boxes)


# Android: the default friendly box robot.
cube("android", body(GREEN) + [
    B(-0.3, 9, -0.3, S + 0.3, 9.6, S + 0.3, GRASS_DARK),                       # the seam of the head
    B(3, 10.5, S, 13, 14.5, S + 0.3, BLACK),                                   # face screen
    B(4.5, 11.5, S + 0.3, 6.5, 13.5, S + 0.6, WATER_LIGHT), B(9.5, 11.5, S + 0.3, 11.5, 13.5, S + 0.6, WATER_LIGHT),
    B(6, 10.8, S + 0.3, 10, 11.2, S + 0.5, WATER_LIGHT),
    B(3, 16, 7.5, 4, 18, 8.5, GREEN), B(2, 18, 7.5, 3, 20, 8.5, GREEN),      # antennae leaning out
    B(12, 16, 7.5, 13, 18, 8.5, GREEN), B(13, 18, 7.5, 14, 20, 8.5, GREEN),
    B(2, 16, 3, 14, 16.3, 13, GRASS_DARK), B(5, 16.3, 5, 11, 17, 11, GREEN),  # a hatch on the head
    B(S, 11, 4, S + 0.3, 14, 12, BLACK), B(S + 0.3, 12, 5, S + 0.6, 13, 7, WATER_LIGHT),  # side vent
    B(-1.5, 2, 5, 0, 8, 11, GREEN), B(S, 2, 5, S + 1.5, 8, 11, GREEN),         # arms
    B(5, 3, S, 11, 7, S + 0.3, WHITE), B(7, 4, S + 0.3, 9, 6, S + 0.5, RED),   # chest plate and light
    B(5, 3, -0.3, 11, 7, 0, GRASS_DARK),
])

# Castle: stone walls, battlements, a gate and a red flag.
castle = body(STONE_LIGHT) + [
    B(0, 0, 0, S, 1.5, S, STONE_DARK),
    B(5, 0, S, 11, 8, S + 0.3, TRUNK_DARK), B(6, 8, S, 10, 9, S + 0.3, TRUNK_DARK),  # gate
    B(5.5, 0.5, S + 0.3, 10.5, 7.5, S + 0.4, TRUNK), B(7.8, 0.5, S + 0.4, 8.2, 7.5, S + 0.5, TRUNK_DARK),
    B(2, 10, S, 3.5, 13, S + 0.3, BLACK), B(12.5, 10, S, 14, 13, S + 0.3, BLACK),    # windows
    B(S, 10, 7, S + 0.3, 13, 9, BLACK), B(7, 10, -0.3, 9, 13, 0, BLACK),
    B(S, 4, 2, S + 0.2, 5.5, 6, STONE_DARK), B(S, 7, 9, S + 0.2, 8.5, 13, STONE_DARK),
    B(2, 5, -0.2, 6, 6.5, 0, STONE_DARK), B(9, 2.5, -0.2, 13, 4, 0, STONE_DARK),
    B(8, 16, 8, 8.6, 24, 8.6, METAL), B(8.6, 20.5, 8.1, 13, 23.5, 8.5, RED),        # flag
]
for x in (0, 6, 12):
    for z in (0, 12):
        castle.append(B(x, 16, z, x + 4, 19, z + 4, STONE_LIGHT))
for z in (6,):
    castle += [B(0, 16, z, 4, 19, z + 4, STONE_LIGHT), B(12, 16, z, 16, 19, z + 4, STONE_LIGHT)]
cube("castle", castle)

# Cat: orange tabby, ears, whiskers and a tail.
cube("cat", body(ORANGE) + [
    B(0.5, 0, 8, 15.5, 6, S + 0.2, WHITE),                                      # chin and chest
    B(0, 16, 10, 4, 19, 15, ORANGE), B(12, 16, 10, 16, 19, 15, ORANGE),         # ears
    B(1, 16, 14.5, 3, 18.5, 15.1, PINK), B(13, 16, 14.5, 15, 18.5, 15.1, PINK),
    B(1, 19, 11, 3, 20, 14, ORANGE), B(13, 19, 11, 15, 20, 14, ORANGE),
    B(0, 14, 2, S, 15, 4, TRUNK_DARK), B(0, 14, 6, S, 15, 8, TRUNK_DARK),       # stripes over the back
    B(-0.2, 9, 2, 0, 14, 3.5, TRUNK_DARK), B(S, 9, 2, S + 0.2, 14, 3.5, TRUNK_DARK),
    B(-0.2, 9, 6, 0, 14, 7.5, TRUNK_DARK), B(S, 9, 6, S + 0.2, 14, 7.5, TRUNK_DARK),
    B(7, 6.5, S, 9, 7.7, S + 0.5, PINK),                                       # nose
    B(-3, 6.5, 15, 2, 6.9, 15.4, WHITE), B(-3, 5.2, 15, 2, 5.6, 15.4, WHITE),  # whiskers
    B(14, 6.5, 15, 19, 6.9, 15.4, WHITE), B(14, 5.2, 15, 19, 5.6, 15.4, WHITE),
    B(7, 2, -3, 9, 4, 0, ORANGE), B(7, 4, -4, 9, 11, -2, ORANGE), B(7, 11, -4, 9, 13, -2, WHITE),  # tail
] + eyes(9, 3, 2.5))

# Chicken: white, red comb and wattle, yellow beak, wings and tail feathers.
cube("chicken", body(WHITE) + [
    B(6, 16, 8, 10, 18, 15, RED), B(6.5, 18, 9, 9.5, 20, 11, RED), B(6.5, 18, 12.5, 9.5, 19.5, 14.5, RED),
    B(6, 7.5, S, 10, 10, S + 3, YELLOW), B(6.5, 7.5, S + 3, 9.5, 9, S + 3.5, ORANGE),  # beak
    B(7, 4.5, S, 9, 7.5, S + 1.5, RED),                                              # wattle
    B(-1.5, 3, 3, 0, 10, 12, FLOWER_WHITE), B(S, 3, 3, S + 1.5, 10, 12, FLOWER_WHITE),  # wings
    B(-1.8, 3, 4, -1.5, 8, 11, STONE_LIGHT), B(S + 1.5, 3, 4, S + 1.8, 8, 11, STONE_LIGHT),
    B(5, 10, -3, 11, 17, 0, WHITE), B(6, 17, -3, 10, 19, -1, WHITE), B(5, 10, -3.3, 11, 12, -3, STONE_LIGHT),
    B(4, -1, 7, 6, 0, 10, YELLOW), B(10, -1, 7, 12, 0, 10, YELLOW),                    # feet
] + eyes(11, 3, 2))

# Ghost: white, a wavy hem, big eyes and an open mouth.
ghost = [B(0, 4, 0, S, S, S, WHITE), B(1, S, 1, 15, 17, 15, WHITE)]
for i in range(4):
    for side in range(4):
        if (i + side) % 2:
            continue
        a, b = i * 4, i * 4 + 4
        if side == 0:
            ghost.append(B(a, 0, 0, b, 4, 2, WHITE))
        elif side == 1:
            ghost.append(B(a, 0, S - 2, b, 4, S, WHITE))
        elif side == 2:
            ghost.append(B(0, 0, a, 2, 4, b, WHITE))
        else:
            ghost.append(B(S - 2, 0, a, S, 4, b, WHITE))
ghost += [B(2, 2, 2, 14, 4, 14, WHITE)]
ghost += mirror_x([B(3, 9, S, 6, 13, S + 0.4, EYE_BLACK), B(3.5, 11.5, S + 0.4, 4.8, 12.6, S + 0.5, EYE_WHITE)], S)
ghost += [B(6.5, 5.5, S, 9.5, 8, S + 0.4, EYE_BLACK), B(2, 7.5, S, 3.5, 8.5, S + 0.2, PINK), B(12.5, 7.5, S, 14, 8.5, S + 0.2, PINK),
          B(-1.5, 7, 7, 0, 10, 11, WHITE), B(S, 7, 7, S + 1.5, 10, 11, WHITE)]
cube("ghost", ghost)


def puppy(name, coat, ear, patch, muzzle):
    cube(name, body(coat) + [
        B(-1.2, 7, 8, 0.5, 16, 14, ear), B(S - 0.5, 7, 8, S + 1.2, 16, 14, ear),   # floppy ears
        B(-1.2, 16, 8, 3, 17, 14, ear), B(13, 16, 8, S + 1.2, 17, 14, ear),
        B(4, 3, S, 12, 8, S + 1.5, muzzle), B(6.5, 6.5, S + 1.5, 9.5, 8.5, S + 2.2, BLACK),  # muzzle, nose
        B(7, 3.5, S + 1.5, 9, 4.2, S + 1.7, PINK),
        B(9.5, 9, S, 14, 13.5, S + 0.2, patch), B(S, 9, 4, S + 0.2, 14, 9, patch), B(3, S, 2, 9, S + 0.2, 6, patch),
        B(7, 9, -3, 9, 11, 0, coat), B(7, 11, -3.5, 9, 14, -2, coat), B(7, 14, -3.5, 9, 15, -2, patch),  # tail
        B(2, 2, 15.5, 5, 3, S + 0.3, RED), B(11, 2, 15.5, 14, 3, S + 0.3, RED),                          # collar
        B(-0.2, 2, 2, 0, 3, 14, RED), B(S, 2, 2, S + 0.2, 3, 14, RED),
        B(7, 0.5, S + 0.3, 9, 2.5, S + 0.8, GOLD),
    ] + eyes(10, 3.5, 2))


puppy("gou01", WHITE, TRUNK, TRUNK, FLOWER_WHITE)
puppy("gou02", ORANGE, TRUNK_DARK, WHITE, WHITE)

# Turtle: a domed green shell with plates, head, legs and tail.
turtle = [B(0, 2, 0, S, 4, S, SAND), B(0, 4, 0, S, 13, S, LEAF_DARK), B(1, 13, 1, 15, 15, 15, LEAF_DARK),
          B(3, 15, 3, 13, 16, 13, LEAF_DARK),
          B(-0.2, 4, -0.2, S + 0.2, 5, S + 0.2, YELLOW)]
for x0, z0 in [(2, 2), (7, 2), (12, 2), (2, 7), (7, 7), (12, 7), (2, 12), (7, 12), (12, 12)]:
    turtle.append(B(x0 - 0.5, 15 if 3 <= x0 <= 12 and 3 <= z0 <= 12 else 13, z0 - 0.5, x0 + 2.5,
                    16.3 if 3 <= x0 <= 12 and 3 <= z0 <= 12 else 15.2, z0 + 2.5, LEAF))
for x0 in (0, 12):
    for z0 in (0, 12):
        turtle.append(B(x0 + 0.5, 0, z0 + 0.5, x0 + 3.5, 3, z0 + 3.5, GREEN))
for z in (3, 8):
    turtle += [B(-0.2, 7, z, 0, 10, z + 3, LEAF), B(S, 7, z, S + 0.2, 10, z + 3, LEAF)]
turtle += [B(4.5, 3, S, 11.5, 10, S + 4, GREEN), B(5, 10, S + 0.5, 11, 11, S + 3.5, GREEN),
           B(7, 1, -2, 9, 3, 0, GREEN)]
turtle += mirror_x([B(4.3, 7, S + 2, 4.5, 9, S + 3, EYE_BLACK)], S)
turtle += mirror_x([B(4.3, 8.2, S + 2.7, 4.4, 8.8, S + 3, EYE_WHITE)], S)
turtle += [B(6, 5, S + 4, 10, 5.4, S + 4.1, GRASS_DARK)]
cube("turtle", turtle)

# Penguin: black back, white belly and face, orange beak and feet, flippers.
cube("penguin", body(BLACK) + [
    B(2, 0.5, S - 0.2, 14, 14, S + 0.2, WHITE), B(3, 14, S - 0.2, 13, 15, S + 0.2, WHITE),
    B(S - 0.2, 1, 8, S + 0.2, 12, S, WHITE), B(-0.2, 1, 8, 0, 12, S, WHITE),                    # belly sides
    B(S - 0.2, 12, 12, S + 0.2, 14, S, WHITE), B(-0.2, 12, 12, 0, 14, S, WHITE),
    B(4, 16, 13, 12, 16.2, S, WHITE),
    B(6, 8, S, 10, 10, S + 2.5, ORANGE), B(6.5, 7.5, S, 9.5, 8, S + 1.8, YELLOW),              # beak
    B(3, -1, 10, 7, 0, S + 1.5, ORANGE), B(9, -1, 10, 13, 0, S + 1.5, ORANGE),                  # feet
    B(-1.5, 2, 3, 0, 10, 8, BLACK), B(S, 2, 3, S + 1.5, 10, 8, BLACK),                          # flippers
    B(S + 1.5, 2, 4, S + 1.7, 5, 7, STONE_DARK), B(-1.7, 2, 4, -1.5, 5, 7, STONE_DARK),
    B(6, 2, -1.5, 10, 4, 0, BLACK),                                                              # tail
    B(3, 16, 5, 13, 16.4, 11, STONE_DARK),
] + eyes(11, 3.5, 2, white=False))

# Alien: lime green, huge dark eyes, antennae with glowing tips.
cube("alien", body(GRASS_LIGHT) + [
    *mirror_x([B(1.5, 7.5, S, 7, 13, S + 0.5, EYE_BLACK), B(2, 11, S + 0.5, 3.5, 12.3, S + 0.6, EYE_WHITE),
               B(4.5, 8.2, S + 0.5, 5.3, 9, S + 0.6, EYE_WHITE)], S),
    B(6, 4, S, 10, 4.8, S + 0.3, GRASS_DARK),
    B(3, 16, 7, 4, 20, 8, GRASS_LIGHT), B(12, 16, 7, 13, 20, 8, GRASS_LIGHT),
    B(2, 20, 6, 5, 23, 9, YELLOW), B(11, 20, 6, 14, 23, 9, YELLOW),
    B(3, 22, 7, 4, 23.5, 8, FLOWER_WHITE), B(12, 22, 7, 13, 23.5, 8, FLOWER_WHITE),
    B(-0.2, 3, 3, 0, 6, 13, GREEN), B(S, 3, 3, S + 0.2, 6, 13, GREEN),                # a suit band
    B(3, -0.2, 3, 13, 0, 13, GREEN), B(-0.2, 3, -0.2, S + 0.2, 6, 0, GREEN),
    B(S, 10, 5, S + 1, 12, 9, GREEN),                                                  # ear nubs
    B(-1, 10, 5, 0, 12, 9, GREEN),
])

# Princess: blond hair, a golden crown with jewels, face and a pink dress.
princess = [B(0, 0, 0, S, 7, S, PINK), B(0, 7, 0, S, S, S, SAND),
            B(-0.3, 6, -0.3, S + 0.3, 7, S + 0.3, LOTUS_PINK),
            B(-0.5, 7, -0.5, S + 0.5, 17, 11, YELLOW),                        # hair over back, sides and top
            B(-0.5, 7, 11, 2, 17, S + 0.3, YELLOW), B(14, 7, 11, S + 0.5, 17, S + 0.3, YELLOW),
            B(-0.5, 14, 11, S + 0.5, 17, S + 0.3, YELLOW), B(2, 13, S, 7, 14, S + 0.3, YELLOW),
            B(3, 1, -1.5, 13, 8, 0, YELLOW),  # braid
            B(3, 17, 3, 13, 19, 13, GOLD)]
for x, z in [(3, 3), (7.25, 3), (11.5, 3), (3, 11.5), (7.25, 11.5), (11.5, 11.5), (3, 7.25), (11.5, 7.25)]:
    princess.append(B(x, 19, z, x + 1.5, 21, z + 1.5, GOLD))
princess += [B(7.2, 17.5, 12.9, 8.8, 19.2, 13.3, RED), B(12.9, 17.5, 7.2, 13.3, 19.2, 8.8, BLUE),
             B(7.2, 17.5, 2.7, 8.8, 19.2, 3.1, BLUE),
             B(2, 2, S, 14, 3, S + 0.2, WHITE), B(7, 3, S, 9, 6, S + 0.3, LOTUS_PINK)]
princess += eyes(9, 4, 1.8, white=False) + [B(3, 8, S, 5, 8.8, S + 0.2, PINK), B(11, 8, S, 13, 8.8, S + 0.2, PINK),
                                              B(7, 7.8, S, 9, 8.3, S + 0.3, RED)]
cube("princess", princess)

# Panzer: an olive tank with tracks, a turret and a long barrel.
panzer = [B(2, 2, 0, 14, 9, S, LEAF_DARK), B(0, 0, -0.5, 3, 6, S + 0.5, BLACK), B(13, 0, -0.5, 16, 6, S + 0.5, BLACK),
          B(0, 6, 0, 3, 7, S, GRASS_DARK), B(13, 6, 0, 16, 7, S, GRASS_DARK),
          B(3, 9, 3, 13, 14, 13, GRASS_DARK), B(4, 14, 4, 12, 15, 12, GRASS_DARK),
          B(6, 15, 5, 10, 16.5, 8, LEAF_DARK),                                 # hatch
          B(7, 10.5, 13, 9, 12.5, 22, METAL), B(6.5, 10, 21, 9.5, 13, 23, STONE_DARK),
          B(S, 7.5, 6, S + 0.2, 9, 9.5, YELLOW),  # a yellow mark on the side
          B(2, 9, -0.5, 14, 10, 1, LEAF_DARK), B(12, 16.5, 9, 12.4, 21, 9.4, BLACK)]
for z in (1.5, 5.5, 9.5, 13.5):
    panzer += [B(S, 1, z, S + 0.3, 4, z + 1.5, METAL), B(-0.3, 1, z, 0, 4, z + 1.5, METAL)]
cube("panzer", panzer)

# Treant: a bark body with a leafy crown, glowing eyes and twig arms.
treant = body(TRUNK) + [
    B(-0.2, 0, 3, 0, 12, 4, TRUNK_DARK), B(-0.2, 0, 10, 0, 10, 11, TRUNK_DARK),
    B(S, 0, 3, S + 0.2, 10, 4, TRUNK_DARK), B(S, 0, 9, S + 0.2, 12, 10, TRUNK_DARK),
    B(4, 0, -0.2, 5, 11, 0, TRUNK_DARK), B(11, 0, -0.2, 12, 9, 0, TRUNK_DARK),
    B(-2, 13, -2, 18, 18, 18, LEAF), B(0, 18, 0, 16, 20, 16, LEAF), B(2, 20, 2, 9, 22.5, 9, LEAF_LIGHT),
    B(8, 20, 7, 14, 23.5, 14, LEAF_LIGHT), B(10, 23.5, 9, 13, 24.5, 12, LEAF_LIGHT), B(4, 22.5, 4, 7, 23.5, 7, LEAF_LIGHT),
    B(12, 18, -2.5, 16, 20, 1, LEAF_LIGHT), B(18, 15, 10, 19, 17, 15, LEAF_LIGHT),
    B(5, 16, 18, 8, 17, 18.5, FLOWER_RED), B(18.5, 16.5, 5, 19, 17.5, 6, FLOWER_RED),
    B(-2.5, 14, 2, -2, 18, 14, LEAF_DARK), B(18, 14, 2, 18.5, 18, 14, LEAF_DARK),
    B(2, 14, -2.5, 14, 18, -2, LEAF_DARK), B(2, 14, 18, 14, 18, 18.5, LEAF_DARK),
    B(-2, 12, 8, 2, 13, 12, LEAF), B(14, 12, 2, 18, 13, 6, LEAF),
    B(3, 6, S, 13, 6.6, S + 0.3, TRUNK_DARK), B(5, 4, S, 11, 6, S + 0.3, TRUNK_DARK),  # mouth
    B(-3, 6, 7, 0, 7, 9, TRUNK), B(-4, 7, 7, -3, 10, 9, TRUNK), B(-5, 9, 7, -4, 11, 9, LEAF_LIGHT),
    B(S, 6, 7, S + 3, 7, 9, TRUNK), B(S + 3, 7, 7, S + 4, 10, 9, TRUNK), B(S + 4, 9, 7, S + 5, 11, 9, LEAF_LIGHT),
] + eyes(9, 3, 2.5, white=False, pupil=YELLOW)
cube("treant", treant)

# Lion: golden face, a big orange mane around the head, tail with a tuft.
cube("lion", body(YELLOW) + [
    B(-2, 2, 8, S + 2, 18, 13, ORANGE), B(-1.5, 1.5, 6, S + 1.5, 17, 8, ORANGE),
    B(-1, 2, 13, 0, 17, S - 1, ORANGE), B(S, 2, 13, S + 1, 17, S - 1, ORANGE),
    B(3, 18, 9, 13, 19, 12, ORANGE),
    B(1, 18, 9, 4, 20.5, 11, YELLOW), B(12, 18, 9, 15, 20.5, 11, YELLOW),             # ears
    B(4, 3, S, 12, 8, S + 1, SAND), B(6.5, 7, S + 1, 9.5, 8.5, S + 1.6, TRUNK_DARK),      # muzzle, nose
    B(7.6, 4.5, S + 1, 8.4, 7, S + 1.2, TRUNK_DARK), B(6, 4.2, S + 1, 10, 4.6, S + 1.2, TRUNK_DARK),
    B(7, 4, -2, 9, 6, 0, YELLOW), B(7, 6, -3, 9, 11, -2, YELLOW), B(6.5, 11, -3.5, 9.5, 14, -1.5, ORANGE),
] + eyes(10, 3.5, 2, white=False))

# Owl: brown feathers, huge ringed eyes, ear tufts, beak, folded wings.
cube("owl", body(WOOD) + [
    B(3, 0.5, S - 0.2, 13, 8, S + 0.2, SAND),
    *[B(x, y, S + 0.2, x + 1.5, y + 0.6, S + 0.3, WOOD) for x, y in [(4.5, 2), (8.5, 2), (6.5, 4), (4.5, 6), (8.5, 6)]],
    *mirror_x([B(1, 8, S, 7.5, 14.5, S + 0.8, YELLOW), B(2, 9, S + 0.8, 6.5, 13.5, S + 1.0, EYE_WHITE),
               B(3, 10, S + 1.0, 5.5, 12.5, S + 1.3, EYE_BLACK), B(3.4, 11.5, S + 1.3, 4.2, 12.2, S + 1.4, EYE_WHITE)], S),
    B(7, 7, S, 9, 10, S + 2, ORANGE),
    B(0, 16, 10, 3, 19, 14, TRUNK_DARK), B(13, 16, 10, 16, 19, 14, TRUNK_DARK),
    B(0.5, 19, 11, 2, 20.5, 13, TRUNK_DARK), B(14, 19, 11, 15.5, 20.5, 13, TRUNK_DARK),
    B(-1, 2, 1, 0, 12, 13, TRUNK), B(S, 2, 1, S + 1, 12, 13, TRUNK),
    B(-1.2, 3, 3, -1, 8, 11, TRUNK_DARK), B(S + 1, 3, 3, S + 1.2, 8, 11, TRUNK_DARK),
    B(4, 14, -0.2, 12, 15, 0, TRUNK), B(5, 10, -0.2, 11, 11, 0, TRUNK), B(6, 6, -0.2, 10, 7, 0, TRUNK),
    B(5, -1, 12, 7, 0, S + 1, ORANGE), B(9, -1, 12, 11, 0, S + 1, ORANGE),
])

# Knight: a steel helmet with a visor slit, rivets and a red plume.
knight = body(METAL) + [
    B(-0.3, 0, -0.3, S + 0.3, 2, S + 0.3, STONE_DARK),
    B(1.5, 9, S, 14.5, 11, S + 0.3, BLACK), B(7.4, 2, S, 8.6, 9, S + 0.6, STONE_LIGHT),
    B(2, 5, S, 3, 6, S + 0.3, BLACK), B(4, 5, S, 5, 6, S + 0.3, BLACK), B(11, 5, S, 12, 6, S + 0.3, BLACK),
    B(13, 5, S, 14, 6, S + 0.3, BLACK),
    B(0, 11, S, S, 12, S + 0.5, STONE_LIGHT),
    B(7, 16, 1, 9, 18, 15, STONE_DARK),
    B(7, 18, 2, 9, 21, 14, RED), B(7, 21, 4, 9, 22, 13, RED), B(7, 15, -2, 9, 20, 2, RED), B(7, 13, -3, 9, 16, -1, RED),
    B(S, 3, 7, S + 0.3, 13, 9, STONE_LIGHT), B(-0.3, 3, 7, 0, 13, 9, STONE_LIGHT),
]
for y in (4, 13):
    for x in (1, 14):
        knight.append(B(x, y, S, x + 1, y + 1, S + 0.4, STONE_LIGHT))
    knight += [B(S, y, 2, S + 0.4, y + 1, 3, STONE_LIGHT), B(S, y, 13, S + 0.4, y + 1, 14, STONE_LIGHT)]
cube("knight", knight)

# Bronman: a dark iron robot with glowing eyes, a grille jaw, bolts and a core.
cube("bronman", body(STONE_DARK) + [
    B(-0.3, 7, -0.3, S + 0.3, 8, S + 0.3, METAL),
    B(2, 10, S, 14, 14, S + 0.3, BLACK), B(3, 11, S + 0.3, 7, 13, S + 0.6, ORANGE), B(9, 11, S + 0.3, 13, 13, S + 0.6, ORANGE),
    *[B(x, 2, S, x + 1, 6, S + 0.4, METAL) for x in (4, 6, 8, 10)], B(3, 1.5, S, 12, 2, S + 0.4, METAL),
    B(-1.5, 9, 6, 0, 13, 10, METAL), B(S, 9, 6, S + 1.5, 13, 10, METAL),           # ear bolts
    B(-2, 10, 7, -1.5, 12, 9, ORANGE), B(S + 1.5, 10, 7, S + 2, 12, 9, ORANGE),
    B(3, 16, 3, 13, 17, 13, METAL), B(7, 17, 7, 9, 20, 9, METAL), B(6.5, 20, 6.5, 9.5, 21, 9.5, RED),
    B(5, 2, -0.3, 11, 6, 0, METAL), B(6.5, 3, -0.6, 9.5, 5, -0.3, WATER_LIGHT),
    B(S, 2, 3, S + 0.3, 5, 13, METAL), B(-0.3, 2, 3, 0, 5, 13, METAL),
])

# Godzilla: a dark green dino with pale back plates, a snout with teeth, a tail.
godzilla = body(LEAF_DARK) + [
    B(3, 0.5, S - 0.2, 13, 7, S + 0.2, SAND),
    B(2, 4, S, 14, 10, S + 3, LEAF_DARK), B(2, 4, S + 3, 14, 4.6, S + 3.2, SAND),
    *[B(x, 9.2, S + 3, x + 1, 10, S + 3.3, WHITE) for x in (3, 5, 10, 12)],
    *[B(x, 4, S + 3, x + 1, 4.8, S + 3.3, WHITE) for x in (4, 11)],
    B(3.5, 8.5, S + 3, 5, 9.5, S + 3.2, BLACK), B(11, 8.5, S + 3, 12.5, 9.5, S + 3.2, BLACK),
    B(6.5, 1, -4, 9.5, 5, 0, LEAF_DARK), B(7, 1, -7, 9, 3, -4, LEAF_DARK),           # tail
]
for i, (y, z, h) in enumerate([(16, 12, 3), (16, 8, 4), (16, 4, 3.5), (16, 0.5, 2.5)]):
    godzilla += [B(7, y, z, 9, y + h, z + 2.5, LEAF_LIGHT), B(7.5, y + h, z + 0.5, 8.5, y + h + 1, z + 2, FLOWER_WHITE)]
for y, z in [(11, -1.5), (6, -2.5)]:
    godzilla.append(B(7, y, z, 9, y + 3, z + 1.5, LEAF_LIGHT))
godzilla += [B(7.2, 5, -3.5, 8.8, 6.5, -1.5, LEAF_LIGHT), B(7.2, 3, -6, 8.8, 4.5, -4.5, LEAF_LIGHT)]
godzilla += eyes(11, 3, 2, pupil=RED)
cube("godzilla", godzilla)

# Beaver: brown, big front teeth, black nose, round ears, a flat scaly tail.
cube("beaver", body(TRUNK) + [
    B(3, 0.5, S - 0.2, 13, 8, S + 0.2, SAND),
    B(4, 4, S, 12, 9, S + 1.5, SAND), B(6.5, 8, S + 1.5, 9.5, 9.5, S + 2.2, BLACK),
    B(6.4, 1.5, S + 0.5, 9.6, 4.5, S + 1.7, WHITE), B(7.9, 1.5, S + 1.7, 8.1, 4.5, S + 1.8, STONE_LIGHT),
    B(1, 16, 10, 4, 18, 12, TRUNK), B(12, 16, 10, 15, 18, 12, TRUNK),
    B(1.8, 16.5, 11.9, 3.2, 17.5, 12.1, TRUNK_DARK), B(12.8, 16.5, 11.9, 14.2, 17.5, 12.1, TRUNK_DARK),
    B(3, 0, -8, 13, 1.5, 0, TRUNK_DARK), B(4, 1.5, -7, 12, 1.8, -1, TRUNK_DARK),       # tail
    *[B(x, 1.8, z, x + 1.5, 2, z + 1.5, BLACK) for x, z in [(5, -6), (9, -6), (7, -4), (5, -2.5), (9, -2.5)]],
    B(3, 5.5, S + 1.5, 4, 5.8, S + 1.6, TRUNK_DARK),
    B(12, 5.5, S + 1.5, 13, 5.8, S + 1.6, TRUNK_DARK),
    B(-1, 2, 11, 0, 5, 14, TRUNK_DARK), B(S, 2, 11, S + 1, 5, 14, TRUNK_DARK),        # paws
] + eyes(10, 3.5, 2, white=False))

# The renderer's own checks still load this one.
model("Gallery/cube_cat", 0.1, (4, 4, 4), [
    B(0, 0, 0, 8, 8, 8, ORANGE), B(0.5, 0, 0.5, 7.5, 3, 8.1, WHITE),
    B(0, 8, 5, 2, 10, 8, ORANGE), B(6, 8, 5, 8, 10, 8, ORANGE),
    B(1.5, 4.5, 8, 3, 6, 8.3, EYE_BLACK), B(5, 4.5, 8, 6.5, 6, 8.3, EYE_BLACK),
    B(3.5, 3.5, 8, 4.5, 4.2, 8.3, PINK), B(3.5, 1, -2, 4.5, 2, 0, ORANGE), B(3.5, 2, -2.5, 4.5, 5, -1.5, ORANGE)])


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "models")
    for path, m in MODELS.items():
        assert m["boxes"] and all(0 <= b["color"] < 32 for b in m["boxes"]), path
        file = os.path.join(root, path + ".json")
        os.makedirs(os.path.dirname(file), exist_ok=True)
        with open(file, "w") as f:
            f.write('{"voxelSize": %s, "origin": %s,\n "boxes": [\n' % (json.dumps(m["voxelSize"]), json.dumps(m["origin"])))
            f.write(",\n".join("  " + json.dumps(b) for b in m["boxes"]))
            f.write("\n ]}\n")
    print("wrote", len(MODELS), "models to", root)


if __name__ == "__main__":
    main()
