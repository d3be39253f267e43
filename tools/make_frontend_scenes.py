#!/usr/bin/env python3
"""Writes the front-end scene files (assets/scenes/*.json) and assets/build.json.

The menus share one look: a full-screen background, a title bar, coloured
buttons with a darker lower edge (pressed states come from the UI layer's
state colours), lock markers on locked level buttons, loading panels with a bar
and its percentage label. Run from the project root:

    python3 tools/make_frontend_scenes.py            # writes into assets/
    python3 tools/make_frontend_scenes.py --check    # fails when the files on disk differ
"""
import json
import os
import sys

import assetgen
import make_player_assets
import music_scene
import sprite_backdrop
from assetgen import at, call, rect, stretch

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SCENES = os.path.join(ROOT, "assets", "scenes")
CLICK = "sounds/ui_click.wav"
BG = "ui/menu_bg.png"

# Palette
NAVY = "#101a2b"
PANEL = "#1b2840e8"
PANEL_LIGHT = "#26385aee"
DIM = "#05080dcc"
GREEN = "#2fbf5b"
BLUE = "#2f7fe0"
ORANGE = "#f08a24"
PURPLE = "#8a4fd8"
RED = "#d8413a"
STEEL = "#5d6b82"
GOLD = "#ffcc33"
WHITE = "#ffffff"
INK = "#0d1220"
LOCKED = "#3a4356"


def obj(name, components=(), children=(), active=True, tag=None):
    o = {"name": name, "layer": "UI", "components": list(components)}
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    if tag:
        o["tag"] = tag
    return o


def image(color=WHITE, texture=None, raycast=True, **extra):
    f = {"color": color, "raycastTarget": raycast}
    if texture:
        f["texture"] = texture
    f.update(extra)
    return {"type": "Image", "fields": f}


def text(name, s, size, r, color=WHITE, align="MiddleCenter", bold=False):
    return obj(name, [r, {"type": "Text", "fields": {"text": s, "fontSize": size, "color": color,
                                                      "alignment": align, "bold": bold, "wordWrap": True}}])


def button(name, label, color, r, on_click=(), interactable=True, size=28, first_children=(), label_color=WHITE):
    """A coloured button: body, darker lower edge, label. `first_children` come first (lock markers)."""
    kids = list(first_children)
    kids.append(obj("Edge", [rect((0, 0), (1, 0), (0, 4), (0, 8)), image("#00000055", raycast=False)]))
    kids.append(text("Label", label, size, stretch(6), label_color, bold=True))
    return obj(name, [r, image(color),
                      {"type": "Button", "fields": {"interactable": interactable, "onClick": list(on_click),
                                                    "pressedColor": [0.7, 0.7, 0.7, 1],
                                                    "hoverColor": [1.08, 1.08, 1.08, 1],
                                                    "disabledColor": [0.55, 0.55, 0.6, 1]}}], kids)


def background(title=None, subtitle=None, see_through=False):
    # see_through: the scene's 2D backdrop (tools/sprite_backdrop.py) shows through the image.
    kids = [obj("Background", [stretch(), image("#ffffff70" if see_through else WHITE, BG, raycast=True)])]
    if title:
        kids.append(obj("TitleBar", [rect((0, 1), (1, 1), (0, -60), (0, 120)), image("#0a1120c0", raycast=False)], [
            text("Title", title, 54, stretch(), GOLD, bold=True),
        ]))
    if subtitle:
        kids.append(text("Subtitle", subtitle, 24, rect((0, 1), (1, 1), (0, -140), (0, 40)), "#c8d4ea"))
    return kids


def canvas(children):
    return obj("Canvas", [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720],
                                                          "matchWidthOrHeight": 0.5}}], children)


def sound_source():
    return {"type": "AudioSource", "fields": {"playOnAwake": False, "volume": 0.8}}


def ads(extra=()):
    return obj("Ads", [{"type": "QuillfernAds", "fields": {"userConsent": True}}] + list(extra))


def camera():
    return {"name": "MainCamera", "tag": "MainCamera", "position": [0, 1, -10],
            "components": [{"type": "Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": NAVY}}]}


def scene(name, comment, objects):
    # Every front-end screen plays the menu theme.
    return {"name": name, "comment": comment, "objects": objects + [music_scene.music("menu")]}


OUTPUT = {}  # path under assets/ -> text


def write(name, doc):
    OUTPUT["scenes/%s.json" % name] = json.dumps(doc, indent=1) + "\n"


