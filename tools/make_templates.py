#!/usr/bin/env python3
"""Writes the content templates: assets/Floors/, assets/Cubes/, assets/Effects/.

Each template is an object tree with components (engine/resources/template.h).
Tile content roots carry a BoxCollider trigger sized to what they occupy,
because gameplay finds what is in a cell with an upward ray; ground tiles
occupy (1, 0.2, 1) just below y = 0. Items that the map pools under a ground
tile never include the ground themselves. Models come from make_models.py.

Run it after editing; the JSON it writes is committed as authored content.
"""
import json
import os
import sys

# Kind numbers of the Actor component (game/actors/actor_type.h).
(NONE, BEE, SNAKE, SCORPION, FROG, BULLET_STRAIGHT, BUNNY_KING, TRUNK, TREE, CHEST,
 FLOWER) = 0, 2, 3, 4, 5, 7, 8, 9, 10, 14, 15

TEMPLATES = {}


def trigger(center, size):
    return {"type": "BoxCollider", "isTrigger": True, "center": list(center), "size": list(size)}


def renderer(model, shadows=True, **extra):
    c = {"type": "MeshRenderer", "model": model}
    if not shadows:
        c["castShadows"] = False
    c.update(extra)
    return c


def actor(kind):
    return {"type": "Actor", "actorType": kind}


def template(path, node):
    assert path not in TEMPLATES, path
    TEMPLATES[path] = node


# --------------------------------------------------------------------------
# Ground tiles and tile content.

GROUND_COLLIDER = trigger((0, -0.1, 0), (1, 0.2, 1))
for n in ("01", "02", "03", "04"):
    template("Floors/grass_" + n, {"components": [GROUND_COLLIDER, renderer("Floors/grass_" + n, shadows=False)]})

for n in ("01", "02", "03", "04"):
    template("Floors/tree_" + n, {"components": [
        actor(TREE), trigger((0, 0.75, 0), (0.8, 1.5, 0.8)), renderer("Floors/tree_" + n)]})

template("Floors/trunk_01", {"components": [
    actor(TRUNK), trigger((0, 0.25, 0), (0.8, 0.5, 0.8)), renderer("Floors/trunk_01")]})

template("Floors/flower_01_full", {"components": [
    actor(FLOWER), trigger((0, 0.3, 0), (0.6, 0.6, 0.6)), renderer("Floors/flower_01")]})

template("Floors/nail_board", {
    "components": [
        {"type": "NailBoard", "upright": "upright", "uprightTall": "uprightTall", "crushed": "crushed"},
        trigger((0, 0.15, 0), (0.9, 0.3, 0.9)),
    ],
    "children": [
        {"name": "upright", "components": [renderer("Floors/nail_board_upright")]},
        {"name": "uprightTall", "active": False, "components": [renderer("Floors/nail_board_tall")]},
        {"name": "crushed", "active": False, "components": [renderer("Floors/nail_board_crushed")]},
    ]})

# The map floats the log at y -0.4: its top is then just at the ground's height.
template("Floors/log", {"components": [trigger((0, 0.2, 0), (1, 0.45, 0.5)), renderer("Floors/log")]})

template("Floors/lotus_leaf", {"components": [
    {"type": "LotusLeaf"}, trigger((0, 0, 0), (0.9, 0.1, 0.9)), renderer("Floors/lotus_leaf")]})

template("Floors/key", {"components": [
    {"type": "Key"}, trigger((0, 0, 0), (0.7, 0.45, 0.3)), renderer("Floors/key")]})

# The lid's object sits on the hinge (back top edge of the body), so turning
# "top" about its x axis opens the chest; the lid model hangs forward from it.
template("Floors/chest", {
    "components": [actor(CHEST), trigger((0, 0.3, 0), (0.85, 0.6, 0.7))],
    "children": [
        {"name": "body", "components": [renderer("Floors/chest_body")]},
        {"name": "top", "position": [0, 0.45, 0.3], "components": [renderer("Floors/chest_lid")]},
    ]})

