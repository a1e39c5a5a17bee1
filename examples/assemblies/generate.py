#!/usr/bin/env python3
"""Writes the example assemblies of this folder. Run it from here, then bring each file to
its canonical form with `tvkcadcheck --write *.tvkasm` (the checker also measures the mates).
The dimensions follow examples/four-bar and examples/slider-crank so that results compare."""
import json
import math

T = 0.01       # thickness of every plate and bar
W = 0.02       # width of the bars
R_PIN = 0.005  # radius of the pivot holes

GREY = [0.75, 0.75, 0.75, 0.5, 0.8, 0.3, 0.2, 0.0, 0.0]
BLUE = [0.2, 0.35, 0.8, 0.5, 0.8, 0.3, 0.2, 0.0, 0.0]


def frame(origin, angle=0.0):
    c, s = math.cos(angle), math.sin(angle)
    return {"origin": list(origin), "x_dir": [c, s, 0.0], "y_dir": [-s, c, 0.0], "scale": 1.0}


def frame_towards(origin, target):
    return frame(origin, math.atan2(target[1] - origin[1], target[0] - origin[0]))


def bar(name, length, mass=None, **extra):
    part = {"name": name, "bodies": [{"name": "Corps", "generator": {
        "kind": "bar", "length": length, "width": W, "thickness": T, "hole_radius": R_PIN}}]}
    if mass is not None:
        part["mass"] = mass
    part.update(extra)
    return part


def plate(name, points, holes, **extra):
    part = {"name": name, "bodies": [{"name": "Corps", "generator": {
        "kind": "profile", "thickness": T, "points": points, "holes": holes}}]}
    part.update(extra)
    return part


def disc(name, radius, bore=R_PIN, bore_y=0.0):
    gen = {"kind": "cylinder", "radius": radius, "length": T, "bore_radius": bore}
    if bore_y:
        gen["bore_y"] = bore_y
    return {"name": name, "bodies": [{"name": "Corps", "generator": gen}]}


def comp(name, part, placement, **extra):
    c = {"name": name, "part": part, "placement": placement}
    c.update(extra)
    return c


def pivot(n, a, a_axis, b, b_axis, lower, upper):
    """A pivot: axes concentric, the upper part lying on the lower one."""
    return [
        {"name": f"Coaxialité{n}", "type": "concentric", "entities": [f"{a}#{a_axis}", f"{b}#{b_axis}"]},
        {"name": f"Coïncidence{n}", "type": "coincident", "entities": [f"{lower}#top", f"{upper}#bottom"]},
    ]


def standard_planes():
    return [
        {"name": "Plan de face", "origin": [0, 0, 0], "normal": [0, 0, 1], "x_dir": [1, 0, 0]},
        {"name": "Plan de dessus", "origin": [0, 0, 0], "normal": [0, 1, 0], "x_dir": [1, 0, 0]},
        {"name": "Plan de droite", "origin": [0, 0, 0], "normal": [1, 0, 0], "x_dir": [0, 1, 0]},
    ]


def assembly(unit, parts, components, mates, **extra):
    doc = {"format": "tvkasm", "version": 1, "type": "assembly", "length_unit": unit,
           "parts": parts, "planes": standard_planes(), "components": components, "mates": mates}
    doc.update(extra)
    return doc


def four_bar():
    a, b, c, d = 0.1, 0.35, 0.25, 0.3
    B = (a, 0.0)
    C = (0.35, math.sqrt(0.06))
    D = (d, 0.0)
    parts = [
        bar("Bati", d, sketches=[{"name": "Esquisse1", "origin": [0, 0, T], "x_dir": [1, 0, 0],
                                   "y_dir": [0, 1, 0], "lines": [{"id": 3, "start": [0, 0], "end": [d, 0]}],
                                   "points": [{"id": 1, "at": [0, 0]}, {"id": 2, "at": [d, 0]}]}]),
        bar("Manivelle", a, {"mass": 1.0, "centre": [a / 2, 0, T / 2], "inertia": [0.0001, 0.001, 0.001, 0, 0, 0]}),
        bar("Bielle", b, {"mass": 2.0, "centre": [b / 2, 0, T / 2], "inertia": [0.0001, 0.02, 0.02, 0, 0, 0]},
            configurations=[{"name": "Défaut"},
                            {"name": "Alu", "appearance": GREY,
                             "mass": {"mass": 0.7, "centre": [b / 2, 0, T / 2],
                                      "inertia": [0.000035, 0.007, 0.007, 0, 0, 0]}}]),
        bar("Balancier", c, {"mass": 1.5, "centre": [c / 2, 0, T / 2], "inertia": [0.0001, 0.01, 0.01, 0, 0, 0]}),
    ]
    components = [
        comp("Bati-1", "Bati", frame((0, 0, 0))),
        comp("Manivelle-1", "Manivelle", frame((0, 0, T))),
        comp("Bielle-1", "Bielle", frame_towards((B[0], B[1], 2 * T), C)),
        comp("Balancier-1", "Balancier", frame_towards((D[0], D[1], T), C)),
    ]
    mates = (pivot(1, "Bati-1", "hole_a", "Manivelle-1", "hole_a", "Bati-1", "Manivelle-1")
             + pivot(2, "Manivelle-1", "hole_b", "Bielle-1", "hole_a", "Manivelle-1", "Bielle-1")
             + pivot(3, "Bielle-1", "hole_b", "Balancier-1", "hole_b", "Balancier-1", "Bielle-1")
             + pivot(4, "Balancier-1", "hole_a", "Bati-1", "hole_b", "Bati-1", "Balancier-1"))
    configurations = [{"name": "Défaut"},
                      {"name": "Sans balancier", "components": {"Balancier-1": {"suppressed": True},
                                                                 "Bielle-1": {"configuration": "Alu"}}}]
    return assembly("mm", parts, components, mates, configurations=configurations)


