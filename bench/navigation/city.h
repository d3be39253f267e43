// Level geometry shared by the navigation benchmarks: a 200-building city over a
// 200 x 200 m ground and the wider gameplay city, as navigation input or as a scene.
#pragma once

#include "engine/navigation/nav_geometry.h"

#include <random>
#include <string>
#include <vector>

namespace ic {

struct Block {
    Vec3 center, size;
    float yaw;
};

// 200 buildings on a 15 x 14 grid of 13.3 m plots (streets of 4 m and more), a fifth of
// them turned, heights 4 to 30 m, on a 200 x 200 m ground.
inline std::vector<Block> City() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> foot(6.0f, 9.0f), tall(4.0f, 30.0f), turn(0.0f, 30.0f),
        chance(0, 1);
    std::vector<Block> blocks;
    const float pitch = 200.0f / 15.0f;
    for (int z = 0; z < 14 && blocks.size() < 200; ++z)
        for (int x = 0; x < 15 && blocks.size() < 200; ++x) {
            const float h = tall(rng);
            blocks.push_back(
                {Vec3(-100 + pitch * (float(x) + 0.5f), h * 0.5f, -100 + pitch * (float(z) + 0.5f)),
                 Vec3(foot(rng), h, foot(rng)), chance(rng) < 0.2f ? turn(rng) : 0.0f});
        }
    return blocks;
}

// The gameplay levels' city: 600 x 600 m of ground, 84 buildings of 20 to 30 m on a 48 m grid.
inline std::vector<Block> WideCity() {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> foot(20.0f, 30.0f), tall(8.0f, 60.0f);
    std::vector<Block> blocks;
    for (int z = -5; z <= 5; ++z)
        for (int x = -5; x <= 5; ++x) {
            if (blocks.size() >= 84 || (x == 0 || z == 0)) continue; // two avenues stay open
            const float h = tall(rng);
            blocks.push_back(
                {Vec3(48.0f * float(x), h * 0.5f, 48.0f * float(z)), Vec3(foot(rng), h, foot(rng)), 0});
        }
    return blocks;
}

inline NavMeshInput InputOf(const std::vector<Block>& blocks, float groundSize = 200) {
    NavMeshInput in;
    AddNavBox(in, Vec3(0, -0.5f, 0), Quat(1, 0, 0, 0), Vec3(groundSize, 1, groundSize));
    for (const Block& b : blocks)
        AddNavBox(in, b.center, AngleAxis(b.yaw, axis::kUp), b.size);
    return in;
}

// `extra`: more objects, each a JSON object with a leading comma.
inline std::string SceneOf(const std::vector<Block>& blocks, const std::string& extra = "") {
    std::string s = R"({"objects": [{"name": "Ground", "position": [0, -0.5, 0], "components": [
        {"type": "BoxCollider", "fields": {"size": [200, 1, 200]}}]})";
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        s += R"(, {"name": "B)" + std::to_string(i) + R"(", "position": [)" + std::to_string(b.center.x) +
             "," + std::to_string(b.center.y) + "," + std::to_string(b.center.z) + R"(], "rotation": [0, )" +
             std::to_string(b.yaw) + R"(, 0], "components": [{"type": "BoxCollider", "fields": {"size": [)" +
             std::to_string(b.size.x) + "," + std::to_string(b.size.y) + "," + std::to_string(b.size.z) +
             "]}}]}";
    }
    return s + extra + "]}";
}

} // namespace ic
