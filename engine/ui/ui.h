// The retained UI layer: include this for everything.
//
//   canvas.h      Canvas: root of a screen UI, sorting order and scaling
//   ui_rect.h     UIRect: anchors, pivot, position and size inside the parent
//   graphic.h     Image (panels, bars with fill amounts) and Text
//   selectable.h  Button, Slider, Toggle and their state colours
//   ui_binding.h  UIBinding: scene-set handler calls of buttons, sliders, toggles
//   ui_subsystem.h UISubsystem: layout, pointer routing, drawing, the "click" action;
//                 RegisterUITypes
#pragma once

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_binding.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_subsystem.h"
