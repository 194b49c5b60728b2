#!/usr/bin/env python3
"""Prints the economy table of docs/economy.md from the shipped data.

The rules it follows are the game's: every won (or skipped) level raises the game-over progress by
0.35 and each fill unlocks the next troop of the deploy bar up to the eighth (UIGameOver,
LevelController); a level's "gives" hands over one shop troop when it is played; a won level pays 100
coins on claim and 100 on next (300 on next after the triple-coin video).
Usage: scripts/economy-table.py [ASSETS_DIR]
"""
import json
import os
import sys

assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
load = lambda p: json.load(open(os.path.join(assets, p)))
PROGRESS_STEP, LAST_BY_PROGRESS = 0.35, 7
CLAIM, NEXT, NEXT_TRIPLE = 100, 100, 300

troops = [t["name"] for t in load("data/troops.json")["troops"]]
deployment = load("data/deployment.json")
prices = {p["id"]: p["price"] for p in load("data/shop_catalogue.json")["products"]}
levels = [load(f"Prefabs/Levels/{i}.json") for i in range(deployment["maxLevel"])]
environments = [load(f"Prefabs/Environments/{i}.json")["title"] for i in range(deployment["maxEnvironment"])]

owned, progress, env, coins = {0}, 0.0, 0, 0
print("| Level | Title | Scenery | New troop | Total ink | Enemies | Dead zones | Coins (win) | Cumulative coins | Next shop troop (price) |")
print("|---:|---|---|---|---:|---:|---|---:|---:|---|")
for i, lv in enumerate(levels):
    if i > 0 and i % 5 == 0:
        env = (env + 1) % len(environments)
    new = []
    if i > 0:  # the progress raised by winning level i - 1
        target = progress + PROGRESS_STEP
        if target >= 1:
            progress = 0.0
            nxt = max(t for t in owned if t <= LAST_BY_PROGRESS) + 1
            if nxt <= LAST_BY_PROGRESS:
                owned.add(nxt)
                new.append(troops[nxt])
        else:
            progress = target
    if "gives" in lv:
        t = troops.index(lv["gives"])
        owned.add(t)
        new.append(lv["gives"] + " (given)")
    enemies = sum(g["rows"] * g["columns"] for g in lv.get("groups", [])) + len(lv.get("units", []))
    ink = enemies + lv.get("extraSize", 1)
    zones = ", ".join(z["kind"] for z in lv.get("deadZones", [])) or ""
    coins += CLAIM + NEXT
    locked = [t for t in range(LAST_BY_PROGRESS + 1, len(troops)) if t not in owned]
    nxt = f"{troops[locked[0]]} ({prices.get('item_%d' % (locked[0] + 1), '-')})" if locked else "all owned"
    print(f"| {i + 1} | {lv['title']} | {environments[env]} | {', '.join(new)} | {ink} | {enemies} | {zones} | "
          f"{CLAIM + NEXT} ({CLAIM + NEXT_TRIPLE}) | {coins} | {nxt} |")