for name, model in (("BoosterAxe", "Floors/booster_axe"), ("BoosterLog", "Floors/booster_log")):
    template("Floors/" + name, {
        "components": [{"type": "Booster"}, trigger((0, 0, 0), (0.6, 0.7, 0.4))],
        "children": [{"name": "icon", "rotation": [0, 0, -20], "components": [renderer(model)]}]})

# The head turns to aim; "muzzle" marks where its bullets leave the mouth.
template("Floors/shooter_flower_animated", {
    "components": [{"type": "ShooterFlower", "neck": "head"}, trigger((0, 0.4, 0), (0.7, 0.8, 0.7))],
    "children": [
        {"name": "stem", "components": [renderer("Floors/shooter_stem")]},
        {"name": "head", "position": [0, 0.38, 0], "components": [renderer("Floors/shooter_head")],
         "children": [{"name": "muzzle", "position": [0, 0.22, 0.5]}]},
    ]})

# Start arrow: decoration only, so it stays out of the cell ray queries.
template("Floors/arrow", {"layer": "Ignore Raycast", "components": [
    trigger((0, 0.02, 0), (0.8, 0.04, 0.9)), renderer("Floors/arrow", shadows=False, material="deco_mat_noshadow")]})

template("Floors/gold_coin", {
    "components": [
        {"type": "Rigidbody", "useGravity": True},
        trigger((0, 0, 0), (0.3, 0.3, 0.1)),
        renderer("Floors/gold_coin"),
    ],
    "children": [{"name": "pickBurst", "components": [{
        "type": "ParticleSystem", "playOnAwake": False, "duration": 0.1, "burstCount": 10, "startLifetime": 0.45,
        "startSpeed": 2.2, "speedRandomness": 0.4, "startSize": 0.07, "endSize": 0.0, "gravity": 0.6,
        "spreadAngle": 80, "startColor": "#ffdd44", "endColor": "#f5a623"}]}]})

template("Floors/castle_arrow", {"layer": "PlayerBullet", "components": [
    {"type": "BulletStraight", "actorType": BULLET_STRAIGHT}, trigger((0, 0, 0), (0.15, 0.15, 0.65)), renderer("Floors/castle_arrow")]})
template("Floors/bullet_fist", {"layer": "PlayerBullet", "components": [
    {"type": "BulletStraight", "actorType": BULLET_STRAIGHT}, trigger((0, 0, 0), (0.4, 0.35, 0.45)), renderer("Floors/bullet_fist")]})

# Sea: a translucent light surface at -0.45 over a deep layer, so tile sides
# that dip below the waterline show through tinted. No collider: it would be
# in every cell's ray query.
template("Floors/sea", {"children": [
    {"name": "deep", "position": [0, -1.1, 0],
     "components": [renderer("Floors/sea_deep", shadows=False, material="deco_mat_noshadow")]},
    {"name": "surface", "position": [0, -0.45, 0],
     "components": [renderer("Floors/sea", shadows=False, color=[1, 1, 1, 0.62])]},
]})

# --------------------------------------------------------------------------
# Creatures. The map pools "bee", "frog" and "snake" and loads the bunny king
# on demand; the code finds the moving model by name ("anchor" for frog,
# hedgehog and bunny king, "default" for bee and scorpion). Each root carries
# its creature's component with its kind. Triggers cover the body and stay
# inside the cell, so creatures in neighbouring cells never touch.


def creature(path, component, collider, model_child, model, extra_children=()):
    root = {"components": [component, collider]}
    root["children"] = [{"name": model_child, "components": [renderer(model)]}] + list(extra_children)
    template(path, root)


creature("Floors/frog", {"type": "Frog", "actorType": FROG, "defaultSound": "Sound/frog_croak",
                         "crushSound": "Sound/frog_crush"},
         trigger((0, 0.22, 0), (0.6, 0.45, 0.6)), "anchor", "Floors/frog")
# Flies with its root at height 0.5; "default" bobs and its colour's alpha fades it in and out.
creature("Floors/bee", {"type": "Bee", "actorType": BEE}, trigger((0, 0, 0), (0.45, 0.4, 0.5)), "default", "Floors/bee")
creature("Floors/scorpion", {"type": "Scorpion", "actorType": SCORPION, "dirtSound": "Sound/scorpion_dirt"},
         trigger((0, 0.3, 0), (0.6, 0.6, 0.7)), "default", "Floors/scorpion")
