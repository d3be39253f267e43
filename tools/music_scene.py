"""The music object the generators place in a scene or template: a MusicPlayer
over two looping layers written by tools/make_audio.py ("music/THEME.wav" and
"music/THEME_intensity.wav"), which the player starts, not the sources."""


def layer(name, ident, clip):
    return {"name": name, "id": ident, "components": [{"type": "AudioSource", "fields": {
        "clip": clip, "loop": True, "playOnAwake": False, "music": True, "volume": 0}}]}


def music(theme, fields=None):
    """The "Music" object playing `theme` (its layers referenced by id, so it works at any depth)."""
    f = {"theme": "#music_theme", "intensity": "#music_intensity"}
    f.update(fields or {})
    return {"name": "Music", "components": [{"type": "MusicPlayer", "fields": f}],
            "children": [layer("Theme", "music_theme", "music/%s.wav" % theme),
                         layer("Intensity", "music_intensity", "music/%s_intensity.wav" % theme)]}
