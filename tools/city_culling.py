"""The culling sphere of the gameplay scene, for tools/make_gameplay_scenes.py.

The main camera of the player rig carries an ECL_CullingSphere with fading on: the city's buildings,
roofs and scenery pieces farther than RADIUS metres from the camera fade out (alpha of "_Color" at
5 per second) and fade back in (2 per second) when the camera comes near again. Its orthographic
side camera, the main camera's first child, keeps what stands around and behind the camera on (the
pieces whose shadows fall into view); it draws nothing itself (an empty viewport and culling mask).

Only objects tagged with one of TAGS on a layer of LAYERS are registered: the player, enemies, HUD,
ground, roads and trigger volumes are never tagged so, and are never culled. A renderer the sphere
registers stays a renderer of its own (static batching leaves objects with these tags alone).

The environments are copies made at start-up by the level set-up, after the scene has loaded; their
root carries CullingRootMember, which offers the copy's renderers to the sphere. The sphere's own
root, the scene's "World" object, holds nothing else.
"""

TAGS = ["Building", "Roof", "Scenery"]
LAYERS = [0, 9]     # Default and the ground-probe layer the city is built on ("Ground")
LAYER_NAMES = {0: "Default", 9: "Ground"}
RADIUS = 150        # metres from the camera
ROOT_NAME = "World"


def side_camera():
    """An orthographic box 30 m behind to 50 m ahead of the main camera, 60 m square."""
    return {"name": "CullingSideCamera", "position": [0, 0, -30], "components": [
        {"type": "Camera", "fields": {"orthographic": True, "orthographicSize": 30, "nearClipPlane": 0.3,
                                      "farClipPlane": 80, "rect": [0, 0, 0, 0], "cullingMask": [],
                                      "clearFlags": "Nothing", "renderShadows": False, "depth": -100}}]}


def culling_sphere():
    return {"type": "ECL_CullingSphere", "fields": {
        "m_parentRootTransform": ROOT_NAME, "m_tagsToCull": TAGS, "m_layerMask": LAYERS,
        "m_cullingRadius": RADIUS, "m_offsetY": 0, "m_cullingCheckRateInSeconds": 0.1,
        "m_useOrthoCamera": True, "m_enableFading": True, "m_fadingInSpeed": 2, "m_fadingOutSpeed": 5,
        "m_disableGameObject": False, "m_useAdditionalCameras": False}}


def world_root():
    return {"name": ROOT_NAME, "comment": "Root of the main camera's culling sphere; the environment copy "
                                         "offers its renderers to the sphere itself (CullingRootMember)."}


def _culled_layer(layer):
    return layer in LAYERS or layer in LAYER_NAMES.values()


def tag_city(kids):
    """Tags a city environment's pieces for the sphere: buildings, roofs, and every other untagged piece
    with a renderer (scenery), except the ground and the roads."""
    keep = ("Ground", "Streets")

    def walk(o):
        comps = [c["type"] for c in o.get("components", [])]
        if o.get("tag", "Untagged") == "Untagged" and "MeshRenderer" in comps and _culled_layer(o.get("layer", 0)):
            name = o.get("name", "")
            if name.startswith("Building"):
                o["tag"] = "Building"
            elif name.startswith("Roof"):
                o["tag"] = "Roof"
            else:
                o["tag"] = "Scenery"
        for c in o.get("children", []):
            walk(c)

    for k in kids:
        if k.get("name") not in keep:
            walk(k)
    return kids


def member():
    return {"type": "CullingRootMember"}