# ---------------------------------------------------------------------------

def splash():
    c = "Consent"
    untick = obj("ConsentUntick", [stretch(), image(DIM)], [
        obj("Box", [at(640, 360, 900, 560), image(PANEL)], [
            text("Title", "Your privacy matters", 40, at(450, 510, 820, 60), GOLD, bold=True),
            obj("Picture", [at(190, 320, 300, 300), image(WHITE)]),
            text("Body", "We show ads to keep Ironclash free. With your consent our partners may use "
                         "data about this device to show you ads that fit your interests. Without it "
                         "you still see ads, only not personalised ones. You can change this choice at "
                         "any time under Settings in the main menu.",
                 22, at(590, 330, 540, 260), "#e4ebf7", "UpperLeft"),
            button("TickBox", "[   ]  I agree to personalised ads", STEEL, at(590, 160, 540, 64),
                   [call(c, "AdsConsentFirstController", "On_tickbutton")], size=24),
            button("Decline", "CONTINUE WITHOUT PERSONALISED ADS", STEEL, at(450, 60, 820, 64),
                   [call(c, "AdsConsentFirstController", "On_consentdeclinebutton")], size=24),
        ]),
    ])
    tick = obj("ConsentTick", [stretch(), image(DIM)], [
        obj("Box", [at(640, 360, 900, 560), image(PANEL)], [
            text("Title", "Your privacy matters", 40, at(450, 510, 820, 60), GOLD, bold=True),
            obj("Picture", [at(190, 320, 300, 300), image(WHITE)]),
            text("Body", "Thank you. Ads will be chosen with your consent. You can withdraw it at any "
                         "time under Settings in the main menu.", 22, at(590, 370, 540, 160), "#e4ebf7",
                 "UpperLeft"),
            button("TickBox", "[X]  I agree to personalised ads", BLUE, at(590, 230, 540, 64),
                   [call(c, "AdsConsentFirstController", "On_Untickbutton")], size=24),
            button("Accept", "ACCEPT AND CONTINUE", GREEN, at(590, 140, 540, 72),
                   [call(c, "AdsConsentFirstController", "On_consentokbutton")], size=28),
            button("Decline", "CONTINUE WITHOUT PERSONALISED ADS", STEEL, at(450, 60, 820, 64),
                   [call(c, "AdsConsentFirstController", "On_consentdeclinebutton")], size=24),
        ]),
    ], active=False)
    objs = [
        camera(),
        obj("GameId", [{"type": "GameId", "fields": {"gameid": "consent/"}}]),
        ads(),
        obj("Push", [{"type": "PushMessagingSetup"}]),
        obj(c, [{"type": "AdsConsentFirstController", "fields": {
            "splash": "Canvas/Splash", "untickpanel": "Canvas/ConsentUntick", "tickpanel": "Canvas/ConsentTick",
            "splashImage": "Canvas/Splash", "consentImage1": "Canvas/ConsentUntick/Box/Picture",
            "consentImage2": "Canvas/ConsentTick/Box/Picture"}}]),
        canvas([
            # The splash picture sits below the top 120 units, where the big top-left banner of the
            # main-menu wait shows, so the banner never covers the logo.
            obj("Splash", [rect((0, 0), (1, 1), (0, -60), (0, -120)), image(WHITE, preserveAspect=True)], [
                text("Loading", "Loading...", 26, rect((0.5, 0), (0.5, 0), (0, 40), (400, 40)), WHITE),
            ]),
            untick,
            tick,
        ]),
    ]
    write("Splash", scene("Splash", "Build index 0: the opening splash with the first-run ad consent.", objs))