def slider_crank():
    r, l = 0.1, 0.4
    parts = [
        plate("Bati", [[-0.02, -0.02], [0.7, -0.02], [0.7, 0.02], [-0.02, 0.02]],
              [{"name": "hole_a", "centre": [0, 0], "radius": R_PIN}]),
        bar("Manivelle", r, {"mass": 1.0, "centre": [r / 2, 0, T / 2], "inertia": [0.0001, 0.001, 0.001, 0, 0, 0]}),
        bar("Bielle", l, {"mass": 2.0, "centre": [l / 2, 0, T / 2], "inertia": [0.0001, 0.03, 0.03, 0, 0, 0]}),
        plate("Piston", [[-0.02, -0.02], [0.02, -0.02], [0.02, 0.02], [-0.02, 0.02]],
              [{"name": "hole_a", "centre": [0, 0], "radius": R_PIN}],
              mass={"mass": 1.5, "centre": [0, 0, T / 2], "inertia": [0.001, 0.001, 0.001, 0, 0, 0]}),
    ]
    components = [
        comp("Bati-1", "Bati", frame((0, 0, 0))),
        comp("Manivelle-1", "Manivelle", frame((0, 0, T))),
        comp("Bielle-1", "Bielle", frame((r, 0, 2 * T))),
        comp("Piston-1", "Piston", frame((r + l, 0, T))),
    ]
    mates = (pivot(1, "Bati-1", "hole_a", "Manivelle-1", "hole_a", "Bati-1", "Manivelle-1")
             + pivot(2, "Manivelle-1", "hole_b", "Bielle-1", "hole_a", "Manivelle-1", "Bielle-1")
             + pivot(3, "Bielle-1", "hole_b", "Piston-1", "hole_a", "Piston-1", "Bielle-1")
             + [{"name": "Coïncidence4", "type": "coincident", "entities": ["Bati-1#top", "Piston-1#bottom"]},
                {"name": "Coïncidence5", "type": "coincident", "entities": ["Bati-1#side_0", "Piston-1#side_0"]}])
    return assembly("mm", parts, components, mates)


def gear_pair():
    parts = [bar("Bati", 0.1), disc("Roue", 0.075), disc("Pignon", 0.025)]
    components = [
        comp("Bati-1", "Bati", frame((0, 0, 0))),
        comp("Roue-1", "Roue", frame((0, 0, T))),
        comp("Pignon-1", "Pignon", frame((0.1, 0, T))),
    ]
    mates = (pivot(1, "Bati-1", "hole_a", "Roue-1", "bore", "Bati-1", "Roue-1")
             + pivot(2, "Bati-1", "hole_b", "Pignon-1", "bore", "Bati-1", "Pignon-1")
             + [{"name": "Engrenage1", "type": "gear", "entities": ["Roue-1#side", "Pignon-1#side"],
                 "values": [1, 3], "flag": False}])
    return assembly("mm", parts, components, mates)