# The hedgehog's spines hurt like a bite: it goes by the snake's kind.
creature("Floors/hedgehog", {"type": "Hedgehog", "actorType": SNAKE}, trigger((0, 0.25, 0), (0.6, 0.5, 0.6)),
         "anchor", "Floors/hedgehog")
# Two cells wide: a cube in a neighbouring cell is inside its reach.
creature("Floors/bunny_king", {"type": "BunnyKing", "actorType": BUNNY_KING}, trigger((0, 1.2, 0), (1.8, 2.4, 1.8)),
         "anchor", "Floors/bunny_king")

# The snake's root is its head: it turns and moves from cell to cell, so the
# cell checks follow it. The pupils lie on the eye whites on top of the head
# and wander 0.1 towards the leader; the map moves "snake_tail" out under
# itself, and the tail then slides after the head on its own.
SNAKE_PUPIL_Y = 0.4
template("Floors/snake", {
    "components": [{"type": "Snake", "actorType": SNAKE}, trigger((0, 0.2, 0), (0.6, 0.45, 0.7)),
                   renderer("Floors/snake_head")],
    "children": [
        {"name": "eye_left", "position": [-0.15, SNAKE_PUPIL_Y, 0.025], "components": [renderer("Floors/snake_pupil")]},
        {"name": "eye_right", "position": [0.15, SNAKE_PUPIL_Y, 0.025], "components": [renderer("Floors/snake_pupil")]},
        {"name": "snake_tail", "position": [0, 0, -0.05], "components": [renderer("Floors/snake_tail")]},
    ]})

template("Floors/bullet_01", {"layer": "EnemyBullet", "components": [
    {"type": "BulletStraight", "actorType": BULLET_STRAIGHT}, trigger((0, 0, 0), (0.25, 0.25, 0.25)), renderer("Floors/bullet_01")]})

# Clouds drift high over the map; their colour follows the weather. No
# shadows, so they never hide what is on the tiles.
for n in ("01", "02"):
    template("Floors/cloud_" + n, {"components": [{"type": "Cloud"}], "children": [
        {"name": "default", "components": [renderer("Floors/cloud_" + n, shadows=False)]}]})

# --------------------------------------------------------------------------
# Cube characters: root (collider, Cube) -> anchor (the turning pivot, at the
# cube's centre) -> default (the look).

CUBES = ["android", "castle", "cat", "chicken", "ghost", "gou01", "gou02", "turtle", "penguin", "alien", "princess",
         "panzer", "treant", "lion", "owl", "knight", "bronman", "godzilla", "beaver"]
for cube in CUBES:
    template("Cubes/" + cube, {
        "components": [trigger((0, 0, 0), (0.8, 0.8, 0.8)), {"type": "Cube"}],
        "children": [{"name": "anchor", "children": [
            {"name": "default", "components": [renderer("Cubes/" + cube)]}]}]})

template("Cubes/HelpMe", {"components": [renderer("Cubes/help_me", shadows=False)]})

# --------------------------------------------------------------------------
# Effects: particle bursts that remove themselves when done.


def burst(name, count, speed, lifetime, size, start, end, gravity=1.0, spread=60, **extra):
    ps = {"type": "ParticleSystem", "duration": 0.1, "burstCount": count, "startSpeed": speed,
          "startLifetime": lifetime, "startSize": size, "endSize": extra.pop("endSize", 0.0),
          "startColor": start, "endColor": end, "gravity": gravity, "spreadAngle": spread}
    ps.update(extra)
    return {"name": name, "components": [ps]}


def effect(path, *systems, rotation=None):
    node = {"components": [{"type": "ParticleAutoDestroy"}], "children": list(systems)}
    if rotation:
        node["rotation"] = rotation
    template(path, node)


