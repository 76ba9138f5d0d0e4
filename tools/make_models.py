#!/usr/bin/env python3
"""Writes the sample voxel models to assets/models/.

A model is a list of boxes in voxel units whose colours are palette indices
(see tools/make_palettes.py). Floors have their top face at y = 0 and span one
cell (1 x 1 units); props stand on y = 0; cube characters are centred on their
origin so they roll about their middle. +z is the front (North).
"""
import json
import os
import sys

GRASS_LIGHT, GRASS, GRASS_DARK, LEAF_LIGHT, LEAF, LEAF_DARK, TRUNK, TRUNK_DARK = range(8)
WATER_LIGHT, WATER_DEEP, STONE_LIGHT, STONE_DARK, FLOWER_RED, FLOWER_YELLOW, FLOWER_WHITE, DIRT = range(8, 16)
SAND, CUBE_ORANGE, CUBE_WHITE, CUBE_BLACK, CUBE_PINK, CUBE_BLUE, CUBE_GREEN, CUBE_YELLOW = range(16, 24)
CUBE_RED, COIN_GOLD, COIN_SHADE, CHEST_WOOD, METAL, EYE_WHITE, EYE_BLACK, LOTUS_PINK = range(24, 32)


def box(lo, hi, color):
    return {"min": list(lo), "max": list(hi), "color": color}


def floor_tile(top, side, speckles):
    boxes = [box((0, -3, 0), (10, -1, 10), DIRT), box((0, -1, 0), (10, 0, 10), top)]
    boxes += [box((x, 0, z), (x + 1, 0.5, z + 1), side) for x, z in speckles]
    return boxes


MODELS = {
    "Floors/grass_01": {"voxelSize": 0.1, "origin": [5, 0, 5],
                        "boxes": floor_tile(GRASS, GRASS_LIGHT, [(2, 3), (7, 6), (4, 8), (8, 1)])},
    "Floors/grass_02": {"voxelSize": 0.1, "origin": [5, 0, 5],
                        "boxes": floor_tile(GRASS_LIGHT, GRASS, [(1, 7), (5, 2), (8, 8)])},
    "Floors/water_01": {"voxelSize": 0.1, "origin": [5, 0, 5],
                        "boxes": [box((0, -3, 0), (10, -1.5, 10), WATER_DEEP),
                                  box((0, -1.5, 0), (10, -1, 10), WATER_LIGHT)]},
    "Floors/stone_01": {"voxelSize": 0.1, "origin": [5, 0, 5],
                        "boxes": [box((0, -3, 0), (10, 0, 10), STONE_DARK),
                                  box((1, 0, 1), (5, 0.5, 4), STONE_LIGHT), box((6, 0, 5), (9, 0.5, 9), STONE_LIGHT)]},
    "Floors/tree_01": {"voxelSize": 0.1, "origin": [5, 0, 5], "boxes": [
        box((4, 0, 4), (6, 4, 6), TRUNK),
        box((4.5, 0, 3.8), (5.5, 2, 4), TRUNK_DARK),
        box((2, 4, 2), (8, 8, 8), LEAF),
        box((3, 8, 3), (7, 10, 7), LEAF_LIGHT),
        box((1.5, 5, 3), (2, 7, 7), LEAF_DARK),
        box((8, 5, 3), (8.5, 7, 7), LEAF_DARK),
        box((4, 10, 4), (6, 11, 6), LEAF_LIGHT),
    ]},
    "Items/coin": {"voxelSize": 0.1, "origin": [2, 0, 0.5], "boxes": [
        box((1, 1, 0), (3, 5, 1), COIN_GOLD),
        box((0, 2, 0), (1, 4, 1), COIN_GOLD), box((3, 2, 0), (4, 4, 1), COIN_GOLD),
        box((1.5, 2, -0.2), (2.5, 4, 0), COIN_SHADE), box((1.5, 2, 1), (2.5, 4, 1.2), COIN_SHADE),
    ]},
    "Items/flower_01": {"voxelSize": 0.1, "origin": [1.5, 0, 1.5], "boxes": [
        box((1, 0, 1), (2, 3, 2), GRASS_DARK),
        box((0, 3, 1), (3, 4, 2), FLOWER_RED), box((1, 3, 0), (2, 4, 3), FLOWER_RED),
        box((1, 3.5, 1), (2, 4.5, 2), FLOWER_YELLOW),
        box((2, 1, 1), (3, 1.5, 2), LEAF),
    ]},
    "Gallery/cube_cat": {"voxelSize": 0.1, "origin": [4, 4, 4], "boxes": [
        box((0, 0, 0), (8, 8, 8), CUBE_ORANGE),
        box((0.5, 0, 0.5), (7.5, 3, 8.1), CUBE_WHITE),        # belly and chin
        box((0, 8, 5), (2, 10, 8), CUBE_ORANGE), box((6, 8, 5), (8, 10, 8), CUBE_ORANGE),  # ears
        box((0.5, 8, 7), (1.5, 9.5, 8.05), CUBE_PINK), box((6.5, 8, 7), (7.5, 9.5, 8.05), CUBE_PINK),
        box((1.5, 4.5, 8), (3, 6, 8.3), EYE_BLACK), box((5, 4.5, 8), (6.5, 6, 8.3), EYE_BLACK),
        box((2.2, 5.3, 8.3), (2.6, 5.7, 8.4), EYE_WHITE), box((5.7, 5.3, 8.3), (6.1, 5.7, 8.4), EYE_WHITE),
        box((3.5, 3.5, 8), (4.5, 4.2, 8.3), CUBE_PINK),        # nose
        box((0, 6, 3), (8, 6.8, 4), TRUNK_DARK), box((0, 6, 1), (8, 6.8, 2), TRUNK_DARK),  # stripes
        box((3.5, 1, -2), (4.5, 2, 0), CUBE_ORANGE), box((3.5, 2, -2.5), (4.5, 5, -1.5), CUBE_ORANGE),  # tail
    ]},
}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "models")
    for path, model in MODELS.items():
        file = os.path.join(root, path + ".json")
        os.makedirs(os.path.dirname(file), exist_ok=True)
        with open(file, "w") as f:
            json.dump(model, f, indent=1)
            f.write("\n")
    print("wrote", len(MODELS), "models to", root)


if __name__ == "__main__":
    main()
