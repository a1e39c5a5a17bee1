#!/usr/bin/env python3
"""Writes the dynamic examples (pendulum, four-bar-gravity, bouncing-ball) as mechanism text files and studies,
Windows-1252 with CR LF line ends, like the other examples."""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
G = 9.81


def vec(*v):
    return " ".join(repr(float(x)) if x != int(x) else str(int(x)) for x in v)


def part(name, mass, g, izz):
    i = izz
    return (f"Nom : {name}\nCentre de gravité : {vec(*g)} ( m )\nMasse : {mass} ( kg )\n"
            f"Inerties ( kg.m² ) :\nIxx : {i}  Ixy : 0  Ixz : 0\nIyx : 0  Iyy : {i}  Iyz : 0\n"
            f"Izx : 0  Izy : 0  Izz : {i}\nRepère de base :\nOrigine : {vec(*g)}\n"
            f"Axe X : 1 0 0\nAxe Y : 0 1 0\nAxe Z : 0 0 1\n\n")


def pivot(name, p1, p2, c):
    return (f"Nom : {name}\nType : Pivot\nEntre les pièces : {p1} et {p2}\nRepère idéal :\n"
            f"Centre : {vec(*c)}\nAxe X : 0 0 1\nAxe Y : 1 0 0\nAxe Z : 0 1 0\n\n")


def weight(name, mass, g):
    return (f"Nom : Poids {name}\nType : Poids propre\nAppliqué sur la pièce : {name}\n"
            f"Point de réduction : {vec(*g)} ( m )\nRésultante : {vec(0, -mass * G, 0)} ( N )\n"
            f"Repère de référence de la résultante:\n\n")


def mechanism(title, parts, joints, loads):
    text = (f"{title}\n\nNombre des pièces: {len(parts)}\nNombre des liaisons: {len(joints)}\n"
            f"Nombre des efforts: {len(loads)}\n\n--- Pièces ---\n\n")
    text += "".join(parts) + "--- Liaisons ---\n\n" + "".join(joints)
    text += "--- Efforts ---\n\n" + "".join(loads)
    return text


def number(x):
    text = f"{x:.14E}".replace("E+", "E+0").replace("E-", "E-0")
    return text if text.startswith("-") else " " + text


def study(positions, duration, hyper, component=1):
    text = (f"0x151\nDynamique\n1\nLibre\n1\n{component}\n"
            f"{number(0)}     Position initiale\n{number(0)}     Position finale\n"
            f"{number(0)}     Vitesse initiale\n\n{positions}\n{number(duration)}\n{len(hyper)}\n")
    for joint, component in hyper:
        text += f"{joint}\n{component}\n{number(0)}\n"
    return text


def write(folder, name, text):
    with open(os.path.join(HERE, folder, name), "wb") as f:
        f.write(text.replace("\n", "\r\n").encode("cp1252"))


# Pendulum: m = 1 kg at L = 0.5 m from the pivot, 0.01 kg.m² about its centre, released from
# rest at 5° from the downward vertical; 15 s (over ten periods) in steps of 10 ms.
theta0 = math.radians(5.0)
gp = (0.5 * math.sin(theta0), -0.5 * math.cos(theta0), 0)
write("pendulum", "pendulum.DAT",
      mechanism("Pendule pesant (m = 1 kg, L = 0.5 m, 5°)",
                [part("Bati", 0, (0, 0, 0), 0), part("Pendule", 1.0, gp, 0.01)],
                [pivot("Pivot", "Bati", "Pendule", (0, 0, 0))],
                [weight("Pendule", 1.0, gp)]))
write("pendulum", "pendulum.vsc", study(1500, 15.0, []))

# Four-bar under gravity: the crank-rocker of examples/four-bar (a = 0.1, b = 0.35, c = 0.25,
# d = 0.3 m) with its three links weighing, released from rest at θ = 0; the out-of-plane
# hyperstatic components imposed at 0. 2 s in steps of 1 ms.
cy = math.sqrt(0.06)
links = [("Manivelle", 1.0, (0.05, 0, 0), 0.001),
         ("Bielle", 2.0, (0.225, cy / 2, 0), 0.02),
         ("Balancier", 1.5, (0.325, cy / 2, 0), 0.008)]
write("four-bar-gravity", "four-bar-gravity.DAT",
      mechanism("Quadrilatère articulé pesant (a = 0.1 m, b = 0.35 m, c = 0.25 m, d = 0.3 m)",
                [part("Bati", 0, (0, 0, 0), 0)] + [part(*l) for l in links],
                [pivot("Pivot A", "Bati", "Manivelle", (0, 0, 0)),
                 pivot("Pivot B", "Manivelle", "Bielle", (0.1, 0, 0)),
                 pivot("Pivot C", "Bielle", "Balancier", (0.35, cy, 0)),
                 pivot("Pivot D", "Balancier", "Bati", (0.3, 0, 0))],
                [weight(n, m, g) for n, m, g, _ in links]))
write("four-bar-gravity", "four-bar-gravity.vsc", study(2000, 2.0, [(4, 6), (4, 1), (4, 5)]))

# Bouncing ball: a 1 kg ball of radius 0.1 m guided by a vertical slider, its centre 1 m above
# the floor (the frame's plane y = 0, a point contact of restitution 0.5 that stops bouncing
# below 0.5 m/s), dropped from rest; 2 s in steps of 10 ms.
ball = (0, 1.0, 0)
contact = pivot("Sol", "Bati", "Balle", ball).replace("Type : Pivot", "Type : Pt - plan")
contact = contact.replace("Axe X : 0 0 1\nAxe Y : 1 0 0\nAxe Z : 0 1 0\n\n",
                          "Axe X : 0 1 0\nAxe Y : 0 0 1\nAxe Z : 1 0 0\n"
                          "Rayon de la sphère : 0.1\nDécalage : 1\nRestitution : 0.5\n"
                          "Vitesse limite de rebond : 0.5\n\n")
guide = pivot("Guide", "Bati", "Balle", ball).replace("Type : Pivot", "Type : Glissière")
guide = guide.replace("Axe X : 0 0 1\nAxe Y : 1 0 0\nAxe Z : 0 1 0",
                      "Axe X : 0 1 0\nAxe Y : 0 0 1\nAxe Z : 1 0 0")
write("bouncing-ball", "bouncing-ball.DAT",
      mechanism("Balle rebondissante (m = 1 kg, R = 0.1 m, e = 0.5)",
                [part("Bati", 0, (0, 0, 0), 0), part("Balle", 1.0, ball, 0.004)],
                [guide, contact], [weight("Balle", 1.0, ball)]))
write("bouncing-ball", "bouncing-ball.vsc", study(200, 2.0, [], component=4))