def main_menu():
    m = "MainMenu"
    mm = "MainMenu_GC02"
    menu = obj("Menu", [at(640, 305, 520, 470)], [
        button("Play", "PLAY", GREEN, at(260, 420, 420, 84), [call(m, mm, "Play")], size=38),
        button("Continue", "CONTINUE", BLUE, at(260, 320, 420, 70), [call(m, mm, "Continue")]),
        button("Rate", "RATE US", ORANGE, at(155, 225, 205, 64), [call(m, mm, "FeedBack")], size=24),
        button("More", "MORE GAMES", PURPLE, at(365, 225, 205, 64), [call(m, mm, "moreapps")], size=24),
        button("Spin", "SPIN THE WHEEL", "#d6a21e", at(260, 140, 420, 64),
               [call("Spin", "spinloader", "loadspin")], size=26, label_color=INK),
        button("Settings", "SETTINGS", STEEL, at(155, 55, 205, 60), [call(m, mm, "OpenSettings")], size=24),
        button("Exit", "EXIT", RED, at(365, 55, 205, 60), [call(m, mm, "Exit")], size=24),
    ])
    dialog = obj("ExitDialog", [stretch(), image(DIM)], [
        obj("Box", [at(640, 380, 620, 320), image(PANEL)], [
            text("Question", "Quit Ironclash?", 40, at(310, 230, 560, 70), GOLD, bold=True),
            text("Detail", "Your progress is saved.", 24, at(310, 170, 560, 40), "#e4ebf7"),
            button("Yes", "YES", RED, at(170, 70, 220, 70), [call(m, mm, "ButtonYes")]),
            button("No", "NO", GREEN, at(450, 70, 220, 70), [call(m, mm, "ButtonNo")]),
        ]),
    ], active=False)
    objs = [
        camera(),
        ads(),
        obj("Placements", [{"type": "BackToMainMenuAd"}]),
        obj(m, [{"type": mm, "fields": {"dialogexit": "Canvas/ExitDialog", "play": "Canvas/Menu/Play",
                                          "feedback": "Canvas/Menu/Rate", "exitbt": "Canvas/Menu/Exit",
                                          "buttonSound": CLICK}}, sound_source()]),
        obj("Spin", [{"type": "spinloader"}]),
        canvas(background("IRONCLASH", "Robots. Hammers. Tornadoes.") + [menu, dialog]),
    ]
    write("Mainmenu_GC02", scene("Mainmenu_GC02", "Build index 1: the main menu.", objs))


# Name, blurb, main colour, stats, glow colour; each robot's pieces are the rig's look of the same
# index (make_player_assets.LOOKS: IRONCLAD heavy plated, VULCAN vents and exhaust, STRIKER slim
# with fins).
ROBOTS = [
    ("IRONCLAD", "Heavy hammer robot", [0.18, 0.5, 0.88, 1], (0.9, 0.5, 0.6), [0.3, 0.9, 1, 1]),
    ("VULCAN", "Fire-forged brawler", [0.94, 0.54, 0.14, 1], (0.7, 0.9, 0.5), [1, 0.42, 0.08, 1]),
    ("STRIKER", "Fast bike-form scout", [0.18, 0.75, 0.36, 1], (0.5, 0.6, 0.95), [0.55, 1, 0.6, 1]),
]
HEX = {GREEN: [0.18, 0.75, 0.36, 1]}


def trim_color(color):
    return [round(c * 0.45, 3) for c in color[:3]] + [1]


def selected_robot_looks(body_path):
    """The gameplay scenes' object that gives the player's robot (at `body_path`) the looks of the
    robot chosen here, by robot index: its own helmet, chest and back and shoulders, the main colour
    on the body, a darker one on the trim, its own glow."""
    return {"name": "RobotLooks", "components": [{"type": "SelectedRobotLooks", "fields": {
        "robot": body_path, "bodyColors": [r[2] for r in ROBOTS], "trimColors": [trim_color(r[2]) for r in ROBOTS],
        "glowColor": make_player_assets.GLOW, "glowColors": [r[4] for r in ROBOTS],
        "lookNames": make_player_assets.LOOKS}}]}


def part(name, mesh, pos, scale, color, rot=(0, 0, 0), **extra):
    f = {"mesh": mesh, "color": color}
    f.update(extra)
    return {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(scale),
            "components": [{"type": "MeshRenderer", "fields": f}]}


def robot_model(i, color, glow):
    """The player's robot in robot `i`'s looks and colours (the pieces the rig shows in play, in the
    rig's rest pose, the hammer in hand) on a turntable, at 1.15 times its size in play."""
    def hammer(side):
        return [{"name": "Hammer", "position": [0, -0.08, 0], "children": make_player_assets.hammer_look()}] \
            if side == "R" else []
    body = make_player_assets.robot_body(shown=i, colors=(color, trim_color(color), glow), hand_extra=hammer)

    def no_ids(o):  # three copies in one scene: the rig's ids are the rig's
        o.pop("id", None)
        for c in o.get("children", []):
            no_ids(c)
    no_ids(body)
    return {"name": "Robot%d" % i, "position": [0, 0, 0], "rotation": [0, 155, 0], "scale": [1.15, 1.15, 1.15],
            "components": [{"type": "Spinner", "fields": {"degreesPerSecond": 25, "axis": [0, 1, 0]}}],
            "children": [body]}