def rack():
    r = 0.005  # pinion radius: one turn moves the rack 2 pi r = 31.4159 mm
    parts = [
        plate("Bati", [[-0.1, -0.03], [0.1, -0.03], [0.1, 0.02], [-0.1, 0.02]],
              [{"name": "hole_a", "centre": [0, 0], "radius": 0.002}],
              planes=[{"name": "Guide", "origin": [0, -0.015, 0], "normal": [0, -1, 0], "x_dir": [1, 0, 0]}]),
        disc("Pignon", r, bore=0.002),
        plate("Crémaillère", [[-0.05, -0.01], [0.05, -0.01], [0.05, 0.0], [-0.05, 0.0]], []),
    ]
    components = [
        comp("Bati-1", "Bati", frame((0, 0, 0))),
        comp("Pignon-1", "Pignon", frame((0, 0, T))),
        comp("Crémaillère-1", "Crémaillère", frame((0, -r, T))),
    ]
    mates = (pivot(1, "Bati-1", "hole_a", "Pignon-1", "bore", "Bati-1", "Pignon-1")
             + [{"name": "Coïncidence2", "type": "coincident", "entities": ["Bati-1#top", "Crémaillère-1#bottom"]},
                {"name": "Coïncidence3", "type": "coincident", "entities": ["Bati-1#Guide", "Crémaillère-1#side_0"]},
                {"name": "Pignon-crémaillère1", "type": "rack_pinion",
                 "entities": ["Crémaillère-1#side_2", "Pignon-1#side"], "values": [31.4159], "flag": False}])
    return assembly("mm", parts, components, mates)


def cam():
    e, radius = 0.01, 0.04
    parts = [
        plate("Bati", [[-0.06, -0.06], [0.06, -0.06], [0.06, 0.2], [-0.06, 0.2]],
              [{"name": "hole_a", "centre": [0, 0], "radius": R_PIN}],
              planes=[{"name": "Guide", "origin": [-0.01, 0, 0], "normal": [-1, 0, 0], "x_dir": [0, 1, 0]}]),
        disc("Came", radius, bore_y=-e),
        plate("Poussoir", [[-0.01, 0.0], [0.01, 0.0], [0.01, 0.1], [-0.01, 0.1]], []),
    ]
    components = [
        comp("Bati-1", "Bati", frame((0, 0, 0))),
        comp("Came-1", "Came", frame((0, e, T))),
        comp("Poussoir-1", "Poussoir", frame((0, e + radius, T))),
    ]
    mates = (pivot(1, "Bati-1", "hole_a", "Came-1", "bore", "Bati-1", "Came-1")
             + [{"name": "Coïncidence2", "type": "coincident", "entities": ["Bati-1#top", "Poussoir-1#bottom"]},
                {"name": "Coïncidence3", "type": "coincident", "entities": ["Bati-1#Guide", "Poussoir-1#side_3"]},
                {"name": "Came1", "type": "cam_follower", "entities": ["Came-1#side", "Poussoir-1#side_0"]}])
    return assembly("m", parts, components, mates)


def belt():
    d, r1, r2 = 0.3, 0.1, 0.05
    s = (r1 - r2) / d
    c = math.sqrt(1 - s * s)
    lines = []
    for ident, sign in ((3, 1), (4, -1)):
        lines.append({"id": ident, "start": [r1 * s, sign * r1 * c], "end": [d + r2 * s, sign * r2 * c]})
    sketch = {"name": "Courroie", "origin": [0, 0, T + T / 2], "x_dir": [1, 0, 0], "y_dir": [0, 1, 0],
              "lines": lines,
              "arcs": [{"id": 1, "centre": [0, 0], "start": [r1, 0], "full": True},
                       {"id": 2, "centre": [d, 0], "start": [d + r2, 0], "full": True}]}
    parts = [bar("Bati", d, sketches=[sketch]), disc("Poulie1", r1), disc("Poulie2", r2)]
    components = [
        comp("Bati-1", "Bati", frame((0, 0, 0))),
        comp("Poulie1-1", "Poulie1", frame((0, 0, T))),
        comp("Poulie2-1", "Poulie2", frame((d, 0, T))),
    ]
    mates = (pivot(1, "Bati-1", "hole_a", "Poulie1-1", "bore", "Bati-1", "Poulie1-1")
             + pivot(2, "Bati-1", "hole_b", "Poulie2-1", "bore", "Bati-1", "Poulie2-1"))
    return assembly("mm", parts, components, mates)


def bielle_part():
    part = bar("Bielle", 0.35, {"mass": 2.0, "centre": [0.175, 0, T / 2], "inertia": [0.0001, 0.02, 0.02, 0, 0, 0]})
    part["bodies"][0]["appearance"] = BLUE
    return {"format": "tvkasm", "version": 1, "type": "part", "length_unit": "mm", "part": part}


if __name__ == "__main__":
    for name, build in (("four-bar", four_bar), ("slider-crank", slider_crank), ("gear-pair", gear_pair),
                        ("rack", rack), ("cam", cam), ("belt", belt), ("bielle", bielle_part)):
        with open(f"{name}.tvkasm", "w", encoding="utf-8") as f:
            json.dump(build(), f, ensure_ascii=False, indent=2)
            f.write("\n")
