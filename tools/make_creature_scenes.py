#!/usr/bin/env python3
"""Writes the creature scenes assets/scenes/<name>.json (`--scene frogs`, ...).

Each is a patch of map with a leader cube on which one creature acts over and
over (game/gallery/creature_stage.h). The managers, the sun, the sea and the
weather are taken from the game scene, so creatures look and sound as in a
run; a fixed camera looks at the patch. Run it after editing the game scene.
"""
import copy
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "assets", "scenes")

# Scene name -> the creature that acts there.
STAGES = {
    "frogs": "frog", "snakes": "snake", "scorpions": "scorpion", "hedgehogs": "hedgehog",
    "cubes": "cubes", "bees": "bee", "shooter_flowers": "shooter_flower", "bunny_king": "bunny_king", "frog_rain": "rain",
}
KEEP_MANAGERS = {"GameEventManager", "FuncRunner", "ResKeeper", "MapPoolManager", "AudioManager", "CubeController"}
LEADER = (5, 30)


def find(node, name):
    for child in node.get("children", []):
        if child.get("name") == name:
            return child
    return None


def main():
    with open(os.path.join(SCENES, "game.json")) as f:
        game = json.load(f)
    managers = copy.deepcopy(find(game, "Managers"))
    managers["components"] = [c for c in managers["components"] if c["type"] in KEEP_MANAGERS]
    weather = copy.deepcopy(find(find(game, "ROOT"), "WeatherSystem"))
    for name, creature in STAGES.items():
        far = creature in ("bunny_king", "rain")
        camera = {
            "name": "Main Camera",
            "position": [LEADER[0], 9.5 if far else 7.0, LEADER[1] - (6.0 if far else 4.5)],
            "rotation": [48 if far else 52, 0, 0],
            "components": [{"type": "Camera", "fieldOfView": 50, "backgroundColor": [0.62, 0.8, 0.92, 1]}],
        }
        scene = {"name": name, "children": [
            managers,
            copy.deepcopy(find(game, "Sun")),
            camera,
            copy.deepcopy(find(game, "Sea1")),
            copy.deepcopy(find(game, "Sea2")),
            {"name": "Map", "components": [{"type": "Map"}]},
            weather,
            {"name": "Stage", "components": [{"type": "CreatureStage", "creature": creature}]},
        ]}
        with open(os.path.join(SCENES, name + ".json"), "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")
    print("wrote %d creature scenes" % len(STAGES))


if __name__ == "__main__":
    main()