def robot_card(i, name, blurb, color, stats):
    bars = []
    hexcolor = "#%02x%02x%02x" % tuple(int(c * 255) for c in color[:3])
    for j, (label, v) in enumerate(zip(("Armour", "Power", "Speed"), stats)):
        y = 110 - j * 40
        bars.append(text("Stat%d" % j, label, 22, at(80, y, 120, 32), "#c8d4ea", "MiddleLeft"))
        bars.append(obj("Bar%d" % j, [at(280, y, 260, 16), image("#0b1322")], [
            obj("Fill", [rect((0, 0), (v, 1), (0, 0), (0, 0)), image(hexcolor, raycast=False)])]))
    return obj("Card%d" % i, [at(1040, 360, 420, 300), image(PANEL)], [
        text("Name", name, 40, at(210, 250, 400, 50), GOLD, bold=True),
        text("Blurb", blurb, 22, at(210, 205, 400, 30), "#e4ebf7"),
    ] + bars)


def robot_selection():
    h = "Selection"
    hs = "HorseSelection"
    robots = []
    for i, (name, blurb, color, stats, glow) in enumerate(ROBOTS):
        m = robot_model(i, color, glow)
        # The robot's card is a child of its model, so showing one shows the other.
        m["children"].append(canvas([robot_card(i, name, blurb, color, stats)]))
        m["children"][-1]["name"] = "CardCanvas"
        robots.append(m)
    stage = [
        {"name": "Sun", "rotation": [50, -30, 0],
         "components": [{"type": "Light", "fields": {"type": "Directional", "intensity": 1.2, "shadows": "Soft"}}]},
        part("Turntable", "Cylinder", (0, -0.05, 0), (3.2, 0.05, 3.2), [0.16, 0.2, 0.3, 1], glossiness=0.3),
        part("Floor", "Plane", (0, -0.1, 0), (40, 1, 40), [0.05, 0.07, 0.12, 1]),
    ]
    cam = {"name": "MainCamera", "tag": "MainCamera", "position": [1.6, 2.0, -6.2], "rotation": [8, -6, 0],
           "components": [{"type": "Camera", "fields": {"clearFlags": "SolidColor", "backgroundColor": NAVY,
                                                       "fieldOfView": 45}}]}
    objs = [
        cam,
        ads([{"type": "ShowSmartBanner"}]),
        obj(h, [{"type": hs, "fields": {"buttonSound": CLICK,
                                          "GOList": ["Robots/Robot%d" % i for i in range(len(ROBOTS))],
                                          "nextbtn": "Canvas/Next", "textselect": "Canvas/LockText",
                                          "lockedText": "LOCKED"}},
                sound_source()]),
        {"name": "Stage", "children": stage},
        {"name": "Robots", "children": robots},
        canvas([
            obj("TitleBar", [rect((0, 1), (1, 1), (0, -60), (0, 120)), image("#0a1120c0", raycast=False)], [
                text("Title", "CHOOSE YOUR ROBOT", 54, stretch(), GOLD, bold=True)]),
            button("Previous", "<", STEEL, at(120, 360, 90, 120), [call(h, hs, "ShowPrevious")], size=54),
            button("NextRobot", ">", STEEL, at(760, 360, 90, 120), [call(h, hs, "ShowNext")], size=54),
            text("LockText", "", 26, at(440, 130, 600, 40), RED, bold=True),
            button("Back", "BACK", STEEL, at(130, 650, 180, 60), [call(h, hs, "ButtonBack")], size=26),
            button("Next", "NEXT", GREEN, at(1040, 160, 300, 80), [call(h, hs, "ButtonNexLevel")], size=34),
        ]),
    ]
    write("RobotSelection", scene("RobotSelection", "Build index 2: robot selection.", objs))


# Labels by what the gameplay scene loads for "Enviroment" 0..3.
ENVIRONMENTS = [("DAY CITY", "#4a79c9"), ("NIGHT CITY", "#4b3f8f"), ("DESERT\nCANYON", "#d59a3d"),
                ("SNOW FIELD", "#5f9cc0")]
GROUP_SCENES = ["LevelSelection1", "LevelSelection2", "LevelSelection3", "LevelSelection4"]


