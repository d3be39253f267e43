#!/bin/sh
# The README's gallery: screenshots of the menus, of each environment in play,
# of the bike and of a fight, taken by the headless runner the way a player
# gets there (consent splash, main menu, robot, environment, missions, group 1,
# a level, PLAY). Writes docs/gallery/*.png at 960x540.
#
#   tools/gallery.sh [path/to/ironclash]      (default build/ironclash)
#
# Run it from the project root. Each picture is its own run from a fresh data
# folder, so stored progress and settings do not change what shows.
set -eu

GAME=${1:-build/ironclash}
OUT=docs/gallery
SIZE=960x540
DT=0.05
export MESA_SHADER_CACHE_DISABLE=true ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen

[ -x "$GAME" ] || { echo "gallery: no game at '$GAME' (build it, or pass its path)" >&2; exit 1; }
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# shot NAME FRAME EVENTS: runs the game from the splash with the input events
# (JSON objects, comma-separated) and saves frame FRAME as $OUT/NAME.png.
shot() {
    name=$1 frame=$2 events=$3
    rm -rf "$WORK/data" && mkdir -p "$WORK/data"
    printf '{"events": [%s]}\n' "$events" >"$WORK/input.json"
    "$GAME" --headless --dt "$DT" --size "$SIZE" --data-dir "$WORK/data" --input "$WORK/input.json" \
        --screenshot "$OUT/$name.png" --at-frame "$frame" >"$WORK/log.txt" 2>&1 ||
        { echo "gallery: $name failed:" >&2; tail -20 "$WORK/log.txt" >&2; exit 1; }
    echo "gallery: $OUT/$name.png"
}

CONSENT='{"frame": 5, "click": "Canvas/ConsentUntick/Box/TickBox"}, {"frame": 10, "click": "Canvas/ConsentTick/Box/Accept"}'
MENU="$CONSENT"', {"time": 7.0, "click": "Canvas/Menu/Play"}, {"time": 7.5, "click": "Canvas/Next"}'
# road ENVIRONMENT: from the splash into level 1 of group 1 in that environment;
# the level loads for some 10 s, then PLAY is pressed at 20 s.
road() {
    printf '%s, {"time": 8.0, "click": "Canvas/Buttons/Environments/Environment%s"}, {"time": 8.3, "click": "Canvas/Missions"}, {"time": 8.6, "click": "Canvas/Scroll/Group1"}, {"time": 9.0, "click": "Canvas/LevelPanel/Level1"}, {"time": 20.0, "click": "Canvas/PlayPanel/Play"}' "$MENU" "$1"
}

# The menus (frames at 0.05 s each).
shot menu_main 150 "$CONSENT"
shot menu_mode 160 "$MENU"
shot menu_levels 180 "$MENU"', {"time": 8.0, "click": "Canvas/Buttons/Environments/Environment0"}, {"time": 8.3, "click": "Canvas/Missions"}, {"time": 8.6, "click": "Canvas/Scroll/Group1"}'

# Each environment in play, 3 s after PLAY.
shot day_city 460 "$(road 0)"
shot night_city 460 "$(road 1)"
shot desert_canyon 460 "$(road 2)"
shot snow_field 460 "$(road 3)"

# A fight: the tornado (T) and a rocket volley at the robots near the spawn point.
shot fight 500 "$(road 0)"', {"time": 23.0, "key_down": "t"}, {"time": 23.1, "key_up": "t"}'

# The bike: V turns the robot into it, then it rides forward.
shot bike 560 "$(road 0)"', {"time": 22.0, "key_down": "v"}, {"time": 22.1, "key_up": "v"}, {"time": 25.0, "axis": {"Vertical": 1}}'