# Cube-coloured bits: the code tints startColor/endColor with the cube's colour.
effect("Effects/CubeDeathParticle",
       burst("bits", 26, 4.2, 0.9, 0.15, "#ffffff", "#ffffff", gravity=1.3, spread=75, endSize=0.05),
       burst("dust", 10, 1.5, 0.6, 0.22, "#f2f2ee", "#c9c9c0", gravity=-0.1, spread=90))
effect("Effects/CubeHitParticle",
       burst("sparks", 12, 3.2, 0.35, 0.09, "#fff6c0", "#ffcc33", gravity=0.4, spread=90))
effect("Effects/GrassParticle",
       burst("blades", 8, 2.0, 0.5, 0.1, "#c8f08a", "#6cbf43", gravity=1.0, spread=45))
effect("Effects/WaterParticle",
       burst("splash", 18, 3.6, 0.7, 0.12, "#dff6ff", "#5cc6e8", gravity=1.5, spread=22, endSize=0.03),
       burst("spray", 10, 1.6, 0.5, 0.08, "#ffffff", "#5cc6e8", gravity=0.8, spread=85))
effect("Effects/BeeDeathParticle",
       burst("yellow", 10, 2.8, 0.6, 0.1, "#f5d442", "#f5d442", gravity=0.9, spread=120),
       burst("black", 6, 2.4, 0.6, 0.09, "#2b2b30", "#2b2b30", gravity=0.9, spread=120),
       burst("wings", 4, 1.2, 0.8, 0.1, "#ffffff", "#c8e8ff", gravity=0.2, spread=60))
effect("Effects/FrogDeathParticle",
       burst("green", 16, 3.0, 0.7, 0.12, "#5bc45b", "#2f8a2e", gravity=1.2, spread=80),
       burst("belly", 6, 2.0, 0.6, 0.09, "#ead9a0", "#ead9a0", gravity=1.2, spread=80))
effect("Effects/ScorpionParticle",
       burst("sand", 16, 2.0, 0.8, 0.14, "#ead9a0", "#9a6b43", gravity=0.6, spread=85, endSize=0.04),
       burst("shell", 6, 2.6, 0.6, 0.09, "#d93a3a", "#633d22", gravity=1.2, spread=70))
effect("Effects/SpawnParticle",
       burst("sparkles", 16, 2.4, 0.9, 0.1, "#ffffff", "#f7d13d", gravity=-0.15, spread=35),
       burst("puff", 12, 1.4, 0.6, 0.2, "#f2f2ee", "#ffffff", gravity=0.0, spread=90, endSize=0.02))

# A ring: the particle system emits in a cone about its object's up, so the
# ring is 24 narrow emitters lying flat and pointing outward around the centre.
ring = []
for i in range(24):
    ring.append({"name": "ray%02d" % i, "rotation": [90, i * 15, 0], "components": [{
        "type": "ParticleSystem", "duration": 0.1, "burstCount": 2, "startSpeed": 2.6, "speedRandomness": 0.05,
        "lifetimeRandomness": 0.0, "startLifetime": 0.55, "startSize": 0.12, "endSize": 0.02, "gravity": 0.0,
        "spreadAngle": 3, "startColor": "#c8f4ff", "endColor": "#4a7fe0"}]})
template("Effects/QuantumRippleParticle", {"components": [{"type": "ParticleAutoDestroy"}], "children": ring})

# Bars pointing N, E, S, W; each one's forward points outward and its x is
# across it (the code stretches x to 50 and moves the bar 25 forward).
template("Effects/BarWave", {"children": [
    {"name": name, "rotation": [0, yaw, 0],
     "components": [renderer("Effects/bar", shadows=False, material="deco_mat_noshadow", color=[1, 1, 1, 0.55])]}
    for name, yaw in (("north", 0), ("east", 90), ("south", 180), ("west", 270))]})


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    for path, node in TEMPLATES.items():
        file = os.path.join(root, path + ".json")
        os.makedirs(os.path.dirname(file), exist_ok=True)
        with open(file, "w") as f:
            json.dump(node, f, indent=1)
            f.write("\n")
    print("wrote", len(TEMPLATES), "templates to", root)


if __name__ == "__main__":
    main()