def mode_selection():
    s = "Selection"
    ms = "MissionSelection"
    envs = []
    for i, (label, color) in enumerate(ENVIRONMENTS):
        mark = obj("Selected", [stretch(-6), image(GOLD, raycast=False)], [
            obj("Inner", [stretch(6), image(color, raycast=False)]),
            text("Tag", "SELECTED", 18, rect((0, 1), (1, 1), (0, -16), (0, 24)), INK, bold=True)], active=False)
        envs.append(button("Environment%d" % i, label, color, at(235 + i * 270, 75, 240, 150),
                           [call(s, ms, "SelectWeather", i)], size=28, first_children=[mark]))
    groups = []
    for g in range(4):
        groups.append(button("Group%d" % (g + 1), "GROUP %d\nLevels %d-%d" % (g + 1, g * 10 + 1, g * 10 + 10),
                             [BLUE, ORANGE, PURPLE, RED][g], at(235 + g * 270, 85, 240, 130),
                             [call(s, ms, "ChangeScene", GROUP_SCENES[g])], interactable=False, size=26))
    loading = obj("Loading", [stretch(), image(WHITE, BG)], [
        text("Title", "FREE BATTLE", 56, at(640, 470, 900, 80), GOLD, bold=True),
        text("Hint", "Get ready: enemies come from every side.", 26, at(640, 400, 900, 40), "#e4ebf7"),
        obj("MainLoading", [at(640, 300, 700, 34), image("#2a3550")], [
            obj("Bar", [stretch(3), image(GREEN, raycast=False, fillMethod="Horizontal", fillAmount=0)]),
        ]),
        obj("Tip", [at(640, 210, 760, 60), image(PANEL_LIGHT)], [
            text("Text", "Tip: throw the hammer at a far target for a slow-motion strike.", 22, stretch(8))],
            active=False),
    ], active=False)
    loading["components"].append({"type": "SetLoadingOn", "fields": {"loadingPanal": "Canvas/Loading/Tip"}})
    loading["components"].append({"type": "LoadingAd"})
    loading["children"][2]["components"].append(
        {"type": "loadingscreen1", "fields": {"loadingBar": "Canvas/Loading/MainLoading/Bar", "loadSeconds": 10}})
    objs = [
        # Behind the menu: a scout robot walks a night skyline that lights up around it.
        sprite_backdrop.scout(),
        sprite_backdrop.skyline(3),
        ads([{"type": "ShowSmartBanner"}]),
        obj("FreeFlight", [{"type": "FreeFlightMenu"}]),
        obj("ShootingRangeMenu", [{"type": "ShootingRangeMenu"}]),
        obj(s, [{"type": ms, "fields": {
            "buttonSound": CLICK, "loading": "Canvas/Loading", "bg": "Canvas/Background",
            "scroll": "Canvas/Scroll", "btns": "Canvas/Buttons", "missions": "Canvas/Missions",
            "freebattle": "Canvas/FreeBattle",
            "levelsContent": ["Canvas/Scroll/Group%d" % (g + 1) for g in range(4)],
            "weatherMarks": ["Canvas/Buttons/Environments/Environment%d/Selected" % i
                             for i in range(len(ENVIRONMENTS))]}}, sound_source()]),
        canvas(background("CHOOSE THE BATTLEFIELD", see_through=True) + [
            obj("Buttons", [stretch()], [
                button("Back", "BACK", STEEL, at(130, 650, 180, 60), [call(s, ms, "OnBtnBack")], size=26),
                text("EnvironmentTitle", "Environment", 28, at(640, 530, 500, 40), "#c8d4ea", bold=True),
                obj("Environments", [at(640, 430, 1280, 150)], envs),
            ]),
            button("Missions", "MISSIONS", BLUE, at(460, 230, 320, 90), [call(s, ms, "Missions")], size=34),
            button("FreeBattle", "FREE BATTLE", RED, at(820, 230, 320, 90), [call(s, ms, "FreeBattle")], size=34),
            # Straight into the free-flight scene: no level index, "Mode" or "Enviroment" is stored.
            button("FreeFlight", "FREE FLIGHT", ORANGE, at(1135, 230, 250, 90),
                   [call("FreeFlight", "FreeFlightMenu", "OnBtnFreeFlight")], size=30),
            # Straight into the shooting range: nothing is stored.
            button("ShootingRange", "SHOOTING\nRANGE", GREEN, at(145, 230, 250, 90),
                   [call("ShootingRangeMenu", "ShootingRangeMenu", "OnBtnShootingRange")], size=28),
            obj("Scroll", [at(640, 230, 1280, 170)], groups, active=False),
            loading,
        ]),
    ]
    write("ModeSelection", scene("ModeSelection", "Build index 3: mode and environment selection.", objs))


