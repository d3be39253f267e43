// Navigation: the level's navigation mesh and the agents that walk on it.
//   nav_mesh.h .......... the mesh, its build settings and path queries (no scene objects)
//   nav_geometry.h ...... static colliders of a scene as mesh input
//   nav_mesh_agent.h .... the NavMeshAgent component
//   navigation_subsystem.h the subsystem (build at scene load, crowd each frame),
//                         NavMeshSettings, Navigation:: queries, RegisterNavigationTypes
#pragma once

#include "engine/navigation/nav_geometry.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/navigation_subsystem.h"