def level_buttons(target, comp, group):
    out = []
    for n in range(10):
        x = 260 + (n % 5) * 190
        y = 440 - (n // 5) * 190
        lock = obj("Lock", [stretch(), image("#0a0f1acc", raycast=False)], [
            text("Label", "LOCKED", 20, rect((0, 0), (1, 0), (0, 22), (0, 30)), "#aab4c8", bold=True)])
        out.append(button("Level%d" % (n + 1), str(group * 10 + n + 1), [BLUE, ORANGE, PURPLE, RED][group],
                          at(x, y, 160, 160), [call(target, comp, "OnBtnLevel%d" % (n + 1))],
                          interactable=False, size=54, first_children=[lock]))
    return out


def level_selection(group, comp, name, gameplay_note, with_bar=True, back_field="button_back"):
    s = "Selection"
    fields = {"back": "Canvas/LevelPanel", "loading": "Canvas/Loading", "buttonSound": CLICK,
              "levelsContent": ["Canvas/LevelPanel/Level%d" % (n + 1) for n in range(10)],
              back_field: "Canvas/Back"}
    loading_kids = [
        text("Title", "GROUP %d" % (group + 1), 56, at(640, 470, 900, 80), GOLD, bold=True),
        text("Hint", "Loading the battlefield...", 26, at(640, 400, 900, 40), "#e4ebf7"),
    ]
    if with_bar:
        fields["loadingslider"] = "Canvas/Loading/LoadingBar"
        fields["loadingtext"] = "Canvas/Loading/LoadingText"
        loading_kids += [
            obj("LoadingBar", [at(640, 300, 700, 34), image("#2a3550"),
                               {"type": "Slider", "fields": {"interactable": False, "value": 0,
                                                             "fillRect": "Canvas/Loading/LoadingBar/Fill"}}], [
                obj("Fill", [stretch(), image(GREEN, raycast=False)])]),
            text("LoadingText", "0%", 30, at(640, 250, 300, 44), WHITE, bold=True),
        ]
    else:
        loading_kids.append(obj("Spinner", [at(640, 300, 80, 80), image(GOLD, raycast=False),
                                            {"type": "Spinner", "fields": {"degreesPerSecond": 180,
                                                                           "axis": [0, 0, 1]}}]))
    objs = [
        # Behind the menu: the camera pans along a night skyline.
        sprite_backdrop.panning_camera(),
        sprite_backdrop.skyline(4 + group),
        ads([{"type": "ShowSmartBanner"}]),
        obj(s, [{"type": comp, "fields": fields}, sound_source()]),
        canvas(background("GROUP %d  -  MISSIONS" % (group + 1), "Levels unlock one at a time.", see_through=True) + [
            obj("LevelPanel", [stretch()], level_buttons(s, comp, group)),
            button("Back", "BACK", STEEL, at(130, 650, 180, 60), [call(s, comp, "OnBtnBack")], size=26),
            obj("Loading", [stretch(), image(WHITE, BG), {"type": "LoadingAd"}], loading_kids, active=False),
        ]),
    ]
    write(name, scene(name, gameplay_note, objs))


def spin_wheel():
    objs = [
        camera(),
        ads(),
        obj("Entry", [{"type": "SceneEntry"}]),
        canvas(background("SPIN THE WHEEL", "Spend coins, win coins, diamonds and gems.") + [
            # Small enough that its corners clear the title and the back button as it turns.
            obj("Wheel", [at(640, 370, 240, 240), image(GOLD, raycast=False),
                          {"type": "Spinner", "fields": {"degreesPerSecond": 30, "axis": [0, 0, 1]}}], [
                obj("Hub", [at(120, 120, 70, 70), image(RED, raycast=False)])]),
            button("Back", "BACK", STEEL, at(640, 130, 260, 70),
                   [call("Entry", "SceneEntry", "GoHome")], size=28),
        ]),
    ]
    write("SpinWheel", scene("SpinWheel", "The prize-wheel scene, loaded by name from the main menu.", objs))


# Settings rows: (row name, label, kind, detail). Slider rows name their handler and range.
SETTINGS_ROWS = [
    ("Master", "Master volume", "slider", ("OnMasterVolume", 0, 100)),
    ("Music", "Music volume", "slider", ("OnMusicVolume", 0, 100)),
    ("Effects", "Effects volume", "slider", ("OnEffectsVolume", 0, 100)),
    ("Quality", "Graphics quality", "choice", ("SetQuality", [("LOW", 0), ("MEDIUM", 1), ("HIGH", 2)])),
    ("FrameRate", "Frame-rate cap", "choice", ("SetFrameRateCap", [("30", 30), ("60", 60), ("NONE", 0)])),
    ("Sensitivity", "Camera sensitivity", "slider", ("OnCameraSensitivity", 25, 300)),
    ("InvertLook", "Invert look", "toggle", "ToggleInvertLook"),
    ("ControlsSize", "Touch controls size", "slider", ("OnControlsSize", 70, 115)),
    ("ControlsOpacity", "Touch controls opacity", "slider", ("OnControlsOpacity", 20, 100)),
    ("Consent", "Personalised ads", "toggle", "ToggleConsent"),
    ("Reset", "Stored progress", "reset", "AskReset"),
]
# Where each row sits in the box: column 0 left, 1 right; rows from the top.
SETTINGS_PLACES = {"Master": (0, 0), "Music": (0, 1), "Effects": (0, 2), "Quality": (0, 3), "FrameRate": (0, 4),
                   "Consent": (0, 5), "Sensitivity": (1, 0), "InvertLook": (1, 1), "ControlsSize": (1, 2),
                   "ControlsOpacity": (1, 3), "Reset": (1, 4)}


def settings_panel(start_open, close_scene, parent=""):
    """The settings panel (one root object "Settings" with the SettingsScreen behaviour): the
    settings scene shows it from the start, a level's pause panel opens it over itself. `parent`
    is the path of the object it is placed under (references are paths from the root)."""
    root = parent + "Settings"
    box = root + "/Panel/Box"
    ss = "SettingsScreen"
    rows, sliders, texts, marks = [], [], [], {"Quality": [], "FrameRate": []}
    toggles = {}
    for name, label, kind, detail in SETTINGS_ROWS:
        col, line = SETTINGS_PLACES[name]
        path = "%s/Row%s" % (box, name)
        kids = [obj("Focus", [stretch(-4), image("#ffcc3338", raycast=False)], active=False),
                text("Label", label, 24, at(125, 30, 250, 50), "#e4ebf7", "MiddleLeft")]
        if kind == "slider":
            handler, lo, hi = detail
            kids.append(obj("Slider", [at(370, 30, 190, 26), {"type": "Slider", "fields": {
                "minValue": lo, "maxValue": hi, "wholeNumbers": True, "value": hi,
                "onValueChanged": [call(root, ss, handler)]}}]))
            kids.append(text("Value", "", 22, at(510, 30, 70, 40), WHITE, "MiddleRight", bold=True))
            sliders.append(path + "/Slider")
            texts.append(path + "/Value")
        elif kind == "choice":
            handler, options = detail
            for i, (olabel, arg) in enumerate(options):
                sel = obj("Selected", [stretch(-4), image(GOLD, raycast=False)],
                          [obj("Inner", [stretch(4), image(GREEN, raycast=False)])], active=False)
                kids.append(button("Option%d" % i, olabel, BLUE, at(310 + i * 94, 30, 86, 46),
                                   [call(root, ss, handler, arg)], size=17, first_children=[sel]))
                marks[name].append("%s/Option%d/Selected" % (path, i))
        elif kind == "toggle":
            kids.append(button("Toggle", "OFF", BLUE, at(400, 30, 190, 46), [call(root, ss, detail)], size=22))
            toggles[name] = path + "/Toggle/Label"
        else:
            kids.append(button("Reset", "RESET...", RED, at(400, 30, 190, 46), [call(root, ss, detail)], size=22))
        rows.append(obj("Row" + name, [at(40 + 290 + col * 580, 500 - line * 74, 560, 60)], kids))
    rows.append(obj("RowBack", [at(590, 55, 320, 70)], [
        obj("Focus", [stretch(-6), image("#ffcc3338", raycast=False)], active=False),
        button("Back", "BACK", GREEN, stretch(), [call(root, ss, "Close")], size=30)]))
    rows.append(text("ResetDone", "", 22, at(990, 55, 300, 40), GOLD, bold=True))
    reset_dialog = obj("ResetDialog", [stretch(), image(DIM)], [
        obj("Box", [at(640, 360, 660, 320), image(PANEL_LIGHT)], [
            text("Question", "Reset all progress?", 38, at(330, 250, 600, 60), GOLD, bold=True),
            text("Detail", "Unlocked levels, groups and robots go back to a fresh start. "
                           "Your settings stay as they are.", 22, at(330, 175, 600, 70), "#e4ebf7"),
            button("Yes", "YES, RESET", RED, at(180, 65, 260, 66), [call(root, ss, "ConfirmReset")], size=24),
            button("No", "CANCEL", GREEN, at(480, 65, 260, 66), [call(root, ss, "CancelReset")], size=24),
        ]),
    ], active=False)
    panel = obj("Panel", [stretch(), image(DIM)], [
        obj("Box", [at(640, 360, 1220, 660), image(PANEL)], [
            text("Title", "SETTINGS", 44, at(610, 615, 600, 56), GOLD, bold=True),
            text("Hint", "Arrows / stick: choose and change    Enter / A: press    Esc / B: back", 18,
                 at(610, 575, 1000, 28), "#aab4c8"),
        ] + rows),
        reset_dialog,
    ], active=start_open)
    order = [n for n, _, _, _ in SETTINGS_ROWS]
    fields = {
        "panel": root + "/Panel", "startOpen": start_open, "closeScene": close_scene,
        "sliders": sliders, "sliderTexts": texts,
        "qualityMarks": marks["Quality"], "frameRateMarks": marks["FrameRate"],
        "invertLookText": toggles["InvertLook"], "consentText": toggles["Consent"],
        "resetDialog": root + "/Panel/ResetDialog", "resetDoneText": box + "/ResetDone",
        "rows": ["%s/Row%s" % (box, n) for n in order] + [box + "/RowBack"],
        "buttonSound": CLICK,
    }
    return obj("Settings", [stretch(), {"type": ss, "fields": fields}, sound_source()], [panel])


def settings_scene():
    objs = [
        camera(),
        ads(),  # no banner over the settings (the wrapper hides the main menu's)
        canvas(background() + [settings_panel(True, "Mainmenu_GC02", "Canvas/")]),
    ]
    write("Settings", scene("Settings", "The settings screen, loaded by name from the main menu.", objs))


def settings_template():
    """templates/SettingsPanel.json: the same panel, closed, for a level's pause panel."""
    doc = settings_panel(False, "")
    OUTPUT["templates/SettingsPanel.json"] = json.dumps(doc, indent=1) + "\n"


def build_settings():
    # The fixed scene order first (build indices 0-7); scenes loaded only by name follow.
    scenes = ["scenes/Splash.json", "scenes/Mainmenu_GC02.json", "scenes/RobotSelection.json",
              "scenes/ModeSelection.json"] + ["scenes/%s.json" % n for n in GROUP_SCENES] + ["scenes/Settings.json",
                                                                                           "scenes/FreeFlight.json",
                                                                                           "scenes/ShootingRange.json"]
    # Scenes loaded by name only, with no build index: both gameplay names are one file
    # (tools/make_gameplay_scenes.py writes it).
    named = [{"name": "GamePlay", "path": "scenes/GamePlay.json"},
             {"name": "GamePlay_GC02", "path": "scenes/GamePlay.json"}]
    OUTPUT["build.json"] = json.dumps({"scenes": scenes, "named": named}, indent=2) + "\n"


def build_files():
    OUTPUT.clear()
    splash()
    main_menu()
    robot_selection()
    mode_selection()
    level_selection(0, "MissionOneSelection", "LevelSelection1",
                    "Build index 4: level selection of group 1, loading bar into GamePlay_GC02.")
    level_selection(1, "MissionTwoSelection", "LevelSelection2", "Build index 5: level selection of group 2.",
                    with_bar=False, back_field="backBtn")
    level_selection(2, "MissionThreeSelection", "LevelSelection3", "Build index 6: level selection of group 3.",
                    with_bar=False, back_field="backBtn")
    level_selection(3, "MissionFourSelection", "LevelSelection4", "Build index 7: level selection of group 4.",
                    with_bar=False, back_field="backBtn")
    level_selection(0, "MissionOneSelectionFM01", "LevelSelection1FM01",
                    "Group-1 level selection, second variant (loaded by name): loading bar and a delayed "
                    "load into GamePlay, whichever comes first.")
    # GamePlay and GamePlay_GC02 come from tools/make_gameplay_scenes.py.
    spin_wheel()
    settings_scene()
    settings_template()
    build_settings()
    OUTPUT.update(sprite_backdrop.clip_texts())
    return dict(OUTPUT)


if __name__ == "__main__":
    sys.exit(assetgen.run(__doc__.splitlines()[0], os.path.join(ROOT, "assets"), build_files))
